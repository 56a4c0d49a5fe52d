#include "records/xboard_pgn.h"

#include <utility>
#include <vector>

#include "core/record.h"
#include "core/rules.h"
#include "records/pgn.h"
#include "records/record_files_text.h"

namespace desk {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsFile(char c) { return c >= 'a' && c <= 'i'; }

struct Tag {
    std::string name;  // upper case
    std::string value;
};

// The header: tag pairs ([Name "value"], with \" and \\ escapes) and the escape lines that start
// with '%'. Returns where the move text begins.
size_t ReadHeader(std::string_view text, std::vector<Tag>& tags) {
    size_t pos = 0;
    while (true) {
        const size_t lineStart = pos;
        while (pos < text.size() && IsBlank(text[pos])) ++pos;
        if (pos < text.size() && text[pos] == '%' && (lineStart == 0 || pos == lineStart || text[pos - 1] == '\n')) {
            while (pos < text.size() && text[pos] != '\n') ++pos;
            continue;
        }
        if (pos >= text.size() || text[pos] != '[') return pos;
        size_t at = pos + 1;
        while (at < text.size() && IsBlank(text[at])) ++at;
        Tag tag;
        while (at < text.size() && !IsBlank(text[at]) && text[at] != '"' && text[at] != ']')
            tag.name += AsciiUpper(text[at++]);
        while (at < text.size() && IsBlank(text[at])) ++at;
        if (tag.name.empty() || at >= text.size() || text[at] != '"') return pos;
        ++at;
        while (at < text.size() && text[at] != '"') {
            if (text[at] == '\\' && at + 1 < text.size()) ++at;
            tag.value += text[at++];
        }
        const size_t close = text.find(']', at);
        if (close == std::string_view::npos) return pos;
        tags.push_back(std::move(tag));
        pos = close + 1;
    }
}

const std::string* FindTag(const std::vector<Tag>& tags, std::string_view name) {
    for (const Tag& tag : tags)
        if (tag.name == name) return &tag.value;
    return nullptr;
}

// A FEN in the letters those programs use (H horse, E elephant; 'w' or 'r' for red) as the
// program's own FEN: placement, side, " - - 0 ", the move number.
std::string ProgramFen(std::string_view fen) {
    while (!fen.empty() && IsBlank(fen.front())) fen.remove_prefix(1);
    std::vector<std::string> fields;
    for (size_t at = 0; at < fen.size();) {
        while (at < fen.size() && IsBlank(fen[at])) ++at;
        const size_t start = at;
        while (at < fen.size() && !IsBlank(fen[at])) ++at;
        if (at > start) fields.emplace_back(fen.substr(start, at - start));
    }
    if (fields.empty()) return {};
    std::string placement = fields[0];
    for (char& c : placement) {
        if (c == 'h') c = 'n';
        else if (c == 'H') c = 'N';
        else if (c == 'e') c = 'b';
        else if (c == 'E') c = 'B';
    }
    const bool black = fields.size() > 1 && (fields[1] == "b" || fields[1] == "B");
    std::string number = fields.size() > 5 ? fields[5] : "1";
    for (char c : number)
        if (!IsDigit(c)) number = "1";
    if (number.empty()) number = "1";
    return placement + (black ? " b" : " w") + " - - 0 " + number;
}

// The kind of the piece with that number: 'K', 'A', 'E', 'H', 'R', 'C' or 'P' (0 for none).
char PieceKind(int piece) {
    if (piece < 16 || piece > 47) return 0;
    const int n = piece & 15;
    if (n == 0) return 'K';
    if (n <= 2) return 'A';
    if (n <= 4) return 'E';
    if (n <= 6) return 'H';
    if (n <= 8) return 'R';
    if (n <= 10) return 'C';
    return 'P';
}

// The kind a piece letter names; 0 when it names none. N and B are the chess letters some
// writers use for the horse and the elephant, G a name of the king.
char KindOfLetter(char c) {
    switch (c) {
    case 'K':
    case 'G': return 'K';
    case 'A': return 'A';
    case 'E':
    case 'B': return 'E';
    case 'H':
    case 'N': return 'H';
    case 'R': return 'R';
    case 'C': return 'C';
    case 'P': return 'P';
    default: return 0;
    }
}

Square SquareOf(int file, int rank) { return (file + 3) + 16 * (12 - rank); }
int FileOf(Square s) { return s % 16 - 3; }
int RankOf(Square s) { return 12 - s / 16; }

// The legal move a move token names on the board; 0 when it names none or more than one.
// Ranks are counted from rankBase (0 or 1) on red's side.
Move ResolveMove(std::string_view token, const RulesBoard& board, int rankBase) {
    while (!token.empty() && (token.back() == '+' || token.back() == '#' || token.back() == '!' || token.back() == '?'))
        token.remove_suffix(1);
    char kind = 0;
    if (!token.empty() && KindOfLetter(token.front()) != 0) {
        kind = KindOfLetter(token.front());
        token.remove_prefix(1);
    }
    std::string rest;
    for (char c : token) {
        if (c == 'x' || c == '-' || c == ':') continue;
        if (!IsFile(c) && !IsDigit(c)) return 0;
        rest += c;
    }
    // The destination: a file and a rank at the end.
    size_t digits = 0;
    while (digits < rest.size() && IsDigit(rest[rest.size() - 1 - digits])) ++digits;
    if (digits == 0 || digits > 2 || digits == rest.size()) return 0;
    const int toRank = std::stoi(rest.substr(rest.size() - digits)) - rankBase;
    const int toFile = rest[rest.size() - digits - 1] - 'a';
    if (!IsFile(rest[rest.size() - digits - 1]) || toRank < 0 || toRank > 9) return 0;
    // What stands before it tells the piece apart: a file, a rank, or both (a whole point).
    const std::string from = rest.substr(0, rest.size() - digits - 1);
    int fromFile = -1, fromRank = -1;
    size_t at = 0;
    if (at < from.size() && IsFile(from[at])) fromFile = from[at++] - 'a';
    if (at < from.size()) {
        const std::string rankText = from.substr(at);
        if (rankText.size() > 2) return 0;
        for (char c : rankText)
            if (!IsDigit(c)) return 0;
        fromRank = std::stoi(rankText) - rankBase;
        if (fromRank < 0 || fromRank > 9) return 0;
    }
    // Without a letter the move is a pawn's, unless it names its whole first point.
    if (kind == 0 && !(fromFile >= 0 && fromRank >= 0)) kind = 'P';

    Move moves[kMaxLegalMoves];
    const int n = CchessGenMoves(board, moves);
    const Square target = SquareOf(toFile, toRank);
    Move found = 0;
    for (int i = 0; i < n; ++i) {
        const Move m = moves[i];
        const Square source = MoveSource(m);
        if (MoveTarget(m) != target) continue;
        if (fromFile >= 0 && FileOf(source) != fromFile) continue;
        if (fromRank >= 0 && RankOf(source) != fromRank) continue;
        if (kind != 0 && PieceKind(board.squares[source]) != kind) continue;
        if (found != 0) return 0;  // more than one: the token does not say which
        found = m;
    }
    return found;
}

bool IsTokenEnd(char c) {
    return IsBlank(c) || c == '{' || c == '}' || c == '(' || c == ')' || c == '[' || c == ']' || c == ';';
}

struct Conversion {
    std::string moves;  // the move text in the program's form
    int read = 0;       // moves read
    bool stopped = false;
};

// Converts the move text; ranks counted from rankBase.
Conversion ConvertMoves(std::string_view text, const RulesBoard& start, int rankBase) {
    Conversion out;
    struct Level {
        RulesBoard before, now;
        bool moved = false;
    };
    std::vector<Level> levels(1);
    levels[0].now = start;
    levels[0].before = start;
    // Skips to the end of the variation the reader is in (the ")" is not taken).
    auto skipVariation = [&](size_t& pos) {
        int depth = 0;
        while (pos < text.size()) {
            const char c = text[pos];
            if (c == '{') {
                const size_t close = text.find('}', pos + 1);
                pos = close == std::string_view::npos ? text.size() : close + 1;
                continue;
            }
            if (c == '(') ++depth;
            if (c == ')' && depth-- == 0) return;
            ++pos;
        }
    };
    size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (IsBlank(c)) {
            ++pos;
            continue;
        }
        if (c == '{' || c == ';') {
            const size_t close = c == '{' ? text.find('}', pos + 1) : text.find('\n', pos + 1);
            const size_t end = close == std::string_view::npos ? text.size() : close;
            std::string comment(text.substr(pos + 1, end - pos - 1));
            for (char& ch : comment)
                if (ch == '{' || ch == '}') ch = ' ';
            out.moves += "{" + comment + "}";
            pos = end == text.size() ? end : end + 1;
            continue;
        }
        if (c == '(') {
            ++pos;
            if (!levels.back().moved) {
                // An alternative to no move: passed over.
                skipVariation(pos);
                if (pos < text.size()) ++pos;
                continue;
            }
            Level level;
            level.now = levels.back().before;
            level.before = level.now;
            levels.push_back(level);
            out.moves += "(";
            continue;
        }
        if (c == ')') {
            ++pos;
            if (levels.size() > 1) {
                levels.pop_back();
                out.moves += ")";
            }
            continue;
        }
        if (c == '[') break;  // the header of the next game
        if (c == '*') {
            if (levels.size() == 1) {
                out.moves += " *";
                break;
            }
            ++pos;
            continue;
        }
        size_t end = pos;
        while (end < text.size() && !IsTokenEnd(text[end])) ++end;
        std::string_view token = text.substr(pos, end - pos);
        pos = end;
        if (token == "1-0" || token == "0-1" || token == "1/2-1/2") {
            if (levels.size() == 1) {
                out.moves += " " + std::string(token);
                break;
            }
            continue;
        }
        if (token.front() == '$') continue;  // an annotation glyph
        // A move number, alone or in front of its move ("12." "12..." "12.Hg2").
        size_t lead = 0;
        while (lead < token.size() && IsDigit(token[lead])) ++lead;
        if (lead > 0 && lead < token.size() && token[lead] == '.') {
            while (lead < token.size() && token[lead] == '.') ++lead;
            token.remove_prefix(lead);
        } else if (lead == token.size()) {
            continue;
        }
        while (!token.empty() && token.front() == '.') token.remove_prefix(1);
        if (token.empty()) continue;
        Level& level = levels.back();
        const Move move = ResolveMove(token, level.now, rankBase);
        const RulesBoard previous = level.now;
        if (move == 0 || CchessReplayMove(level.now, move) == 0) {
            out.stopped = true;
            if (levels.size() == 1) break;
            // The rest of the alternative goes; the line it hangs on goes on.
            skipVariation(pos);
            continue;
        }
        CchessSetIrrev(level.now);
        level.before = previous;  // where an alternative to this move starts
        level.moved = true;
        ++out.read;
        out.moves += " " + MoveToIccsDash(move);
    }
    for (size_t k = 1; k < levels.size(); ++k) out.moves += ")";
    return out;
}

}  // namespace

std::string XboardToPgnText(std::string_view text) {
    if (FindNoCase(text, "xiangqi") == std::string_view::npos) return {};  // the usual case, found fast
    std::vector<Tag> tags;
    const size_t movesAt = ReadHeader(text, tags);
    const std::string* variant = FindTag(tags, "VARIANT");
    if (!variant || AsciiUpper(*variant) != "XIANGQI") return {};
    if (!tags.empty() && tags.front().name == "GAME") {
        // The Game tag first: the program's own kind of file, unless nothing in it says so.
        if (FindTag(tags, "FORMAT")) return {};
        for (char c : text.substr(movesAt))
            if (static_cast<unsigned char>(c) >= 0x80) return {};
    }
    std::string out = std::string(kPgnGameTag);
    auto tagLine = [&](std::string_view name, const std::string* value) {
        if (value) out += PgnTagLine(name, *value);
    };
    tagLine("Event", FindTag(tags, "EVENT"));
    tagLine("Round", FindTag(tags, "ROUND"));
    tagLine("Date", FindTag(tags, "DATE"));
    tagLine("Site", FindTag(tags, "SITE"));
    tagLine("RedTeam", FindTag(tags, "REDTEAM"));
    tagLine("Red", FindTag(tags, "RED") ? FindTag(tags, "RED") : FindTag(tags, "WHITE"));
    tagLine("BlackTeam", FindTag(tags, "BLACKTEAM"));
    tagLine("Black", FindTag(tags, "BLACK"));
    tagLine("Result", FindTag(tags, "RESULT"));
    out += PgnTagLine("Format", "ICCS");

    RulesBoard start{};
    const std::string* fen = FindTag(tags, "FEN");
    std::string startFen(kStandardStartFen);
    if (fen && !ProgramFen(*fen).empty()) {
        startFen = ProgramFen(*fen);
        out += PgnTagLine("FEN", startFen);
    }
    CchessFen2Board(start, startFen);
    CchessSetIrrev(start);

    // Ranks from 0, as WinBoard and XBoard count them; from 1 when only that reads further.
    const std::string_view moveText = text.substr(movesAt);
    Conversion moves = ConvertMoves(moveText, start, 0);
    if (moves.stopped) {
        Conversion fromOne = ConvertMoves(moveText, start, 1);
        if (fromOne.read > moves.read) moves = std::move(fromOne);
    }
    out += moves.moves;
    out += std::string(kCrLf);
    return out;
}

}  // namespace desk
