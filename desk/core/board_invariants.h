#pragma once
// Consistency checks of the board record, made after every move made or taken back when the
// build has CHESSDESK_CHECKS (Debug builds and the sanitizer tree of the CI run). A broken
// invariant stops the program at once with the check that failed, close to the fault.
#include <string>

#include "rules.h"

#ifdef CHESSDESK_CHECKS
#define CHESSDESK_ASSERT_BOARD(board) ::desk::AssertBoardInvariants((board), __FILE__, __LINE__)
#else
#define CHESSDESK_ASSERT_BOARD(board) ((void)0)
#endif

namespace desk {

// The first broken invariant of the board, or an empty text when it holds them all:
//   the side to move is 0 or 1; the held move count is within 0..kMaxHeldMoves;
//   points off the board are empty; a point holds nothing or a piece number (16..47);
//   the square table and the piece table agree both ways (so no piece stands twice, and a
//   side has at most one king); piece numbers below 16 have no square.
// A side may lack its king: positions set up by hand or read from damaged files are kept as
// they are and moves are still made on them.
std::string CheckBoardInvariants(const RulesBoard& board);

// Prints the broken invariant with the place of the check and aborts; returns when all hold.
void AssertBoardInvariants(const RulesBoard& board, const char* file, int line);

}  // namespace desk
