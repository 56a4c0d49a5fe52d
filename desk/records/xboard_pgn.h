#pragma once
// Xiangqi games in the PGN that WinBoard/XBoard write: the chess tag roster with
// [Variant "xiangqi"], moves in short algebraic notation on files a-i and ranks 0-9 counted from
// red's side ("Hg2", "Cxe6", "C3h6", pawns as "g4", "cxc3", "cd3"), or in the long / coordinate
// form ("h2e2", "h2-e2", "Ch2-e2", "Hb0xc2"). Ranks 1-10, as some tools count them, are read when
// the moves make sense only that way.
#include <string>
#include <string_view>

namespace desk {

// The game as the program's own PGN text (Game tag, tags, ICCS moves with Format "ICCS",
// comments and variations), for ReadPgnText; empty when the text is no xiangqi game in that
// form. A text that begins with the Game tag of the program's own PGN is taken only when its
// header also says [Variant "xiangqi"] and its moves are neither Chinese nor marked by a Format
// tag, so the program's own files never come this way. Reading stops at the first move that
// names no legal move; the game's first header only is read.
std::string XboardToPgnText(std::string_view text);

}  // namespace desk
