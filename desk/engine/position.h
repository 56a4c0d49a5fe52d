#pragma once
// The position an engine is told before a search: the FEN of the position after the last
// capture, then " moves" and the moves played since. Starting from the last irreversible
// point keeps the line short and still lets the engine see repetitions.
#include <string>
#include <vector>

#include "core/rules.h"

namespace desk {

// What the position text needs of one entry of the current line.
struct PlyInfo {
    Move move = 0;         // the ply's move (none for entry 0, the start position)
    bool capture = false;  // the move captured; entry 0 always counts as irreversible
    std::string fen;       // the position before the move: placement, side, " - - 0 ", number
};

// The position text for a search.
// `plies` holds entries 0..cursor of the current line (entry 0 the start position), `board`
// is the shown position and `roundCounter` its move number.
// At the start (cursor 0): the board's FEN, " - - 0 ", and roundCounter - 1 with red to move,
// roundCounter with black to move. Otherwise the FEN after the last capturing ply k (entry 0
// when there was none), " - - 0 ", (k + 1) / 2, and " moves" with the ICCS texts of plies
// k + 1 .. cursor when there are any.
std::string PositionText(const std::vector<PlyInfo>& plies, const RulesBoard& board, int roundCounter);

}  // namespace desk
