// The ZobristTable and the PositionKey.
#include <algorithm>
#include <unordered_set>

#include "booktable/board_layout.h"
#include "booktable/booktable.h"

namespace booktable {

namespace {

// The first two points of the top row (a9 and b9), piece types 0..13 each: the values every
// book written so far was keyed with.
constexpr uint64_t kTellingRows[28] = {
    0x18D91DC3523B5FB1ULL, 0xB9B835E58EFF0CD5ULL, 0x880FC10CD715A26CULL, 0xA5DFF339327E7078ULL, 0x0528606A6938C6F8ULL,
    0xA7E99CA0834575EBULL, 0x70233BDBC8A3CD53ULL, 0x9FD5521C01541D2FULL, 0xF8FFD361B556B57EULL, 0x9DA2F3ABECAB6642ULL,
    0x6FBE86FB2F51FF7AULL, 0x8152A14F454A5125ULL, 0xE45F36A8B694AB45ULL, 0x8AE45B06CB315DD9ULL, 0xE118A157278E0A46ULL,
    0x30874D584E06536DULL, 0xD0946F9A9DA78677ULL, 0xAB400C1DFE73B366ULL, 0xCA8A26E21869EA39ULL, 0x2872A3E753893AF0ULL,
    0xBEF9C72D97D3358AULL, 0x981F74B4CD46EA09ULL, 0xADE3907D1BE4E86CULL, 0x0A463E866BACC0B3ULL, 0xA74722D0A49E02DEULL,
    0x7EE6C15BEEBA3EECULL, 0x9B24FE28320004DFULL, 0xE6019D35966FE4B6ULL,
};

// The rest of the table comes from splitmix64 with this seed. Changing the seed or the generator
// changes every book key: never do it.
constexpr uint64_t kZobristSeed = 0x594C4F424B5A4F42ULL;  // "YLOBKZOB"

uint64_t SplitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::array<uint64_t, kZobristEntries> BuildTable() {
    std::array<uint64_t, kZobristEntries> table{};
    std::unordered_set<uint64_t> used(std::begin(kTellingRows), std::end(kTellingRows));
    std::copy(std::begin(kTellingRows), std::end(kTellingRows), table.begin());
    uint64_t state = kZobristSeed;
    for (size_t i = std::size(kTellingRows); i < table.size(); ++i) {
        uint64_t value;
        do {
            value = SplitMix64(state);
        } while (value == 0 || used.count(value) != 0);  // distinct and never a no-op
        used.insert(value);
        table[i] = value;
    }
    return table;
}

// PieceNumber 0..47 -> piece type, as the table text "-1,...,0,1,1,2,2,...,13" lists them.
constexpr int kPieceTypes[48] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0,  1,  1,  2,  2,  3,  3,  4,
    4,  5,  5,  6,  6,  6,  6,  6,  7,  8,  8,  9,  9,  10, 10, 11, 11, 12, 12, 13, 13, 13, 13, 13,
};

}  // namespace

const std::array<uint64_t, kZobristEntries>& ZobristTable() {
    static const std::array<uint64_t, kZobristEntries> table = BuildTable();
    return table;
}

int PieceTypeIndex(int pieceNumber) {
    if (pieceNumber < 0 || pieceNumber >= 48) return -1;
    return kPieceTypes[pieceNumber];
}

uint64_t PositionKey(const desk::RulesBoard& board, bool mirrored) {
    const auto& table = ZobristTable();
    uint64_t key = 0;
    for (int r = 0; r < 10; ++r) {
        for (int f = 0; f < 9; ++f) {
            const int piece = BoardSquare(board, (3 + f) + 16 * (3 + r));
            if (piece == 0) continue;
            const int t = PieceTypeIndex(piece);
            if (t < 0) continue;  // a damaged board: numbers 1..15 or above 47 are no piece
            const int file = mirrored ? 8 - f : f;
            key ^= table[static_cast<size_t>((r * 9 + file) * 14 + t)];
        }
    }
    if (BoardSide(board) == 0) key ^= kSideKey;
    return key;
}

}  // namespace booktable
