/*
 * Reads, writes and checks endgame problem lines, each made of five tab-separated fields: FEN,
 * move list, result, source and plies. ParseProblems and FormatProblem convert between that text
 * and Problem, keeping the same field order. Rows expands a FEN placement into ten strings of nine
 * points. PositionKey, MaterialCategory and LegalStart all build on Rows. CheckSolution runs
 * LegalStart on the start position and then replays the move list through the rules, counting how
 * many plies are legal.
 */
#include "endgame_text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/notation_io.h"
#include "core/record.h"

namespace endgame {
namespace {

// Empty fields are kept: "a\t\tb" gives three parts, a trailing separator adds an empty last part,
// and empty text gives one empty part.
std::vector<std::string> Split(std::string_view text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(sep, start);
        parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

// Only one to six decimal digits are accepted, so std::stoi cannot throw and signs are rejected.
// On failure `value` is left as it was.
bool ToInt(const std::string& text, int& value) {
    if (text.empty() || text.size() > 6) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::stoi(text);
    return true;
}

// The board as rows of FEN letters, rank 9 first; '.' for an empty point. Empty on a malformed
// placement.
std::vector<std::string> Rows(std::string_view fen) {
    // Everything after the first space (side to move and counters) is ignored here.
    const std::string_view placement = fen.substr(0, fen.find(' '));
    std::vector<std::string> rows;
    for (const auto& part : Split(placement, '/')) {
        std::string row;
        for (char c : part) {
            if (c >= '1' && c <= '9') row.append(static_cast<size_t>(c - '0'), '.');
            else row += c;
        }
        // Each rank must expand to exactly nine points: "4k5" gives ten and rejects the whole
        // board.
        if (row.size() != 9) return {};
        rows.push_back(row);
    }
    if (rows.size() != 10) return {};
    return rows;
}

// Rank 0 is red's back rank, because LegalStart passes 9 - i. A black piece's rank is flipped so
// that both sides are tested from their own side. Letters outside the seven piece kinds return
// false.
bool PointAllowed(char piece, int rank, int file) {
    const bool red = piece >= 'A' && piece <= 'Z';
    const int r = red ? rank : 9 - rank;
    // Red letters are folded to lower case, so one table serves both sides.
    switch (red ? piece - 'A' + 'a' : piece) {
    case 'k': return r <= 2 && file >= 3 && file <= 5;
    case 'a': return (r == 0 || r == 2) ? (file == 3 || file == 5) : (r == 1 && file == 4);
    case 'b':
        return ((r == 0 || r == 4) && (file == 2 || file == 6)) || (r == 2 && (file == 0 || file == 4 || file == 8));
    // Before the river, a pawn may stand only on its own ranks 3 and 4, on even files. Past the
    // river (r >= 5), any file is allowed.
    case 'p': return r >= 5 || ((r == 3 || r == 4) && file % 2 == 0);
    case 'r':
    case 'n':
    case 'c': return true;
    default: return false;
    }
}

// True when the side to move in `board` could take the other king, or the kings face each other.
bool KingAttacked(const desk::RulesBoard& board) {
    // Entries 16 and 32 of pieces are read as the squares of the two kings. A zero means a king is
    // missing, and that counts as attacked.
    const int mover = board.side == 0 ? 16 : 32, other = board.side == 0 ? 32 : 16;
    const int target = board.pieces[other], own = board.pieces[mover];
    if (target == 0 || own == 0) return true;
    desk::Move moves[desk::kMaxLegalMoves];
    const int n = desk::CchessGenMoves(board, moves);
    for (int i = 0; i < n; ++i)
        if (desk::MoveTarget(moves[i]) == target) return true;
    // Equal square numbers modulo 16 mean the same file. Every square between the kings, in steps
    // of 16, is checked, and any piece there blocks the facing.
    if (own % 16 == target % 16) {
        const int lo = std::min(own, target), hi = std::max(own, target);
        for (int s = lo + 16; s < hi; s += 16)
            if (board.squares[s]) return false;
        return true;
    }
    return false;
}

}  // namespace

bool ParseProblems(std::string_view text, std::vector<Problem>& problems, std::string& error) {
    int lineNo = 0;
    // lineNo counts blank and '#' lines as well, so error messages point at the real file line.
    for (std::string line : Split(text, '\n')) {
        ++lineNo;
        // A trailing '\r' is dropped so that files with CRLF line endings parse the same way.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const auto f = Split(line, '\t');
        Problem p;
        p.line = lineNo;
        // The move list (field 1) may be empty, but the FEN and the source may not. A result or
        // plies that is not plain digits rejects the line.
        if (f.size() != 5 || !ToInt(f[2], p.result) || !ToInt(f[4], p.plies) || f[0].empty() || f[3].empty()) {
            error = "line " + std::to_string(lineNo) + ": not a problem line";
            return false;
        }
        p.fen = f[0];
        p.moves = f[1];
        p.source = f[3];
        problems.push_back(std::move(p));
    }
    return true;
}

bool ReadProblems(const std::string& path, std::vector<Problem>& problems, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    // A missing file returns false and leaves `error` untouched. A parse error, by contrast, gets
    // the path prefixed.
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    if (!ParseProblems(text.str(), problems, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

std::string FormatProblem(const Problem& p) {
    return p.fen + "\t" + p.moves + "\t" + std::to_string(p.result) + "\t" + p.source + "\t" + std::to_string(p.plies);
}

std::string PositionKey(std::string_view fen) {
    const auto rows = Rows(fen);
    const size_t blank = fen.find(' ');
    // Without a side field, the side defaults to "w".
    const std::string side = blank == std::string_view::npos ? "w" : std::string(fen.substr(blank + 1, 1));
    if (rows.empty()) return std::string(fen);
    std::string plain, mirrored;
    for (const auto& row : rows) {
        plain += row + "/";
        mirrored += std::string(row.rbegin(), row.rend()) + "/";
    }
    // Taking the smaller of the board and its left-right mirror gives a position and its mirror
    // the same key. A malformed placement returns the FEN unchanged instead.
    return std::min(plain, mirrored) + side;
}

const std::vector<std::string>& CategoryWords() {
    static const std::vector<std::string> words = {"单车类", "单马类", "单炮类", "兵卒类", "车马类", "车炮类",
                                                   "马炮类", "双车类", "车兵类", "马兵类", "炮兵类", "综合类"};
    return words;
}

// Only red attacking pieces (R, N, C, P) are counted, and black's material is ignored. For
// example, one R and two P give 车兵类, while R+N+P gives 综合类.
std::string MaterialCategory(std::string_view fen) {
    const auto rows = Rows(fen);
    int r = 0, n = 0, c = 0, p = 0;
    for (const auto& row : rows)
        for (char ch : row) {
            r += ch == 'R';
            n += ch == 'N';
            c += ch == 'C';
            p += ch == 'P';
        }
    // There are no red attackers here, which also covers a malformed placement, since Rows then
    // returns no rows.
    if (r + n + c + p == 0) return {};
    if (n + c + p == 0) return r == 1 ? "单车类" : r == 2 ? "双车类" : "综合类";
    if (r + c + p == 0) return n == 1 ? "单马类" : "综合类";
    if (r + n + p == 0) return c == 1 ? "单炮类" : "综合类";
    if (r + n + c == 0) return "兵卒类";
    if (p == 0 && r == 1 && n == 1 && c == 0) return "车马类";
    if (p == 0 && r == 1 && c == 1 && n == 0) return "车炮类";
    if (p == 0 && n == 1 && c == 1 && r == 0) return "马炮类";
    if (r == 1 && n + c == 0) return "车兵类";
    if (n == 1 && r + c == 0) return "马兵类";
    if (c == 1 && r + n == 0) return "炮兵类";
    return "综合类";
}

std::string CategoryOf(std::string_view source) {
    // The first category word that prefixes the source wins. No match gives an empty string.
    for (const auto& word : CategoryWords())
        if (source.substr(0, word.size()) == word) return word;
    return {};
}

std::string DefaultSource(std::string_view category, int number, int plies) {
    // Three digits, so that the entries of a category list in their order.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", number);
    // The move count is plies / 2 + 1. For example, number 7 with 5 plies gives "…第007局(3步杀)".
    return std::string(category) + "第" + digits + "局(" + std::to_string(plies / 2 + 1) + "步杀)";
}

std::string MoveListText(std::string_view fen, const std::vector<desk::Move>& moves) {
    desk::RulesBoard board{};
    desk::CchessFen2Board(board, fen);
    std::string text;
    for (desk::Move m : moves) {
        const std::string wxf = desk::NewPlyTexts(m, board).wxf;
        uint32_t status = 0;
        // Each move's WXF text is computed before that move is played, in the position it starts
        // from. If any text is not four characters long or any move fails, the whole result is
        // empty.
        if (wxf.size() != 4 || !desk::CchessTryMove(board, status, m)) return {};
        desk::CchessSetIrrev(board);
        text += wxf;
    }
    return text;
}

bool LegalStart(std::string_view fen, std::string* why) {
    auto fail = [&](const char* text) {
        if (why) *why = text;
        return false;
    };
    const auto rows = Rows(fen);
    if (rows.empty()) return fail("malformed placement");
    const size_t blank = fen.find(' ');
    if (blank == std::string_view::npos || fen.substr(blank + 1, 1) != "w") return fail("red is not to move");
    int kings[2] = {0, 0};
    for (int i = 0; i < 10; ++i)
        for (int f = 0; f < 9; ++f) {
            const char ch = rows[static_cast<size_t>(i)][static_cast<size_t>(f)];
            if (ch == '.') continue;
            if (!PointAllowed(ch, 9 - i, f)) return fail("a piece stands on a point it cannot reach");
            if (ch == 'K') ++kings[0];
            if (ch == 'k') ++kings[1];
        }
    if (kings[0] != 1 || kings[1] != 1) return fail("not one king a side");
    desk::RulesBoard board{};
    desk::CchessFen2Board(board, fen);
    // With red to move, red must not be able to take black's king, and the kings must not face
    // each other.
    if (KingAttacked(board)) return fail("black's king is attacked with red to move");
    // The same placement is rebuilt with black to move, to test red's king the same way.
    desk::CchessFen2Board(board, std::string(fen.substr(0, blank)) + " b");
    if (KingAttacked(board)) return fail("red's king is attacked");
    return true;
}

Replay CheckSolution(std::string_view fen, std::string_view moveList) {
    Replay r;
    // The replay continues even when the start is illegal. LegalStart's reason is kept, and a ply
    // error is recorded only if no reason was set yet.
    r.legalStart = LegalStart(fen, &r.error);
    desk::GameRecord record;
    desk::ResetRecordFields(record, true, {});
    desk::SetStartFen(record, fen);
    record.notationFormat = 1;
    desk::ReadMoveList(record, moveList);
    desk::RulesBoard board{};
    desk::CchessFen2Board(board, fen);
    desk::CchessSetIrrev(board);
    uint32_t status = 0;
    r.allLegal = true;
    for (int i = 1; i <= record.lineEndIndex; ++i) {
        const desk::Move m = desk::IccsDashToMove(std::string(record.plies[i].iccs.view()));
        // A move played after the status already shows mate, repetition or a natural draw counts
        // as illegal.
        if (m == 0 || (status & (desk::kStatusMate | desk::kStatusRepetition | desk::kStatusNaturalDraw)) ||
            !desk::CchessTryMove(board, status, m)) {
            r.allLegal = false;
            if (r.error.empty()) r.error = "ply " + std::to_string(i) + " is not legal";
            break;
        }
        desk::CchessSetIrrev(board);
        ++r.plies;
    }
    // A red win needs the final status to be mate with side 1 to move, and every ply must have
    // been legal.
    r.endsInRedWin = r.allLegal && (status & desk::kStatusMate) && board.side == 1;
    return r;
}

const std::vector<std::string>& OpponentLabels() {
    // Built once on the first call and returned by reference, in the same way as CategoryWords.
    static const std::vector<std::string> labels = {
        "健身房教练(难度低)", "紅茶店老板(难度低)", "醫生(难度低)",       "花店老板(难度低)",   "麵店老闆(难度低)",
        "檳榔攤老板(难度低)", "美術社老板(难度中)", "咖啡館老板(难度中)", "漫畫店長(难度中)",   "小吃店員(难度中)",
        "消防隊長(难度中)",   "賭場打手(难度高)",   "國術館長(难度高)",   "雜貨店老板(难度高)", "水果攤老板(难度高)",
        "棋攤老板(难度高)",   "和尚(难度高)",       "棋攤大老板(难度高)"};
    return labels;
}

}  // namespace endgame
