// Repetition rulings with their perpetual-attack qualifiers, the natural draw, and the held
// move history. Every move is followed by CchessSetIrrev, as the game record does.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/rules.h"

using namespace desk;

namespace {

// Plays the ICCS moves from the FEN; returns the status of each move (fails on a refused one).
std::vector<uint32_t> Play(RulesBoard& b, const char* fen, const std::string& moves) {
    CchessFen2Board(b, fen);
    CchessSetIrrev(b);
    std::vector<uint32_t> statuses;
    std::istringstream in(moves);
    std::string move;
    while (in >> move) {
        uint32_t status = 0;
        EXPECT_NE(CchessTryMove(b, status, IccsToMove(move)), 0) << move;
        CchessSetIrrev(b);
        statuses.push_back(status);
    }
    return statuses;
}

constexpr uint32_t kRulingBits = kStatusRepetition | kStatusMoverAttacking | kStatusMoverNotAttacking;

}  // namespace

TEST(RulesRepetition, CyclesAndTheirQualifiers) {
    struct Case {
        const char* name;
        const char* fen;
        const char* moves;
        uint32_t last;  // ruling bits of the last move; no earlier move has any
    } cases[] = {
        {"red checks without pause", "3k5/9/9/9/9/9/9/9/9/4K3R w", "i0i9 d9d8 i9i8 d8d9 i8i9 d9d8 i9i8 d8d9 i8i9",
         kStatusRepetition | kStatusMoverAttacking},
        {"black checks without pause", "4k3r/9/9/9/9/9/9/9/9/3K5 b", "i9i0 d0d1 i0i1 d1d0 i1i0 d0d1 i0i1 d1d0 i1i0",
         kStatusRepetition | kStatusMoverAttacking},
        // Each knight move parries the cannon check on its own king and screens its cannon
        // onto the other king.
        {"both check without pause", "5k3/9/9/9/9/9/4N4/9/3K2n1c/5C3 w", "e3f1 g1f3 f1e3 f3g1 e3f1 g1f3 f1e3 f3g1",
         kStatusRepetition | kStatusMoverAttacking | kStatusMoverNotAttacking},
        {"plain repetition", "3k5/9/9/9/9/9/9/9/9/R3K4 w", "a0a1 d9d8 a1a0 d8d9 a0a1 d9d8 a1a0 d8d9",
         kStatusRepetition},
        {"a check cycle broken by one quiet move", "3k5/9/9/9/9/9/9/9/9/4K3R w",
         "i0i9 d9d8 i9i8 d8d9 i8i0 d9d8 i0i8 d8d9 i8i9 d9d8 i9i8", kStatusRepetition},
        {"red chases an unprotected cannon", "3k5/9/c8/9/9/9/9/9/9/R3K4 b", "a7b7 a0b0 b7a7 b0a0 a7b7 a0b0 b7a7 b0a0",
         kStatusRepetition | kStatusMoverAttacking},
        // The knight chases the rook although another rook protects it; the rook's attack on the
        // knight protected by the red rook is no chase.
        {"a knight chases a protected rook", "3k5/r8/r8/1N7/9/9/9/9/9/2R1K4 b",
         "a8a9 b6c8 a9a8 c8b6 a8a9 b6c8 a9a8 c8b6", kStatusRepetition | kStatusMoverAttacking},
        {"the chased cannon is protected", "3k5/9/c7r/9/9/9/9/9/9/R3K4 b", "a7b7 a0b0 b7a7 b0a0 a7b7 a0b0 b7a7 b0a0",
         kStatusRepetition},
        // The rook threatens the cannon on h2, then the one on h1, and so on: no piece is chased
        // on every move, so nothing is perpetual.
        {"one piece threatens two pieces in turn", "3k5/9/9/9/9/9/9/7c1/R6c1/4K4 w",
         "a1a2 d9d8 a2a1 d8d9 a1a2 d9d8 a2a1 d8d9", kStatusRepetition},
        // The red rook follows the black one, which could take it back at once: an offer to
        // exchange, not a chase.
        {"a rook offered to the enemy rook", "3k5/9/r8/9/9/9/9/9/9/R3K4 b", "a7b7 a0b0 b7a7 b0a0 a7b7 a0b0 b7a7 b0a0",
         kStatusRepetition},
        // Red checks with the cannon over the black rook, then with the rook on e0 once the cannon
        // clears the file; each black rook move parries and threatens the unprotected knight on
        // g8 (from g7, then from g3). The checking side must change: red, now to move, loses.
        {"perpetual check against perpetual chase", "n8/4k1N2/3Rr4/3c5/9/9/5Cr2/9/5N3/4RK3 w",
         "f3e3 e7g7 e3f3 g7e7 f3e3 e7g7 e3f3 g7e7", kStatusRepetition | kStatusMoverNotAttacking},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RulesBoard b;
        const std::vector<uint32_t> statuses = Play(b, c.fen, c.moves);
        ASSERT_FALSE(statuses.empty());
        for (size_t i = 0; i + 1 < statuses.size(); ++i) EXPECT_EQ(statuses[i] & kRulingBits, 0u) << "move " << i + 1;
        EXPECT_EQ(statuses.back() & kRulingBits, c.last);
    }
}

TEST(RulesRepetition, WindowRestartsOnlyAtCaptures) {
    // A capture in the middle: positions before it cannot recur, and SetIrrev after it restarts.
    RulesBoard b;
    auto statuses = Play(b, "3k5/9/9/9/9/9/9/p8/9/R3K4 w", "a0a2 d9d8 a2a0 d8d9 a0a1 d9d8 a1a0 d8d9 a0a1");
    for (uint32_t s : statuses) EXPECT_EQ(s & kRulingBits, 0u);
    statuses = Play(b, "3k5/9/9/9/9/9/9/p8/9/R3K4 w", "a0a2 d9d8 a2a0 d8d9 a0a1 d9d8 a1a0 d8d9 a0a1 d9d8 a1a0 d8d9");
    EXPECT_EQ(statuses.back() & kRulingBits, kStatusRepetition);
    // Undo below the window start keeps the rulings working.
    for (int i = 0; i < 4; ++i) CchessUndoMove(b);
    uint32_t status = 0;
    for (const char* m : {"a0a1", "d9d8", "a1a0", "d8d9"}) ASSERT_TRUE(CchessTryMove(b, status, IccsToMove(m)));
    EXPECT_EQ(status & kRulingBits, kStatusRepetition);
}

TEST(RulesNaturalDraw, CountsPliesSinceTheLastCapture) {
    RulesBoard b;
    CchessFen2Board(b, "3k5/9/9/9/9/9/9/p8/9/R3K4 w");
    const char* cycle[4] = {"a0a1", "d9d8", "a1a0", "d8d9"};
    uint32_t status = 0;
    ASSERT_TRUE(CchessTryMove(b, status, IccsToMove("a0a2")));  // capture: the count starts after it
    EXPECT_EQ(status & kStatusCapture, kStatusCapture);
    ASSERT_TRUE(CchessTryMove(b, status, IccsToMove("d9d8")));
    ASSERT_TRUE(CchessTryMove(b, status, IccsToMove("a2a0")));
    ASSERT_TRUE(CchessTryMove(b, status, IccsToMove("d8d9")));
    // k counts the moves since the capture.
    for (int k = 4; k <= kNaturalDrawPlies; ++k) {
        ASSERT_TRUE(CchessTryMove(b, status, IccsToMove(cycle[k % 4])));
        CchessSetIrrev(b);
        EXPECT_EQ((status & kStatusNaturalDraw) != 0, k >= kNaturalDrawPlies) << k;
    }
    ASSERT_TRUE(CchessTryMove(b, status, IccsToMove("d9d8")));
    EXPECT_TRUE(status & kStatusNaturalDraw);
    // Taken back below the limit, the next move is no natural draw.
    for (int i = 0; i < 3; ++i) CchessUndoMove(b);
    ASSERT_TRUE(CchessTryMove(b, status, IccsToMove("d8d9")));
    EXPECT_FALSE(status & kStatusNaturalDraw);
    // A FEN load starts the count again.
    CchessFen2Board(b, CchessBoard2Fen(b));
    ASSERT_TRUE(CchessTryMove(b, status, IccsToMove("a0a1")));
    EXPECT_FALSE(status & kStatusNaturalDraw);
}

TEST(RulesHistory, FullHistoryForgetsTheOldestMove) {
    RulesBoard b;
    CchessFen2Board(b, "3k5/9/9/9/9/9/9/9/9/R3K4 w");
    const char* cycle[4] = {"a0a1", "d9d8", "a1a0", "d8d9"};
    uint32_t status = 0;
    for (int i = 0; i < kMaxHeldMoves + 10; ++i) ASSERT_TRUE(CchessTryMove(b, status, IccsToMove(cycle[i % 4])));
    EXPECT_EQ(b.moveCount, kMaxHeldMoves);
    EXPECT_EQ(status & kStatusRepetition, kStatusRepetition);
    for (int i = 0; i < kMaxHeldMoves + 5; ++i) CchessUndoMove(b);
    EXPECT_EQ(b.moveCount, 0);
    // 2058 plies were made and 2048 taken back: the position after the first 10 plies.
    EXPECT_EQ(CchessBoard2Fen(b), "9/3k5/9/9/9/9/9/9/R8/4K4 w");
}

TEST(RulesHistory, GarbageInThePrivateAreaIsHarmless) {
    RulesBoard b;
    CchessFen2Board(b, "3k5/9/9/9/9/9/9/9/9/R3K4 w");
    std::memset(b.reserved308, 0xA5, sizeof b.reserved308);
    std::memset(b.history, 0xFF, sizeof b.history);
    b.moveCount = 123456;
    uint32_t status = 0;
    EXPECT_TRUE(CchessTryMove(b, status, IccsToMove("a0a1")));
    for (int i = 0; i < 3000; ++i) CchessUndoMove(b);
    CchessSetIrrev(b);
    EXPECT_EQ(b.moveCount, 0);
    b.moveCount = -5;
    CchessUndoMove(b);
    Move moves[kMaxLegalMoves];
    EXPECT_GT(CchessGenMoves(b, moves), 0);
}
