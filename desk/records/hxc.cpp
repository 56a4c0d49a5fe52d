/*
 * Writes a GameRecord as HXC text and reads HXC text back into a record. On the writing side,
 * WritableComments first makes a copy whose comments cannot close a braced comment early. HxcLines
 * then builds the format line, the key lines and the "棋谱=" move line; HxcText joins them by CR LF,
 * and HxcFileBytes adds the final line end and converts to GBK for WriteHxcFile. On the reading
 * side, ReadHxcRecord splits the text into lines and takes each header key once. It then rejoins
 * everything from the "棋谱=" line on, hands it to ReadMoveText, and afterwards fixes the line end,
 * the notation and, given a classifier, the opening through ClassifyOpening.
 */
#include "records/hxc.h"

#include "base/files.h"
#include "core/gbk.h"
#include "core/notation_io.h"
#include "records/record_files_text.h"

namespace desk {

namespace {

// A header value on one line: CR and LF removed (CR LF pairs first, then strays, which would
// otherwise start a line of their own).
std::string OneLine(std::string_view value) {
    // Characters are only ever dropped, so the input size is an upper bound for the output.
    std::string out;
    out.reserve(value.size());
    for (char c : value)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

// A "}" inside a comment would end the braced comment in the move text early, so such comments are
// rewritten before writing.
bool HasBrace(const std::string& comment) { return comment.find('}') != std::string::npos; }

}  // namespace

// Builds at most two parts: the several-games sentence and the dropped-plies sentences. For
// example, gamesInFile 3 with no dropped plies gives the first sentence alone.
std::string ReadNoticeText(const GameRecord& record) {
    const ReadNotes& notes = record.readNotes;
    std::string text;
    if (notes.gamesInFile > 1)
        text += "此文件中共有 " + std::to_string(notes.gamesInFile) + " 局棋谱，只打开了其中的第一局。";
    if (notes.droppedPlies > 0) {
        // The CR LF goes only between parts, so the text never starts with a line end.
        if (!text.empty()) text += kCrLf;
        text += "棋谱太长：从第 " + std::to_string(notes.firstDroppedPly) + " 步起共有 " +
                std::to_string(notes.droppedPlies) + " 步着法超出了每路着法最多 " + std::to_string(kMaxLinePly) +
                " 步的限制，没有读入。";
        text += kCrLf;
        text += "保存时这些着法不会写入文件，请不要用它覆盖原来的棋谱文件。";
    }
    return text;
}

GameRecord WritableComments(const GameRecord& record) {
    // The whole record is copied; only entries whose comment holds a brace are edited, while the
    // scan below reads the unchanged source.
    GameRecord copy = record;
    // Entry 0's comment is the start comment that HxcLines writes in braces before the move list,
    // so it is rewritten here directly.
    if (HasBrace(copy.plies[0].comment)) copy.plies.Edit(0).comment = ReplaceAll(copy.plies[0].comment, "}", ")");
    // Every entry that a writer can reach: the main line and the lines of every chain.
    ForEachWrittenEntry(record, [&](int i) {
        const std::string& comment = record.plies[i].comment;
        if (HasBrace(comment)) copy.plies.Edit(i).comment = ReplaceAll(comment, "}", ")");
        return true;
    });
    return copy;
}

std::vector<std::string> HxcLines(const GameRecord& source) {
    // Working from the rewritten copy means every comment written below is free of "}".
    const GameRecord record = WritableComments(source);
    std::vector<std::string> lines;
    lines.emplace_back(kHxcFormatLine);
    // Each value passes through OneLine, so a line break inside a value cannot produce an extra
    // line that the reader would take as another key or as move text.
    auto key = [&](std::string_view name, std::string_view value) {
        lines.push_back(std::string(name) + OneLine(value));
    };
    key("赛事=", record.Event);
    key("轮次=", record.Round);
    key("日期=", record.Date);
    key("地点=", record.Site);
    key("红方单位=", record.RedTeam);
    key("红方选手=", record.Red);
    key("黑方单位=", record.BlackTeam);
    key("黑方选手=", record.Black);
    // The result is written as its numeric code; ReadHxcRecord maps it back through LeadingInteger
    // and GameResultOfCode.
    key("结果=", std::to_string(GameResultCode(record.Result)));
    key("开局编号=", record.ECCO);
    key("开局=", record.Opening);
    key("变例=", record.Variation);
    key("记谱格式=", std::to_string(record.notationFormat));
    key("讲解人=", record.Explainer);
    key("制作人=", record.Producer);
    // This key is written only for a non-standard start; the reader calls SetReadStartFen only
    // when "FEN=" has a non-empty value.
    if (!record.standardStart) key("FEN=", record.plies[0].fen);
    std::string moves = "棋谱=";
    if (!record.plies[0].comment.empty()) moves += "{" + record.plies[0].comment + "}";
    // Move tokens are added only when there is at least one ply after the start entry.
    if (record.plies.size() > 1) moves += WriteMoveTokens(record, 1, 1);
    lines.push_back(std::move(moves));
    return lines;
}

std::string HxcText(const GameRecord& record) {
    std::string text;
    const std::vector<std::string> lines = HxcLines(record);
    // No line end follows the last line, which is the clipboard form.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += kCrLf;
        text += lines[i];
    }
    return text;
}

std::string HxcFileBytes(const GameRecord& record) {
    std::string text = HxcText(record);
    // For a record that holds only the start entry, the bytes end with the "棋谱=" line and no CR
    // LF.
    if (record.plies.size() > 1) text += kCrLf;
    return Utf8ToGbk(text);
}

bool WriteHxcFile(const GameRecord& record, const std::filesystem::path& path) {
    return base::ReplaceFileContents(path, HxcFileBytes(record));
}

void SetReadStartFen(GameRecord& record, std::string_view fen) {
    // The order matters: the board is built from the FEN before CchessSetIrrev and SideToMove read
    // it, and roundCounter starts equal to startRound.
    record.plies.Edit(0).fen = fen;
    CchessFen2Board(record.board, fen);
    CchessSetIrrev(record.board);
    record.startRound = static_cast<int16_t>(RoundOfFen(fen));
    record.roundCounter = record.startRound;
    record.startSide = SideToMove(record.board);
    // This is set false even when the FEN equals the standard one, so HxcLines will write a "FEN="
    // line for this record.
    record.standardStart = false;
}

void ClassifyOpening(GameRecord& record, int n, OpeningClassifier& classifier) {
    std::string text;
    // Only plies on the main line count. For example, with n 5 and lineEndIndex 3, plies 1 to 3
    // are used.
    const int last = std::min(n, record.lineEndIndex);
    // The WXF texts are concatenated with no separator.
    for (int i = 1; i <= last; ++i) text += record.plies[i].wxf.view();
    const uint32_t index = classifier.EccoIndex(text);
    std::string code;
    // The index holds the code's characters from the lowest byte up, and the loop stops at the
    // first zero byte. For example, bytes 'C', '2', '0', 0 give "C20", and an index of 0 gives an
    // empty code.
    for (int b = 0; b < 3; ++b) {
        const char c = static_cast<char>((index >> (8 * b)) & 0xFF);
        if (c == 0) break;
        code += c;
    }
    record.ECCO = code;
    record.Opening = classifier.EccoOpening(index);
    record.Variation = classifier.EccoVariation(index);
}

RecordReadStatus ReadHxcRecord(GameRecord& record, std::string_view path, std::string_view text,
                               OpeningClassifier* classifier) {
    // 1. Lines, numbered so that the format line is line 1.
    std::vector<std::string> lines;
    // An empty text means the record is read from the file at path.
    const bool fromFile = text.empty();
    if (fromFile) {
        std::string bytes;
        bool tooLarge = false;
        // A failed read is reported as TooLarge only when the reader flags the size; any other
        // failure is reported as TooFewLines.
        if (!ReadWholeFile(std::filesystem::path(std::string(path)), bytes, &tooLarge))
            return tooLarge ? RecordReadStatus::TooLarge : RecordReadStatus::TooFewLines;
        const std::string decoded = DecodeRecordText(bytes);
        // This placeholder keeps the format line at index 1, as piece 0 does in the supplied-text
        // case.
        lines.emplace_back();  // line 0 does not exist in a file
        for (std::string& line : SplitText(decoded, "\n")) {
            // Stripping a trailing CR accepts both LF and CR LF files.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(std::move(line));
        }
        // A final line end does not start another line.
        if (lines.size() > 1 && lines.back().empty() && !decoded.empty() && decoded.back() == '\n') lines.pop_back();
    } else {
        // Whatever stands before the first CR LF becomes piece 0 and is skipped, because every
        // later loop starts at 1.
        lines = SplitText(text, kCrLf);  // piece 0 is ignored
    }
    // 2. Check.
    if (lines.size() < 3) return RecordReadStatus::TooFewLines;
    // An exact comparison is made, so a format line with trailing spaces is refused.
    if (lines[1] != kHxcFormatLine) return RecordReadStatus::NotThisFormat;

    // 4. Keys: the first line from line 1 on that begins with the key; it is then blanked.
    auto take = [&](std::string_view key) {
        for (size_t i = 1; i < lines.size(); ++i) {
            if (lines[i].compare(0, key.size(), key) == 0) {
                std::string value = lines[i].substr(key.size());
                lines[i].clear();
                return value;
            }
        }
        return std::string();
    };
    record.Event = take("赛事=");
    record.Round = take("轮次=");
    record.Date = take("日期=");
    record.Site = take("地点=");
    record.RedTeam = take("红方单位=");
    record.Red = take("红方选手=");
    record.BlackTeam = take("黑方单位=");
    record.Black = take("黑方选手=");
    record.Result = GameResultOfCode(LeadingInteger(take("结果=")));
    record.ECCO = take("开局编号=");
    record.Opening = take("开局=");
    record.Variation = take("变例=");
    // The notation is kept aside and applied only at step 8, because the moves below are read with
    // notationFormat set to 1.
    const long long notation = LeadingInteger(take("记谱格式="));
    const std::string fen = take("FEN=");
    record.Explainer = take("讲解人=");
    record.Producer = take("制作人=");
    // Without an event, the file name minus its extension stands in its place.
    if (record.Event.empty() && !record.filePath.empty()) record.Event = FileNameLessExtension(record.filePath);
    // The start position must be set before the moves are read, because the replay board is copied
    // from record.board.
    if (!fen.empty()) SetReadStartFen(record, fen);
    // 5. A named opening stays as the file gives it while moves are entered later.
    if (!record.ECCO.empty() || !record.Opening.empty() || !record.Variation.empty()) record.autoEcco = false;

    // 6. Moves: the rest of the "棋谱=" line and every later line, joined again by CR LF.
    std::string moves;
    constexpr std::string_view kMovesKey = "棋谱=";
    // Every line after the "棋谱=" line is rejoined by CR LF, so comments that span lines survive.
    // If there is no "棋谱=" line, the move text stays empty.
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].compare(0, kMovesKey.size(), kMovesKey) != 0) continue;
        moves = lines[i].substr(kMovesKey.size());
        for (size_t j = i + 1; j < lines.size(); ++j) {
            moves += kCrLf;
            moves += lines[j];
        }
        break;
    }
    // This makes room for entry 0 plus the longest line allowed.
    record.plies.GrowTo(kMaxLinePly + 1);
    record.notationFormat = 1;
    // The moves are replayed on a copy, so record.board stays at the start position.
    RulesBoard board = record.board;
    // Writing starts at entry 1 because entry 0 is the start position.
    int writeIndex = 1;
    size_t pos = 0;
    ReadMoveText(record, moves, writeIndex, board, pos, moves.size());
    // 7. The end of the main line.
    const int before = record.lineEndIndex;
    SetLineEndFromFlags(record);
    // When the flags yield no line end, the value ReadMoveText left is kept.
    if (record.lineEndIndex == 0) record.lineEndIndex = before;
    // 8. Notation.
    record.notationFormat = static_cast<int16_t>(fromFile && notation >= 0 && notation <= 2 ? notation : 0);
    // 9. Opening.
    if (classifier) ClassifyOpening(record, 5, *classifier);
    return RecordReadStatus::Ok;
}

}  // namespace desk
