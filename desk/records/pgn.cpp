#include "records/pgn.h"

#include <cstdio>

#include "base/files.h"
#include "core/gbk.h"
#include "core/notation_io.h"
#include "records/record_files_text.h"
#include "records/xboard_pgn.h"

namespace desk {

std::string_view PgnResultToken(GameResult result) {
    switch (result) {
    case GameResult::RedWins: return "1-0";
    case GameResult::Draw: return "1/2-1/2";
    case GameResult::BlackWins: return "0-1";
    default: return "*";
    }
}

GameResult PgnResultOfToken(std::string_view token) {
    if (token == "1-0") return GameResult::RedWins;
    if (token == "1/2-1/2") return GameResult::Draw;
    if (token == "0-1") return GameResult::BlackWins;
    return GameResult::Unknown;
}

std::string PgnTagLine(std::string_view name, std::string_view value) {
    std::string line = "[";
    line += name;
    line += " \"";
    for (char c : value)
        if (c != '\r' && c != '\n') line += c;
    line += "\"]";
    return line;
}

// ---------------------------------------------------------------- writing

namespace {

struct MoveLineWriter {
    const GameRecord& record;
    int startRound;
    Side startSide;
    std::vector<std::string>& lines;
    bool& needed;
    std::vector<bool> written;  // blocks already written; a damaged chain never loops

    bool Claim(int block) {
        if (block < 0) return false;
        if (static_cast<size_t>(block) >= written.size()) written.resize(static_cast<size_t>(block) + 1, false);
        if (written[static_cast<size_t>(block)]) return false;
        written[static_cast<size_t>(block)] = true;
        return true;
    }

    std::string NumberField(int k) const {
        const int n = startRound + (k - 1) / 2;
        char field[24];
        std::snprintf(field, sizeof field, "%3d. ", n);
        return field;
    }

    void Ply(int k, const PlyRecord& ply) {
        const bool black = (k % 2 == 0) == (startSide == Side::Red);
        const std::string_view text = PlyWriteText(ply, record.notationFormat);
        if (!black) {
            lines.push_back(NumberField(k) + std::string(text));
            needed = false;
        } else {
            if (needed) {
                const int blanks = record.notationFormat == 1 ? 4 : record.notationFormat == 2 ? 5 : 8;
                lines.push_back(NumberField(k) + std::string(static_cast<size_t>(blanks), ' ') + " " +
                                std::string(text));
            } else {
                if (lines.empty()) lines.emplace_back();
                lines.back() += " ";
                lines.back() += text;
            }
            needed = true;
        }
    }

    // The plies of the line from `first`, numbered from k0, with their comments and alternatives.
    void Line(int first, int k0) {
        int k = k0;
        const int last = LineEnd(record, first);
        for (int s = first; s <= last; ++s) {
            const PlyRecord& ply = record.plies[s];
            Ply(k, ply);
            if (!ply.comment.empty()) {
                lines.push_back("{" + ply.comment + "}");
                needed = true;
            }
            if ((s % kBlockSize > 1 || s == 1) && ply.nextAlternative > 0) Chain(ply.nextAlternative, k);
            ++k;
        }
    }

    // Each member of a chain from `block` on, as "(" line ")".
    void Chain(int block, int k0) {
        while (block > 0 && FirstEntryOfBlock(block) <= record.plies.upperBound() && Claim(block)) {
            const int first = FirstEntryOfBlock(block);
            lines.emplace_back("(");
            Line(first, k0);
            lines.emplace_back(")");
            needed = true;
            block = record.plies[first].nextAlternative;
        }
    }
};

}  // namespace

void PgnMoveLines(const GameRecord& record, int startRound, Side startSide, int first, std::vector<std::string>& lines,
                  bool& needed, int k0) {
    MoveLineWriter writer{record, startRound, startSide, lines, needed, {}};
    if (first > 1) {
        writer.Chain(BlockOf(first), k0);
    } else {
        writer.Claim(0);
        if (record.lineEndIndex >= 1) writer.Line(1, k0);
    }
}

namespace {

// True when every ply a writer reaches has a text in `notation`.
bool EveryPlyHasText(const GameRecord& record, int notation) {
    if (record.lineEndIndex < 1) return true;
    return ForEachWrittenEntry(record, [&](int i) { return !PlyWriteText(record.plies[i], notation).empty(); });
}

// The notation the move lines are written in: the record's, unless a ply read from a token that
// names no legal move has no text in it; then one in which every ply can be written, so that
// no ply is lost (WXF takes the coordinates of such plies).
int16_t WrittenNotation(const GameRecord& record) {
    if (EveryPlyHasText(record, record.notationFormat)) return record.notationFormat;
    for (int16_t notation : {int16_t{1}, int16_t{2}, int16_t{0}})
        if (EveryPlyHasText(record, notation)) return notation;
    return record.notationFormat;
}

}  // namespace

std::vector<std::string> PgnLines(const GameRecord& source) {
    GameRecord record = WritableComments(source);
    record.notationFormat = WrittenNotation(record);
    std::vector<std::string> lines;
    lines.emplace_back(kPgnGameTag);
    lines.push_back(PgnTagLine("Event", record.Event));
    lines.push_back(PgnTagLine("Round", record.Round));
    lines.push_back(PgnTagLine("Date", record.Date));
    lines.push_back(PgnTagLine("Site", record.Site));
    lines.push_back(PgnTagLine("RedTeam", record.RedTeam));
    lines.push_back(PgnTagLine("Red", record.Red));
    lines.push_back(PgnTagLine("BlackTeam", record.BlackTeam));
    lines.push_back(PgnTagLine("Black", record.Black));
    lines.push_back(PgnTagLine("Result", PgnResultToken(record.Result)));
    lines.push_back(PgnTagLine("ECCO", record.ECCO));
    lines.push_back(PgnTagLine("Opening", record.Opening));
    lines.push_back(PgnTagLine("Variation", record.Variation));
    lines.push_back(PgnTagLine("Explainer", record.Explainer));
    lines.push_back(PgnTagLine("Producer", record.Producer));
    if (!record.standardStart) lines.push_back(PgnTagLine("FEN", record.plies[0].fen));
    if (record.notationFormat == 1) lines.push_back(PgnTagLine("Format", "WXF"));
    if (record.notationFormat == 2) lines.push_back(PgnTagLine("Format", "ICCS"));
    if (!record.plies[0].comment.empty()) lines.push_back("{" + record.plies[0].comment + "}");
    if (record.plies.size() > 1) {
        bool needed = true;
        PgnMoveLines(record, record.startRound, record.startSide, 1, lines, needed, 1);
    }
    lines.push_back(" " + std::string(PgnResultToken(record.Result)));
    lines.emplace_back();
    lines.emplace_back(kPgnSeparator);
    lines.emplace_back(kPgnRecommendation);
    lines.emplace_back(kMakerWebAddress);
    return lines;
}

std::string PgnFileBytes(const GameRecord& record) {
    std::string text;
    for (const std::string& line : PgnLines(record)) {
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        text += line;
        text += kCrLf;
    }
    return Utf8ToGbk(text);
}

bool WritePgnFile(const GameRecord& record, const std::filesystem::path& path) {
    return base::ReplaceFileContents(path, PgnFileBytes(record));
}

// ---------------------------------------------------------------- reading

namespace {

bool IsTagNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The end of the tag pair ([Name "value"]) that begins at `at`; npos when none begins there.
size_t TagPairEnd(std::string_view text, size_t at) {
    if (at >= text.size() || text[at] != '[') return std::string_view::npos;
    size_t name = at + 1;
    while (name < text.size() && IsTagNameChar(text[name])) ++name;
    if (name == at + 1) return std::string_view::npos;
    size_t quote = name;
    while (quote < text.size() && (text[quote] == ' ' || text[quote] == '\t')) ++quote;
    if (quote >= text.size() || text[quote] != '"') return std::string_view::npos;
    const size_t close = text.find("\"]", quote + 1);
    return close == std::string_view::npos ? std::string_view::npos : close + 2;
}

// The end of the run of tag pairs that stands at `from` (blanks and line ends between them). A
// bracketed name whose value is not quoted belongs to the run too.
size_t TagRunEnd(std::string_view text, size_t from) {
    size_t pos = from;
    while (true) {
        size_t at = pos;
        while (at < text.size() && IsSpace(text[at])) ++at;
        size_t end = TagPairEnd(text, at);
        if (end == std::string_view::npos && at + 1 < text.size() && text[at] == '[' && IsTagNameChar(text[at + 1])) {
            end = text.find(']', at);
            if (end != std::string_view::npos) ++end;
        }
        if (end == std::string_view::npos) return pos;
        pos = end;
    }
}

// Where the next game's header begins in the move text from `from` on: the first tag pair that
// does not stand inside a comment; the text's size when there is none.
size_t NextHeader(std::string_view text, size_t from) {
    size_t pos = from;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == '{') {
            const size_t close = text.find('}', pos + 1);
            if (close == std::string_view::npos) return text.size();
            pos = close + 1;
        } else if (c == '[' && TagPairEnd(text, pos) != std::string_view::npos) {
            return pos;
        } else {
            ++pos;
        }
    }
    return text.size();
}

}  // namespace

RecordReadStatus ReadPgnText(GameRecord& record, std::string_view path, std::string_view source,
                             OpeningClassifier* classifier) {
    // A xiangqi game as WinBoard and XBoard write it is read as the same game in this form,
    // and shown in Chinese notation.
    if (std::string converted = XboardToPgnText(source); !converted.empty()) {
        const RecordReadStatus status = ReadPgnText(record, path, converted, classifier);
        record.notationFormat = 0;
        return status;
    }
    // 2. Line ends go.
    std::string text = RemoveCrLf(source);
    // 3. The Game tag first.
    if (text.size() < kPgnGameTag.size() || AsciiUpper(text.substr(0, kPgnGameTag.size())) != AsciiUpper(kPgnGameTag))
        return RecordReadStatus::NotThisFormat;
    text.erase(0, kPgnGameTag.size());
    // The first game only: its tags are those of its own header, and its moves end where the
    // header of a further game begins (further games are counted, so that the user can be told).
    const size_t headerEnd = TagRunEnd(text, 0);
    const size_t movesEnd = NextHeader(text, headerEnd);
    int games = 1;
    for (size_t at = movesEnd; at < text.size(); ++games) at = NextHeader(text, TagRunEnd(text, at));
    record.readNotes.gamesInFile = games;
    std::string moveText = text.substr(headerEnd, movesEnd - headerEnd);
    text.resize(headerEnd);

    // 4. Header tags.
    std::string value;
    auto field = [&](std::string& target, std::string_view name) {
        TakePgnTag(value, text, name);
        target = value;
    };
    field(record.Event, "EVENT");
    field(record.Round, "ROUND");
    field(record.Date, "DATE");
    field(record.Site, "SITE");
    field(record.RedTeam, "REDTEAM");
    field(record.Red, "RED");
    field(record.BlackTeam, "BLACKTEAM");
    field(record.Black, "BLACK");
    field(record.Explainer, "EXPLAINER");
    field(record.Producer, "PRODUCER");
    if (record.Event.empty()) record.Event = FileNameLessExtension(path);
    // 5. Result.
    record.Result = TakePgnTag(value, text, "RESULT") ? PgnResultOfToken(value) : GameResult::Unknown;
    // 6. Opening.
    bool named = false;
    named |= TakePgnTag(value, text, "ECCO");
    record.ECCO = value;
    named |= TakePgnTag(value, text, "OPENING");
    record.Opening = value;
    named |= TakePgnTag(value, text, "VARIATION");
    record.Variation = value;
    if (named) record.autoEcco = false;
    // 7. Notation of the move text.
    if (TakePgnTag(value, text, "FORMAT")) {
        const std::string upper = AsciiUpper(value);
        record.notationFormat = upper == "WXF" ? 1 : upper == "ICCS" ? 2 : 0;
    }
    // 8. Start position.
    // An empty FEN tag names no position: the standard start stays (an empty board would make
    // every move unreadable).
    if (TakePgnTag(value, text, "FEN") && !value.empty()) SetReadStartFen(record, value);
    // 9. Blanks go, in moves and comments alike (tags the reader does not know stood in the
    // header and are not read as moves).
    std::string moves;
    moves.reserve(moveText.size());
    for (char c : moveText)
        if (c != ' ') moves += c;
    // 10. Moves.
    record.plies.GrowTo(kMaxLinePly + 1);
    RulesBoard board = record.board;
    int writeIndex = 1;
    size_t pos = 0;
    ReadMoveText(record, moves, writeIndex, board, pos, moves.size());
    // 11. End of the main line.
    const int before = record.lineEndIndex;
    SetLineEndFromFlags(record);
    if (record.lineEndIndex == 0) record.lineEndIndex = before;
    // 12. Opening and notation.
    if (classifier) ClassifyOpening(record, 5, *classifier);
    const std::string extension = LastFourUpper(path);
    if (extension == ".UBB" || extension == ".HTM" || extension == ".CBF") record.notationFormat = 0;
    return RecordReadStatus::Ok;
}

}  // namespace desk
