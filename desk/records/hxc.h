#pragma once
// HXC, the program's own record text: a format line, the header keys, an optional start FEN
// and the move list with comments and alternatives as WXF tokens. GBK in files, CR LF lines.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"
#include "records/opening_classifier.h"

namespace desk {

// The first line of every HXC text. The key is written 格试, not 格式, and is matched as written.
inline constexpr std::string_view kHxcFormatLine = "格试=鹤溪中国象棋棋谱文件";

enum class RecordReadStatus {
    Ok,
    TooFewLines,    // fewer than two lines (or the file could not be read)
    NotThisFormat,  // the first line (or tag) is not the format's own
    TooLarge,       // the file is larger than any record file
};

// What the user must be told after a record was read (UTF-8, lines joined by CR LF): that the
// file holds further games of which only the first was opened, and that plies past the limit of
// a line were left out, naming the first of them. Empty when there is nothing to tell.
std::string ReadNoticeText(const GameRecord& record);

// The lines of the record as HXC (UTF-8): format line, fifteen keys, "FEN=" when the start is not
// the standard one, and the "棋谱=" line with the start comment and the move list.
std::vector<std::string> HxcLines(const GameRecord& record);
// The clipboard form: the lines joined by CR LF, nothing after the move list.
std::string HxcText(const GameRecord& record);
// The file's bytes: GBK, CR LF after every line; after the move list only when the record
// holds plies.
std::string HxcFileBytes(const GameRecord& record);
// Writes the record to path through a temporary file renamed over it. False when it could not
// be written; the old file is then left as it was.
bool WriteHxcFile(const GameRecord& record, const std::filesystem::path& path);

// Reads an HXC record into `record`, which the caller has reset and whose filePath holds path:
// from the file at path when text is empty, else from text (a supplied text begins with one
// CR LF; what stands before it is ignored). Moves are read as WXF; afterwards the notation is
// the file's "记谱格式=" (Chinese for a supplied text) and, when a classifier is given, the
// opening comes from the first five plies. On failure the record is left as it was handed in.
RecordReadStatus ReadHxcRecord(GameRecord& record, std::string_view path, std::string_view text,
                               OpeningClassifier* classifier);

// ECCO, Opening and Variation from the WXF texts of the first n plies of the main line.
void ClassifyOpening(GameRecord& record, int n, OpeningClassifier& classifier);

// Start position from a FEN as the record readers take it: entry 0's fen, the record's board,
// startRound and roundCounter from the number after " - - 0 ", startSide, standardStart false.
void SetReadStartFen(GameRecord& record, std::string_view fen);

// A copy of the record whose comments can be written into a braced list: each "}" becomes ")".
GameRecord WritableComments(const GameRecord& record);

}  // namespace desk
