#pragma once
// Inner workings of the rules library shared by its source files: a compact position that the
// move generator makes and unmakes moves on, the board geometry tables and the generator itself.
// Nothing outside desk/core/rules*.cpp includes this.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "rules.h"

namespace desk::rules {

enum PieceType : uint8_t { kKing, kAdvisor, kElephant, kHorse, kRook, kCannon, kPawn, kNoType = 255 };

// Piece number -> type; numbers below 16 or above 47 are not pieces.
inline constexpr uint8_t kTypeOfSlot[16] = {kKing, kAdvisor, kAdvisor, kElephant, kElephant, kHorse, kHorse, kRook,
                                            kRook, kCannon,  kCannon,  kPawn,     kPawn,     kPawn,  kPawn,  kPawn};
// First piece number of each type within a side's block of 16.
inline constexpr uint8_t kFirstSlot[7] = {0, 1, 3, 5, 7, 9, 11};
inline constexpr uint8_t kSlotCount[7] = {1, 2, 2, 2, 2, 2, 5};

constexpr bool IsPiece(int n) { return n >= 16 && n <= 47; }

// The FEN text of one board row (`row` points at its square 0; files are squares 3..11) written
// to `out`, which has room for 9 characters; gives the length.
inline int WriteFenRow(const uint8_t* row, char* out) {
    static constexpr char kLetters[49] = "................KAABBNNRRCCPPPPPkaabbnnrrccppppp";
    int length = 0, empty = 0;
    for (int x = 3; x <= 11; ++x) {
        const int n = row[x];
        if (!IsPiece(n)) {
            ++empty;
            continue;
        }
        if (empty) out[length++] = static_cast<char>('0' + empty), empty = 0;
        out[length++] = kLetters[n];
    }
    if (empty) out[length++] = static_cast<char>('0' + empty);
    return length;
}
constexpr int ColorOf(int n) { return n >> 5; }  // valid for 16..47: 0 red, 1 black
constexpr int TypeOf(int n) { return kTypeOfSlot[n & 15]; }
constexpr int FileOf(int s) { return s & 15; }
constexpr int RowOf(int s) { return s >> 4; }
constexpr bool InBoard(int s) {
    return s >= 0 && s < 256 && (s & 15) >= 3 && (s & 15) <= 11 && (s >> 4) >= 3 && (s >> 4) <= 12;
}
// Colours inside the library are the board's numbers: they index piece blocks and content bits.
constexpr int kRed = 0;
constexpr int kBlack = 1;

// Red sits at rows 8..12 (ICCS ranks 0..4), black at rows 3..7.
constexpr bool OnOwnHalf(int side, int s) { return InBoard(s) && (side == kRed ? (s >> 4) >= 8 : (s >> 4) <= 7); }
constexpr bool InPalace(int side, int s) {
    return InBoard(s) && (s & 15) >= 6 && (s & 15) <= 8 && (side == kRed ? (s >> 4) >= 10 : (s >> 4) <= 5);
}
constexpr int Forward(int side) { return side == kRed ? -16 : 16; }

// "Kind" = type + 1 + 8 * colour, 0 for an empty point; indexed by piece number.
struct KindTable {
    uint8_t kind[256];
    constexpr KindTable() : kind() {
        for (int n = 16; n <= 47; ++n) kind[n] = static_cast<uint8_t>(TypeOf(n) + 1 + 8 * ColorOf(n));
    }
};
inline constexpr KindTable kKinds{};
constexpr int KindOf(int type, int color) { return type + 1 + 8 * color; }

// Marks the points outside the board in a position's squares, so that a ray stops there
// without a bounds test.
inline constexpr uint8_t kOff = 0xFF;

// Per square content (piece number, 0 or kOff): bit 0 red piece, bit 1 black piece, bit 2 off.
struct ContentTable {
    uint8_t bits[256];
    constexpr ContentTable() : bits() {
        for (int n = 16; n <= 47; ++n) bits[n] = static_cast<uint8_t>(1 << ColorOf(n));
        bits[kOff] = 4;
    }
};
inline constexpr ContentTable kContent{};
// Content bits a piece of `color` cannot move onto: its own pieces and the outside.
constexpr int Blocked(int color) { return (1 << color) | 4; }
constexpr int EnemyBit(int color) { return 1 << (color ^ 1); }

// Point tables: bit 0 on the board, bit 1 red's half, bit 2 black's half, bit 3 red's palace,
// bit 4 black's palace.
struct PointTable {
    uint8_t bits[256];
    constexpr PointTable() : bits() {
        for (int s = 0; s < 256; ++s) {
            if (!InBoard(s)) continue;
            bits[s] = static_cast<uint8_t>(1 | (OnOwnHalf(0, s) ? 2 : 0) | (OnOwnHalf(1, s) ? 4 : 0) |
                                           (InPalace(0, s) ? 8 : 0) | (InPalace(1, s) ? 16 : 0));
        }
    }
};
inline constexpr PointTable kPoints{};
constexpr bool OwnHalfFast(int side, int s) { return kPoints.bits[s] & (2 << side); }
constexpr bool PalaceFast(int side, int s) { return kPoints.bits[s] & (8 << side); }

struct Pos {
    uint8_t sq[256];  // piece number per square; 0 empty; kOff outside the board
    uint8_t pc[48];   // square per piece number; 0 = not on the board
    int side;         // side to move

    int King(int color) const { return pc[16 + 16 * color]; }
};

// An empty position: no pieces, the outside marked, red to move.
void ClearPos(Pos& p);
// Builds a clean position from a board record: the squares are authoritative, piece numbers
// that are out of range or used twice are renumbered within their type or dropped.
void LoadPos(const RulesBoard& board, Pos& p);
// Writes squares (the outside as 0), pieces and side back into the board record.
void StorePos(const Pos& p, RulesBoard& board);

inline int MakeOn(Pos& p, int s, int d) {
    const int n = p.sq[s];
    const int cap = p.sq[d];
    p.sq[d] = static_cast<uint8_t>(n);
    p.sq[s] = 0;
    p.pc[n] = static_cast<uint8_t>(d);
    if (cap) p.pc[cap] = 0;
    p.side ^= 1;
    return cap;
}
inline void UnmakeOn(Pos& p, int s, int d, int cap) {
    const int n = p.sq[d];
    p.sq[s] = static_cast<uint8_t>(n);
    p.pc[n] = static_cast<uint8_t>(s);
    p.sq[d] = static_cast<uint8_t>(cap);
    if (cap) p.pc[cap] = static_cast<uint8_t>(d);
    p.side ^= 1;
}

// True when `color`'s king is attacked (including by the facing enemy king).
bool InCheck(const Pos& p, int color);
// Pseudo-legal moves of `color` (own king safety not tested); returns the count written.
int GenPseudo(const Pos& p, int color, Move* out);
// The pseudo-legal moves of the piece on s (in the order GenPseudo lists them).
int GenPieceMoves(const Pos& p, int s, Move* out);
// True when s -> d is among GenPieceMoves(p, s), found without listing them.
bool IsPieceMove(const Pos& p, int s, int d);
// Legal moves of the side to move; `out` must hold kMaxGenMoves.
int GenLegal(const Pos& p, Move* out);
// Count of legal moves of the side to move.
int CountLegal(Pos& p);
// True when the side to move has a legal move.
bool HasLegalMove(Pos& p);
// True when the legal move generator accepts `color` moving s -> d; `p.side` must be `color`.
bool IsLegal(Pos& p, int s, int d);

// CchessMove2File and CchessFile2Move on a position (p is as it was when they return).
WxfText MoveToFileOn(const Pos& p, Move move);
Move FileToMoveOn(Pos& p, WxfText text);

inline constexpr int kMaxGenMoves = 256;  // room for pseudo-legal lists of damaged positions

// The GBK forms of the characters move texts are written and read with, taken from the
// converter once. GBK is stateless, so a text of these characters converts as the concatenation
// of theirs; anything else goes through the converter.
struct MoveGlyph {
    char32_t code;
    char gbk[2];
    char utf8[3];
};
// The glyph of a code point, or of a GBK pair; null when it is none of them.
const MoveGlyph* GlyphOfCode(char32_t code);
const MoveGlyph* GlyphOfGbk(unsigned char lead, unsigned char trail);
// GBK bytes (up to 8) -> UTF-8, and UTF-8 -> GBK, when every character is a glyph or printable
// ASCII; false (out unspecified) otherwise.
bool GlyphGbkToUtf8(std::string_view gbk, std::string& out);
bool GlyphUtf8ToGbk(std::string_view utf8, std::string& out);
// A move text's GBK bytes as UTF-8 and back: through the glyphs, the converter for anything else.
std::string MoveTextGbkToUtf8(std::string_view gbk);
std::string MoveTextUtf8ToGbk(std::string_view utf8);

// The packed move texts: up to `width` bytes, the first in the lowest byte; unpacked up to the
// first zero byte.
uint64_t PackBytes(std::string_view bytes, size_t width);
std::string UnpackBytes(uint64_t packed, size_t width);

// Results of a pure function remembered on the calling thread, keyed by a number or by a short
// text. The move texts of a game are a few dozen, read and written again for every ply, and each
// conversion goes through GBK and UTF-32 and back. Direct-mapped: a newer key takes the slot.
template <class Value, size_t kSlots = 256>
class NumberMemo {
public:
    // The value of key, made by make() when it is not remembered. Valid until the next call.
    template <class Make>
    const Value& Get(uint64_t key, Make&& make) {
        Slot& slot = slots_[((key * 0x9E3779B97F4A7C15ull) >> 32) & (kSlots - 1)];
        if (!slot.used || slot.key != key) {
            slot.value = make();
            slot.key = key;
            slot.used = true;
        }
        return slot.value;
    }

private:
    struct Slot {
        uint64_t key = 0;
        bool used = false;
        Value value{};
    };
    std::array<Slot, kSlots> slots_{};
};

template <class Value, size_t kSlots = 256>
class TextMemo {
public:
    // The value of key, made by make() when it is not remembered (texts longer than a move text
    // are never remembered).
    template <class Make>
    Value Get(std::string_view key, Make&& make) {
        if (key.size() > kMaxKeyBytes) return make();
        uint64_t h = 0xCBF29CE484222325ull;
        for (unsigned char c : key) h = (h ^ c) * 0x100000001B3ull;
        Slot& slot = slots_[((h * 0x9E3779B97F4A7C15ull) >> 32) & (kSlots - 1)];
        if (!slot.used || slot.text != key) {
            slot.value = make();
            slot.text.assign(key);
            slot.used = true;
        }
        return slot.value;
    }

private:
    static constexpr size_t kMaxKeyBytes = 48;
    struct Slot {
        bool used = false;
        std::string text;
        Value value{};
    };
    std::array<Slot, kSlots> slots_{};
};

}  // namespace desk::rules
