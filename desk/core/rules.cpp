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

void LoadPos(const RulesBoard& board, Pos& p) {
    std::memset(&p, 0, sizeof p);
    p.side = board.side == 1 ? 1 : 0;
    for (int y = 3; y <= 12; ++y) {
        for (int x = 3; x <= 11; ++x) {
            const int s = x + 16 * y;
            int n = board.squares[s];
            if (!IsPiece(n)) continue;
            if (p.pc[n] != 0) {
                // The number is taken already: find a free one of the same colour and type.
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
                if (!found) continue;  // more pieces of that type than the game has: dropped
                n = found;
            }
            p.sq[s] = static_cast<uint8_t>(n);
            p.pc[n] = static_cast<uint8_t>(s);
        }
    }
}

void StorePos(const Pos& p, RulesBoard& board) {
    board.side = p.side;
    std::memcpy(board.squares, p.sq, sizeof board.squares);
    std::memcpy(board.pieces, p.pc, sizeof board.pieces);
}

// ---------------------------------------------------------------------------------------------
// Attacks and move generation

bool InCheck(const Pos& p, int color) {
    const int k = p.King(color);
    if (k == 0) return false;
    const int e = color ^ 1;
    const uint8_t* kind = kKinds.kind;
    const int rook = KindOf(kRook, e), cannon = KindOf(kCannon, e), king = KindOf(kKing, e);
    const int horse = KindOf(kHorse, e), pawn = KindOf(kPawn, e);
    static constexpr int kDirs[4] = {-16, 16, -1, 1};
    for (int i = 0; i < 4; ++i) {
        const int d = kDirs[i];
        int s = k + d;
        while (InBoard(s) && p.sq[s] == 0) s += d;
        if (!InBoard(s)) continue;
        const int first = kind[p.sq[s]];
        if (first == rook || (first == king && i < 2)) return true;
        s += d;
        while (InBoard(s) && p.sq[s] == 0) s += d;
        if (InBoard(s) && kind[p.sq[s]] == cannon) return true;
    }
    // Knights: the leg of a knight that attacks the king is a diagonal neighbour of the king.
    static constexpr int kLegs[4][3] = {{-17, -33, -18}, {-15, -31, -14}, {15, 31, 14}, {17, 33, 18}};
    for (const auto& leg : kLegs) {
        if (p.sq[k + leg[0]] != 0) continue;
        if (kind[p.sq[k + leg[1]]] == horse || kind[p.sq[k + leg[2]]] == horse) return true;
    }
    // Pawns: from the point behind the king (seen from the pawn) and, once across the river, beside it.
    if (kind[p.sq[k - Forward(e)]] == pawn) return true;
    if (kind[p.sq[k - 1]] == pawn && !OnOwnHalf(e, k - 1)) return true;
    if (kind[p.sq[k + 1]] == pawn && !OnOwnHalf(e, k + 1)) return true;
    return false;
}

int GenPseudo(const Pos& p, int color, Move* out) {
    int count = 0;
    const int base = 16 + 16 * color;
    auto own = [&](int s) { return p.sq[s] != 0 && ColorOf(p.sq[s]) == color; };
    auto add = [&](int s, int d) { out[count++] = s + 256 * d; };
    for (int n = base; n < base + 16; ++n) {
        const int s = p.pc[n];
        if (s == 0) continue;
        switch (kTypeOfSlot[n & 15]) {
            case kKing:
                for (int d : {-16, 16, -1, 1})
                    if (InPalace(color, s + d) && !own(s + d)) add(s, s + d);
                break;
            case kAdvisor:
                for (int d : {-17, -15, 15, 17})
                    if (InPalace(color, s + d) && !own(s + d)) add(s, s + d);
                break;
            case kElephant:
                for (int d : {-17, -15, 15, 17})
                    if (OnOwnHalf(color, s + 2 * d) && p.sq[s + d] == 0 && !own(s + 2 * d)) add(s, s + 2 * d);
                break;
            case kHorse: {
                static constexpr int kJumps[8][2] = {{-33, -16}, {-31, -16}, {31, 16}, {33, 16},
                                                     {-18, -1},  {14, -1},   {-14, 1},  {18, 1}};
                for (const auto& j : kJumps) {
                    const int d = s + j[0];
                    if (InBoard(d) && p.sq[s + j[1]] == 0 && !own(d)) add(s, d);
                }
                break;
            }
            case kRook:
                for (int dir : {-16, 16, -1, 1}) {
                    int d = s + dir;
                    while (InBoard(d) && p.sq[d] == 0) add(s, d), d += dir;
                    if (InBoard(d) && !own(d)) add(s, d);
                }
                break;
            case kCannon:
                for (int dir : {-16, 16, -1, 1}) {
                    int d = s + dir;
                    while (InBoard(d) && p.sq[d] == 0) add(s, d), d += dir;
                    if (!InBoard(d)) continue;
                    d += dir;
                    while (InBoard(d) && p.sq[d] == 0) d += dir;
                    if (InBoard(d) && !own(d)) add(s, d);
                }
                break;
            case kPawn: {
                const int f = s + Forward(color);
                if (InBoard(f) && !own(f)) add(s, f);
                if (!OnOwnHalf(color, s)) {
                    if (InBoard(s - 1) && !own(s - 1)) add(s, s - 1);
                    if (InBoard(s + 1) && !own(s + 1)) add(s, s + 1);
                }
                break;
            }
        }
    }
    return count;
}

namespace {

// Marks the points where a move of the side to move (other than a king move) could uncover or
// create an attack on its own king: the four lines from the king when they hold an enemy rook,
// cannon or (on the file) king, and knight legs next to the king with an enemy knight behind.
// A move that neither leaves nor enters a marked point cannot expose the king when it is not
// in check, so it needs no test.
void MarkSensitive(const Pos& p, int color, uint8_t* mark) {
    std::memset(mark, 0, 256);
    const int k = p.King(color);
    const int e = color ^ 1;
    const uint8_t* kind = kKinds.kind;
    const int rook = KindOf(kRook, e), cannon = KindOf(kCannon, e), king = KindOf(kKing, e);
    const int horse = KindOf(kHorse, e);
    static constexpr int kDirs[4] = {-16, 16, -1, 1};
    for (int i = 0; i < 4; ++i) {
        const int d = kDirs[i];
        bool danger = false;
        for (int s = k + d; InBoard(s); s += d) {
            const int kd = kind[p.sq[s]];
            if (kd == rook || kd == cannon || (kd == king && i < 2)) {
                danger = true;
                break;
            }
        }
        if (!danger) continue;
        for (int s = k + d; InBoard(s); s += d) mark[s] = 1;
    }
    static constexpr int kLegs[4][3] = {{-17, -33, -18}, {-15, -31, -14}, {15, 31, 14}, {17, 33, 18}};
    for (const auto& leg : kLegs)
        if (kind[p.sq[k + leg[1]]] == horse || kind[p.sq[k + leg[2]]] == horse) mark[k + leg[0]] = 1;
}

}  // namespace

bool IsLegal(Pos& p, int s, int d) {
    const int color = p.side;
    const int cap = MakeOn(p, s, d);
    const bool bad = InCheck(p, color);
    UnmakeOn(p, s, d, cap);
    return !bad;
}

int GenLegal(const Pos& p0, Move* out) {
    Pos p = p0;
    Move pseudo[kMaxGenMoves];
    const int n = GenPseudo(p, p.side, pseudo);
    int count = 0;
    for (int i = 0; i < n; ++i)
        if (IsLegal(p, pseudo[i] & 255, pseudo[i] >> 8)) out[count++] = pseudo[i];
    return count;
}

int CountLegal(Pos& p) {
    Move pseudo[kMaxGenMoves];
    const int color = p.side;
    const int n = GenPseudo(p, color, pseudo);
    const int k = p.King(color);
    if (k == 0) return n;
    if (InCheck(p, color)) {
        int count = 0;
        for (int i = 0; i < n; ++i) count += IsLegal(p, pseudo[i] & 255, pseudo[i] >> 8);
        return count;
    }
    uint8_t mark[256];
    MarkSensitive(p, color, mark);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const int s = pseudo[i] & 255, d = pseudo[i] >> 8;
        if (s != k && !mark[s] && !mark[d])
            ++count;
        else
            count += IsLegal(p, s, d);
    }
    return count;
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


// Index just after the last held capture (0 when none is held).
int AfterLastCapture(const RulesBoard& b, int count) {
    for (int i = count - 1; i >= 0; --i)
        if (EntryAt(b, i).captured) return i + 1;
    return 0;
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
    Move moves[kMaxGenMoves];
    const int n = GenPseudo(p, color, moves);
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
uint32_t ChasedPieces(Pos before, Pos after, int mover) {
    const int enemy = mover ^ 1;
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
    return chased;
}

// What a side did through a repetition cycle.
enum Attack { kNoAttack = 0, kPerpetualChase = 1, kPerpetualCheck = 2 };

// Status bits for repetition after the held move count-1 was made; p is the current position.
uint32_t RepetitionStatus(const RulesBoard& b, const Pos& current) {
    const int count = HeldCount(b);
    const int start = std::max(IrrevStart(b), AfterLastCapture(b, count));
    if (count - start < 4) return 0;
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
    bool attacking[2] = {true, true};   // every move checked or chased
    bool checking[2] = {true, true};    // every move checked
    uint32_t victims[2] = {~uint32_t{0}, ~uint32_t{0}};  // pieces chased by every non-checking move
    for (int i = cycleStart; i < count; ++i) {
        const Entry e = EntryAt(b, i);
        const Pos before = q;
        const int mover = q.side;
        MakeOn(q, e.source, e.target);
        if (!attacking[mover]) continue;
        if (InCheck(q, mover ^ 1)) continue;
        checking[mover] = false;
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
    const int side = board.side == 1 ? 1 : 0;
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
            case 'b': case 'e': type = kElephant; break;
            case 'n': case 'h': type = kHorse; break;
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
    static constexpr char kLetters[7] = {'K', 'A', 'B', 'N', 'R', 'C', 'P'};
    std::string fen;
    for (int y = 3; y <= 12; ++y) {
        int empty = 0;
        for (int x = 3; x <= 11; ++x) {
            const int n = board.squares[x + 16 * y];
            if (!IsPiece(n)) {
                ++empty;
                continue;
            }
            if (empty) fen += static_cast<char>('0' + empty), empty = 0;
            const char c = kLetters[TypeOf(n)];
            fen += ColorOf(n) ? static_cast<char>(c | 0x20) : c;
        }
        if (empty) fen += static_cast<char>('0' + empty);
        if (y < 12) fen += '/';
    }
    fen += board.side == 1 ? " b" : " w";
    return fen;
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
    {
        Move moves[kMaxGenMoves];
        const int count = GenPseudo(p, p.side, moves);
        if (std::find(moves, moves + count, move) == moves + count) return 0;
    }
    const int mover = p.side;
    cap = MakeOn(p, s, d);
    return InCheck(p, mover) ? -1 : 1;
}

// Holds the move just made and stores the position after it.
void HoldMove(RulesBoard& board, Move move, int cap, const Pos& p) {
    int count = HeldCount(board);
    int irrev = IrrevStart(board);
    if (count == kMaxHeldMoves) {
        std::memmove(board.history, board.history + kEntryBytes, kEntryBytes * (kMaxHeldMoves - 1));
        --count;
        irrev = std::max(0, irrev - 1);
    }
    PutEntry(board, count, {MoveSource(move), MoveTarget(move), cap});
    board.moveCount = count + 1;
    SetIrrevStart(board, irrev);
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
    if (CountLegal(p) == 0) status |= kStatusMate;
    HoldMove(board, move, cap, p);

    if (board.moveCount - AfterLastCapture(board, board.moveCount) >= kNaturalDrawPlies)
        status |= kStatusNaturalDraw;
    if (!cap) status |= RepetitionStatus(board, p);
    return 1;
}

int32_t CchessReplayMove(RulesBoard& board, Move move) {
    Pos p;
    int cap = 0;
    if (MakeIfLegal(board, move, p, cap) <= 0) return 0;
    HoldMove(board, move, cap, p);
    return 1;
}

void CchessUndoMove(RulesBoard& board) {
    const int count = HeldCount(board);
    if (count == 0) return;
    const Entry e = EntryAt(board, count - 1);
    Pos p;
    LoadPos(board, p);
    TakeBack(p, e);
    StorePos(p, board);
    board.moveCount = count - 1;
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
        std::string_view rank = placement.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
        // Expand into cells, reverse, pack again.
        std::string cells;
        for (char c : rank) {
            if (c >= '1' && c <= '9')
                cells.append(static_cast<size_t>(c - '0'), '1');
            else
                cells += c;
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
