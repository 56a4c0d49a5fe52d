#pragma once
// The rulings read from a move's status bits once the move is made.
#include <cstdint>
#include <string_view>

#include "core/rules.h"

namespace desk {

// Result of a repetition (status bit 8) for the side now to move: 2 a draw; bit 16 makes the
// side to move the one that attacked without pause, bit 32 the side that just moved; when both
// attacked it stays a draw.
constexpr int RepetitionResult(uint32_t status, int sideNowToMove) {
    int result = 2;
    if (status & kStatusMoverNotAttacking) result = 3 - 2 * sideNowToMove;
    if (status & kStatusMoverAttacking) result = result - 1 + 2 * sideNowToMove;
    return result;
}

// "黑方长打作负" (1), "双方不变作和" (2), "红方长打作负" (3).
constexpr std::string_view RepetitionText(int result) {
    return result == 1 ? "黑方长打作负" : result == 3 ? "红方长打作负" : "双方不变作和";
}

}  // namespace desk
