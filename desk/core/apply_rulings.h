#pragma once
// The rulings read from a move's status bits once the move is made.
#include <cstdint>
#include <string_view>

#include "core/game_result.h"
#include "core/rules.h"

namespace desk {

// Result of a repetition (status bit 8) for the side now to move: a draw; bit 16 makes the side
// to move the one that attacked without pause (it loses), bit 32 the side that just moved; when
// both attacked it stays a draw.
constexpr GameResult RepetitionResult(uint32_t status, Side sideNowToMove) {
    const bool moverLoses = (status & kStatusMoverNotAttacking) != 0;
    const bool otherLoses = (status & kStatusMoverAttacking) != 0;
    if (moverLoses == otherLoses) return GameResult::Draw;
    return moverLoses ? WinFor(Opponent(sideNowToMove)) : WinFor(sideNowToMove);
}

// "黑方长打作负" (red wins), "双方不变作和" (draw), "红方长打作负" (black wins).
constexpr std::string_view RepetitionText(GameResult result) {
    return result == GameResult::RedWins     ? "黑方长打作负"
           : result == GameResult::BlackWins ? "红方长打作负"
                                             : "双方不变作和";
}

}  // namespace desk
