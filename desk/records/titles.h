#pragma once
// The texts derived from the record's header: the four title lines of the record panel and the
// main window's caption.
#include <string>
#include <string_view>

#include "core/record.h"

namespace desk {

// The program's version as the caption shows it (major.minor.revision).
inline constexpr std::string_view kProgramVersion = "0.1.0";
inline constexpr std::string_view kProgramTitle = "鹤溪_中国象棋";

std::string EventTitle(const GameRecord& record);
std::string PlayersTitle(const GameRecord& record);
std::string DateSiteTitle(const GameRecord& record);
// The caption of the main window: the record's file name (".HXC" and ".PGN" left off), or the
// main engine's display name when the record has no file ("ElephantEye" is not shown), then
// the program's name and version.
std::string WindowTitle(const GameRecord& record, std::string_view mainEngineName);

}  // namespace desk
