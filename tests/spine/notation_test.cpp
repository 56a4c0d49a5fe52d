// Move lists as text: reading tokens with comments, variations and results in the three
// notations, writing them back, and the spoken form.
#include <gtest/gtest.h>

#include "core/notation_io.h"
#include "fakes.h"

using namespace desk;
using namespace spinetest;

namespace {

// A record read from a move list in one notation.
GameRecord Read(std::string_view text, int notation, std::string_view fen = kStandardStartFen) {
    GameRecord r;
    ResetRecordFields(r, true, {});
    SetStartFen(r, fen);
    r.notationFormat = static_cast<int16_t>(notation);
    ReadMoveList(r, text);
    return r;
}

// Everything a move list carries, compared line by line from the main line down.
void ExpectSameTree(const GameRecord& a, const GameRecord& b) {
    EXPECT_EQ(a.plies[0].comment, b.plies[0].comment);
    EXPECT_EQ(a.lineEndIndex, b.lineEndIndex);
    EXPECT_EQ(WriteMoveTokens(a, 1, 2), WriteMoveTokens(b, 1, 2));
    for (int i = 1; i <= a.lineEndIndex; ++i) {
        EXPECT_EQ(a.plies[i].move, b.plies[i].move);
        EXPECT_EQ(a.plies[i].fen.view(), b.plies[i].fen.view());
    }
}

struct NotationTest : ::testing::Test {
    RecordingScreen screen;
    GameSession session{screen};
    GameRecord& r = session.record();
    void SetUp() override {
        session.playMode = desk::PlayMode::RecordEditing;
        session.NewGameFromFen("");
    }
    // A record with a comment before the first move, comments on plies, two alternatives of
    // one ply, a variation inside a variation and an alternative to a variation's first ply.
    void BuildTree() {
        session.SetPlyComment("开局前");
        ASSERT_TRUE(Play(session, {"h2e2", "h9g7", "h0g2", "i9h9", "i0h0"}));
        ASSERT_TRUE(session.GoToPly(2));
        session.SetPlyComment("常见");
        ASSERT_TRUE(session.GoToPly(1));
        ASSERT_TRUE(Play(session, {"b9c7", "h0g2", "a9b9"}));  // block 1 holds the old line
        ASSERT_TRUE(session.GoToPly(3));
        session.SetPlyComment("跳马后");
        ASSERT_TRUE(session.GoToPly(2));
        ASSERT_TRUE(Play(session, {"b0c2"}));  // nested: inside the b9c7 line
        ASSERT_TRUE(session.GoToPly(1));
        ASSERT_TRUE(Play(session, {"h7e7"}));  // a third move at ply 2
        ASSERT_TRUE(session.GoToPly(1));
        ASSERT_TRUE(Play(session, {"h9g7"}));  // back to the first line
        ASSERT_EQ(Line(r), (Strings{"h2e2", "h9g7", "h0g2", "i9h9", "i0h0"}));
    }
};

TEST_F(NotationTest, WrittenTokensOfANestedTree) {
    BuildTree();
    EXPECT_EQ(WriteMoveTokens(r, 1), "C2.5H8+7{常见}(C8.5)(H2+3H8+7(H2+3{跳马后}R1.2))H2+3R9.8R1.2");
    EXPECT_EQ(WriteMoveTokens(r, 1, 2), "H2-E2H9-G7{常见}(H7-E7)(B9-C7B0-C2(H0-G2{跳马后}A9-B9))H0-G2I9-H9I0-H0");
    // a variation written on its own is enclosed and followed by its further alternatives
    EXPECT_EQ(WriteMoveTokens(r, 1001), "(C8.5)(H2+3H8+7(H2+3{跳马后}R1.2))");
}

TEST_F(NotationTest, RoundTripInAllThreeNotations) {
    BuildTree();
    for (int notation = 0; notation < 3; ++notation) {
        SCOPED_TRACE(notation);
        std::string text = "{" + r.plies[0].comment + "}" + WriteMoveTokens(r, 1, notation) + " 1-0";
        GameRecord back = Read(text, notation);
        ExpectSameTree(r, back);
        EXPECT_EQ(WriteMoveTokens(back, 1, notation), WriteMoveTokens(r, 1, notation));
        EXPECT_EQ(back.Result, desk::GameResult::RedWins);
    }
}

TEST(ReadMoveText, ChineseTokensWithAsciiDigitsAndBlanks) {
    GameRecord full = Read("1. 炮二平五 马８进７ 2. 马二进三", 0);
    GameRecord ascii = Read("1.炮2平5 马8进7\n2.马2进3", 0);
    ASSERT_EQ(full.lineEndIndex, 3);
    ExpectSameTree(full, ascii);
    EXPECT_EQ(MoveToIccs(ascii.plies[2].move), "h9g7");
    EXPECT_EQ(ascii.plies[3].endOfLine, 1);
}

TEST(ReadMoveText, WxfVariationOfTheSecondPly) {
    GameRecord r = Read("1. C2.5 H8+7 (C8.5) 2. H2+3", 1);
    ASSERT_EQ(r.lineEndIndex, 3);
    EXPECT_EQ(Line(r), (Strings{"h2e2", "h9g7", "h0g2"}));
    ASSERT_EQ(r.plies[2].nextAlternative, 1);
    EXPECT_EQ(BlockLine(r, 1), (Strings{"h7e7"}));
    EXPECT_EQ(r.plies[1001].ordinal, 1);
    EXPECT_EQ(r.plies[1001].endOfLine, 1);
    EXPECT_EQ(r.plies[1001].sideToMove, desk::Side::Black);
}

TEST(ReadMoveText, CommentsResultsAndDamagedText) {
    struct Case {
        const char* name;
        const char* text;
        int notation;
        Strings line;
        int result;
        const char* startComment;
        const char* firstComment;
    } cases[] = {
        {"comment before the first move", "{开局}C2.5{中炮}H8+7", 1, {"h2e2", "h9g7"}, 0, "开局", "中炮"},
        {"paren before the first ply is skipped", "(C8.5 {x)} H8+7) C2.5 H8+7", 1, {"h2e2", "h9g7"}, 0, "", ""},
        {"unclosed comment runs to the end", "C2.5 {尚未结束 H8+7", 1, {"h2e2"}, 0, "", "尚未结束 H8+7"},
        {"red wins ends the reading", "H2-E2 H9-G7 1-0 H0-G2", 2, {"h2e2", "h9g7"}, 1, "", ""},
        {"black wins", "C2.5 0-1 H8+7", 1, {"h2e2"}, 3, "", ""},
        {"draw inside a variation ends every level", "C2.5 H8+7 (C8.5 1/2-1/2) H2+3", 1, {"h2e2", "h9g7"}, 2, "", ""},
        {"star", "C2.5 * H8+7", 1, {"h2e2"}, 0, "", ""},
        {"move numbers are skipped", "1. C2.5 H8+7 10. H2+3", 1, {"h2e2", "h9g7", "h0g2"}, 0, "", ""},
        {"lower-case coordinates", "h2-e2 h9-g7", 2, {"h2e2", "h9g7"}, 0, "", ""},
        {"a stray closing paren ends the line", "C2.5 ) H8+7", 1, {"h2e2"}, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRecord r = Read(c.text, c.notation);
        EXPECT_EQ(Line(r), c.line);
        EXPECT_EQ(r.Result, desk::GameResultOfCode(c.result));
        EXPECT_EQ(r.plies[0].comment, c.startComment);
        EXPECT_EQ(r.plies[1].comment, c.firstComment);
        EXPECT_EQ(r.plies[1].nextAlternative, 0);
    }
}

TEST(ReadMoveText, IllegalTokenIsStoredAndTheBoardStays) {
    // R1+5 is no legal move at the start; the rest of the list is read from the same board.
    GameRecord r = Read("C2.5 R1+5 H8+7 H2+3", 1);
    ASSERT_EQ(r.lineEndIndex, 4);
    EXPECT_EQ(r.plies[2].move, 0);
    EXPECT_EQ(MoveToIccs(r.plies[3].move), "h9g7");
    EXPECT_EQ(r.plies[3].fen.view().substr(0, 60), r.plies[2].fen.view().substr(0, 60));
    // navigating over the stored token does nothing harmful
    RecordingScreen screen;
    GameSession session(screen);
    session.record() = r;
    session.playMode = desk::PlayMode::RecordEditing;
    for (int i = 0; i < 6; ++i) session.StepForward(true);
    EXPECT_EQ(session.record().cursor, 4);
    EXPECT_EQ(CchessBoard2Fen(session.record().board),
              "rnbakab1r/9/1c4nc1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C1N2/9/RNBAKAB1R b");
    EXPECT_TRUE(session.GoToPly(2));
    EXPECT_TRUE(session.StepBack());
}

TEST(ReadMoveText, EmptyVariationsLeaveNoEmptyBlockInTheChain) {
    GameRecord r = Read("C2.5 ( {只有评注} ) H8+7 ( ) H2+3", 1);
    EXPECT_EQ(Line(r), (Strings{"h2e2", "h9g7", "h0g2"}));
    EXPECT_EQ(r.plies[1].nextAlternative, 0);
    EXPECT_EQ(r.plies[2].nextAlternative, 0);
    EXPECT_EQ(WriteMoveTokens(r, 1), "C2.5H8+7H2+3");
}

TEST(ReadMoveText, CommentBeforeTheFirstMoveOfAVariation) {
    GameRecord r = Read("C2.5 H8+7 ({另一着} C8.5 {也可}) H2+3", 1);
    ASSERT_EQ(r.plies[2].nextAlternative, 1);
    EXPECT_EQ(r.plies[1001].comment, "另一着\n也可");
}

TEST(ReadMoveText, OverlongVariationsStayInsideTheirLine) {
    // 1200 knight moves: the main line keeps the first 1000.
    std::string text;
    for (int i = 0; i < 300; ++i) text += "H2+3 H8+7 H3-2 H7-8 ";
    GameRecord r = Read(text, 1);
    EXPECT_EQ(r.lineEndIndex, 1000);
    // a variation of ply 990 may hold 11 plies before it would pass ply 1000
    std::string main;
    for (int i = 0; i < 247; ++i) main += "H2+3 H8+7 H3-2 H7-8 ";
    main += "H2+3 H8+7 (H2+3 H8+7 H3-2 H7-8 H2+3 H8+7 H3-2 H7-8 H2+3 H8+7 H3-2 H7-8 H2+3 H8+7)";
    GameRecord v = Read(main, 1);
    ASSERT_EQ(v.lineEndIndex, 990);
    ASSERT_EQ(v.plies[990].nextAlternative, 1);
    EXPECT_EQ(LineEnd(v, 1001), 1011);
    // swapping it in fills block 0 exactly
    v.cursor = 989;
    交换变着(v, 990, 1, true);
    EXPECT_EQ(v.lineEndIndex, 1000);
}

TEST(ReadMoveText, DeepNestingAndNoiseAreReadSafely) {
    // Nesting deeper than the reader follows is skipped whole.
    std::string deep = "C2.5 H8+7";
    for (int i = 0; i < 300; ++i) deep += " (C8.5 H2+3";
    deep += std::string(300, ')') + " H2+3";
    GameRecord r = Read(deep, 1);
    EXPECT_EQ(Line(r), (Strings{"h2e2", "h9g7", "h0g2"}));
    EXPECT_LE(r.plies.upperBound(), 100 * 1000);

    // Noise from a fixed generator: whatever is read, every reachable line ends inside its block
    // and writing it back terminates.
    const std::string alphabet = "{}()*.01/-+=CHRAKEPabcdefghi23456789 炮马车进退平一二五８７";
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 1000; };
    for (int round = 0; round < 300; ++round) {
        std::string text;
        for (int i = 0, n = static_cast<int>(next() % 120); i < n; ++i) {
            size_t at = next() % alphabet.size();
            while (at > 0 && (static_cast<unsigned char>(alphabet[at]) & 0xC0) == 0x80) --at;
            size_t len = 1;
            while (at + len < alphabet.size() && (static_cast<unsigned char>(alphabet[at + len]) & 0xC0) == 0x80) ++len;
            text += alphabet.substr(at, len);
        }
        for (int notation = 0; notation < 3; ++notation) {
            GameRecord g = Read(text, notation);
            ASSERT_GE(g.lineEndIndex, 0);
            ASSERT_LE(g.lineEndIndex, 1000);
            for (int block = 1; block <= g.plies.upperBound() / 1000; ++block) {
                int first = FirstEntryOfBlock(block);
                ASSERT_LE(LineEnd(g, first), LastEntryOfBlock(block));
            }
            WriteMoveTokens(g, 1, notation);
        }
    }
}

TEST(SpokenForm, DigitsNumeralsAndPieces) {
    EXPECT_EQ(SpokenForm("炮二平五"), "炮2平5");
    EXPECT_EQ(SpokenForm("马８进７"), "马8进7");
    EXPECT_EQ(SpokenForm("仕四进五"), "士4进5");
    EXPECT_EQ(SpokenForm("相三进一"), "象3进1");
    EXPECT_EQ(SpokenForm("前车平九"), "前车平9");
}

}  // namespace
