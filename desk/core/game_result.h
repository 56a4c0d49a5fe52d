#pragma once
// The result of a game, as the record's Result field holds it. The numbers are the ones record
// files, the engine-match output and the achievement counting use.
#include <cstdint>

#include "core/side.h"

namespace desk {

enum class GameResult : int16_t {
    Unknown = 0,  // unknown or in progress
    RedWins = 1,
    Draw = 2,
    BlackWins = 3,
};

// The result of a stored code 0..3; Unknown for any other number.
constexpr GameResult GameResultOfCode(long long code) {
    return code >= 1 && code <= 3 ? static_cast<GameResult>(code) : GameResult::Unknown;
}
// The stored code 0..3 of a result.
constexpr int GameResultCode(GameResult result) { return static_cast<int>(result); }

// The result of a game that `winner` won.
constexpr GameResult WinFor(Side winner) { return winner == Side::Red ? GameResult::RedWins : GameResult::BlackWins; }

}  // namespace desk
