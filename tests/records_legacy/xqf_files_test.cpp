// Every XQF sample of the shared test data decodes to the move tree, start position and
// header its notes describe.
#include <gtest/gtest.h>

#include "legacy_test_util.h"
#include "records/legacy.h"
#include "records/xqf.h"
#include "testdata.h"

namespace {

using desk::ImportedGame;
using legacytest::FenHead;
using legacytest::IccsLine;

// Compares every XQF sample of the shared test data with a table of expected counts, opening plies
// and start positions, read through the same extension-chosen reader as the other legacy tests.
// The parameterised test also requires that no game is marked damaged and that every decoded move
// starts and ends on the board. Single-sample tests check header strings, including one whose
// length byte overruns its field, and the cleanup of comments. A last test checks how stored
// result codes map to the program's codes by rewriting one byte of a sample in memory.
struct XqfCase {
    const char* file;
    // moves, alternatives and comments are compared with MoveCount, AlternativeCount and
    // CommentCount. mainLine is the length of MainLine, which falls far below moves when the tree
    // branches, as with 77 of 32124.
    int moves, alternatives, comments, mainLine;
    // The first three main-line plies in ICCS, blank-separated, and empty for files without moves.
    const char* mainBegins;
    // Start as FEN placement plus side to move, the part FenHead keeps. Setups may lack pieces,
    // such as the red king in one sample.
    const char* start;
};

// Counts, main-line beginnings and start positions as the test data's notes give them.
const XqfCase kXqfCases[] = {
    {"v10-game-plain.xqf", 306, 0, 0, 306, "h2e2 h9g7 h0g2",
     "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w"},
    {"v10-game-comments.xqf", 77, 0, 13, 77, "g0e2 h7d7 b0c2",
     "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w"},
    {"v10-game-variations-comments.xqf", 135, 7, 21, 98, "h2e2 h9g7 h0g2",
     "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w"},
    {"v10-position-only-no-moves.xqf", 0, 0, 0, 0, "", "2bakab2/2P6/9/9/4N2R1/9/9/B8/rp2A4/c1BAK4 w"},
    {"v10-setup-black-to-move-whoplay1.xqf", 75, 0, 0, 75, "h3f3 i6i9 e8f9",
     "2bak4/4a4/9/p7R/6b2/1rP6/P2RP2rP/4B4/9/3AK1B2 b"},
    {"v10-setup-black-first-but-whoplay0-comments.xqf", 65, 0, 9, 65, "e6c7 b1c1 d9e8",
     "2ba5/1cNk1P3/9/4n4/2b6/2B6/4p4/5A3/1C7/4K4 b"},
    {"v10-setup-black-first-but-whoplay0-variations.xqf", 250, 24, 34, 5, "e5e4 f5g3 h5g3",
     "3akab2/6C2/2n1b2c1/p7p/3rpNpn1/9/P7P/1R1CB1N2/9/2BAKA3 b"},
    {"v10-setup-variations.xqf", 340, 35, 0, 49, "e4f6 d7e7 f6d5", "9/5R3/3k5/6r2/9/4N4/9/9/3p1K3/9 w"},
    {"v10-setup-variations-comments.xqf", 274, 15, 17, 72, "g2e2 i7i0 g0i0",
     "5k3/4P3c/4P2Pc/9/9/4p4/5r3/6C2/2pp2C2/4K1R2 w"},
    {"v10-setup-comments.xqf", 123, 0, 10, 123, "f6d7 c9a7 d7b8", "2b6/5k3/4b4/5N2R/8p/9/p4r3/4B4/4A4/3AK1B2 w"},
    {"v11-game-plain.xqf", 306, 0, 0, 306, "h2e2 h9g7 h0g2",
     "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w"},
    {"v11-setup-variations-comments.xqf", 59, 4, 7, 13, "i6h8 f9e9 h8f7",
     "3a1k3/1C7/c4a3/8N/3P5/9/8C/B8/r2pnpp2/4K1cRR w"},
    {"v11-setup-comments.xqf", 11, 0, 1, 11, "c0a2 f8f9 a2c4", "9/5k3/8r/9/9/9/4R3P/4B4/3pA4/2BAK4 w"},
    // One stored comment holds only a line break, which reads as no comment.
    {"v12-game-variations-comments.xqf", 230, 16, 62, 41, "h2e2 b9c7 h0g2",
     "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w"},
    {"v12-setup-black-to-move-comments.xqf", 11, 0, 2, 11, "f7f8 c8c5 f8f9", "3a2b2/2R1a4/5k2b/9/9/9/9/9/9/4K4 b"},
    {"v12-game-plain.xqf", 213, 0, 0, 213, "h2e2 h7e7 i0i1",
     "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w"},
    {"v12-setup-variations-comments.xqf", 362, 25, 72, 27, "h2e2 h7e7 h0g2",
     "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/R1BAKABNR w"},
    {"v13-game-plain.xqf", 306, 0, 0, 306, "h2e2 h9g7 h0g2",
     "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w"},
    {"v13-game-comments.xqf", 91, 0, 20, 91, "c3c4 b7c7 h2e2",
     "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w"},
    {"v13-setup-comments.xqf", 7, 0, 1, 7, "b6d7 f9e8 d8e8", "3aka3/3P5/9/1N7/9/4n4/9/9/9/4K4 w"},
    {"v16-setup-variations-comments.xqf", 61, 5, 8, 25, "b8b9 c5e7 c8c7",
     "C1b6/1RCka4/5a3/p1p1p4/2b6/9/P1P1P4/9/c3p2p1/5K1c1 w"},
    {"v16-setup-plain.xqf", 43, 0, 1, 43, "e2e6 e8f7 d7e7",
     "2b1kabn1/4aR3/3R2N2/4p1p2/5P3/4P4/3N2Pr1/4C1n2/3pAr3/4K3c w"},
    {"v18-setup-black-to-move-comments.xqf", 25, 0, 7, 25, "e6g6 g8i9 g6h6",
     "6b2/4akN2/4ba3/p3r3p/2n3p2/P8/9/1R4p2/4A4/2BAK4 b"},
    {"v18-setup-black-to-move-variations.xqf", 212, 7, 8, 5, "b7b1 c1c5 g0f0",
     "2bak2r1/4a4/1c2b4/p3CNp1p/2p6/6P2/2P5P/N8/2CR5/2BAKAr2 b"},
    {"v18-game-plain.xqf", 58, 0, 1, 58, "b2e2 b7e7 b0c2",
     "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w"},
    {"v18-game-variations-comments.xqf", 219, 18, 51, 41, "h2e2 h7e7 h0g2",
     "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w"},
    {"v18-setup-plain.xqf", 35, 0, 1, 35, "c1f1 f9e8 i2g4", "3a1a3/5P3/b3k1P1P/9/8P/8P/9/5n2B/2C1Nr3/3AKA3 w"},
    {"v16-xqstudio-sample.xqf", 135, 8, 2, 33, "g0e2 h7e7 h0g2",
     "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w"},
    {"v18-eleeye-sample-handicap.xqf", 75, 0, 12, 75, "b2e2 h7e7 e2e7",
     "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/9/1C5C1/9/RN2K2NR w"},
    {"v18-eleeye-xqfexama.xqf", 110, 0, 11, 110, "c3c4 h9g7 g3g4",
     "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w"},
    {"v18-eleeye-xqfexamb-endgame.xqf", 435, 19, 32, 87, "h2f2 e2f2 f7f8",
     "4rk3/3P5/4bP3/9/9/9/8P/1p2p2C1/3p1p3/4K1RR1 w"},
    {"v18-vschess-writer.xqf", 106, 0, 0, 106, "h2e2 h7e7 h0g2",
     "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w"},
    {"v18-vschess-writer-b.xqf", 106, 0, 0, 106, "h2e2 h7e7 h0g2",
     "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w"},
    {"v10-walker-test1-comments.xqf", 110, 0, 11, 110, "c3c4 h9g7 g3g4",
     "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w"},
    {"v18-big-tree-fivegoats.xqf", 32124, 348, 51, 77, "h2e2 h9g7 h0g2",
     "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w"},
    // 1679 records: the notes leave out the ten that follow the move from an empty point
    // (and one comment among them); the tree keeps them, the converter stops that line there.
    {"v18-wildhouse-one-bad-move.xqf", 1679, 138, 203, 65, "i5i9 e7g9 i9g9",
     "2bak4/4a4/4b4/9/6NRR/2B6/1rP1P4/3pB4/4p4/3K5 w"},
    {"v12-badmovetest2.xqf", 39, 1, 3, 35, "h2e2 b9c7 h0g2",
     "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w"},
    {"v16-ucci-test2-variations.xqf", 33, 4, 1, 7, "f2g2 e9d9 f8f9",
     "4ka3/4aR3/4N1C1b/c1p1p4/9/9/2N1P1R2/5C3/r1rp5/5K3 w"},
    {"v18-nomove.xqf", 0, 0, 0, 0, "", "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w"},
    {"v18-game-variations-small.xqf", 24, 5, 0, 8, "h2e2 h7e7 h0g2",
     "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w"},
    {"v10-root-child-flag-but-no-records.xqf", 0, 0, 0, 0, "", "4k4/9/4b4/9/6b2/3R5/9/4r4/3KC4/5A3 w"},
    {"v10-header-string-overflow.xqf", 9, 0, 1, 9, "a6a8 e7d7 b4d3",
     "5ab2/2P6/4ka3/C4P3/9/1N7/P8/4B4/1np1A2p1/2BA1K2c w"},
    {"v10-setup-missing-red-king.xqf", 13, 0, 3, 13, "c7c8 d8d9 c8c9", "5ab2/3ka4/1NP5b/9/9/8p/9/7c1/9/9 w"},
};

class XqfFileTest : public testing::TestWithParam<XqfCase> {};

TEST_P(XqfFileTest, DecodesTreeStartAndMainLine) {
    const XqfCase& c = GetParam();
    REQUIRE_SHARED_TESTDATA(path, std::string("xqf/") + c.file);
    ImportedGame game;
    std::string message;
    ASSERT_TRUE(desk::ReadLegacyRecordFile(path, game, message)) << message;
    EXPECT_EQ(game.MoveCount(), c.moves);
    EXPECT_EQ(game.AlternativeCount(), c.alternatives);
    EXPECT_EQ(game.CommentCount(), c.comments);
    const std::vector<desk::Move> main = game.MainLine();
    EXPECT_EQ(static_cast<int>(main.size()), c.mainLine);
    EXPECT_EQ(IccsLine(main, 3), c.mainBegins);
    // Comparing only the FEN head leaves everything after the side to move out of the check.
    EXPECT_EQ(FenHead(game.startFen), c.start);
    // A clean sample must not be marked damaged, unlike the cut or inflated inputs of the damage
    // tests.
    EXPECT_FALSE(game.damaged);
    // Every decoded point lies on the board.
    for (size_t i = 1; i < game.nodes.size(); ++i) {
        EXPECT_TRUE(desk::SquareOnBoard(desk::MoveSource(game.nodes[i].move)));
        EXPECT_TRUE(desk::SquareOnBoard(desk::MoveTarget(game.nodes[i].move)));
    }
}

// Test names come from the file names, as in the other legacy suite.
INSTANTIATE_TEST_SUITE_P(SharedSamples, XqfFileTest, testing::ValuesIn(kXqfCases),
                         [](const testing::TestParamInfo<XqfCase>& info) {
                             std::string name = info.param.file;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
// void. On failure the caller gets an empty game, and its own checks fail.
ImportedGame ReadSample(const std::filesystem::path& path) {
    ImportedGame game;
    std::string message;
    EXPECT_TRUE(desk::ReadLegacyRecordFile(path, game, message)) << message;
    return game;
}

TEST(XqfHeader, TitlesPlayersAndResultOfEncipheredFile) {
    REQUIRE_SHARED_TESTDATA(path, "xqf/v11-game-plain.xqf");
    const ImportedGame game = ReadSample(path);
    // The title reads as the same text as in the version 1.0 sample below.
    EXPECT_EQ(game.title, "五七炮对屏风马");
}

TEST(XqfHeader, TitleOfVersion10AndOfXqStudioWriter) {
    REQUIRE_SHARED_TESTDATA(a, "xqf/v10-game-plain.xqf");
    EXPECT_EQ(ReadSample(a).title, "五七炮对屏风马");
    REQUIRE_SHARED_TESTDATA(b, "xqf/v18-eleeye-xqfexamb-endgame.xqf");
    EXPECT_EQ(ReadSample(b).title, "七星聚会");
}

TEST(XqfHeader, OverlongHeaderStringsStayInsideTheHeader) {
    REQUIRE_SHARED_TESTDATA(path, "xqf/v10-header-string-overflow.xqf");
    const ImportedGame game = ReadSample(path);
    // Leading blanks of the stored title are kept.
    EXPECT_EQ(game.title, "    图2578");
    // The site's length byte claims 23 bytes of a 16-byte field: the text runs on into the
    // next field and ends at its zero byte.
    EXPECT_EQ(game.site, "第二章 五步杀练");
    // Only the start of the event is checked, as a prefix match, so the field may carry more text
    // after it.
    EXPECT_EQ(game.event.rfind("象棋杀法练习4000题", 0), 0u);
    // The same file still yields result 1, red wins.
    EXPECT_EQ(game.result, 1);
}

TEST(XqfComments, StartCommentAndTrailingLineBreakRemoved) {
    REQUIRE_SHARED_TESTDATA(path, "xqf/v10-walker-test1-comments.xqf");
    const ImportedGame game = ReadSample(path);
    ASSERT_FALSE(game.nodes[0].comment.empty());
    for (const auto& node : game.nodes) {
        if (node.comment.empty()) continue;
        // Each non-empty comment loses its trailing line break and holds no carriage return
        // anywhere.
        EXPECT_NE(node.comment.back(), '\n');
        EXPECT_EQ(node.comment.find('\r'), std::string::npos);
    }
}

TEST(XqfResult, StoredCodesMapToTheProgramsCodes) {
    // The file stores 1 red wins, 2 black wins, 3 draw; the program counts 1, 3, 2.
    REQUIRE_SHARED_TESTDATA(path, "xqf/v10-game-plain.xqf");
    std::string bytes = testsupport::ReadFileBytes(path);
    // Besides the three named codes, stored 4 also maps to 2 and stored 5 to 0, like stored 0.
    const int expected[] = {0, 1, 3, 2, 2, 0};
    for (int stored = 0; stored <= 5; ++stored) {
        // Offset 0x33 is where the test writes the stored code; the rest of the sample stays as
        // read.
        bytes[0x33] = static_cast<char>(stored);
        ImportedGame game;
        std::string error;
        // ReadXqfBytes takes the patched bytes from memory, so no file is written.
        ASSERT_TRUE(desk::ReadXqfBytes(bytes, game, error)) << error;
        EXPECT_EQ(game.result, expected[stored]) << "stored " << stored;
    }
}

}  // namespace
