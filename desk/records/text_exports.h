#pragma once
// Texts copied from the shown position: the FEN line and the character drawing of the board
// that the text-board copy puts in front of the PGN text.
#include <string>
#include <vector>

#include "core/record.h"

namespace desk {

// The FEN of the shown position: placement and side, " - - 0 ", the move number.
std::string FenCopyText(const GameRecord& record);
// The 20 lines of the drawing (ranks on the even lines 0..18, the recommendation on line 19).
// With `flipped` the board is drawn turned round, as the view shows it then.
std::vector<std::string> TextBoardLines(const RulesBoard& board, bool flipped);
// The text-board copy: the drawing, then the PGN lines, all joined by CR LF. The record's
// notation must already be Chinese (the command sets it).
std::string TextBoardCopyText(const GameRecord& record, bool flipped);

}  // namespace desk
