/*
 * Writes a game record as a DhtmlXQ text block, or as an HTML iframe that embeds one, and reads
 * such a block back into PGN text with ICCS moves. Writing walks the main line of record.plies and
 * emits each move as four digits. Each alternative becomes its own numbered move field through
 * DhtmlXqBranchLines, and comment fields are keyed by line number and ply. Reading turns the tag
 * fields and binit into PGN tags and a FEN, then cuts every move field out of the text. It fills
 * each line's cells with moves and comments, places each alternative on the cell of the line it
 * branches from, and joins them into nested parenthesised variations. Both directions share the
 * square digits of kFileLetters and kRankDigits and the piece order kBinitOrder.
 */
#include "records/dhtmlxq.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "base/text.h"
#include "records/pgn.h"
#include "records/record_files_text.h"

namespace desk {

// Returns empty when either marker is missing. With cut set, it erases from the opening marker
// through the first character of the closing one, so a later search for the same opening marker
// reaches the next field.
std::string TextBetween(std::string& text, std::string_view opening, std::string_view closing, bool cut) {
    const size_t p = FindNoCase(text, opening);
    if (p == std::string::npos) return {};
    // The closing marker is looked for after the opening one: one that stands before it would
    // give no sensible content.
    const size_t q = FindNoCase(text, closing, p + opening.size());
    if (q == std::string::npos) return {};
    std::string content = text.substr(p + opening.size(), q - p - opening.size());
    if (cut) text.erase(p, q + 1 - p);
    return content;
}

// ---------------------------------------------------------------- writing

namespace {

// PieceNumbers in binit order.
constexpr int kBinitOrder[32] = {24, 22, 20, 18, 16, 17, 19, 21, 23, 26, 25, 31, 30, 29, 28, 27,
                                 39, 37, 35, 33, 32, 34, 36, 38, 40, 41, 42, 43, 44, 45, 46, 47};

constexpr std::string_view kFileLetters = "ABCDEFGHIJ";
constexpr std::string_view kRankDigits = "9876543210";

// "H2-E2" -> "7747".
std::string DigitsOfIccs(std::string_view iccs) {
    std::string digits;
    auto add = [&](std::string_view table, size_t at) {
        size_t pos = at < iccs.size() ? table.find(base::AsciiUpper(iccs[at])) : std::string_view::npos;
        digits += static_cast<char>('0' + (pos == std::string_view::npos ? 0 : pos));
    };
    add(kFileLetters, 0);
    add(kRankDigits, 1);
    add(kFileLetters, 3);
    add(kRankDigits, 4);
    return digits;
}

// A comment on one line: line breaks as "||".
std::string CommentLine(std::string_view comment) {
    // CR LF is replaced first, so it becomes one "||" and not two; the reader turns "||" back into
    // CR LF.
    std::string text = ReplaceAll(comment, "\r\n", "||");
    text = ReplaceAll(text, "\n", "||");
    return ReplaceAll(text, "\r", "||");
}

// Header values lose CR and LF altogether, unlike comments, which keep them as "||".
std::string OneLine(std::string_view value) {
    std::string out;
    for (char c : value)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

// The value goes between the tags as it is, with nothing escaped.
std::string Field(std::string_view name, std::string_view value) {
    return "[DhtmlXQ_" + std::string(name) + "]" + std::string(value) + "[/DhtmlXQ_" + std::string(name) + "]";
}

}  // namespace

// Appends the move field of the alternative that starts at entry first, numbered by counter and
// tagged with its parent line and the ply it replaces. Its comment fields follow, and then, depth
// first, the fields of the alternatives branching from it. A line reads the entries of one block
// in order until an entry ends it, the block is used up or the record ends.
void DhtmlXqBranchLines(const GameRecord& record, int first, int parent, int ply, int& counter,
                        std::vector<std::string>& lines) {
    // Depth first without recursion: a chain of many alternatives nests one line in the next.
    struct Frame {
        int first, parent, ply, number;
        int i;
        size_t line;
        bool done;
    };
    // One flag per block up to upperBound; a block already written is never opened again, so a
    // cycle of nextAlternative links still ends.
    std::vector<bool> seen(static_cast<size_t>(record.plies.upperBound() / kBlockSize + 2), false);
    std::vector<Frame> stack;
    auto open = [&](int start, int p, int b) {
        const size_t block = static_cast<size_t>(BlockOf(start));
        if (start > record.plies.upperBound() || block >= seen.size() || seen[block]) return;
        seen[block] = true;
        const int number = counter;
        lines.push_back("[DhtmlXQ_move_" + std::to_string(p) + "_" + std::to_string(b) + "_" + std::to_string(number) +
                        "]");
        // Each frame keeps the index of its own text in lines, so comment fields and child lines
        // pushed later never shift where its moves go.
        stack.push_back({start, p, b, number, start, lines.size() - 1, false});
    };
    open(first, parent, ply);
    while (!stack.empty()) {
        Frame& f = stack.back();
        // The closing tag goes onto the line's own text, after any fields pushed below it.
        if (f.done || f.i > f.first + kBlockSize - 1 || f.i > record.plies.upperBound()) {
            lines[f.line] += "[/DhtmlXQ_move_" + std::to_string(f.parent) + "_" + std::to_string(f.ply) + "_" +
                             std::to_string(f.number) + "]";
            stack.pop_back();
            continue;
        }
        const int i = f.i++;
        const PlyRecord& entry = record.plies[i];
        lines[f.line] += DigitsOfIccs(entry.iccs);
        // n is the game ply of this entry: a line opened at ply 5 writes its third entry as ply 7.
        const int n = f.ply + i - f.first;
        const std::string tag = "comment" + std::to_string(f.number) + "_" + std::to_string(n);
        if (!entry.comment.empty()) lines.push_back(Field(tag, CommentLine(entry.comment)));
        if (entry.endOfLine == 1) f.done = true;
        // Copied before open, because pushing a frame can reallocate the stack and leave f
        // dangling.
        const int parentNumber = f.number;
        if (entry.nextAlternative > 0) {
            ++counter;
            open(FirstEntryOfBlock(entry.nextAlternative), parentNumber, n);  // may move f
        }
    }
}

std::string DhtmlXqText(const GameRecord& record) {
    static constexpr std::string_view kResults[] = {"未知", "红胜", "和局", "黑胜"};
    std::vector<std::string> lines;
    lines.emplace_back("[DhtmlXQ]");
    lines.push_back(Field("ver", "鹤溪象棋"));
    lines.push_back(Field("init", "500,350"));
    lines.push_back(Field("title", OneLine(record.Event)));
    lines.push_back(Field("round", OneLine(record.Round)));
    lines.push_back(Field("date", OneLine(record.Date)));
    lines.push_back(Field("place", OneLine(record.Site)));
    lines.push_back(Field("redteam", OneLine(record.RedTeam)));
    lines.push_back(Field("red", OneLine(record.Red)));
    lines.push_back(Field("blackteam", OneLine(record.BlackTeam)));
    lines.push_back(Field("black", OneLine(record.Black)));
    // kResults is indexed by GameResultCode, so that value must lie in 0..3.
    lines.push_back(Field("result", kResults[GameResultCode(record.Result)]));
    lines.push_back(Field("remark", OneLine(record.Explainer)));
    lines.push_back(Field("author", OneLine(record.Producer)));

    // A board built from the start FEN gives the square of each piece, listed in kBinitOrder with
    // two digits per piece.
    RulesBoard scratch{};
    CchessFen2Board(scratch, record.plies[0].fen);
    std::string binit;
    for (int piece : kBinitOrder) {
        const int s = scratch.pieces[piece];
        if (s == 0) {
            // The reader skips any x above 8, so "99" puts the piece nowhere.
            binit += "99";
        } else {
            // x is s%16 - 3 and y is s/16 - 3: s = 51 gives "00". Clamping keeps each digit within
            // 0..9.
            binit += static_cast<char>('0' + std::clamp(s % 16 - 3, 0, 9));
            binit += static_cast<char>('0' + std::clamp(s / 16 - 3, 0, 9));
        }
    }
    lines.push_back(Field("binit", binit));

    if (record.plies.size() > 1 && record.lineEndIndex >= 1) {
        lines.emplace_back("[DhtmlXQ_movelist]");
        const size_t movelist = lines.size() - 1;
        int counter = 0;
        // Entry 0 holds the start position, so moves start at 1. An alternative found on entry i
        // is written at once with parent 0 and ply i.
        for (int i = 1; i <= kMaxLinePly && i <= record.plies.upperBound(); ++i) {
            const PlyRecord& ply = record.plies[i];
            lines[movelist] += DigitsOfIccs(ply.iccs);
            if (!ply.comment.empty()) lines.push_back(Field("comment" + std::to_string(i), CommentLine(ply.comment)));
            if (ply.nextAlternative > 0) {
                ++counter;
                DhtmlXqBranchLines(record, FirstEntryOfBlock(ply.nextAlternative), 0, i, counter, lines);
            }
            // Checked after the move is written, so the entry that ends the main line is still
            // included.
            if (ply.endOfLine == 1) break;
        }
        lines[movelist] += "[/DhtmlXQ_movelist]";
    }
    // comment0 carries a fixed heading and kMakerWebAddress ahead of the root comment.
    lines.push_back("[DhtmlXQ_comment0] 【鹤溪_中国象棋】||   " + std::string(kMakerWebAddress) +
                    CommentLine(record.plies[0].comment) + "[/DhtmlXQ_comment0]");
    lines.emplace_back("[/DhtmlXQ]");

    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += kCrLf;
        text += lines[i];
    }
    return text;
}

// The outer tags are renamed and every CR LF removed, so the whole block fits inside the name
// attribute after 'NoFile_'. A credit table linking kMakerWebAddress follows the iframe.
std::string DhtmlXqIframeText(const GameRecord& record) {
    std::string block = DhtmlXqText(record);
    block = ReplaceAll(block, "[DhtmlXQ]", "[DhtmlXQiFrame]");
    block = ReplaceAll(block, "[/DhtmlXQ]", "[/DhtmlXQiFrame]");
    block = RemoveCrLf(block);
    std::string out = "<iframe src=\"" + std::string(kDhtmlXqViewerAddress) + "\"";
    out += " frameborder=\"0\" scrolling=\"no\" width=\"500\" height=\"350\"";
    out += " style=\"width:500px;height:350px;\" name='NoFile_";
    out += block;
    out += "'></iframe>";
    out +=
        "<TABLE  border=\"0\" cellpadding=\"0\" cellspacing=\"0\" style=\"WIDTH: 500px\"><TBODY><TR><TD "
        "align=\"center\" bgcolor=\"#99CCff\"> 本棋谱由 【<A href=\"";
    out += kMakerWebAddress;
    out += "\">鹤溪_中国象棋</A>】软件产生</TD></TR></TBODY></TABLE>";
    return out;
}

// ---------------------------------------------------------------- reading

namespace {

// A character read as a digit; anything else counts as 0.
int DigitOf(std::string_view ch) { return ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9' ? ch[0] - '0' : 0; }

// Four characters x1 y1 x2 y2 as an ICCS move "H2-E2".
std::string IccsOfDigits(const std::vector<std::string_view>& chars, size_t at) {
    // The inverse of DigitsOfIccs: 7747 gives H2-E2. DigitOf keeps every index inside the
    // ten-character tables. The caller must supply four characters from at.
    std::string move;
    move += kFileLetters[static_cast<size_t>(DigitOf(chars[at]))];
    move += kRankDigits[static_cast<size_t>(DigitOf(chars[at + 1]))];
    move += '-';
    move += kFileLetters[static_cast<size_t>(DigitOf(chars[at + 2]))];
    move += kRankDigits[static_cast<size_t>(DigitOf(chars[at + 3]))];
    return move;
}

// Plies of a digit run, each as five ICCS characters.
std::string MovesOfDigits(std::string_view digits, const std::vector<std::string_view>* given = nullptr) {
    // Splitting by UTF-8 character keeps a multi-byte character as one position, read as 0, so
    // groups stay aligned. A caller that already holds the split passes it in. Characters left
    // over after the last full group of four are dropped.
    std::vector<std::string_view> own;
    const std::vector<std::string_view>& chars = given ? *given : (own = base::SplitUtf8Chars(digits));
    std::string moves;
    for (size_t at = 0; at + 4 <= chars.size(); at += 4) moves += IccsOfDigits(chars, at);
    return moves;
}

// The comment fields of a text, indexed once: a name ("12" or "3_45") gives the content of its
// first field.
class CommentFields {
public:
    // Names are upper-cased, and names over 24 bytes are skipped. Openings keep where their
    // content starts. Closings keep every position where the marker begins, in ascending order
    // because each scan moves forward.
    explicit CommentFields(std::string_view text) : text_(text) {
        static constexpr std::string_view kOpen = "[DhtmlXQ_comment";
        static constexpr std::string_view kClose = "[/DhtmlXQ_comment";
        for (size_t at = FindNoCase(text, kOpen); at != std::string_view::npos; at = FindNoCase(text, kOpen, at + 1)) {
            const size_t nameStart = at + kOpen.size();
            const size_t end = text.find(']', nameStart);
            if (end == std::string_view::npos) break;
            if (end - nameStart > 24) continue;
            openings_.emplace(AsciiUpper(text.substr(nameStart, end - nameStart)), end + 1);
        }
        for (size_t at = FindNoCase(text, kClose); at != std::string_view::npos;
             at = FindNoCase(text, kClose, at + 1)) {
            const size_t nameStart = at + kClose.size();
            const size_t end = text.find(']', nameStart);
            if (end == std::string_view::npos) break;
            if (end - nameStart > 24) continue;
            closings_[AsciiUpper(text.substr(nameStart, end - nameStart))].push_back(at);
        }
    }
    // name must already be upper-case, like the keys. The content ends at the first closing of
    // that name at or after the content start. A name with no such closing gives empty.
    std::string Get(const std::string& name) const {
        auto open = openings_.find(name);
        if (open == openings_.end()) return {};
        auto close = closings_.find(name);
        if (close == closings_.end()) return {};
        auto q = std::lower_bound(close->second.begin(), close->second.end(), open->second);
        if (q == close->second.end()) return {};
        return std::string(text_.substr(open->second, *q - open->second));
    }

private:
    std::string_view text_;
    std::unordered_map<std::string, size_t> openings_;  // first occurrence wins (emplace)
    std::unordered_map<std::string, std::vector<size_t>> closings_;
};

// At most nine digits keeps a value below 10^9, so std::stoll cannot overflow and the cast to int
// keeps the value.
bool AllDigits(std::string_view text) {
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One ply of a line: its move with its comment, and the lines placed on it as alternatives,
// in the order they were placed.
struct Cell {
    std::string text;
    std::vector<long long> lines;
    // An empty cell ends its line when joined.
    bool empty() const { return text.empty() && lines.empty(); }
};

// parent is the number of the line it branches from, with 0 for the main line. firstPly is the
// game ply of its first move.
struct AltLine {
    int parent = 0;
    int firstPly = 0;
    std::string moves;              // five characters per ply
    std::vector<Cell> cells;        // filled from moves
    std::map<size_t, Cell> beyond;  // rows past the moves that lines were placed on

    // The cell of a row; null for an empty one.
    const Cell* At(size_t row) const {
        if (row < cells.size()) return cells[row].empty() ? nullptr : &cells[row];
        auto it = beyond.find(row);
        return it == beyond.end() ? nullptr : &it->second;
    }
    // Creates the cell on demand: rows past the moves go into beyond, where At still finds them.
    Cell& Place(size_t row) { return row < cells.size() ? cells[row] : beyond[row]; }
};

// The text of a line: its cells in order up to the first empty one, each followed by the lines
// placed on it in parentheses (and those by theirs). Lines are visited through an explicit
// stack, as a record may nest thousands of them.
std::string JoinedLines(const AltLine& mainLine, const std::map<long long, AltLine>& alternatives) {
    struct Frame {
        const AltLine* line;
        size_t cell;
        size_t next;  // next placed line of the cell to visit
    };
    std::string out;
    std::vector<Frame> stack{{&mainLine, 0, 0}};
    bool started = false;  // the current cell's own text is written
    while (!stack.empty()) {
        Frame& f = stack.back();
        const Cell* at = f.line->At(f.cell);
        // Closing a child's parenthesis sets started, so the parent cell's move is not written
        // again before its next placed line.
        if (!at) {
            stack.pop_back();
            if (!stack.empty()) out += ')';
            started = true;
            continue;
        }
        const Cell& cell = *at;
        if (!started) {
            out += cell.text;
            started = true;
        }
        if (f.next < cell.lines.size()) {
            const AltLine& child = alternatives.at(cell.lines[f.next++]);
            out += '(';
            stack.push_back({&child, 0, 0});
            started = false;
            continue;
        }
        ++f.cell;
        f.next = 0;
        started = false;
    }
    return out;
}

// fillCells stops once a line has cells up to row kLastRow, so a line holds at most 1001 cells.
constexpr int kLastRow = 1000;

}  // namespace

// Returns empty when the source has neither a move list nor a usable binit. Otherwise it returns a
// full game: tags, an optional FEN, comment0, the joined moves and the result.
std::string UbbToPgnText(std::string_view source) {
    std::string text(source);
    std::string out = std::string(kPgnGameTag) + std::string(kCrLf) + PgnTagLine("Format", "ICCS");

    // Fields are read without cutting, taking the first match regardless of case, so the text
    // stays whole for the move scan.
    auto field = [&](std::string_view name) {
        return TextBetween(text, "[DhtmlXQ_" + std::string(name) + "]", "[/DhtmlXQ_" + std::string(name) + "]", false);
    };
    auto tag = [&](std::string_view name, const std::string& value) {
        if (!value.empty()) out += PgnTagLine(name, value);
    };
    std::string event = field("event");
    // event wins over title, and owner wins over author; an empty value writes no tag.
    tag("Event", event.empty() ? field("title") : event);
    tag("Round", field("round"));
    tag("Date", field("date"));
    tag("Site", field("place"));
    tag("RedTeam", field("redteam"));
    tag("Red", field("red"));
    tag("BlackTeam", field("blackteam"));
    tag("Black", field("black"));
    tag("Explainer", field("remark"));
    std::string owner = field("owner");
    tag("Producer", owner.empty() ? field("author") : owner);

    // binit: the start position, one point per piece.
    int grid[9][10] = {};
    bool binitRead = false;
    const std::string binit = field("binit");
    const std::vector<std::string_view> binitChars = base::SplitUtf8Chars(binit);
    // binit is used only at exactly 64 characters, two digits for each piece in kBinitOrder.
    if (binitChars.size() == 64) {
        for (int k = 0; k < 32; ++k) {
            // DigitOf keeps y within 0..9, so only x needs a range check.
            const int x = DigitOf(binitChars[static_cast<size_t>(2 * k)]);
            const int y = DigitOf(binitChars[static_cast<size_t>(2 * k + 1)]);
            if (x <= 8) grid[x][y] = kBinitOrder[k];  // "99" and the like lie off the board
        }
        static constexpr char kLetters[7] = {'K', 'A', 'B', 'N', 'R', 'C', 'P'};
        // The low four bits choose the letter, 0 giving K up to 11..15 giving P, and numbers 32
        // and above are lower-cased. So 24, whose low bits are 8, gives R, and 39, whose low bits
        // are 7, gives r.
        auto letter = [](int piece) {
            const int base = piece & 15;
            const int type = base == 0    ? 0
                             : base <= 2  ? 1
                             : base <= 4  ? 2
                             : base <= 6  ? 3
                             : base <= 8  ? 4
                             : base <= 10 ? 5
                                          : 6;
            const char c = kLetters[type];
            return piece >= 32 ? static_cast<char>(c | 0x20) : c;
        };
        std::string fen;
        for (int y = 0; y <= 9; ++y) {
            int empty = 0;
            for (int x = 0; x <= 8; ++x) {
                if (grid[x][y] == 0) {
                    ++empty;
                    continue;
                }
                if (empty) fen += static_cast<char>('0' + empty), empty = 0;
                fen += letter(grid[x][y]);
            }
            if (empty) fen += static_cast<char>('0' + empty);
            if (y < 9) fen += '/';
        }
        // Red to move is assumed here and corrected once the first move is known.
        fen += " w";
        out += PgnTagLine("FEN", fen);
        binitRead = true;
    }

    const std::string resultText = field("result");
    std::string_view result = "*";
    // Any result text not listed gives *.
    if (resultText == "红先胜" || resultText == "红胜") result = "1-0";
    else if (resultText == "和棋" || resultText == "和局" || resultText == "红先和") result = "1/2-1/2";
    else if (resultText == "黑后胜" || resultText == "黑胜") result = "0-1";
    out += PgnTagLine("Result", result);

    const std::string comment0 = field("comment0");
    if (!comment0.empty()) out += "{" + comment0 + "}";

    std::string movelist = TextBetween(text, "[DhtmlXQ_movelist]", "[/DhtmlXQ_movelist]", true);
    // Cutting the first movelist lets this call reach a second one when the first was empty.
    if (movelist.empty()) movelist = TextBetween(text, "[DhtmlXQ_movelist]", "[/DhtmlXQ_movelist]", true);

    if (movelist.empty()) {
        // Without moves, a usable binit still gives a game holding only the position.
        if (!binitRead) return {};
        out += std::string(kCrLf) + std::string(result) + std::string(kCrLf) + std::string(kPgnSeparator);
        return out;
    }

    // Main line.
    const std::vector<std::string_view> mainChars = base::SplitUtf8Chars(movelist);
    std::string mainMoves = MovesOfDigits(movelist, &mainChars);
    if (binitRead && mainChars.size() >= 4 && !out.empty()) {
        const int x = DigitOf(mainChars[0]);
        const int y = DigitOf(mainChars[1]);
        // A first move from a lower-case piece means black moves first, so the FEN's w becomes b.
        if (x <= 8 && grid[x][y] >= 32) {
            const size_t fenTag = out.find("[FEN \"");
            const size_t w = out.find(" w\"]", fenTag);
            if (fenTag != std::string::npos && w != std::string::npos) out[w + 1] = 'b';
        }
    }

    // Alternative lines: every move field, cut out of the text one after another.
    std::map<long long, AltLine> alternatives;
    AltLine mainLine;
    mainLine.moves = std::move(mainMoves);
    // Holds the number of the last well-formed header. A field without one adds its moves to that
    // line. A repeated number extends its line and resets its parent and ply.
    long long current = 0;
    std::string rest;  // the text without the move fields, for the comments
    {
        static constexpr std::string_view kOpen = "[DhtmlXQ_move_";
        static constexpr std::string_view kClose = "[/DhtmlXQ_move_";
        size_t from = 0;
        while (true) {
            const size_t p = FindNoCase(text, kOpen, from);
            if (p == std::string::npos) break;
            const size_t q = FindNoCase(text, kClose, p + kOpen.size());
            if (q == std::string::npos) break;
            rest.append(text, from, p - from);
            const std::string_view content(text.data() + p + kOpen.size(), q - p - kOpen.size());
            from = q + 1;
            const size_t bracket = content.find(']');
            if (bracket == std::string_view::npos) continue;
            const std::vector<std::string> parts = SplitText(content.substr(0, bracket), "_");
            if (parts.size() == 3 && AllDigits(parts[0]) && AllDigits(parts[1]) && AllDigits(parts[2])) {
                current = std::stoll(parts[2]);
                AltLine& line = current == 0 ? mainLine : alternatives[current];
                line.parent = static_cast<int>(std::stoll(parts[0]));
                line.firstPly = static_cast<int>(std::stoll(parts[1]));
            }
            AltLine& line = current == 0 ? mainLine : alternatives[current];
            line.moves += MovesOfDigits(content.substr(bracket + 1));
        }
        rest.append(text, from, std::string::npos);
    }

    // Grid of cells, comments on their cells.
    const CommentFields comments(rest);
    // Moves are cut into five-character cells and the string is then freed.
    auto fillCells = [](AltLine& line) {
        for (size_t at = 0; at + 5 <= line.moves.size() && line.cells.size() <= kLastRow; at += 5)
            line.cells.push_back({line.moves.substr(at, 5), {}});
        line.moves = std::string();
    };
    auto noteOf = [&](const std::string& name) {
        std::string note = comments.Get(AsciiUpper(name));
        if (note.empty()) return note;
        // Braces become parentheses so they cannot end the PGN comment early.
        std::replace(note.begin(), note.end(), '{', '(');
        std::replace(note.begin(), note.end(), '}', ')');
        return "{" + note + "}";
    };
    fillCells(mainLine);
    for (size_t k = 0; k < mainLine.cells.size(); ++k) mainLine.cells[k].text += noteOf(std::to_string(k + 1));
    for (auto& [number, line] : alternatives) {
        fillCells(line);
        for (size_t k = 0; k < line.cells.size(); ++k)
            line.cells[k].text +=
                noteOf(std::to_string(number) + "_" + std::to_string(line.firstPly + static_cast<long long>(k)));
    }
    // Highest line first: a line is placed on the ply it replaces, and its text is what it holds
    // at that moment, so a line placed on a line numbered as high or higher (already placed, or
    // itself) never reaches the text. Lines are placed by number and joined once at the end.
    for (auto it = alternatives.rbegin(); it != alternatives.rend(); ++it) {
        const long long number = it->first;
        const AltLine& line = it->second;
        long long row = 0;
        AltLine* target = nullptr;
        if (line.parent == 0) {
            target = &mainLine;
            row = static_cast<long long>(line.firstPly) - 1;
        } else if (auto parent = alternatives.find(line.parent);
                   parent != alternatives.end() && parent->first < number) {
            target = &parent->second;
            row = static_cast<long long>(line.firstPly) - parent->second.firstPly;
        }
        if (!target || row < 0 || row > kLastRow) continue;
        // Numbers are walked from highest down, so lines sharing a cell are written highest first.
        target->Place(static_cast<size_t>(row)).lines.push_back(number);
    }
    // Comment breaks stored as "||" become CR LF only now, after the joining.
    const std::string mainText = ReplaceAll(JoinedLines(mainLine, alternatives), "||", kCrLf);
    out += mainText + std::string(kCrLf) + std::string(result) + std::string(kCrLf) + std::string(kPgnSeparator);
    return out;
}

}  // namespace desk
