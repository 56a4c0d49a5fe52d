// FEN, legality, status bits, move codes and the move texts of the rules library.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/rules.h"
#include "rules_test_util.h"

using namespace desk;
using rulestest::Board;
using rulestest::kStart;

TEST(RulesFen, StartPositionLayoutAndRoundTrip) {
    RulesBoard b = Board(kStart);
    EXPECT_EQ(b.side, 0);
    EXPECT_EQ(b.moveCount, 0);
    // Red king on e0: x = 7, y = 12.
    EXPECT_EQ(b.pieces[16], 7 + 16 * 12);
    EXPECT_EQ(b.squares[7 + 16 * 12], 16);
    EXPECT_EQ(b.pieces[32], 7 + 16 * 3);
    EXPECT_EQ(CchessBoard2Fen(b), "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w");
    EXPECT_EQ(CchessBoard2Fen(Board("4k4/9/9/9/9/9/9/9/9/4K4 b")), "4k4/9/9/9/9/9/9/9/9/4K4 b");
}

TEST(RulesFen, BoardWrittenDirectlyGivesItsFen) {
    RulesBoard b = Board("4k4/9/9/9/9/9/9/9/9/4K4 w");
    b.squares[3 + 16 * 12] = 23;  // a red rook on a0
    EXPECT_EQ(CchessBoard2Fen(b), "4k4/9/9/9/9/9/9/9/9/R3K4 w");
}

TEST(RulesMoves, StartPositionHas44MovesAndTryUndoRestores) {
    RulesBoard b = Board(kStart);
    Move moves[kMaxLegalMoves];
    EXPECT_EQ(CchessGenMoves(b, moves), 44);
    const RulesBoard before = b;
    uint32_t status = 99;
    ASSERT_NE(CchessTryMove(b, status, IccsToMove("h2e2")), 0);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(b.side, 1);
    EXPECT_EQ(b.moveCount, 1);
    EXPECT_EQ(CchessBoard2Fen(b), "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b");
    CchessUndoMove(b);
    EXPECT_EQ(b.moveCount, 0);
    EXPECT_EQ(0, std::memcmp(b.squares, before.squares, sizeof b.squares));
    EXPECT_EQ(0, std::memcmp(b.pieces, before.pieces, sizeof b.pieces));
    EXPECT_EQ(b.side, 0);
}

TEST(RulesMoves, StatusBits) {
    struct Case {
        const char* fen;
        const char* move;
        int32_t result;
        uint32_t status;
    } cases[] = {
        {"4k4/9/9/9/4p4/4P4/9/4C4/9/3K5 w", "e2e5", 1, 1},   // cannon takes over its screen
        {"4k4/9/9/9/4p4/9/9/4C4/9/3K5 w", "e2e5", 0, 0},     // no screen: not a move
        {"3k5/9/9/9/9/9/9/9/9/4K3R w", "i0i9", 1, 2},        // check along rank 9
        {"3k5/8R/9/9/9/9/9/9/9/4K2R1 w", "h0h9", 1, 2 | 4},  // two rooks mate
        {"3k5/8R/9/9/9/9/P8/9/9/4K4 w", "a3a4", 1, 4},       // stalemate counts as mate
        {"4k4/9/9/9/9/9/9/9/9/3K5 w", "d0e0", 0, 128},       // kings would face
        {"4k4/9/9/9/9/9/9/4r4/4R4/4K4 w", "e1d1", 0, 128},   // pinned rook
        {"4k4/9/9/9/4c4/9/9/9/3R5/4K4 w", "d1e1", 0, 128},   // rook would screen the cannon
        {"4k4/9/9/9/9/9/9/9/4r4/3AK4 w", "d0e1", 1, 1},      // advisor takes the checking rook
        {"4k4/9/9/9/9/9/9/9/4r4/3AK4 w", "e0f0", 1, 0},      // king steps out of check
        {"4k4/9/9/9/9/9/9/9/4r4/3AK4 w", "e0e1", 0, 128},    // king takes the rook, but faces the other king
        {"4k4/9/9/9/9/9/9/9/4r4/3AK4 w", "d0d1", 0, 0},      // advisor off its lines
        {"3k5/9/9/9/9/9/9/9/9/3AK4 b", "d9d8", 1, 0},        // black to move
        {"3k5/9/9/9/9/9/9/9/9/3AK4 b", "d0e1", 0, 0},        // not black's piece
    };
    for (const Case& c : cases) {
        RulesBoard b = Board(c.fen);
        const RulesBoard before = b;
        uint32_t status = 0;
        const Move m = IccsToMove(c.move);
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        EXPECT_EQ(CchessTryMove(b, status, m) != 0, c.result != 0);
        EXPECT_EQ(status, c.status);
        if (c.result == 0) {
            EXPECT_EQ(0, std::memcmp(&b, &before, sizeof b));
        }
    }
}

TEST(RulesCodes, IccsConversions) {
    const Move m = IccsToMove("i9a0");
    EXPECT_EQ(MoveSource(m), 59);
    EXPECT_EQ(MoveTarget(m), 195);
    EXPECT_EQ(IccsDashToMove("H2-E2"), IccsToMove("h2e2"));
    EXPECT_EQ(IccsToMove("h2e2"), 42922);
    EXPECT_EQ(MoveToIccs(42922), "h2e2");
    EXPECT_EQ(MoveToIccsDash(42922), "H2-E2");
    EXPECT_EQ(MirrorMove(IccsToMove("h2e2")), IccsToMove("b2e2"));
    EXPECT_EQ(MirrorMove(MirrorMove(42922)), 42922);
    EXPECT_EQ(IccsToMove("h2e"), 0);
    EXPECT_EQ(IccsDashToMove("H2-E"), 0);
    EXPECT_EQ(IccsToMove("~~~~"), 0);
}

TEST(RulesTexts, NewPlyTextsAndReadersOnTheStartPosition) {
    RulesBoard b = Board(kStart);
    const PlyTexts t = NewPlyTexts(IccsToMove("h2e2"), b);
    EXPECT_EQ(t.iccs, "H2-E2");
    EXPECT_EQ(t.wxf, "C2.5");
    EXPECT_EQ(t.chinese, "炮二平五");
    EXPECT_EQ(WxfTextToMove("C2.5", b), IccsToMove("h2e2"));
    EXPECT_EQ(WxfTextToMove("Ｃ２＝５", b), IccsToMove("h2e2"));
    EXPECT_EQ(ChineseTextToMove("炮二平五", b), IccsToMove("h2e2"));
    EXPECT_EQ(ChineseTextToMove("砲二平五", b), IccsToMove("h2e2"));
    EXPECT_EQ(WxfTextToMove("H2+3", b), IccsToMove("h0g2"));
    EXPECT_EQ(WxfTextToMove("N2+3", b), IccsToMove("h0g2"));
    EXPECT_EQ(ChineseTextToMove("傌二进三", b), IccsToMove("h0g2"));
    EXPECT_EQ(ChineseTextToMove("相三进五", b), IccsToMove("g0e2"));
    EXPECT_EQ(WxfTextToMove("B3+5", b), IccsToMove("g0e2"));
    uint32_t status;
    ASSERT_TRUE(CchessTryMove(b, status, IccsToMove("h2e2")));
    const PlyTexts k = NewPlyTexts(IccsToMove("h7e7"), b);
    EXPECT_EQ(k.wxf, "C8.5");  // black counts files from its own right
    EXPECT_EQ(k.chinese, "炮８平５");
    EXPECT_EQ(ChineseTextToMove("炮2平5", b), IccsToMove("b7e7"));
    EXPECT_EQ(ChineseTextToMove("炮８进４", b), IccsToMove("h7h3"));
    EXPECT_EQ(ChineseTextToMove("馬８進７", b), IccsToMove("h9g7"));
    EXPECT_EQ(WxfTextToMove("C9.5", b), 0);  // no cannon on that file
}
