/*
 * Tests RunMerge on pairs of books: own books, Cyclone books and mixes of the two, read back
 * through the fixtures. The Merge fixture gives each test a scratch folder and records every
 * progress callback as an (index, total) pair. The tests pin down several rules. The larger book
 * is copied and the smaller merged into it. Rows with the same key and move sum their scores and
 * counts, keep valid if either is valid, and join memos with ";;". Decimal and hexadecimal keys
 * meet as one number. A bad input fails with its own code and leaves neither output nor temporary
 * file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures.h"
#include "formats.h"
#include "jobs.h"
#include "testdata.h"

using namespace bookmill;
using fixtures::Row;
namespace fs = std::filesystem;

namespace {

class Merge : public ::testing::Test {
protected:
    testsupport::ScratchDir dir;
    std::string In(const char* name) { return (dir / name).string(); }
    JobResult MergeBooks(const std::string& a, int ka, const std::string& b, int kb, const std::string& out) {
        // Progress is cleared on each call so that a merge's own progress is counted alone,
        // because several tests merge more than once.
        progress.clear();
        return RunMerge({a, ka, b, kb, out}, [this](int64_t i, int64_t t) { progress.push_back({i, t}); });
    }
    std::vector<std::pair<int64_t, int64_t>> progress;
};

std::vector<Row> Numbered(int count, int firstKey, std::optional<std::string> memo = std::nullopt) {
    std::vector<Row> rows;
    // Keys run from firstKey to firstKey+count-1. Each row has move 0xA4A7, score 1, one win and
    // is valid.
    for (int i = 0; i < count; ++i) rows.push_back({std::to_string(firstKey + i), 0xA4A7, 1, 1, 0, 0, 1, memo});
    return rows;
}

}  // namespace

TEST_F(Merge, OwnBooksSumScoresAndCountsOrValidsAndJoinMemos) {
    fixtures::WriteOwnBook(In("a.obk"), {
                                            {"100", 0xA4A7, 10, 1, 2, 3, 0, std::string("甲")},
                                            {"100", 0x8786, 5, 1, 1, 1, 1, std::nullopt},
                                            {"200", 0xA4A7, 1, 0, 0, 0, 0, std::string("")},
                                            {"300", 0xA4A7, 1, 0, 0, 0, 0, std::string("only a")},
                                        });
    fixtures::WriteOwnBook(In("b.obk"), {
                                            {"100", 0xA4A7, -4, 10, 20, 30, 1, std::string("乙")},
                                            {"200", 0xA4A7, 2, 1, 1, 1, 0, std::string("only b")},
                                            {"400", 0x9796, 7, 1, 0, 0, 1, std::string("new row")},
                                        });
    // Book a has four rows and b has three, so a is copied and b's rows are merged into it.
    const JobResult result = MergeBooks(In("a.obk"), kMergeOwn, In("b.obk"), kMergeOwn, In("out.obk"));
    ASSERT_EQ(result.code, kOk) << result.message << result.detail;
    EXPECT_EQ(result.message, "开局库合并完毕！");
    const auto rows = fixtures::ReadOwnBook(In("out.obk"));
    ASSERT_EQ(rows.size(), 5u);
    // Key 100 with move 0xA4A7 gives 10 + -4 = 6. The counts add to 1+10, 2+20 and 3+30, and valid
    // values 0 and 1 give 1.
    EXPECT_EQ(rows[0].score, 6);
    EXPECT_EQ(std::tie(rows[0].win, rows[0].draw, rows[0].loss, rows[0].valid),
              std::make_tuple(int64_t{11}, int64_t{22}, int64_t{33}, int64_t{1}));
    EXPECT_EQ(rows[0].memo, "甲;;乙");
    EXPECT_EQ(rows[1].score, 5);  // other move of the same key: untouched
    // a's empty memo is replaced rather than joined, so no separator appears. Valid values 0 and 0
    // stay 0.
    EXPECT_EQ(rows[2].memo, "only b");
    EXPECT_EQ(rows[2].valid, 0);
    EXPECT_EQ(rows[3].memo, "only a");
    EXPECT_EQ(rows[4].keyText, "400");  // only in the smaller book: added with its memo
    EXPECT_EQ(rows[4].memo, "new row");
    // The inputs are never written.
    EXPECT_EQ(fixtures::ReadOwnBook(In("a.obk")).size(), 4u);
    EXPECT_EQ(fixtures::ReadOwnBook(In("b.obk")).size(), 3u);
}

TEST_F(Merge, TheLargerBookIsCopiedAndTheSmallerMerged) {
    fixtures::WriteOwnBook(In("small.obk"), Numbered(10, 995, std::string("s")));
    fixtures::WriteOwnBook(In("large.obk"), Numbered(1000, 0));
    // The large book is passed second yet is still the one copied; only the ten small rows are
    // merged.
    const JobResult result = MergeBooks(In("small.obk"), kMergeOwn, In("large.obk"), kMergeOwn, In("out.obk"));
    ASSERT_EQ(result.code, kOk) << result.detail;
    ASSERT_EQ(progress.size(), 10u);
    // Progress is reported once per merged row, with the index starting at 0 and the total being
    // 10.
    EXPECT_EQ(progress.back(), std::make_pair(int64_t{9}, int64_t{10}));
    const auto rows = fixtures::ReadOwnBook(In("out.obk"));
    // The output has the 1000 copied rows plus keys 1000 to 1004, which only the small book has.
    ASSERT_EQ(rows.size(), 1005u);
    EXPECT_EQ(rows[0].keyText, "0");  // the large book's rows first, as copied
    EXPECT_EQ(rows[995].score, 2);    // keys 995..999 in both
    // The large book's rows carry no memo, so the small book's "s" is taken alone.
    EXPECT_EQ(rows[995].memo, "s");
    EXPECT_EQ(rows[1004].keyText, "1004");
}

TEST_F(Merge, CycloneBooksOfEqualSizeInsertTheFirstThenMergeTheSecond) {
    fixtures::WriteCycloneBook(
        In("c1.obk"), {{"0000000000000002", 0xA4A7, 1, 1, 0, 0, 0}, {"0000000000000001", 0xA4A7, 1, 1, 0, 0, 0}});
    fixtures::WriteCycloneBook(
        In("c2.obk"), {{"0000000000000003", 0xA4A7, 1, 1, 0, 0, 1}, {"0000000000000001", 0xA4A7, 1, 1, 0, 0, 1}});
    // With equal sizes, the first book is inserted rather than copied, in pkey order. Key 1
    // therefore comes first even though it was written second.
    const JobResult result = MergeBooks(In("c1.obk"), kMergeCyclone, In("c2.obk"), kMergeCyclone, In("out.obk"));
    ASSERT_EQ(result.code, kOk) << result.detail;
    const auto rows = fixtures::ReadOwnBook(In("out.obk"));
    ASSERT_EQ(rows.size(), 3u);
    // First book in pkey order, then the second's new row; key 1 combined.
    EXPECT_EQ(rows[0].keyText, "1");
    EXPECT_EQ(rows[0].score, 2);
    // enable 0 from c1 and enable 1 from c2 give valid 1; the score is 1+1.
    EXPECT_EQ(rows[0].valid, 1);
    EXPECT_EQ(rows[0].memo, std::nullopt);
    // Cyclone hexadecimal keys are stored as decimal key text, so "0000000000000002" becomes "2".
    EXPECT_EQ(rows[1].keyText, "2");
    EXPECT_EQ(rows[2].keyText, "3");
    EXPECT_EQ(progress.size(), 4u);  // two passes of two rows
}

TEST_F(Merge, DecimalOwnKeysMeetHexadecimalCycloneKeys) {
    // 11587246140411948888 is 0xA0CE2AF90C452F58, the key that both Cyclone rows carry, once in
    // lower case and once in upper case.
    fixtures::WriteOwnBook(In("own.obk"), {{"11587246140411948888", 0xA4A7, 3, 1, 1, 1, 0, std::string("m")}});
    fixtures::WriteCycloneBook(
        In("cyc.obk"), {{"a0ce2af90c452f58", 0xA4A7, 4, 2, 2, 2, 1}, {"A0CE2AF90C452F58", 0x8786, 1, 0, 0, 0, 1}});
    for (bool cycloneFirst : {false, true}) {
        SCOPED_TRACE(cycloneFirst);
        const std::string out = In(cycloneFirst ? "out2.obk" : "out1.obk");
        // Both orders must give the same output, because the Cyclone book has more rows and is
        // copied either way.
        const JobResult result = cycloneFirst ? MergeBooks(In("cyc.obk"), kMergeCyclone, In("own.obk"), kMergeOwn, out)
                                              : MergeBooks(In("own.obk"), kMergeOwn, In("cyc.obk"), kMergeCyclone, out);
        ASSERT_EQ(result.code, kOk) << result.detail;
        const auto rows = fixtures::ReadOwnBook(out);
        ASSERT_EQ(rows.size(), 2u);
        // On the move 0xA4A7 row, the score is 3+4 = 7 and wins are 1+2 = 3. The 0x8786 row has no
        // partner.
        EXPECT_EQ(rows[0].score, 7);
        EXPECT_EQ(rows[0].win, 3);
        EXPECT_EQ(rows[0].valid, 1);
        EXPECT_EQ(rows[0].memo, "m");  // a Cyclone row leaves the memo alone
        // The copied Cyclone key is stored as its decimal text.
        EXPECT_EQ(rows[1].keyText, "11587246140411948888");
        EXPECT_EQ(rows[1].memo, std::nullopt);
    }
}

TEST_F(Merge, UnreadableInputsGiveTheirCodeAndNoOutput) {
    fixtures::WriteOwnBook(In("own.obk"), Numbered(3, 0));
    fixtures::WriteCycloneBook(In("cyc.obk"), {{"0000000000000003", 0xA4A7, 1, 1, 0, 0, 1}});
    // Codes 1 and 2 report a first input that is missing or not of its declared kind. Codes 3 and
    // 4 report a second input of the wrong kind or a missing one.
    const struct {
        std::string first;
        int firstKind;
        std::string second;
        int secondKind;
        int code;
    } cases[] = {
        {In("missing.obk"), kMergeOwn, In("own.obk"), kMergeOwn, 1},
        {In("own.obk"), kMergeCyclone, In("own.obk"), kMergeOwn, 2},
        {In("own.obk"), kMergeOwn, In("cyc.obk"), kMergeOwn, 3},
        {In("cyc.obk"), kMergeCyclone, In("missing.obk"), kMergeCyclone, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const JobResult result = MergeBooks(c.first, c.firstKind, c.second, c.secondKind, In("out.obk"));
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.kind, kMergeJob);
        EXPECT_EQ(result.message, "开局库格式有误?");
        // Every case writes to the same output path, so an output left behind would also break the
        // later cases.
        EXPECT_FALSE(fs::exists(In("out.obk")));
    }
}

TEST_F(Merge, ABookWithItselfDoublesItsCounts) {
    fixtures::WriteOwnBook(In("own.obk"), {{"5", 0xA4A7, 3, 1, 2, 3, 0, std::string("x")}});
    // The same file as both inputs is accepted, so each row meets itself.
    ASSERT_EQ(MergeBooks(In("own.obk"), kMergeOwn, In("own.obk"), kMergeOwn, In("out.obk")).code, kOk);
    const auto rows = fixtures::ReadOwnBook(In("out.obk"));
    ASSERT_EQ(rows.size(), 1u);
    // Score 3+3 and losses 3+3; the memo "x" is joined with itself.
    EXPECT_EQ(rows[0].score, 6);
    EXPECT_EQ(rows[0].loss, 6);
    EXPECT_EQ(rows[0].memo, "x;;x");
}

// A base book whose pages are damaged where counting its rows does not look: the merge would
// copy the damage byte for byte and report success. It fails with the format message, names
// the file and leaves no output.
TEST_F(Merge, ADamagedBaseBookIsRefused) {
    fixtures::WriteOwnBook(In("damaged.obk"), Numbered(3000, 0));
    {
        // 64 bytes of a table page in the middle of the file.
        std::string bytes = testsupport::ReadFileBytes(dir / "damaged.obk");
        // The book must span more than ten 4096-byte pages so that the range overwritten below
        // lies inside it.
        ASSERT_GT(bytes.size(), 10u * 4096);
        // The 64 bytes at offset 9*4096+100 = 36964 are set to 0xFF.
        bytes.replace(9 * 4096 + 100, 64, std::string(64, '\xff'));
        testsupport::WriteFileBytes(dir / "damaged.obk", bytes);
        // The check handle lives only inside this block, so it is destroyed before the merges open
        // the file.
        booktable::Database check(In("damaged.obk"), booktable::Database::Mode::ReadOnly);
        ASSERT_EQ(check.QueryInt("select count(id) from ylobk"), 3000);  // still counts
        booktable::Statement quick = check.Prepare("PRAGMA quick_check");
        ASSERT_TRUE(quick.Step());
        // quick_check reports something other than "ok", so the damage is detectable without
        // reading every row.
        ASSERT_NE(quick.Text(0), "ok");
    }
    fixtures::WriteOwnBook(In("small.obk"), {{"999999", 0xA4A7, 1, 1, 0, 0, 1, {}}});
    for (const bool damagedFirst : {true, false}) {
        SCOPED_TRACE(damagedFirst);
        const JobResult result =
            damagedFirst ? MergeBooks(In("damaged.obk"), kMergeOwn, In("small.obk"), kMergeOwn, In("out.obk"))
                         : MergeBooks(In("small.obk"), kMergeOwn, In("damaged.obk"), kMergeOwn, In("out.obk"));
        // The damaged book has 3000 rows against 1, so it is the copied base in both orders. It
        // gives code 1 as the first input and code 3 as the second.
        EXPECT_EQ(result.code, damagedFirst ? 1 : 3);
        EXPECT_EQ(result.message, "开局库格式有误?");
        // The detail must contain the damaged book's path followed by the damaged-file message.
        EXPECT_NE(result.detail.find(In("damaged.obk") + "：开局库文件已损坏"), std::string::npos) << result.detail;
        EXPECT_FALSE(fs::exists(In("out.obk")));
        // A failed merge must also leave no temporary file behind in the folder.
        EXPECT_TRUE(fixtures::Temporaries(dir.path()).empty());
    }
}
