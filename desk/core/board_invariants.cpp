/*
 * Checks that a board record's square table and piece table agree, returning the first broken rule
 * as text, or printing it and aborting.
 */
#include "board_invariants.h"

#include <cstdio>
#include <cstdlib>

namespace desk {

namespace {

// Squares form a 16-by-16 grid with the column in the low four bits and the row in the high four.
// Only columns 3..11 and rows 3..12 are the board, so 0x33 (51) is on it and 0x23 is not.
bool OnBoard(int s) { return (s & 15) >= 3 && (s & 15) <= 11 && (s >> 4) >= 3 && (s >> 4) <= 12; }

}  // namespace

std::string CheckBoardInvariants(const RulesBoard& board) {
    if (board.side != 0 && board.side != 1) return "side to move " + std::to_string(board.side);
    if (board.moveCount < 0 || board.moveCount > kMaxHeldMoves)
        return "held move count " + std::to_string(board.moveCount);
    for (int s = 0; s < 256; ++s) {
        const int n = board.squares[s];
        if (n == 0) continue;
        if (!OnBoard(s)) return "piece " + std::to_string(n) + " off the board at " + std::to_string(s);
        if (n < 16 || n > 47) return "square " + std::to_string(s) + " holds " + std::to_string(n);
        if (board.pieces[n] != s)
            return "square " + std::to_string(s) + " holds piece " + std::to_string(n) +
                   ", which the piece table puts at " + std::to_string(board.pieces[n]);
    }
    // Runs the reverse check so that a piece table entry pointing at a square that holds another
    // number is caught too.
    for (int n = 0; n < 48; ++n) {
        const int s = board.pieces[n];
        if (s == 0) continue;
        // Numbers below 16 are not pieces, so their table entries must stay 0.
        if (n < 16) return "piece number " + std::to_string(n) + " has square " + std::to_string(s);
        if (board.squares[s] != n)
            return "piece " + std::to_string(n) + " is at " + std::to_string(s) +
                   " in the piece table, the square holds " + std::to_string(board.squares[s]);
    }
    return {};
}

void AssertBoardInvariants(const RulesBoard& board, const char* file, int line) {
    const std::string broken = CheckBoardInvariants(board);
    if (broken.empty()) return;
    std::fprintf(stderr, "%s:%d: board invariant broken: %s\n", file, line, broken.c_str());
    std::abort();
}

}  // namespace desk
