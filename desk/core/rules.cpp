// The rules library: position handling, move generation, legality, FEN, make/undo and the
// rulings (check, mate, repetition with its perpetual-attack qualifiers, natural draw).
#include <algorithm>
#include <cstring>

#include "board_invariants.h"
#include "rules.h"
#include "rules_internal.h"

namespace desk {
namespace rules {

// ---------------------------------------------------------------------------------------------
// Position loading

namespace {
struct EmptyPos {
    Pos pos;
    EmptyPos() : pos() {
        for (int s = 0; s < 256; ++s) pos.sq[s] = InBoard(s) ? 0 : kOff;
    }
};
const EmptyPos kEmptyPos;

// 0xFF on the board, 0 outside.
struct BoardMask {
    uint8_t bytes[256];
    constexpr BoardMask() : bytes() {
        for (int s = 0; s < 256; ++s) bytes[s] = InBoard(s) ? 0xFF : 0;
    }
};
constexpr BoardMask kBoardMask{};
}  // namespace

void ClearPos(Pos& p) { p = kEmptyPos.pos; }

namespace {
// Puts piece n found on s into p; a number taken already is replaced by a free one of the
// same colour and type, or the piece is dropped when there is none.
void PlaceLoaded(Pos& p, int s, int n) {
    if (p.pc[n] != 0) {
        const int base = 16 + 16 * ColorOf(n);
        const int type = TypeOf(n);
        int found = 0;
        for (int k = 0; k < kSlotCount[type]; ++k) {
            const int m = base + kFirstSlot[type] + k;
            if (p.pc[m] == 0) {
                found = m;
                break;
            }
        }
        if (!found) return;  // more pieces of that type than the game has: dropped
        n = found;
    }
    p.sq[s] = static_cast<uint8_t>(n);
    p.pc[n] = static_cast<uint8_t>(s);
}
}  // namespace

void LoadPos(const RulesBoard& board, Pos& p) {
    ClearPos(p);
    p.side = board.side == 1 ? kBlack : kRed;
    // Row by row, eight points at a time, skipping empty ones: files 3..10, then file 11.
    for (int y = 3; y <= 12; ++y) {
        const uint8_t* row = board.squares + 16 * y;
        uint64_t word;
        std::memcpy(&word, row + 3, sizeof word);
        while (word) {
            const int byte = __builtin_ctzll(word) >> 3;
            const int n = static_cast<int>((word >> (8 * byte)) & 0xFF);
            word &= ~(uint64_t{0xFF} << (8 * byte));
            if (IsPiece(n)) PlaceLoaded(p, 16 * y + 3 + byte, n);
        }
        if (IsPiece(row[11])) PlaceLoaded(p, 16 * y + 11, row[11]);
    }
}

void StorePos(const Pos& p, RulesBoard& board) {
    board.side = p.side;
    for (int i = 0; i < 256; i += 8) {
        uint64_t word, mask;
        std::memcpy(&word, p.sq + i, sizeof word);
        std::memcpy(&mask, kBoardMask.bytes + i, sizeof mask);
        word &= mask;
        std::memcpy(board.squares + i, &word, sizeof word);
    }
    std::memcpy(board.pieces, p.pc, sizeof board.pieces);
}

// ---------------------------------------------------------------------------------------------
// Attacks and move generation

namespace {
constexpr int kLines[4] = {-16, 16, -1, 1};  // up, down (the file), left, right (the rank)
// Knight legs around the king: the diagonal neighbour, then the two points a knight attacks
// the king from over it.
constexpr int kKingLegs[4][3] = {{-17, -33, -18}, {-15, -31, -14}, {15, 31, 14}, {17, 33, 18}};
}  // namespace

bool InCheck(const Pos& p, int color) {
    const int k = p.King(color);
    if (k == 0) return false;
    const int e = color ^ 1;
    const uint8_t* kind = kKinds.kind;
    const uint8_t* sq = p.sq;
    const int horse = KindOf(kHorse, e), pawn = KindOf(kPawn, e);
    // Knights: the leg of a knight that attacks the king is a diagonal neighbour of the king.
    for (const auto& leg : kKingLegs) {
        if (sq[k + leg[0]] != 0) continue;
        if (kind[sq[k + leg[1]]] == horse || kind[sq[k + leg[2]]] == horse) return true;
    }
    // Pawns: from the point behind the king (seen from the pawn) and, once across the river, beside it.
    if (kind[sq[k - Forward(e)]] == pawn) return true;
    if (kind[sq[k - 1]] == pawn && !OwnHalfFast(e, k - 1)) return true;
    if (kind[sq[k + 1]] == pawn && !OwnHalfFast(e, k + 1)) return true;
    const int rook = KindOf(kRook, e), cannon = KindOf(kCannon, e), king = KindOf(kKing, e);
    for (int i = 0; i < 4; ++i) {
        const int d = kLines[i];
        int s = k + d;
        while (sq[s] == 0) s += d;
        if (sq[s] == kOff) continue;
        const int first = kind[sq[s]];
        if (first == rook || (first == king && i < 2)) return true;
        s += d;
        while (sq[s] == 0) s += d;
        if (kind[sq[s]] == cannon) return true;
    }
    return false;
}

namespace {

constexpr int kAdvisorSteps[4] = {-17, -15, 15, 17};
constexpr int kHorseJumps[8][2] = {{-33, -16}, {-31, -16}, {31, 16}, {33, 16}, {-18, -1}, {14, -1}, {-14, 1}, {18, 1}};

// Calls emit(d) for every pseudo-legal destination d of piece n (of `color`) on s, in the
// generator's order.
template <class Emit>
inline void ForEachPieceMove(const Pos& p, int color, int n, int s, Emit&& emit) {
    const uint8_t* sq = p.sq;
    const uint8_t* content = kContent.bits;
    const int blocked = Blocked(color);
    const int enemy = EnemyBit(color);
    switch (kTypeOfSlot[n & 15]) {
    case kKing:
        for (int d : kLines)
            if (PalaceFast(color, s + d) && !(content[sq[s + d]] & blocked)) emit(s + d);
        break;
    case kAdvisor:
        for (int d : kAdvisorSteps)
            if (PalaceFast(color, s + d) && !(content[sq[s + d]] & blocked)) emit(s + d);
        break;
    case kElephant:
        for (int d : kAdvisorSteps) {
            const int t = s + 2 * d;  // inside the padding of the board: s lies on it
            if (OwnHalfFast(color, t) && sq[s + d] == 0 && !(content[sq[t]] & blocked)) emit(t);
        }
        break;
    case kHorse:
        for (const auto& j : kHorseJumps) {
            const int d = s + j[0];
            if (sq[s + j[1]] == 0 && !(content[sq[d]] & blocked)) emit(d);
        }
        break;
    case kRook:
        for (int dir : kLines) {
            int d = s + dir;
            while (sq[d] == 0) emit(d), d += dir;
            if (content[sq[d]] & enemy) emit(d);
        }
        break;
    case kCannon:
        for (int dir : kLines) {
            int d = s + dir;
            while (sq[d] == 0) emit(d), d += dir;
            if (sq[d] == kOff) continue;
            d += dir;
            while (sq[d] == 0) d += dir;
            if (content[sq[d]] & enemy) emit(d);
        }
        break;
    case kPawn: {
        const int f = s + Forward(color);
        if (!(content[sq[f]] & blocked)) emit(f);
        if (!OwnHalfFast(color, s)) {
            if (!(content[sq[s - 1]] & blocked)) emit(s - 1);
            if (!(content[sq[s + 1]] & blocked)) emit(s + 1);
        }
        break;
    }
    }
}

inline int PieceMoves(const Pos& p, int color, int n, int s, Move* out, int count) {
    ForEachPieceMove(p, color, n, s, [&](int d) { out[count++] = s + 256 * d; });
    return count;
}

}  // namespace

int GenPseudo(const Pos& p, int color, Move* out) {
    int count = 0;
    const int base = 16 + 16 * color;
    for (int n = base; n < base + 16; ++n) {
        const int s = p.pc[n];
        if (s == 0) continue;
        count = PieceMoves(p, color, n, s, out, count);
    }
    return count;
}

int GenPieceMoves(const Pos& p, int s, Move* out) {
    const int n = p.sq[s];
    if (!IsPiece(n) || p.pc[n] != s) return 0;
    return PieceMoves(p, ColorOf(n), n, s, out, 0);
}

bool IsPieceMove(const Pos& p, int s, int d) {
    if (s < 0 || s > 255 || d < 0 || d > 255) return false;
    const int n = p.sq[s];
    if (!IsPiece(n) || p.pc[n] != s) return false;
    const int color = ColorOf(n);
    const uint8_t* sq = p.sq;
    // Every piece moves onto an empty point or an enemy piece on the board.
    if (kContent.bits[sq[d]] & Blocked(color)) return false;
    const int delta = d - s;
    switch (kTypeOfSlot[n & 15]) {
    case kKing: return (delta == 1 || delta == -1 || delta == 16 || delta == -16) && PalaceFast(color, d);
    case kAdvisor: return (delta == 15 || delta == -15 || delta == 17 || delta == -17) && PalaceFast(color, d);
    case kElephant:
        return (delta == 30 || delta == -30 || delta == 34 || delta == -34) && OwnHalfFast(color, d) &&
               sq[s + delta / 2] == 0;
    case kHorse:
        for (const auto& j : kHorseJumps)
            if (j[0] == delta) return sq[s + j[1]] == 0;
        return false;
    case kRook:
    case kCannon: {
        int dir;
        if (FileOf(s) == FileOf(d)) dir = delta > 0 ? 16 : -16;
        else if (RowOf(s) == RowOf(d)) dir = delta > 0 ? 1 : -1;
        else return false;
        // Both ends lie on the board, and so does every point between them.
        int between = 0;
        for (int t = s + dir; t != d; t += dir) between += sq[t] != 0;
        if (TypeOf(n) == kRook) return between == 0;
        return sq[d] == 0 ? between == 0 : between == 1;
    }
    case kPawn: return delta == Forward(color) || ((delta == 1 || delta == -1) && !OwnHalfFast(color, s));
    }
    return false;
}

namespace {

// A set of points.
struct Marks {
    uint64_t bits[4];
    void Clear() { bits[0] = bits[1] = bits[2] = bits[3] = 0; }
    void Set(int s) { bits[s >> 6] |= uint64_t{1} << (s & 63); }
    bool Has(int s) const { return (bits[s >> 6] >> (s & 63)) & 1; }
    bool Either(int s, int d) const { return Has(s) | Has(d); }
};

// Marks the points where a move of `color` other than a king move could uncover or create an
// attack on its own king, and returns true instead when that king is in check now (every move
// must then be tested). Along each of the king's four lines let P1, P2, P3 be the first three
// pieces: a move adds or removes at most one piece on a line, so afterwards the first piece
// is one of P1, P2 (or the mover's own) and the second one of P1..P3. A line can therefore only
// turn into an attack when an enemy rook (or, on the file, the enemy king) is among P1, P2 or an
// enemy cannon among P1..P3; then the points up to P3 are marked. A knight leg next to the king
// is marked when an enemy knight stands behind it. The king's own point is marked, so its moves
// are always tested. A move that neither leaves nor enters a marked point cannot expose the
// king.
bool MarkSensitive(const Pos& p, int color, Marks& mark) {
    const int k = p.King(color);
    const int e = color ^ 1;
    const uint8_t* kind = kKinds.kind;
    const uint8_t* sq = p.sq;
    const int rook = KindOf(kRook, e), cannon = KindOf(kCannon, e), king = KindOf(kKing, e);
    const int horse = KindOf(kHorse, e), pawn = KindOf(kPawn, e);
    mark.Clear();
    mark.Set(k);
    for (const auto& leg : kKingLegs) {
        if (kind[sq[k + leg[1]]] == horse || kind[sq[k + leg[2]]] == horse) {
            if (sq[k + leg[0]] == 0) return true;
            mark.Set(k + leg[0]);
        }
    }
    if (kind[sq[k - Forward(e)]] == pawn) return true;
    if (kind[sq[k - 1]] == pawn && !OwnHalfFast(e, k - 1)) return true;
    if (kind[sq[k + 1]] == pawn && !OwnHalfFast(e, k + 1)) return true;
    for (int i = 0; i < 4; ++i) {
        const int d = kLines[i];
        int s = k + d;
        bool danger = false;
        int last = s;  // the last point to mark
        for (int found = 0; found < 3; ++found) {
            while (sq[s] == 0) s += d;
            if (sq[s] == kOff) {
                last = s - d;
                break;
            }
            const int kd = kind[sq[s]];
            if (found == 0 && (kd == rook || (kd == king && i < 2))) return true;  // check now
            if (found == 1 && kd == cannon) return true;
            if (kd == cannon || (found < 2 && (kd == rook || (kd == king && i < 2)))) danger = true;
            last = s;
            s += d;
        }
        if (!danger) continue;
        for (int t = k + d; t != last + d; t += d) mark.Set(t);
    }
    return false;
}

}  // namespace

bool IsLegal(Pos& p, int s, int d) {
    const int color = p.side;
    const int cap = MakeOn(p, s, d);
    const bool bad = InCheck(p, color);
    UnmakeOn(p, s, d, cap);
    return !bad;
}

namespace {

// The direction from the king on k towards s along a file or rank, 0 when s is on neither.
inline int LineTowards(int k, int s) {
    if (FileOf(s) == FileOf(k)) return s < k ? -16 : 16;
    if (RowOf(s) == RowOf(k)) return s < k ? -1 : 1;
    return 0;
}

// True when the line from the king k in direction d holds an attack: the first piece an enemy
// rook (or on the file the enemy king), or the second an enemy cannon.
inline bool LineAttacks(const Pos& p, int k, int d, int e) {
    const uint8_t* kind = kKinds.kind;
    const uint8_t* sq = p.sq;
    int s = k + d;
    while (sq[s] == 0) s += d;
    if (sq[s] == kOff) return false;
    const int first = kind[sq[s]];
    if (first == KindOf(kRook, e) || (first == KindOf(kKing, e) && (d == 16 || d == -16))) return true;
    s += d;
    while (sq[s] == 0) s += d;
    return kind[sq[s]] == KindOf(kCannon, e);
}

// IsLegal for a position that is not in check: a move other than the king's can only expose
// the king along the lines through its source or target, or by leaving a knight leg.
bool IsLegalUnchecked(Pos& p, int k, int s, int d) {
    if (s == k) return IsLegal(p, s, d);
    const int color = p.side, e = color ^ 1;
    const int cap = MakeOn(p, s, d);
    bool bad = false;
    const int ds = LineTowards(k, s);
    if (ds && LineAttacks(p, k, ds, e)) bad = true;
    if (!bad) {
        const int dd = LineTowards(k, d);
        if (dd && dd != ds && LineAttacks(p, k, dd, e)) bad = true;
    }
    if (!bad) {
        const uint8_t* kind = kKinds.kind;
        const int horse = KindOf(kHorse, e);
        for (const auto& leg : kKingLegs) {
            if (k + leg[0] != s) continue;
            if (kind[p.sq[k + leg[1]]] == horse || kind[p.sq[k + leg[2]]] == horse) bad = true;
        }
    }
    UnmakeOn(p, s, d, cap);
    return !bad;
}

}  // namespace

int GenLegal(const Pos& p0, Move* out) {
    Pos p = p0;
    Move pseudo[kMaxGenMoves];
    const int n = GenPseudo(p, p.side, pseudo);
    int count = 0;
    const int k = p.King(p.side);
    if (k == 0) {
        for (int i = 0; i < n; ++i)
            if (IsLegal(p, pseudo[i] & 255, pseudo[i] >> 8)) out[count++] = pseudo[i];
        return count;
    }
    Marks mark;
    if (MarkSensitive(p, p.side, mark)) {
        for (int i = 0; i < n; ++i)
            if (IsLegal(p, pseudo[i] & 255, pseudo[i] >> 8)) out[count++] = pseudo[i];
        return count;
    }
    for (int i = 0; i < n; ++i) {
        const int s = pseudo[i] & 255, d = pseudo[i] >> 8;
        if (!mark.Either(s, d) || IsLegalUnchecked(p, k, s, d)) out[count++] = pseudo[i];
    }
    return count;
}

int CountLegal(Pos& p) {
    const int color = p.side;
    const int k = p.King(color);
    int count = 0;
    const int base = 16 + 16 * color;
    if (k == 0) {
        for (int n = base; n < base + 16; ++n)
            if (p.pc[n]) ForEachPieceMove(p, color, n, p.pc[n], [&](int) { ++count; });
        return count;
    }
    Marks mark;
    if (MarkSensitive(p, color, mark)) {
        Move pseudo[kMaxGenMoves];
        const int n = GenPseudo(p, color, pseudo);
        for (int i = 0; i < n; ++i) count += IsLegal(p, pseudo[i] & 255, pseudo[i] >> 8);
        return count;
    }
    // Moves that touch a marked point are tested afterwards; the rest are legal.
    Move tests[kMaxGenMoves];
    int pending = 0;
    for (int n = base; n < base + 16; ++n) {
        const int s = p.pc[n];
        if (s == 0) continue;
        if (mark.Has(s)) {
            ForEachPieceMove(p, color, n, s, [&](int d) { tests[pending++] = s + 256 * d; });
        } else {
            ForEachPieceMove(p, color, n, s, [&](int d) {
                if (mark.Has(d)) tests[pending++] = s + 256 * d;
                else ++count;
            });
        }
    }
    for (int i = 0; i < pending; ++i) count += IsLegalUnchecked(p, k, tests[i] & 255, tests[i] >> 8);
    return count;
}

bool HasLegalMove(Pos& p) {
    Move pseudo[kMaxGenMoves];
    const int color = p.side;
    const int n = GenPseudo(p, color, pseudo);
    const int k = p.King(color);
    if (k == 0) return n > 0;
    Marks mark;
    if (MarkSensitive(p, color, mark)) {
        for (int i = 0; i < n; ++i)
            if (IsLegal(p, pseudo[i] & 255, pseudo[i] >> 8)) return true;
        return false;
    }
    for (int i = 0; i < n; ++i) {
        const int s = pseudo[i] & 255, d = pseudo[i] >> 8;
        if (!mark.Either(s, d) || IsLegalUnchecked(p, k, s, d)) return true;
    }
    return false;
}

namespace {

uint64_t PerftPos(Pos& p, int depth) {
    if (depth == 1) return static_cast<uint64_t>(CountLegal(p));
    Move moves[kMaxGenMoves];
    const int n = GenLegal(p, moves);
    uint64_t total = 0;
    for (int i = 0; i < n; ++i) {
        const int s = moves[i] & 255, d = moves[i] >> 8;
        const int cap = MakeOn(p, s, d);
        total += PerftPos(p, depth - 1);
        UnmakeOn(p, s, d, cap);
    }
    return total;
}

// ---------------------------------------------------------------------------------------------
// Position keys for the repetition check

constexpr uint64_t SplitMix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
struct ZobristTable {
    uint64_t key[16][256];
    uint64_t blackToMove;
    constexpr ZobristTable() : key(), blackToMove() {
        uint64_t state = 0x5851F42D4C957F2Dull;
        for (auto& row : key)
            for (auto& v : row) v = SplitMix(state);
        blackToMove = SplitMix(state);
    }
};
constexpr ZobristTable kZobrist{};

uint64_t KeyOf(const Pos& p) {
    uint64_t h = p.side ? kZobrist.blackToMove : 0;
    for (int n = 16; n <= 47; ++n)
        if (p.pc[n]) h ^= kZobrist.key[kKinds.kind[n]][p.pc[n]];
    return h;
}
// Key change of a move s -> d of piece n capturing cap (0 none), including the side switch.
uint64_t KeyDelta(int n, int s, int d, int cap) {
    uint64_t h = kZobrist.blackToMove ^ kZobrist.key[kKinds.kind[n]][s] ^ kZobrist.key[kKinds.kind[n]][d];
    if (cap) h ^= kZobrist.key[kKinds.kind[cap]][d];
    return h;
}

}  // namespace
}  // namespace rules

using namespace rules;

// ---------------------------------------------------------------------------------------------
// The board record's private area.
//
// bytes 308..311 (inside reserved308): the move index where the repetition window starts.
// bytes 312..315: the index just after the last held capture, kept up to date by every move
// held or taken back, so that it need not be searched for; bytes 316..319 tie it to the move
// count it was taken at (a count written from outside makes the library search again).
// bytes 400..: the held moves, three bytes each (source square, destination square, captured
// piece number or 0), oldest first; room for kMaxHeldMoves of them. When the room is full the
// oldest held move is forgotten to make room (it can then no longer be taken back), so a board
// never refuses a legal move because of its history.

namespace {

constexpr int kEntryBytes = 3;
static_assert(kMaxHeldMoves * kEntryBytes <= static_cast<int>(sizeof(RulesBoard::history)),
              "the history area must hold kMaxHeldMoves moves");

int HeldCount(const RulesBoard& b) { return std::clamp(b.moveCount, 0, kMaxHeldMoves); }
int IrrevStart(const RulesBoard& b) {
    int32_t v;
    std::memcpy(&v, b.reserved308, sizeof v);
    return std::clamp(v, 0, HeldCount(b));
}
void SetIrrevStart(RulesBoard& b, int v) { std::memcpy(b.reserved308, &v, sizeof v); }

struct Entry {
    int source, target, captured;
};
Entry EntryAt(const RulesBoard& b, int i) {
    const uint8_t* e = b.history + kEntryBytes * i;
    return {e[0], e[1], e[2]};
}
void PutEntry(RulesBoard& b, int i, const Entry& entry) {
    uint8_t* e = b.history + kEntryBytes * i;
    e[0] = static_cast<uint8_t>(entry.source);
    e[1] = static_cast<uint8_t>(entry.target);
    e[2] = static_cast<uint8_t>(entry.captured);
}

// Index just after the last held capture (0 when none is held), searched for.
int AfterLastCapture(const RulesBoard& b, int count) {
    for (int i = count - 1; i >= 0; --i)
        if (EntryAt(b, i).captured) return i + 1;
    return 0;
}

constexpr uint32_t kAfterCaptureTie = 0x7C3A5E91u;

void KeepAfterCapture(RulesBoard& b, int v) {
    const uint32_t tie = static_cast<uint32_t>(v) ^ static_cast<uint32_t>(b.moveCount) ^ kAfterCaptureTie;
    std::memcpy(b.reserved308 + 4, &v, sizeof v);
    std::memcpy(b.reserved308 + 8, &tie, sizeof tie);
}

// The same, as kept by the moves held and taken back.
int AfterLastCaptureKept(const RulesBoard& b) {
    const int count = HeldCount(b);
    int32_t v;
    uint32_t tie;
    std::memcpy(&v, b.reserved308 + 4, sizeof v);
    std::memcpy(&tie, b.reserved308 + 8, sizeof tie);
    if (tie == (static_cast<uint32_t>(v) ^ static_cast<uint32_t>(b.moveCount) ^ kAfterCaptureTie) && v >= 0 &&
        v <= count && (v == 0 || EntryAt(b, v - 1).captured))
        return v;
    return AfterLastCapture(b, count);
}

// Takes the move s -> d (made by the side that moved, now p.side ^ 1) back on p.
void TakeBack(Pos& p, const Entry& e) {
    const int n = p.sq[e.target];
    if (!IsPiece(n) || !InBoard(e.source) || p.sq[e.source] != 0) return;
    p.sq[e.source] = static_cast<uint8_t>(n);
    p.pc[n] = static_cast<uint8_t>(e.source);
    p.sq[e.target] = 0;
    if (IsPiece(e.captured) && p.pc[e.captured] == 0) {
        p.sq[e.target] = static_cast<uint8_t>(e.captured);
        p.pc[e.captured] = static_cast<uint8_t>(e.target);
    }
    p.side = ColorOf(n);
}

// ---- Repetition rulings ----
//
// The rulings follow the Asian rules, the rules of international play.
//
// Repetition. A repetition is ruled when the position (placement and side to move) occurs for the
// third time since the last capture. The moves from its first occurrence to now form the cycle,
// and each side's moves in the cycle are judged:
//
//   - A move checks when it leaves the enemy king attacked.
//   - A move chases piece V when, in the position after it, some piece A of the mover other than
//     its king and pawns could legally capture V, where V
//       - is not the king and not a pawn still on its own side of the river,
//       - could not be taken by A in the position before the move (the threat is new: A moved
//         onto it, or a line was opened), and
//       - is unprotected: after A takes V the enemy has no legal recapture on that point; a rook
//         counts as chased by a knight or a cannon even when protected.
//     An offer to exchange is no chase: when A and V are of the same kind and V could take A
//     back at once (rook against rook, knight against knight, cannon against cannon), the
//     threat on V does not count.
//   - A side checks perpetually when every one of its moves in the cycle checks.
//   - A side chases perpetually when every one of its moves checks or chases and the moves that
//     do not check all chase one and the same enemy piece (they may use different attackers).
//     One piece threatening two different pieces in turn is no perpetual chase.
//
// Ruling, by what each side did through the cycle:
//   - neither checked nor chased perpetually: a draw;
//   - one side did, the other did not: that side loses (it must change its move);
//   - one side checked perpetually, the other chased perpetually: the checking side loses;
//   - both checked perpetually, or both chased perpetually: a draw.
// The losing side is told by the qualifiers: bit 16 when it is the side now to move, bit 32 when
// it is the side that just moved; both bits together mean that both sides attacked alike.
//
// Natural draw. kNaturalDrawPlies plies in a row without a capture are a draw.

bool CanTake(Pos& p, int color, int s, int d) {
    const int piece = p.sq[s];
    if (!IsPiece(piece) || ColorOf(piece) != color) return false;
    Move moves[kMaxGenMoves];
    const int n = GenPieceMoves(p, s, moves);
    const Move m = s + 256 * d;
    for (int i = 0; i < n; ++i) {
        if (moves[i] != m) continue;
        const int saved = p.side;
        p.side = color;
        const bool ok = IsLegal(p, s, d);
        p.side = saved;
        return ok;
    }
    return false;
}

bool Recapturable(Pos& p, int color, int point) {
    Move moves[kMaxGenMoves];
    const int n = GenPseudo(p, color, moves);
    for (int i = 0; i < n; ++i) {
        if ((moves[i] >> 8) != point) continue;
        const int saved = p.side;
        p.side = color;
        const bool ok = IsLegal(p, moves[i] & 255, point);
        p.side = saved;
        if (ok) return true;
    }
    return false;
}

// The enemy pieces chased by the mover's move from `before` to `after`: bit (n - 16) for piece
// number n.
// Both positions are only borrowed: they are as they were when it returns.
uint32_t ChasedPieces(Pos& before, Pos& after, int mover) {
    const int enemy = mover ^ 1;
    // Only a piece other than the king, and no pawn on its own side of the river, can be chased.
    bool victim = false;
    for (int v = 16 + 16 * enemy + 1; v < 32 + 16 * enemy && !victim; ++v) {
        const int at = after.pc[v];
        victim = at && !(TypeOf(v) == kPawn && OnOwnHalf(enemy, at));
    }
    if (!victim) return 0;
    const int afterSide = after.side;
    uint32_t chased = 0;
    Move moves[kMaxGenMoves];
    const int n = GenPseudo(after, mover, moves);
    for (int i = 0; i < n; ++i) {
        const int s = moves[i] & 255, d = moves[i] >> 8;
        const int a = after.sq[s], v = after.sq[d];
        if (!IsPiece(v) || ColorOf(v) != enemy) continue;
        const uint32_t bit = uint32_t{1} << (v - 16);
        if (chased & bit) continue;
        const int at = TypeOf(a), vt = TypeOf(v);
        if (at == kKing || at == kPawn || vt == kKing) continue;
        if (vt == kPawn && OnOwnHalf(enemy, d)) continue;
        after.side = mover;
        if (!IsLegal(after, s, d)) continue;
        // Was the same capture open before the move?
        const int bs = before.pc[a], bd = before.pc[v];
        if (bs && bd && CanTake(before, mover, bs, bd)) continue;
        // Equal pieces that can take each other: an offer to exchange.
        if (at == vt && CanTake(after, enemy, d, s)) continue;
        if (vt == kRook && (at == kHorse || at == kCannon)) {
            chased |= bit;
            continue;
        }
        const int cap = MakeOn(after, s, d);
        const bool defended = Recapturable(after, enemy, d);
        UnmakeOn(after, s, d, cap);
        if (!defended) chased |= bit;
    }
    after.side = afterSide;
    return chased;
}

// What a side did through a repetition cycle.
enum Attack { kNoAttack = 0, kPerpetualChase = 1, kPerpetualCheck = 2 };

// Status bits for repetition after the held move count-1 was made; p is the current position.
// A quick look back before the walk below: which points were occupied after each held move
// from `start` on. A position can only recur where the same points are occupied, so fewer
// than two such places before now mean no repetition. False only when the walk below cannot
// find a third occurrence either (it takes moves back exactly as the points are followed here).
bool MayRecurTwice(const RulesBoard& b, const Pos& current, int start, int count) {
    uint64_t occupied[4] = {0, 0, 0, 0};
    uint64_t hash = 0;
    for (int s = 0; s < 256; ++s) {
        if (!IsPiece(current.sq[s])) continue;
        occupied[s >> 6] |= uint64_t{1} << (s & 63);
        hash ^= kZobrist.key[0][s];
    }
    const uint64_t now = hash;
    auto has = [&](int s) { return (occupied[s >> 6] >> (s & 63)) & 1; };
    auto flip = [&](int s) {
        occupied[s >> 6] ^= uint64_t{1} << (s & 63);
        hash ^= kZobrist.key[0][s];
    };
    int candidates = 0;
    for (int i = count - 1; i >= start; --i) {
        const Entry e = EntryAt(b, i);
        if (e.captured) return true;                        // not expected inside the window: leave it to the walk
        if (!has(e.target)) return candidates >= 2;         // where the walk gives up
        if (!InBoard(e.source) || has(e.source)) continue;  // the walk takes nothing back here
        flip(e.source);
        flip(e.target);
        if (hash == now && ++candidates >= 2) return true;
    }
    return false;
}

// afterCapture: AfterLastCapture of the board's held moves.
uint32_t RepetitionStatus(const RulesBoard& b, const Pos& current, int afterCapture) {
    const int count = HeldCount(b);
    const int start = std::max(IrrevStart(b), afterCapture);
    if (count - start < 4) return 0;
    if (!MayRecurTwice(b, current, start, count)) return 0;
    // Walk back, collecting earlier occurrences of the current position.
    Pos q = current;
    uint64_t key = KeyOf(q);
    const uint64_t now = key;
    int occurrences = 1;
    int cycleStart = -1;
    for (int i = count - 1; i >= start; --i) {
        const Entry e = EntryAt(b, i);
        const int n = q.sq[e.target];
        if (!IsPiece(n)) return 0;  // history and board disagree (edited by hand): no ruling
        key ^= KeyDelta(n, e.source, e.target, e.captured);
        TakeBack(q, e);
        if (key == now && std::memcmp(q.sq, current.sq, sizeof q.sq) == 0 && q.side == current.side) {
            if (++occurrences == 3) {
                cycleStart = i;
                break;
            }
        }
    }
    if (cycleStart < 0) return 0;
    // q is the position at cycleStart; replay the cycle judging each move.
    bool attacking[2] = {true, true};                    // every move checked or chased
    bool checking[2] = {true, true};                     // every move checked
    uint32_t victims[2] = {~uint32_t{0}, ~uint32_t{0}};  // pieces chased by every non-checking move
    Pos before;
    for (int i = cycleStart; i < count; ++i) {
        const Entry e = EntryAt(b, i);
        const int mover = q.side;
        const int cap = MakeOn(q, e.source, e.target);
        if (!attacking[mover]) continue;
        if (InCheck(q, mover ^ 1)) continue;
        checking[mover] = false;
        before = q;
        UnmakeOn(before, e.source, e.target, cap);
        victims[mover] &= ChasedPieces(before, q, mover);
        if (victims[mover] == 0) attacking[mover] = false;
    }
    Attack attack[2];
    for (int side = 0; side < 2; ++side)
        attack[side] = !attacking[side] ? kNoAttack : checking[side] ? kPerpetualCheck : kPerpetualChase;
    const int justMoved = current.side ^ 1;
    const Attack worst = std::max(attack[0], attack[1]);
    uint32_t status = kStatusRepetition;
    if (worst == kNoAttack) return status;
    if (attack[justMoved] == worst) status |= kStatusMoverAttacking;
    if (attack[current.side] == worst) status |= kStatusMoverNotAttacking;
    return status;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The library's routines

void CchessInit(int32_t /*flags*/) {}

void CchessClearBoard(RulesBoard& board) {
    const int side = board.side == 1 ? kBlack : kRed;
    std::memset(&board, 0, sizeof board);
    board.side = side;
}

void CchessFen2Board(RulesBoard& board, std::string_view fen) {
    std::memset(&board, 0, sizeof board);
    Pos p;
    std::memset(&p, 0, sizeof p);
    size_t i = 0;
    while (i < fen.size() && fen[i] == ' ') ++i;
    int rank = 0, file = 0;  // rank 0 = row 3 (black's back rank)
    for (; i < fen.size() && fen[i] != ' '; ++i) {
        const char c = fen[i];
        if (c == '/') {
            ++rank;
            file = 0;
            continue;
        }
        if (c >= '1' && c <= '9') {
            file += c - '0';
            continue;
        }
        int type;
        switch (c | 0x20) {
        case 'k': type = kKing; break;
        case 'a': type = kAdvisor; break;
        case 'b':
        case 'e': type = kElephant; break;
        case 'n':
        case 'h': type = kHorse; break;
        case 'r': type = kRook; break;
        case 'c': type = kCannon; break;
        case 'p': type = kPawn; break;
        default: type = -1; break;
        }
        if (type < 0) continue;  // unknown character: skipped
        const int color = (c >= 'a' && c <= 'z') ? 1 : 0;
        if (rank <= 9 && file <= 8) {
            const int s = (3 + file) + 16 * (3 + rank);
            for (int k = 0; k < kSlotCount[type]; ++k) {
                const int n = 16 + 16 * color + kFirstSlot[type] + k;
                if (p.pc[n] == 0) {
                    p.pc[n] = static_cast<uint8_t>(s);
                    p.sq[s] = static_cast<uint8_t>(n);
                    break;
                }
            }
        }
        ++file;
    }
    while (i < fen.size() && fen[i] == ' ') ++i;
    p.side = (i < fen.size() && (fen[i] == 'b' || fen[i] == 'B')) ? 1 : 0;
    StorePos(p, board);
}

std::string CchessBoard2Fen(const RulesBoard& board) {
    // At most 90 letters, 9 slashes and 2 more: put together in a buffer, made a text once.
    char fen[104];
    size_t length = 0;
    for (int y = 3; y <= 12; ++y) {
        length += static_cast<size_t>(WriteFenRow(board.squares + 16 * y, fen + length));
        if (y < 12) fen[length++] = '/';
    }
    fen[length++] = ' ';
    fen[length++] = SideToMove(board) == Side::Black ? 'b' : 'w';
    return std::string(fen, length);
}

bool SamePlacementAndSide(const RulesBoard& a, const RulesBoard& b) {
    if (SideToMove(a) != SideToMove(b)) return false;
    const uint8_t* kind = kKinds.kind;  // 0 for anything that is not a piece
    for (int y = 3; y <= 12; ++y)
        for (int x = 3; x <= 11; ++x)
            if (kind[a.squares[x + 16 * y]] != kind[b.squares[x + 16 * y]]) return false;
    return true;
}

int32_t CchessGenMoves(const RulesBoard& board, Move* buffer) {
    Pos p;
    LoadPos(board, p);
    Move moves[kMaxGenMoves];
    const int n = std::min(GenLegal(p, moves), kMaxLegalMoves);
    std::copy(moves, moves + n, buffer);
    return n;
}

namespace {

// The legality test of a move: 1 legal (p is the position after it, cap the captured piece or
// 0), 0 not a move of the side to move, -1 refused because it leaves the mover's king attacked.
int MakeIfLegal(const RulesBoard& board, Move move, Pos& p, int& cap) {
    if (move <= 0 || move > 0xFFFF) return 0;
    const int s = MoveSource(move), d = MoveTarget(move);
    LoadPos(board, p);
    const int n = p.sq[s];
    if (!IsPiece(n) || ColorOf(n) != p.side) return 0;
    if (!IsPieceMove(p, s, d)) return 0;
    const int mover = p.side;
    cap = MakeOn(p, s, d);
    return InCheck(p, mover) ? -1 : 1;
}

// Holds the move just made and stores the position after it.
void HoldMove(RulesBoard& board, Move move, int cap, const Pos& p) {
    int count = HeldCount(board);
    int irrev = IrrevStart(board);
    int afterCapture = AfterLastCaptureKept(board);
    if (count == kMaxHeldMoves) {
        std::memmove(board.history, board.history + kEntryBytes, kEntryBytes * (kMaxHeldMoves - 1));
        --count;
        irrev = std::max(0, irrev - 1);
        afterCapture = std::max(0, afterCapture - 1);
    }
    PutEntry(board, count, {MoveSource(move), MoveTarget(move), cap});
    board.moveCount = count + 1;
    if (cap) afterCapture = count + 1;
    SetIrrevStart(board, irrev);
    KeepAfterCapture(board, afterCapture);
    StorePos(p, board);
    CHESSDESK_ASSERT_BOARD(board);
}

}  // namespace

int32_t CchessTryMove(RulesBoard& board, uint32_t& status, Move move) {
    status = 0;
    Pos p;
    int cap = 0;
    const int legal = MakeIfLegal(board, move, p, cap);
    if (legal <= 0) {
        if (legal < 0) status = kStatusRefusedCheck;
        return 0;
    }
    if (cap) status |= kStatusCapture;
    if (InCheck(p, p.side)) status |= kStatusCheck;
    if (!HasLegalMove(p)) status |= kStatusMate;
    HoldMove(board, move, cap, p);

    const int afterCapture = AfterLastCaptureKept(board);
    if (board.moveCount - afterCapture >= kNaturalDrawPlies) status |= kStatusNaturalDraw;
    if (!cap) status |= RepetitionStatus(board, p, afterCapture);
    return 1;
}

int32_t CchessReplayMove(RulesBoard& board, Move move) {
    Pos p;
    int cap = 0;
    if (MakeIfLegal(board, move, p, cap) <= 0) return 0;
    HoldMove(board, move, cap, p);
    return 1;
}

int32_t CchessReplayLine(RulesBoard& board, const Move* moves, int32_t count) {
    if (count <= 0) return 0;
    // One position for the whole line; the board takes it, and the held moves, at the end.
    Pos p;
    LoadPos(board, p);
    int held = HeldCount(board);
    int irrev = IrrevStart(board);
    int afterCapture = AfterLastCaptureKept(board);
    int made = 0;
    for (; made < count; ++made) {
        const Move move = moves[made];
        if (move <= 0 || move > 0xFFFF) break;
        const int s = MoveSource(move), d = MoveTarget(move);
        const int n = p.sq[s];
        if (!IsPiece(n) || ColorOf(n) != p.side) break;
        if (!IsPieceMove(p, s, d)) break;
        const int mover = p.side;
        const int cap = MakeOn(p, s, d);
        if (InCheck(p, mover)) {
            UnmakeOn(p, s, d, cap);
            break;
        }
        if (held == kMaxHeldMoves) {
            std::memmove(board.history, board.history + kEntryBytes, kEntryBytes * (kMaxHeldMoves - 1));
            --held;
            irrev = std::max(0, irrev - 1);
            afterCapture = std::max(0, afterCapture - 1);
        }
        PutEntry(board, held, {s, d, cap});
        ++held;
        if (cap) afterCapture = irrev = held;  // CchessSetIrrev after a capture
    }
    if (made > 0) {
        board.moveCount = held;
        SetIrrevStart(board, irrev);
        KeepAfterCapture(board, afterCapture);
        StorePos(p, board);
    }
    CchessSetIrrev(board);
    return made;
}

void CchessUndoMove(RulesBoard& board) {
    const int count = HeldCount(board);
    if (count == 0) return;
    const Entry e = EntryAt(board, count - 1);
    int afterCapture = AfterLastCaptureKept(board);
    if (afterCapture == count) afterCapture = AfterLastCapture(board, count - 1);
    Pos p;
    LoadPos(board, p);
    TakeBack(p, e);
    StorePos(p, board);
    board.moveCount = count - 1;
    KeepAfterCapture(board, afterCapture);
    int32_t irrev;
    std::memcpy(&irrev, board.reserved308, sizeof irrev);
    if (irrev > count - 1) SetIrrevStart(board, 0);  // fall back on the last held capture
    CHESSDESK_ASSERT_BOARD(board);
}

// The game record calls this after every recorded move. Restarting the window each time would
// make repetition rulings impossible, so the window restarts only where nothing before can
// recur anyway: when no move is held, or when the last held move was a capture.
void CchessSetIrrev(RulesBoard& board) {
    const int count = HeldCount(board);
    if (count == 0 || EntryAt(board, count - 1).captured) SetIrrevStart(board, count);
}

void CchessBoardMirror(RulesBoard& board) {
    Pos p;
    LoadPos(board, p);
    Pos m;
    std::memset(&m, 0, sizeof m);
    m.side = p.side;
    auto mirror = [](int s) { return 16 * (s >> 4) + 14 - (s & 15); };
    for (int n = 16; n <= 47; ++n) {
        if (!p.pc[n]) continue;
        const int s = mirror(p.pc[n]);
        m.pc[n] = static_cast<uint8_t>(s);
        m.sq[s] = static_cast<uint8_t>(n);
    }
    StorePos(m, board);
    const int count = HeldCount(board);
    for (int i = 0; i < count; ++i) {
        Entry e = EntryAt(board, i);
        if (InBoard(e.source)) e.source = mirror(e.source);
        if (InBoard(e.target)) e.target = mirror(e.target);
        PutEntry(board, i, e);
    }
}

void CchessExchangeSide(RulesBoard& board) {
    Pos p;
    LoadPos(board, p);
    Pos m;
    std::memset(&m, 0, sizeof m);
    m.side = p.side ^ 1;
    for (int n = 16; n <= 47; ++n) {
        if (!p.pc[n]) continue;
        const int s = p.pc[n];
        const int r = (14 - (s & 15)) + 16 * (15 - (s >> 4));  // turned half round
        const int swapped = n ^ 48;                            // red 16..31 <-> black 32..47
        m.pc[swapped] = static_cast<uint8_t>(r);
        m.sq[r] = static_cast<uint8_t>(swapped);
    }
    std::memset(&board, 0, sizeof board);
    StorePos(m, board);
}

std::string CchessFenMirror(std::string_view fen) {
    size_t start = 0;
    while (start < fen.size() && fen[start] == ' ') ++start;
    size_t end = fen.find(' ', start);
    if (end == std::string_view::npos) end = fen.size();
    std::string out(fen.substr(0, start));
    std::string_view placement = fen.substr(start, end - start);
    size_t pos = 0;
    while (true) {
        size_t slash = placement.find('/', pos);
        std::string_view rank =
            placement.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
        // Expand into cells, reverse, pack again.
        std::string cells;
        for (char c : rank) {
            if (c >= '1' && c <= '9') cells.append(static_cast<size_t>(c - '0'), '1');
            else cells += c;
        }
        std::reverse(cells.begin(), cells.end());
        int empty = 0;
        for (char c : cells) {
            if (c == '1') {
                ++empty;
                continue;
            }
            while (empty > 0) {
                const int k = std::min(empty, 9);
                out += static_cast<char>('0' + k);
                empty -= k;
            }
            out += c;
        }
        while (empty > 0) {
            const int k = std::min(empty, 9);
            out += static_cast<char>('0' + k);
            empty -= k;
        }
        if (slash == std::string_view::npos) break;
        out += '/';
        pos = slash + 1;
    }
    out.append(fen.substr(end));
    return out;
}

uint64_t CchessPerft(const RulesBoard& board, int depth) {
    if (depth <= 0) return 1;
    Pos p;
    LoadPos(board, p);
    return PerftPos(p, depth);
}

std::vector<std::pair<Move, uint64_t>> CchessPerftDivide(const RulesBoard& board, int depth) {
    std::vector<std::pair<Move, uint64_t>> out;
    if (depth <= 0) return out;
    Pos p;
    LoadPos(board, p);
    Move moves[kMaxGenMoves];
    const int n = GenLegal(p, moves);
    for (int i = 0; i < n; ++i) {
        const int s = moves[i] & 255, d = moves[i] >> 8;
        const int cap = MakeOn(p, s, d);
        out.emplace_back(moves[i], depth == 1 ? 1 : PerftPos(p, depth - 1));
        UnmakeOn(p, s, d, cap);
    }
    return out;
}

}  // namespace desk
