/*
 * Tests RunConversion between the book kinds: own ten-column books, the cyclone table layout, flat
 * cyclone-bin records, and yitian and v190 inputs. Each test writes its inputs with the fixtures
 * or as raw bytes, then converts through the Conversion fixture, which records every progress call
 * as an (index, total) pair. It then reads the output back to check keys, moves, counts, filtering
 * and schema. Failures are checked for their result code and message, for leaving any old output
 * untouched, and for leaving no temporary files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "fixtures.h"
#include "formats.h"
#include "jobs.h"
#include "testdata.h"

using namespace bookmill;
using fixtures::Row;
namespace fs = std::filesystem;

namespace {

class Conversion : public ::testing::Test {
protected:
    testsupport::ScratchDir dir;
    std::string In(const char* name) { return (dir / name).string(); }

    // Clears the progress of any earlier call, so each conversion's pairs stand alone.
    JobResult Convert(const std::string& in, int inKind, const std::string& out, int outKind, bool filter = false,
                      int32_t threshold = 0) {
        ConversionParams p;
        p.inputPath = in;
        p.outputPath = out;
        p.inputKind = inKind;
        p.outputKind = outKind;
        p.filterOn = filter;
        p.threshold = threshold;
        progress.clear();
        return RunConversion(p, [this](int64_t i, int64_t t) { progress.push_back({i, t}); });
    }
    std::vector<std::pair<int64_t, int64_t>> progress;
};

// Rows with random keys, moves, scores and counts; memos on some.
std::vector<Row> RandomRows(int count, unsigned seed) {
    std::mt19937_64 random(seed);
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i) {
        Row r;
        // Keys are the decimal text of a random 64-bit number, from 1 to 20 digits.
        r.keyText = std::to_string(random());
        if (r.keyText.size() == 16) r.keyText += "0";  // 16 characters would read as hexadecimal
        r.move = static_cast<int64_t>(random() & 0xFFFF);
        // Scores fall in -1000..1000 and counts in 0..49, valid is 0 or 1, and every third row
        // from row 0 gets a memo.
        r.score = static_cast<int64_t>(random() % 2001) - 1000;
        r.win = static_cast<int64_t>(random() % 50);
        r.draw = static_cast<int64_t>(random() % 50);
        r.loss = static_cast<int64_t>(random() % 50);
        r.valid = static_cast<int64_t>(random() % 2);
        if (i % 3 == 0) r.memo = "着法 " + std::to_string(i);
        rows.push_back(r);
    }
    return rows;
}

}  // namespace

TEST_F(Conversion, OwnToOwnRekeysHexadecimalKeysAndFiltersKeepingMemos) {
    fixtures::WriteOwnBook(In("in.obk"),
                           {
                               {"A0CE2AF90C452F58", 0x112A4A7, 5, 1, 2, 3, 1, std::string("中炮")},
                               {"123456789", 0xA4A7, -1, 4, 5, 6, 0, std::string("negative")},
                               {"987654321", 0x8786, 0, 7, 8, 9, 1, std::nullopt},
                               {"18446744073709551615", 0x9796, 12, 0, 0, 1, 1, std::string("keep ';; me")},
                           });
    // With the filter on and threshold 0, the row scored -1 is dropped and the row scored 0 is
    // kept, so only scores below the threshold go.
    const JobResult result = Convert(In("in.obk"), kInOwn, In("out.obk"), kOutOwn, true, 0);
    ASSERT_EQ(result.code, kOk) << result.message << result.detail;
    EXPECT_EQ(result.message, "开局库转换完毕！");
    const auto rows = fixtures::ReadOwnBook(In("out.obk"));
    ASSERT_EQ(rows.size(), 3u);
    // The hexadecimal key text A0CE2AF90C452F58 is rewritten as the decimal text of the same
    // 64-bit value.
    EXPECT_EQ(rows[0].keyText, "11587246140411948888");
    EXPECT_EQ(rows[0].move, 0xA4A7);  // low 16 bits
    EXPECT_EQ(rows[0].memo, "中炮");
    EXPECT_EQ(rows[1].keyText, "987654321");
    EXPECT_EQ(rows[1].memo, std::nullopt);
    EXPECT_EQ(rows[2].keyText, "18446744073709551615");
    EXPECT_EQ(rows[2].memo, "keep ';; me");
    EXPECT_EQ(rows[2].score, 12);
    // Every source row is reported, the filtered one too.
    EXPECT_EQ(progress.size(), 4u);
    // Indexes start at 0, so the last of four rows reports (3, 4).
    EXPECT_EQ(progress.back(), std::make_pair(int64_t{3}, int64_t{4}));

    booktable::Database out(In("out.obk"), booktable::Database::Mode::ReadOnly);
    EXPECT_EQ(booktable::DetectLayout(out), booktable::Layout::TenColumn);
    EXPECT_EQ(out.QueryInt("select count(*) from sqlite_master where name='idxkey'"), 1);
    EXPECT_EQ(out.QueryInt("select count(*) from ylobk where typeof(vkey)='text' and vindex=0"), 3);
}

TEST_F(Conversion, OwnToCycloneBinWritesOneRecordPerRowInKeyTextOrder) {
    fixtures::WriteOwnBook(In("in.obk"), {
                                             {"300", 0xA4A7, 40000, 1, 1, 1, 1, {}},
                                             {"1000", 0x8786, -40000, 0, 0, 0, 0, {}},
                                             {"A0CE2AF90C452F58", 0x9796, 1, 1, 0, 0, 257, {}},
                                             {"2", 0x1234, 3, 3, 0, 1, 1, {}},
                                         });
    const JobResult result = Convert(In("in.obk"), kInOwn, In("out.bin"), kOutCycloneBin);
    ASSERT_EQ(result.code, kOk) << result.detail;
    const std::string bytes = testsupport::ReadFileBytes(In("out.bin"));
    ASSERT_EQ(bytes.size(), 4u * 16);
    auto record = [&bytes](int i) { return reinterpret_cast<const unsigned char*>(bytes.data()) + 16 * i; };
    // Text order: "1000" < "2" < "300" < "A0CE...".
    EXPECT_EQ(DecodeCycloneBin(record(0)).key, 1000u);
    // Scores outside the 16-bit range are clamped: -40000 becomes -32768 and 40000 becomes 32767.
    EXPECT_EQ(DecodeCycloneBin(record(0)).score, -32768);
    EXPECT_EQ(DecodeCycloneBin(record(1)).key, 2u);
    // Counts become whole percentages of the row's total. Key 2, with 3 wins, 0 draws and 1 loss,
    // keeps win 3 * 100 / 4 = 75, and key 300, with one of each, keeps 33.
    EXPECT_EQ(DecodeCycloneBin(record(1)).win, 75);
    EXPECT_EQ(DecodeCycloneBin(record(2)).score, 32767);
    EXPECT_EQ(DecodeCycloneBin(record(2)).win, 33);
    EXPECT_EQ(DecodeCycloneBin(record(3)).key, 0xA0CE2AF90C452F58ULL);
    EXPECT_EQ(DecodeCycloneBin(record(3)).valid, 1);  // 257 keeps its low byte
}

// Keys from 10^15 to 10^16 - 1 have 16-digit key texts; toward the foreign books they keep their
// decimal value (a text with a letter among its 16 characters is hexadecimal).
TEST_F(Conversion, SixteenDigitDecimalKeysKeepTheirValueTowardForeignBooks) {
    fixtures::WriteOwnBook(In("in.obk"), {
                                             {"1000000000000000", 0xA4A7, 1, 1, 0, 0, 1, {}},
                                             {"9999999999999999", 0xA4A7, 2, 1, 0, 0, 1, {}},
                                             {"00000000000000aB", 0xA4A7, 3, 1, 0, 0, 1, {}},
                                         });
    ASSERT_EQ(Convert(In("in.obk"), kInOwn, In("out.bin"), kOutCycloneBin).code, kOk);
    const std::string bytes = testsupport::ReadFileBytes(In("out.bin"));
    ASSERT_EQ(bytes.size(), 3u * 16);
    auto key = [&bytes](int i) {
        return DecodeCycloneBin(reinterpret_cast<const unsigned char*>(bytes.data()) + 16 * i).key;
    };
    // Records follow key text order, so "00000000000000aB" comes first; because it holds a letter,
    // it is read as hexadecimal 0xAB.
    EXPECT_EQ(key(0), 0xABu);
    EXPECT_EQ(key(1), 1000000000000000u);
    EXPECT_EQ(key(2), 9999999999999999u);

    ASSERT_EQ(Convert(In("in.obk"), kInOwn, In("out.abs"), kOutCyclone).code, kOk);
    const auto cyclone = fixtures::ReadCycloneBook(In("out.abs"));
    ASSERT_EQ(cyclone.size(), 3u);
    // The cyclone table writes keys as 16 upper-case hexadecimal digits: 10^15 is 0x38D7EA4C68000,
    // padded to 00038D7EA4C68000.
    EXPECT_EQ(cyclone[0].pkey, "00038D7EA4C68000");
    EXPECT_EQ(cyclone[1].pkey, "002386F26FC0FFFF");
    EXPECT_EQ(cyclone[2].pkey, "00000000000000AB");
}

TEST_F(Conversion, FlatInputsAndTheirSizes) {
    std::string bin;
    for (int i = 0; i < 10; ++i)
        bin += fixtures::Le(1000 + i, 8) + fixtures::Le(0xA4A7, 2) + fixtures::Le(i, 2) + "\x32\x1E\x14\x01";
    testsupport::WriteFileBytes(dir / "ten.bin", bin);
    JobResult result = Convert(In("ten.bin"), kInCycloneBin, In("ten.obk"), kOutOwn);
    ASSERT_EQ(result.code, kOk) << result.detail;
    ASSERT_EQ(progress.size(), 10u);
    EXPECT_EQ(progress.back(), std::make_pair(int64_t{9}, int64_t{10}));
    auto rows = fixtures::ReadOwnBook(In("ten.obk"));
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[9].keyText, "1009");
    EXPECT_EQ(rows[9].win, 50);
    EXPECT_EQ(rows[9].draw, 30);
    EXPECT_EQ(rows[9].loss, 20);

    testsupport::WriteFileBytes(dir / "empty.bin", "");
    result = Convert(In("empty.bin"), kInCycloneBin, In("empty.obk"), kOutOwn);
    EXPECT_EQ(result.code, kOk);
    // An empty bin file is zero records, not an error, and it gives an empty book.
    EXPECT_TRUE(fixtures::ReadOwnBook(In("empty.obk")).empty());

    // Sizes that do not fit the format are refused instead of read as records.
    const struct {
        const char* name;
        std::string bytes;
        int kind;
    } bad[] = {
        {"partial.bin", bin + "\x01\x02\x03", kInCycloneBin},
        {"yitian.bin", std::string(28 * 3, '\0'), kInCycloneBin},
        {"short.v190", std::string(79999, '\0'), kInV190},
        {"partial.v190", std::string(80000 + 64 + 1, '\0'), kInV190},
        {"partial.ytb", std::string(30, '\0'), kInYitian},
    };
    // None of these sizes is a whole number of records. A 163-byte or 84-byte file is not a
    // multiple of 16 for bin. For v190, one file is shorter than its 80000-byte header and the
    // other is one byte past header plus 64 bytes. 30 bytes are refused as yitian.
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        testsupport::WriteFileBytes(dir / b.name, b.bytes);
        result = Convert(In(b.name), b.kind, In("bad.obk"), kOutOwn);
        EXPECT_EQ(result.code, kConversionInputUnreadable);
        EXPECT_EQ(result.message, "开局库格式有误?");
        EXPECT_NE(result.detail.find(b.name), std::string::npos) << result.detail;
        EXPECT_FALSE(fs::exists(In("bad.obk")));
    }
}

TEST_F(Conversion, YitianAndV190ToOwn) {
    const std::string yitian = fixtures::Le(5, 8) + fixtures::Le(0xA4A7, 2) + fixtures::Le(5, 2) + fixtures::Le(10, 4) +
                               fixtures::Le(6, 4) + fixtures::Le(3, 4) + fixtures::Le(-20, 4);
    // Two identical yitian records come out as two rows, and threshold -20 keeps both.
    testsupport::WriteFileBytes(dir / "book.ytb", yitian + yitian);
    JobResult result = Convert(In("book.ytb"), kInYitian, In("y.obk"), kOutOwn, true, -20);
    ASSERT_EQ(result.code, kOk) << result.detail;
    auto rows = fixtures::ReadOwnBook(In("y.obk"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].draw, 1);
    EXPECT_EQ(rows[0].valid, 0);
    EXPECT_EQ(rows[0].memo, std::nullopt);

    std::string v190(80000, '\x5A');  // the header is skipped whatever it holds
    v190 += fixtures::Le(99, 8) + fixtures::Le(0x7A4A7, 4) + fixtures::Le(4, 4) + fixtures::Le(9, 4) +
            fixtures::Le(2, 4) + fixtures::Le(77, 4) + fixtures::Le(1, 4) + std::string(32, '\0');
    testsupport::WriteFileBytes(dir / "old.obk", v190);
    result = Convert(In("old.obk"), kInV190, In("v.obk"), kOutOwn);
    ASSERT_EQ(result.code, kOk) << result.detail;
    rows = fixtures::ReadOwnBook(In("v.obk"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].keyText, "99");
    // As with 0x112A4A7 earlier, only the low 16 bits of 0x7A4A7 survive.
    EXPECT_EQ(rows[0].move, 0xA4A7);
    EXPECT_EQ(rows[0].draw, 3);
}

TEST_F(Conversion, CycloneOutputCommitsEveryBatchAndOnceAtTheEnd) {
    fixtures::WriteOwnBook(In("in.obk"), RandomRows(25, 1));
    // The positional fields are: input, output, the two kinds, filter off, threshold 0, and a
    // commit every 10 rows.
    ConversionParams p{In("in.obk"), In("out.obk"), kInOwn, kOutCyclone, false, 0, 10};
    JobResult result = RunConversion(p, nullptr);
    ASSERT_EQ(result.code, kOk) << result.detail;
    EXPECT_EQ(result.cycloneCommits, 3);  // after rows 10 and 20, and after the last
    p.cycloneCommitEvery = 200000;
    p.outputPath = In("out2.obk");
    result = RunConversion(p, nullptr);
    EXPECT_EQ(result.cycloneCommits, 1);

    booktable::Database db(In("out2.obk"), booktable::Database::Mode::ReadOnly);
    booktable::Statement columns = db.Prepare("select * from obk");
    // The cyclone table's eight columns must come in exactly this order.
    ASSERT_EQ(columns.ColumnCount(), 8);
    const char* names[] = {"pkey", "move", "score", "win", "draw", "lost", "enable", "flag"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(columns.ColumnIndex(names[i]), i);
    EXPECT_EQ(db.QueryInt("select count(*) from sqlite_master where type='index' and name='idx_open'"), 1);
    EXPECT_EQ(db.QueryInt("select count(*) from obk where flag=2 and length(pkey)=16 and pkey=upper(pkey)"), 25);
}

TEST_F(Conversion, RoundTripsKeepEveryRow) {
    const auto original = RandomRows(500, 7);
    fixtures::WriteOwnBook(In("own.obk"), original);
    // Rows are compared in (key text, move) order, so the row order of the output does not matter.
    auto sorted = [](std::vector<Row> rows) {
        std::sort(rows.begin(), rows.end(),
                  [](const Row& a, const Row& b) { return std::tie(a.keyText, a.move) < std::tie(b.keyText, b.move); });
        return rows;
    };

    // own → cyclone → own: every field as it was.
    ASSERT_EQ(Convert(In("own.obk"), kInOwn, In("cyc.obk"), kOutCyclone).code, kOk);
    ASSERT_EQ(Convert(In("cyc.obk"), kInCyclone, In("back1.obk"), kOutOwn).code, kOk);
    const auto expected = sorted(original);
    const auto viaCyclone = sorted(fixtures::ReadOwnBook(In("back1.obk")));
    ASSERT_EQ(viaCyclone.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // Memos are not compared on this path, only keys, moves, scores, counts and valid flags.
        EXPECT_EQ(viaCyclone[i].keyText, expected[i].keyText);
        EXPECT_EQ(viaCyclone[i].move, expected[i].move);
        EXPECT_EQ(viaCyclone[i].score, expected[i].score);
        EXPECT_EQ(std::tie(viaCyclone[i].win, viaCyclone[i].draw, viaCyclone[i].loss, viaCyclone[i].valid),
                  std::tie(expected[i].win, expected[i].draw, expected[i].loss, expected[i].valid));
    }

    // own → cyclone-bin → own: keys, moves, scores and valid flags as they were; the counts
    // come back as the percentages the format holds.
    ASSERT_EQ(Convert(In("own.obk"), kInOwn, In("book.bin"), kOutCycloneBin).code, kOk);
    ASSERT_EQ(Convert(In("book.bin"), kInCycloneBin, In("back2.obk"), kOutOwn).code, kOk);
    const auto viaBin = sorted(fixtures::ReadOwnBook(In("back2.obk")));
    ASSERT_EQ(viaBin.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const Row& e = expected[i];
        EXPECT_EQ(viaBin[i].keyText, e.keyText);
        EXPECT_EQ(viaBin[i].move, e.move);
        EXPECT_EQ(viaBin[i].score, e.score);
        EXPECT_EQ(viaBin[i].valid, e.valid);
        const int64_t total = e.win + e.draw + e.loss;
        // Percentages are truncated, and 0 when a row has no games, so counts 3, 0, 1 come back as
        // 75, 0, 25.
        const auto pct = [total](int64_t n) { return total < 1 ? 0 : n * 100 / total; };
        EXPECT_EQ(std::tie(viaBin[i].win, viaBin[i].draw, viaBin[i].loss),
                  std::make_tuple(pct(e.win), pct(e.draw), pct(e.loss)));
    }

    // cyclone → cyclone-bin: one record per row as well.
    ASSERT_EQ(Convert(In("cyc.obk"), kInCyclone, In("book2.bin"), kOutCycloneBin).code, kOk);
    EXPECT_EQ(fs::file_size(In("book2.bin")), 500u * 16);
}

TEST_F(Conversion, CycloneInputReadsLowerCaseKeys) {
    fixtures::WriteCycloneBook(
        In("cyc.obk"), {{"a0ce2af90c452f58", 0xA4A7, 3, 1, 2, 3, 1}, {"00000000000000ff", 0x8786, -3, 0, 0, 0, 0}});
    ASSERT_EQ(Convert(In("cyc.obk"), kInCyclone, In("out.obk"), kOutOwn).code, kOk);
    auto rows = fixtures::ReadOwnBook(In("out.obk"));
    ASSERT_EQ(rows.size(), 2u);
    // The lower-case key 00000000000000ff reads as 255.
    EXPECT_EQ(rows[0].keyText, "255");
    EXPECT_EQ(rows[1].keyText, "11587246140411948888");
    EXPECT_EQ(rows[1].win, 1);
    EXPECT_EQ(rows[1].draw, 2);
    EXPECT_EQ(rows[1].loss, 3);
}

TEST_F(Conversion, UnreadableInputsGiveCodeTwoAndLeaveNoOutput) {
    testsupport::WriteFileBytes(dir / "text.obk", std::string(5000, 't'));
    fixtures::WriteOwnBook(In("own.obk"), RandomRows(3, 2));
    {
        booktable::Database linked(In("linked.obk"), booktable::Database::Mode::Create);
        booktable::CreateLinkedTextBook(linked);
    }
    // Each input fails for a reason of its own: missing files, text that is no database, an own
    // book read as the cyclone kind, a linked-text book read as own, and a folder read as yitian.
    const struct {
        std::string in;
        int kind;
    } cases[] = {
        {In("missing.obk"), kInOwn},        {In("text.obk"), kInOwn},     {In("own.obk"), kInCyclone},
        {In("missing.bin"), kInCycloneBin}, {In("text.obk"), kInCyclone}, {In("linked.obk"), kInOwn},
        {dir.path().string(), kInYitian},
    };
    // An existing output must survive every failed conversion unchanged.
    testsupport::WriteFileBytes(dir / "old-output.obk", "the user's old file");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const JobResult result = Convert(c.in, c.kind, In("old-output.obk"), kOutOwn);
        EXPECT_EQ(result.code, kConversionInputUnreadable);
        EXPECT_EQ(result.message, "开局库格式有误?");
        EXPECT_EQ(testsupport::ReadFileBytes(dir / "old-output.obk"), "the user's old file");
    }
    EXPECT_TRUE(fixtures::Temporaries(dir.path()).empty());
}

TEST_F(Conversion, OutputThatCannotBeWrittenIsReportedWithItsName) {
    fixtures::WriteOwnBook(In("own.obk"), RandomRows(3, 2));
    // The folder no-such-folder is never created, so the output cannot be opened there.
    const std::string out = In("no-such-folder/out.bin");
    const JobResult result = Convert(In("own.obk"), kInOwn, out, kOutCycloneBin);
    EXPECT_EQ(result.code, kFailedMidway);
    EXPECT_NE(result.message.find(out), std::string::npos) << result.message;
}

TEST_F(Conversion, StoppedJobLeavesTheOldOutputAlone) {
    fixtures::WriteOwnBook(In("own.obk"), RandomRows(100, 3));
    testsupport::WriteFileBytes(dir / "out.obk", "old");
    std::atomic<bool> stop{false};
    ConversionParams p{In("own.obk"), In("out.obk"), kInOwn, kOutOwn, false, 0, 200000};
    const JobResult result = RunConversion(
        p,
        [&stop](int64_t i, int64_t) {
            // Stopping at index 50 of 100 cancels the job partway through. The old file must
            // remain, and no temporary file may.
            if (i == 50) stop = true;
        },
        &stop);
    EXPECT_EQ(result.code, kCancelled);
    EXPECT_EQ(testsupport::ReadFileBytes(dir / "out.obk"), "old");
    EXPECT_TRUE(fixtures::Temporaries(dir.path()).empty());
}

// The temporary file of an output is a name of its own: an input whose name is what a fixed
// temporary name would be (the output's name and a suffix) is neither deleted nor written.
TEST_F(Conversion, AnInputNamedLikeTheTemporaryFileSurvives) {
    const std::vector<Row> rows = RandomRows(5, 4);
    // For each output kind, the input's name is the output's name plus the .bookmill-tmp suffix.
    for (const int kind : {kOutOwn, kOutCyclone, kOutCycloneBin}) {
        SCOPED_TRACE(kind);
        const std::string in = In("out.obk.bookmill-tmp");
        fixtures::WriteOwnBook(in, rows);
        const JobResult result = Convert(in, kInOwn, In("out.obk"), kind);
        ASSERT_EQ(result.code, kOk) << result.message << result.detail;
        // All five rows reach the real output even though the input carries the temporary-looking
        // name.
        EXPECT_EQ(result.rowsWritten, 5);
        ASSERT_TRUE(fs::exists(in));
        EXPECT_EQ(fixtures::ReadOwnBook(in).size(), 5u);
        // Afterwards, the only temporary-looking file in the folder is the input itself.
        EXPECT_TRUE(fixtures::Temporaries(dir.path()) == std::vector<std::string>{"out.obk.bookmill-tmp"});
        // Both files are removed so the next kind starts from the same state.
        fs::remove(in);
        fs::remove(In("out.obk"));
    }
}
