// WXF and Chinese vertical-line move texts.
//
// WXF texts are four ASCII characters: piece, file, direction, destination ("C2.5", "H8+7").
//   Pieces K A E H R C P (readers also take B for the elephant, N for the knight, lower case).
//   Files count from the mover's own right: red 1..9 right to left as red sees the board,
//   black 1..9 from black's right. Direction "+" advances, "-" retreats, "." traverses (readers
//   also take "="). Kings, rooks, cannons and pawns moving along a file give the number of rows
//   moved; traverses and the diagonal movers (advisor, elephant, knight) give the file reached.
//   Two pieces of one kind on one file: a leading "+" (front) or "-" (rear) replaces the file,
//   before the letter: "+R.1", "-C+2"; three pawns on a file use "+P", "=P" (middle), "-P".
//   Advisors and elephants are never marked front/rear: their direction tells them apart.
//   Pawns doubled on two files at once: the sign goes with the file digit instead of the letter,
//   "+3+1" (front pawn of file 3). Four or five pawns on one file: ordinal digit from the front
//   and the letter, "2P.4". Readers also take the trailing form "R+.1" and plain file digits
//   for tandem pieces (the front one that fits is taken).
// Chinese texts are four characters: 炮二平五 for red (files 一..九), 炮８平５ for black (full-width
//   １..９); 进 退 平. Writers use 帅 仕 相 马 车 炮 兵 for red and 将 士 象 马 车 炮 卒 for black.
//   Tandem pieces: 前马 后马, three pawns 前兵 中兵 后兵; pawns doubled on two files: 前三 后三
//   (前/后/中 with the file in place of the piece); four or five on a file: 一兵 二兵 .. 五兵 from
//   the front. Readers also take 車 馬 傌 砲 俥 帥 將 士/仕 相/象 兵/卒 進 後 and ASCII or full-width
//   digits anywhere a digit belongs.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "gbk.h"
#include "rules.h"
#include "rules_internal.h"

namespace desk {
using namespace rules;

namespace {

constexpr char kWxfLetters[7] = {'K', 'A', 'E', 'H', 'R', 'C', 'P'};

int LetterType(char c) {
    switch (c | 0x20) {
    case 'k': return kKing;
    case 'a': return kAdvisor;
    case 'e':
    case 'b': return kElephant;
    case 'h':
    case 'n': return kHorse;
    case 'r': return kRook;
    case 'c': return kCannon;
    case 'p': return kPawn;
    default: return -1;
    }
}
bool IsLetter(char c) { return LetterType(c) >= 0; }
bool IsDigit19(char c) { return c >= '1' && c <= '9'; }
bool IsSign(char c) { return c == '+' || c == '-' || c == '='; }
bool IsDirection(char c) { return c == '+' || c == '-' || c == '.' || c == '='; }

// Side-relative file 1..9 of a square.
int SideFile(int side, int s) { return side == kRed ? 12 - FileOf(s) : FileOf(s) - 2; }
// Rows moved forward (negative: backward) from s to d.
int ForwardRows(int side, int s, int d) { return side == kRed ? RowOf(s) - RowOf(d) : RowOf(d) - RowOf(s); }

// Pieces of `side` and `type` on the file of square s, front first (a file has ten points).
struct FileMateList {
    std::array<int, 10> squares{};
    int count = 0;
    const int* begin() const { return squares.data(); }
    const int* end() const { return squares.data() + count; }
    int size() const { return count; }
};
FileMateList FileMates(const Pos& p, int side, int type, int s) {
    FileMateList out;
    const int x = FileOf(s);
    for (int y = 3; y <= 12; ++y) {
        const int q = x + 16 * y;
        const int n = p.sq[q];
        if (IsPiece(n) && ColorOf(n) == side && TypeOf(n) == type) out.squares[static_cast<size_t>(out.count++)] = q;
    }
    if (side == kBlack)
        std::reverse(out.squares.begin(), out.squares.begin() + out.count);  // black's front is the larger row
    return out;
}
// Number of files holding two or more pawns of `side`.
int DoubledPawnFiles(const Pos& p, int side) {
    int files = 0;
    for (int x = 3; x <= 11; ++x) {
        int count = 0;
        for (int y = 3; y <= 12; ++y) {
            const int n = p.sq[x + 16 * y];
            if (IsPiece(n) && ColorOf(n) == side && TypeOf(n) == kPawn) ++count;
        }
        files += count >= 2;
    }
    return files;
}

char TandemSign(int index, int size) {
    if (index == 0) return '+';
    if (index == size - 1) return '-';
    return '=';
}

WxfText Pack4(const char t[4]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(t[0])) | static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(t[3])) << 24;
}
void Unpack4(WxfText w, char t[4]) {
    for (int i = 0; i < 4; ++i) t[i] = static_cast<char>((w >> (8 * i)) & 0xFF);
}

// A WXF text taken apart.
struct WxfParts {
    enum Selector { kByFile, kByPosition, kByFileAndPosition, kByOrdinal };
    int type = -1;
    Selector selector = kByFile;
    int file = 0;        // kByFile, kByFileAndPosition
    char position = 0;   // '+', '-', '=' for kByPosition and kByFileAndPosition
    int ordinal = 0;     // kByOrdinal: 1 = front
    char direction = 0;  // '+', '-', '.'
    int target = 0;
};

bool ParseWxf(const char t[4], WxfParts& w) {
    if (!IsDirection(t[2]) || !IsDigit19(t[3])) return false;
    w.direction = t[2] == '=' ? '.' : t[2];
    w.target = t[3] - '0';
    if (IsLetter(t[0]) && IsDigit19(t[1])) {
        w.type = LetterType(t[0]);
        w.selector = WxfParts::kByFile;
        w.file = t[1] - '0';
    } else if (IsSign(t[0]) && IsLetter(t[1])) {
        w.type = LetterType(t[1]);
        w.selector = WxfParts::kByPosition;
        w.position = t[0];
    } else if (IsLetter(t[0]) && IsSign(t[1])) {
        w.type = LetterType(t[0]);
        w.selector = WxfParts::kByPosition;
        w.position = t[1];
    } else if (IsSign(t[0]) && IsDigit19(t[1])) {
        w.type = kPawn;
        w.selector = WxfParts::kByFileAndPosition;
        w.position = t[0];
        w.file = t[1] - '0';
    } else if (t[0] >= '1' && t[0] <= '5' && LetterType(t[1]) == kPawn) {
        w.type = kPawn;
        w.selector = WxfParts::kByOrdinal;
        w.ordinal = t[0] - '0';
    } else {
        return false;
    }
    return true;
}

bool PositionMatches(char position, int index, int size) {
    if (size < 2) return false;
    switch (position) {
    case '+': return index == 0;
    case '-': return index == size - 1;
    case '=': return size % 2 == 1 && index == size / 2;
    default: return false;
    }
}

bool MoveMatches(const Pos& p, Move m, const WxfParts& w) {
    const int s = MoveSource(m), d = MoveTarget(m);
    const int n = p.sq[s];
    if (!IsPiece(n)) return false;
    const int side = ColorOf(n);
    const int type = TypeOf(n);
    if (type != w.type) return false;
    const int rows = ForwardRows(side, s, d);
    const char direction = rows > 0 ? '+' : rows < 0 ? '-' : '.';
    if (direction != w.direction) return false;
    const bool diagonal = type == kAdvisor || type == kElephant || type == kHorse;
    if (diagonal || direction == '.') {
        if (SideFile(side, d) != w.target) return false;
    } else if (std::abs(rows) != w.target) {
        return false;
    }
    if (w.selector == WxfParts::kByFile) return SideFile(side, s) == w.file;
    const FileMateList mates = FileMates(p, side, type, s);
    const int index = static_cast<int>(std::find(mates.begin(), mates.end(), s) - mates.begin());
    const int size = mates.size();
    switch (w.selector) {
    case WxfParts::kByPosition: return PositionMatches(w.position, index, size);
    case WxfParts::kByFileAndPosition: return SideFile(side, s) == w.file && PositionMatches(w.position, index, size);
    case WxfParts::kByOrdinal: return size >= 2 && index == w.ordinal - 1;
    default: return false;
    }
}

// ---- Chinese characters ----

constexpr char32_t kRedNumerals[10] = {0, U'一', U'二', U'三', U'四', U'五', U'六', U'七', U'八', U'九'};
constexpr char32_t kRedPieces[7] = {U'帅', U'仕', U'相', U'马', U'车', U'炮', U'兵'};
constexpr char32_t kBlackPieces[7] = {U'将', U'士', U'象', U'马', U'车', U'炮', U'卒'};

int ChineseDigit(char32_t c) {
    for (int i = 1; i <= 9; ++i)
        if (c == kRedNumerals[i]) return i;
    if (c >= U'１' && c <= U'９') return static_cast<int>(c - U'１') + 1;
    if (c >= U'1' && c <= U'9') return static_cast<int>(c - U'1') + 1;
    return 0;
}
int ChinesePiece(char32_t c) {
    switch (c) {
    case U'帅':
    case U'帥':
    case U'将':
    case U'將': return kKing;
    case U'仕':
    case U'士': return kAdvisor;
    case U'相':
    case U'象': return kElephant;
    case U'马':
    case U'馬':
    case U'傌':
    case U'码': return kHorse;
    case U'车':
    case U'車':
    case U'俥': return kRook;
    case U'炮':
    case U'砲':
    case U'包': return kCannon;
    case U'兵':
    case U'卒': return kPawn;
    default: return -1;
    }
}
char ChineseSign(char32_t c) {
    switch (c) {
    case U'前': return '+';
    case U'后':
    case U'後': return '-';
    case U'中': return '=';
    default: return 0;
    }
}
char ChineseDirection(char32_t c) {
    switch (c) {
    case U'进':
    case U'進': return '+';
    case U'退': return '-';
    case U'平': return '.';
    default: return 0;
    }
}

}  // namespace

// Used by the text helpers of rules_codes.cpp.
namespace rules {

namespace {

struct GlyphTables {
    std::vector<MoveGlyph> glyphs;
    GlyphTables() {
        std::u32string codes = U"一二三四五六七八九帅仕相马车炮兵将士象卒前后中进退平車馬傌码砲包俥帥將進後";
        for (char32_t c = U'０'; c <= U'９'; ++c) codes += c;
        for (char32_t c : codes) {
            const std::string utf8 = Utf32ToUtf8(std::u32string(1, c));
            const std::string gbk = Utf8ToGbk(utf8);
            // Only two-byte forms that convert back to the same character.
            if (utf8.size() != 3 || gbk.size() != 2 || static_cast<unsigned char>(gbk[0]) < 0x81 ||
                GbkToUtf8(gbk) != utf8)
                continue;
            MoveGlyph g{c, {gbk[0], gbk[1]}, {utf8[0], utf8[1], utf8[2]}};
            glyphs.push_back(g);
        }
    }
};

const GlyphTables& Tables() {
    static const GlyphTables tables;
    return tables;
}

bool PrintableAscii(unsigned char c) { return c >= 0x20 && c < 0x7F; }

}  // namespace

const MoveGlyph* GlyphOfCode(char32_t code) {
    for (const MoveGlyph& g : Tables().glyphs)
        if (g.code == code) return &g;
    return nullptr;
}

const MoveGlyph* GlyphOfGbk(unsigned char lead, unsigned char trail) {
    for (const MoveGlyph& g : Tables().glyphs)
        if (static_cast<unsigned char>(g.gbk[0]) == lead && static_cast<unsigned char>(g.gbk[1]) == trail) return &g;
    return nullptr;
}

bool GlyphGbkToUtf8(std::string_view gbk, std::string& out) {
    out.clear();
    for (size_t i = 0; i < gbk.size();) {
        const auto c = static_cast<unsigned char>(gbk[i]);
        if (PrintableAscii(c)) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (i + 1 >= gbk.size()) return false;
        const MoveGlyph* g = GlyphOfGbk(c, static_cast<unsigned char>(gbk[i + 1]));
        if (!g) return false;
        out.append(g->utf8, 3);
        i += 2;
    }
    return true;
}

bool GlyphUtf8ToGbk(std::string_view utf8, std::string& out) {
    out.clear();
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (PrintableAscii(c)) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (i + 3 > utf8.size()) return false;
        const MoveGlyph* found = nullptr;
        for (const MoveGlyph& g : Tables().glyphs)
            if (std::memcmp(g.utf8, utf8.data() + i, 3) == 0) found = &g;
        if (!found) return false;
        out.append(found->gbk, 2);
        i += 3;
    }
    return true;
}

std::string MoveTextGbkToUtf8(std::string_view gbk) {
    std::string utf8;
    if (!GlyphGbkToUtf8(gbk, utf8)) utf8 = GbkToUtf8(gbk);
    return utf8;
}

std::string MoveTextUtf8ToGbk(std::string_view utf8) {
    std::string gbk;
    if (!GlyphUtf8ToGbk(utf8, gbk)) gbk = Utf8ToGbk(utf8);
    return gbk;
}

uint64_t PackBytes(std::string_view bytes, size_t width) {
    uint64_t packed = 0;
    for (size_t i = 0; i < bytes.size() && i < width; ++i)
        packed |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[i])) << (8 * i);
    return packed;
}

std::string UnpackBytes(uint64_t packed, size_t width) {
    std::string bytes;
    for (size_t i = 0; i < width; ++i) {
        const char c = static_cast<char>((packed >> (8 * i)) & 0xFF);
        if (c == 0) break;
        bytes += c;
    }
    return bytes;
}

}  // namespace rules

WxfText rules::MoveToFileOn(const Pos& p, Move move) {
    if (move <= 0 || move > 0xFFFF) return 0;
    const int s = MoveSource(move), d = MoveTarget(move);
    if (!InBoard(s) || !InBoard(d)) return 0;
    const int n = p.sq[s];
    if (!IsPiece(n)) return 0;
    const int side = ColorOf(n), type = TypeOf(n);
    char t[4];
    t[0] = kWxfLetters[type];
    t[1] = static_cast<char>('0' + SideFile(side, s));
    // Advisors and elephants on their own points are told apart by their direction; on odd
    // points (a position set up by hand) they are marked like the others when they must be.
    bool marked = type != kKing && type != kAdvisor && type != kElephant;
    // Other pieces of the kind on the same file (only they can make the text ambiguous).
    const int first = 16 + 16 * side + kFirstSlot[type];
    int onFile = 0;
    for (int m = first; m < first + kSlotCount[type]; ++m)
        if (p.pc[m] && FileOf(p.pc[m]) == FileOf(s)) ++onFile;
    if ((type == kAdvisor || type == kElephant) && onFile >= 2) {
        const int rows = ForwardRows(side, s, d);
        for (int m = first; m < first + kSlotCount[type] && !marked; ++m) {
            const int os = p.pc[m];
            if (!os || os == s || FileOf(os) != FileOf(s)) continue;
            Move moves[kMaxGenMoves];
            const int count = GenPieceMoves(p, os, moves);
            for (int i = 0; i < count && !marked; ++i) {
                const int od = MoveTarget(moves[i]);
                marked = FileOf(od) == FileOf(d) && (ForwardRows(side, os, od) > 0) == (rows > 0);
            }
        }
    }
    if (marked && onFile >= 2) {
        const FileMateList mates = FileMates(p, side, type, s);
        const int size = mates.size();
        if (size >= 2) {
            const int index = static_cast<int>(std::find(mates.begin(), mates.end(), s) - mates.begin());
            if (type != kPawn) {
                t[0] = TandemSign(index, size);
                t[1] = kWxfLetters[type];
            } else if (size >= 4) {
                t[0] = static_cast<char>('1' + index);
                t[1] = 'P';
            } else if (DoubledPawnFiles(p, side) >= 2) {
                t[0] = TandemSign(index, size);
                t[1] = static_cast<char>('0' + SideFile(side, s));
            } else {
                t[0] = TandemSign(index, size);
                t[1] = 'P';
            }
        }
    }
    const int rows = ForwardRows(side, s, d);
    t[2] = rows > 0 ? '+' : rows < 0 ? '-' : '.';
    const bool diagonal = type == kAdvisor || type == kElephant || type == kHorse;
    const int target = (diagonal || rows == 0) ? SideFile(side, d) : std::abs(rows);
    t[3] = static_cast<char>('0' + std::clamp(target, 0, 9));
    return Pack4(t);
}

WxfText CchessMove2File(Move move, const RulesBoard& board) {
    if (move <= 0 || move > 0xFFFF) return 0;
    Pos p;
    LoadPos(board, p);
    return MoveToFileOn(p, move);
}

Move rules::FileToMoveOn(Pos& p, WxfText text) {
    char t[4];
    Unpack4(text, t);
    WxfParts w;
    if (!ParseWxf(t, w)) return 0;
    // The first legal move, in the generator's order, that the text describes. The generator
    // lists piece by piece in number order and a type's numbers are consecutive, so the moves of
    // the named type alone come in the same order; only those that match are tested for legality.
    if (w.type < 0 || w.type >= 7) return 0;
    const int first = 16 + 16 * p.side + kFirstSlot[w.type];
    Move moves[kMaxGenMoves];
    for (int piece = first; piece < first + kSlotCount[w.type]; ++piece) {
        if (p.pc[piece] == 0) continue;
        const int n = GenPieceMoves(p, p.pc[piece], moves);
        for (int i = 0; i < n; ++i)
            if (MoveMatches(p, moves[i], w) && IsLegal(p, MoveSource(moves[i]), MoveTarget(moves[i]))) return moves[i];
    }
    return 0;
}

Move CchessFile2Move(WxfText text, const RulesBoard& board) {
    Pos p;
    LoadPos(board, p);
    return FileToMoveOn(p, text);
}

namespace {

ChineseMoveText File2Chin(WxfText text, Side side) {
    char t[4];
    Unpack4(text, t);
    WxfParts w;
    if (!ParseWxf(t, w)) return 0;
    const bool red = side == Side::Red;
    const char32_t* pieces = red ? kRedPieces : kBlackPieces;
    auto digit = [red](int v) -> char32_t { return red ? kRedNumerals[v] : static_cast<char32_t>(U'０' + v); };
    auto sign = [](char c) -> char32_t { return c == '+' ? U'前' : c == '-' ? U'后' : U'中'; };
    std::u32string out;
    switch (w.selector) {
    case WxfParts::kByFile: out = {pieces[w.type], digit(w.file)}; break;
    case WxfParts::kByPosition: out = {sign(w.position), pieces[w.type]}; break;
    case WxfParts::kByFileAndPosition: out = {sign(w.position), digit(w.file)}; break;
    case WxfParts::kByOrdinal: out = {kRedNumerals[w.ordinal], pieces[kPawn]}; break;
    }
    out += w.direction == '+' ? U'进' : w.direction == '-' ? U'退' : U'平';
    out += digit(w.target);
    std::string gbk;
    for (char32_t c : out) {
        const MoveGlyph* g = GlyphOfCode(c);
        if (!g) {
            gbk = Utf8ToGbk(Utf32ToUtf8(out));
            break;
        }
        gbk.append(g->gbk, 2);
    }
    return PackBytes(gbk, 8);
}

WxfText Chin2File(ChineseMoveText text) {
    const std::string utf8 = MoveTextGbkToUtf8(UnpackBytes(text, 8));
    std::u32string cps;
    for (char32_t c : Utf8ToUtf32(utf8))
        if (c != U' ' && c != U'\u3000') cps += c;
    if (cps.size() < 4) return 0;
    char t[4];
    // First character: piece, front/rear/middle, or an ordinal numeral before a pawn.
    if (ChinesePiece(cps[0]) >= 0) {
        t[0] = kWxfLetters[ChinesePiece(cps[0])];
        const int f = ChineseDigit(cps[1]);
        if (!f) return 0;
        t[1] = static_cast<char>('0' + f);
    } else if (ChineseSign(cps[0])) {
        t[0] = ChineseSign(cps[0]);
        if (ChinesePiece(cps[1]) >= 0) t[1] = kWxfLetters[ChinesePiece(cps[1])];
        else if (ChineseDigit(cps[1])) t[1] = static_cast<char>('0' + ChineseDigit(cps[1]));
        else return 0;
    } else if (ChineseDigit(cps[0]) >= 1 && ChineseDigit(cps[0]) <= 5 && ChinesePiece(cps[1]) == kPawn) {
        t[0] = static_cast<char>('0' + ChineseDigit(cps[0]));
        t[1] = 'P';
    } else {
        return 0;
    }
    t[2] = ChineseDirection(cps[2]);
    const int target = ChineseDigit(cps[3]);
    if (!t[2] || !target) return 0;
    t[3] = static_cast<char>('0' + target);
    return Pack4(t);
}

}  // namespace

ChineseMoveText CchessFile2Chin(WxfText text, Side side) {
    thread_local NumberMemo<ChineseMoveText> memo;
    const uint64_t key = uint64_t{text} << 1 | (side == Side::Red ? 0u : 1u);
    return memo.Get(key, [&] { return File2Chin(text, side); });
}

WxfText CchessChin2File(ChineseMoveText text) {
    thread_local NumberMemo<WxfText> memo;
    return memo.Get(text, [&] { return Chin2File(text); });
}

WxfText CchessFileMirror(WxfText text) {
    char t[4];
    Unpack4(text, t);
    WxfParts w;
    if (!ParseWxf(t, w)) return text;
    auto flip = [](char c) { return static_cast<char>('0' + 10 - (c - '0')); };
    if (IsDigit19(t[1]) && w.selector != WxfParts::kByOrdinal) t[1] = flip(t[1]);
    const bool diagonal = w.type == kAdvisor || w.type == kElephant || w.type == kHorse;
    if (diagonal || w.direction == '.') t[3] = flip(t[3]);
    return Pack4(t);
}

}  // namespace desk
