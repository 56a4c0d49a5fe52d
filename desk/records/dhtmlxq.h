#pragma once
// DhtmlXQ, the notation of the 东萍 web board: a block of bracketed fields posted as UBB code
// or embedded in web pages. Written for the clipboard (plain and wrapped in an IFRAME); read by
// turning the block into PGN text with ICCS moves.
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"

namespace desk {

// The outside DhtmlXQ viewer page that the IFRAME text loads.
inline constexpr std::string_view kDhtmlXqViewerAddress = "https://chessdesk.github.io/dhtmlxq/viewer.html";

// The text between the first opening marker and the first closing marker after it (markers found
// without regard to case); empty when either is missing, text then unchanged. With cut, the
// opening marker and the content are removed from text and the closing marker stays without its
// first character.
std::string TextBetween(std::string& text, std::string_view opening, std::string_view closing, bool cut);

// The record as a DhtmlXQ block, lines joined by CR LF.
std::string DhtmlXqText(const GameRecord& record);
// Appends the lines of the alternative line that starts at entry `first` (branching from line
// `parent` at game ply `ply`) and of everything nested in it; `counter` numbers the lines.
void DhtmlXqBranchLines(const GameRecord& record, int first, int parent, int ply, int& counter,
                        std::vector<std::string>& lines);
// The clipboard text of the IFRAME copy command.
std::string DhtmlXqIframeText(const GameRecord& record);

// PGN text (Format ICCS) of the first DhtmlXQ block in text (a whole web page will do); empty
// when text holds neither a movelist nor a 64-character binit.
std::string UbbToPgnText(std::string_view text);

}  // namespace desk
