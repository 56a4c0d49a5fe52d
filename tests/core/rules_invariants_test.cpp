// The board consistency check: it holds through moves, captures and undo, and names each kind
// of damage to the board record.
#include <gtest/gtest.h>

#include <string>

#include "core/board_invariants.h"
#include "core/rules.h"
#include "rules_test_util.h"

using namespace desk;
using rulestest::Board;
using rulestest::kStart;

TEST(BoardInvariants, HoldThroughCapturesAndUndo) {
    RulesBoard b = Board(kStart);
    ASSERT_EQ(CheckBoardInvariants(b), "");
    uint32_t status = 0;
    for (const char* iccs : {"h2h9", "i9h9", "b2b9", "a9b9"}) {  // two captures, two recaptures
        ASSERT_NE(CchessTryMove(b, status, IccsToMove(iccs)), 0) << iccs;
        EXPECT_EQ(CheckBoardInvariants(b), "") << "after " << iccs;
    }
    // The four undos take back the four plies just made, so each pass should end nearer the start,
    // with the captured pieces put back.
    for (int i = 0; i < 4; ++i) {
        CchessUndoMove(b);
        EXPECT_EQ(CheckBoardInvariants(b), "") << "after undo " << i + 1;
    }
    // Comparing the position text shows that the undos restored every piece and the side to move,
    // and not only tables that agree with each other.
    EXPECT_EQ(CchessBoard2Fen(b), "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w");
    // A position without a red king is kept and played on; that alone is no broken invariant.
    RulesBoard kingless = Board("4k4/9/9/9/9/9/9/9/9/R8 w");
    // The rook move is accepted though red has no king, and the check below shows the tables still
    // agree after it.
    ASSERT_NE(CchessTryMove(kingless, status, IccsToMove("a0a1")), 0);
    EXPECT_EQ(CheckBoardInvariants(kingless), "");
}

TEST(BoardInvariants, NameEachKindOfDamage) {
    // The index arithmetic gives e0 = 199 and a0 = 195, and the cases below write these squares
    // directly.
    static constexpr int e0 = 7 + 16 * 12, a0 = 3 + 16 * 12;
    struct Case {
        const char* what;
        void (*damage)(RulesBoard&);
        const char* found;
    };
    const Case cases[] = {
        {"side to move out of range", [](RulesBoard& b) { b.side = 2; }, "side to move 2"},
        {"held move count out of range", [](RulesBoard& b) { b.moveCount = -1; }, "held move count -1"},
        {"piece off the board",
         [](RulesBoard& b) {
             // Square 0 and piece 23 point at each other, so the two tables agree and only the
             // off-board test can report it.
             b.squares[0] = 23;
             b.pieces[23] = 0;
         },
         "off the board"},
        {"not a piece number on a square", [](RulesBoard& b) { b.squares[a0] = 5; }, "holds 5"},
        {"square table ahead of the piece table", [](RulesBoard& b) { b.squares[a0] = 23; }, "piece table puts"},
        {"piece table ahead of the square table", [](RulesBoard& b) { b.pieces[23] = static_cast<uint8_t>(a0); },
         "the square holds"},
        {"king twice on the squares", [](RulesBoard& b) { b.squares[a0] = 16; }, "piece table puts"},
        {"a square for piece number 3", [](RulesBoard& b) { b.pieces[3] = static_cast<uint8_t>(e0); },
         "piece number 3"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh two-king board that is checked clean first, so the report
        // comes from that case's damage alone.
        RulesBoard b = Board("4k4/9/9/9/9/9/9/9/9/4K4 w");
        ASSERT_EQ(CheckBoardInvariants(b), "");
        c.damage(b);
        // Only a phrase of the report is matched, and a failure prints the case name with the
        // whole report.
        EXPECT_NE(CheckBoardInvariants(b).find(c.found), std::string::npos)
            << c.what << ": " << CheckBoardInvariants(b);
    }
}
