// Damaged input never crashes or hangs a reader: random bytes, cut files, unbalanced braces and
// parentheses, a binit of any length, letters in a movelist, deep nesting, a huge file.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "records/cbf.h"
#include "records/dhtmlxq.h"
#include "records/hxc.h"
#include "records/pgn.h"
#include "records/record_files.h"
#include "records_test_util.h"
#include "testdata.h"

using namespace desk;
using recordtest::Fresh;

namespace {

// Runs every reader on the text; each must come back (what it reads does not matter).
void ReadEverywhere(const std::string& text) {
    // The leading CR LF and the format line make the text pass the HXC format check. The moves key
    // puts the damaged text where the move reader parses it.
    GameRecord a = Fresh();
    ReadHxcRecord(a, "", "\r\n" + std::string(kHxcFormatLine) + "\r\n棋谱=" + text, nullptr);
    // Each record is fresh, so one reader's leftovers cannot affect another. The PGN inputs reach
    // the move reader through the Game tag, once in the default notation and once with an ICCS
    // Format tag.
    GameRecord b = Fresh("x.PGN");
    ReadPgnText(b, "x.PGN", "[Game \"Chinese Chess\"]" + text, nullptr);
    GameRecord c = Fresh("x.PGN");
    ReadPgnText(c, "x.PGN", "[Game \"Chinese Chess\"][Format \"ICCS\"]" + text, nullptr);
    GameRecord d = Fresh("x.UBB");
    // The UBB and CBF inputs first pass through their converters, and the PGN text those produce
    // then goes to the PGN reader.
    ReadPgnText(d, "x.UBB", UbbToPgnText(text), nullptr);
    GameRecord e = Fresh("x.CBF");
    ReadPgnText(e, "x.CBF", CbfToPgnText(text), nullptr);
    // Whatever was read can be written again.
    for (const GameRecord* r : {&a, &b, &c, &d, &e}) {
        // The writers' output is thrown away. The test only needs each write to finish on whatever
        // a reader left in the record.
        HxcText(*r);
        PgnLines(*r);
        DhtmlXqText(*r);
    }
}

}  // namespace

TEST(DamagedInput, RandomBytesAndRandomTokenSoup) {
    // A fixed seed makes every round the same on each run, so a failure can be reproduced.
    std::mt19937 random(20261213);
    // The pieces are bits of each format's syntax: braces, parentheses, moves in three notations,
    // results, DhtmlXQ tags, CBF XML, a FEN tag, entities and line ends. Mixing them gets further
    // into the readers than random bytes alone would.
    const std::string pieces[] = {"{",
                                  "}",
                                  "(",
                                  ")",
                                  "C2.5",
                                  "H8+7",
                                  "炮二平五",
                                  "h2-e2",
                                  "1-0",
                                  "*",
                                  "[DhtmlXQ_movelist]",
                                  "[/DhtmlXQ_movelist]",
                                  "[DhtmlXQ_move_0_1_1]",
                                  "[/DhtmlXQ_move_",
                                  "7747",
                                  "<MoveList>",
                                  "\n<Move value=\"77-47\" branch=\"1\" end=\"1\">",
                                  "]]></Move>",
                                  "<![CDATA[",
                                  "\r\n",
                                  "[FEN \"",
                                  "\"]",
                                  "[DhtmlXQ_binit]",
                                  "99",
                                  "||",
                                  "[DhtmlXQ_comment1]",
                                  "&#x1F600;",
                                  "&amp"};
    // Each of 300 rounds builds up to 399 items. About one item in three is a random byte; the
    // others are pieces.
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        const int length = static_cast<int>(random() % 400);
        for (int i = 0; i < length; ++i) {
            if (random() % 3 == 0) bytes += static_cast<char>(random() % 256);
            else bytes += pieces[random() % std::size(pieces)];
        }
        ReadEverywhere(bytes);
        // The same bytes also go through DecodeRecordText, as a file's bytes do, so the readers
        // see both the raw and the decoded form.
        ReadEverywhere(DecodeRecordText(bytes));
    }
}

TEST(DamagedInput, UnbalancedAndDeeplyNested) {
    // The cases are an unclosed comment, stray closers, unclosed openers, 5000 parentheses around
    // one move, 3000 nested alternatives that are never closed, and 2000 side-by-side
    // alternatives.
    const std::string cases[] = {
        "C2.5{never closed H8+7",
        "C2.5}}}H8+7)))))",
        "((((((C2.5",
        "C2.5" + std::string(5000, '(') + "H8+7" + std::string(5000, ')'),
        [] {
            std::string deep = "C2.5";
            for (int i = 0; i < 3000; ++i) deep += "(C2.5";
            return deep;
        }(),
        [] {
            std::string wide = "C2.5H8+7";
            for (int i = 0; i < 2000; ++i) wide += "(C8.5)";
            return wide;
        }(),
    };
    for (const std::string& text : cases) ReadEverywhere(text);
}

TEST(DamagedInput, DhtmlXqOddFields) {
    // The cases are a 100000-digit binit, a 64-character binit of letters, letters inside a
    // movelist, a move field with huge numbers and mismatched closing tags, a closing tag before
    // its opening tag, and a comment that is never closed.
    const std::string cases[] = {
        "[DhtmlXQ_binit]" + std::string(100000, '9') + "[/DhtmlXQ_binit][DhtmlXQ_movelist]7747[/DhtmlXQ_movelist]",
        "[DhtmlXQ_binit]abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghij1234[/DhtmlXQ_binit]",
        "[DhtmlXQ_movelist]77AB4xyz70-6[/DhtmlXQ_movelist]",
        "[DhtmlXQ_movelist]7747[/DhtmlXQ_movelist][DhtmlXQ_move_0_999999999_2147483647]7242[/DhtmlXQ_move_0_1_1]"
        "[DhtmlXQ_move_5_2_1]1022[/DhtmlXQ_move_][DhtmlXQ_move_1_1_1]x[/DhtmlXQ_move_",
        "[/DhtmlXQ_movelist]7747[DhtmlXQ_movelist]",  // the closing tag first
        "[DhtmlXQ_comment1]never closed[DhtmlXQ_movelist]7747[/DhtmlXQ_movelist]",
    };
    for (const std::string& text : cases) ReadEverywhere(text);
    GameRecord r = Fresh("x.UBB");
    // The movelist "77AB4xyz70-6" has 12 characters, so it splits into three four-character plies.
    ASSERT_EQ(ReadPgnText(r, "x.UBB", UbbToPgnText(cases[2]), nullptr), RecordReadStatus::Ok);
    EXPECT_EQ(r.lineEndIndex, 3);  // letters count as 0: the plies are there, however illegal
}

TEST(DamagedInput, TruncatedRealFilesAndAHugeFile) {
    // folder is the shared dhtmlxq directory, and its parent is the root the other sample files
    // are named from.
    REQUIRE_SHARED_TESTDATA(folder, "dhtmlxq");
    testsupport::ScratchDir dir;
    const std::filesystem::path shared = folder.parent_path();
    const char* files[] = {"pgn/gbk-handicap-comments.pgn", "cbf/cbf-ccbridge-test2.cbf",
                           "dhtmlxq/dhtmlxq-wxf-db-44.html", "xqf/v18-game-variations-comments.xqf"};
    for (const char* name : files) {
        const std::string bytes = testsupport::ReadFileBytes(shared / name);
        const std::string extension = std::filesystem::path(name).extension().string();
        // Each file is cut to 0, 1 and 7 bytes, to a third, to a half, and to one byte short of
        // the whole.
        for (size_t cut : {size_t{0}, size_t{1}, size_t{7}, bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
            // One file name per format is reused for every cut. It keeps the extension of the
            // original sample.
            const std::filesystem::path path = dir / ("cut" + extension);
            testsupport::WriteFileBytes(path, bytes.substr(0, cut));
            GameRecord r;
            std::string message;
            // A cut file may load or may fail, but a failure must always come with a message.
            if (!LoadRecordFile(r, path.string(), nullptr, message)) {
                EXPECT_FALSE(message.empty());
            }
        }
    }
    // A 100 MB file is refused without being read.
    const std::filesystem::path huge = dir / "huge.PGN";
    // resize_file fills out the file to 100 × 2^20 bytes with zeros after the tag. Only refusing
    // the file by its size keeps the load from reading all of it.
    testsupport::WriteFileBytes(huge, "[Game \"Chinese Chess\"]");
    std::filesystem::resize_file(huge, 100u << 20);
    GameRecord r;
    std::string message;
    EXPECT_FALSE(LoadRecordFile(r, huge.string(), nullptr, message));
    EXPECT_NE(message.find("huge.PGN"), std::string::npos);
}
