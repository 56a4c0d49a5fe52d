#pragma once
// Chinese-chess PGN: the exchange format, and the common intermediate form of every foreign
// format (the legacy converters, CBF and DhtmlXQ all end in ReadPgnText).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/pgn_tag.h"
#include "core/record.h"
#include "records/hxc.h"
#include "records/opening_classifier.h"

namespace desk {

// The maker's web address on the last footer line of a written PGN, in the start comment of a
// DhtmlXQ block and in the credit of the IFRAME text.
inline constexpr std::string_view kMakerWebAddress = "https://chessdesk.github.io/";
inline constexpr std::string_view kPgnGameTag = "[Game \"Chinese Chess\"]";
inline constexpr std::string_view kPgnSeparator = "======================";
inline constexpr std::string_view kPgnRecommendation = "推荐用【鹤溪_中国象棋】观赏棋谱";

// "*", "1-0", "1/2-1/2" or "0-1".
std::string_view PgnResultToken(GameResult result);
// The result of "1-0", "1/2-1/2", "0-1"; Unknown for anything else.
GameResult PgnResultOfToken(std::string_view token);

// One tag line: [name "value"], CR and LF removed from the value; quotes are not escaped.
std::string PgnTagLine(std::string_view name, std::string_view value);

// The record as PGN lines (the clipboard form, with the empty line before the separator).
std::vector<std::string> PgnLines(const GameRecord& record);
// Appends the move lines of the line that begins at entry `first` (the main line for 1, else a
// variation block with its further alternatives), numbering its first ply k0.
void PgnMoveLines(const GameRecord& record, int startRound, Side startSide, int first, std::vector<std::string>& lines,
                  bool& needed, int k0);
// The file's bytes: GBK, each line with CR LF, lines that are empty or hold only blanks left out.
std::string PgnFileBytes(const GameRecord& record);
// Writes through a temporary file renamed over path; false when it could not be written.
bool WritePgnFile(const GameRecord& record, const std::filesystem::path& path);

// Reads PGN text (UTF-8) into the record, which the caller has reset and whose filePath is
// path. Ok, or NotThisFormat when the text does not begin with the Game tag (the record is then
// left as it was). When path ends in ".UBB", ".HTM" or ".CBF" the notation becomes Chinese.
RecordReadStatus ReadPgnText(GameRecord& record, std::string_view path, std::string_view text,
                             OpeningClassifier* classifier);

}  // namespace desk
