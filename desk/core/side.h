#pragma once
// The two colours. The board, the record files and the settings file keep a side as a number,
// 0 red and 1 black; SideOfCode and SideCode convert at those edges.
#include <cstdint>

namespace desk {

enum class Side : uint8_t {
    Red = 0,
    Black = 1,
};

constexpr Side Opponent(Side side) { return side == Side::Red ? Side::Black : Side::Red; }

// The side of a stored number: 1 is black, any other number (a damaged one included) red.
constexpr Side SideOfCode(long long code) { return code == 1 ? Side::Black : Side::Red; }
// The stored number of a side: 0 red, 1 black.
constexpr int SideCode(Side side) { return static_cast<int>(side); }

// "红方" or "黑方".
constexpr const char* SideName(Side side) { return side == Side::Red ? "红方" : "黑方"; }

}  // namespace desk
