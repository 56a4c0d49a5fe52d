#pragma once
// Random legal games written as PGN record files, for building books from many records.
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/rules.h"

namespace bookgen {

// A game of exactly `plies` random legal moves from the standard start (games that run into a
// position without a legal move are thrown away and drawn again).
std::vector<desk::Move> RandomGame(std::mt19937_64& rng, int plies);

// The PGN text (UTF-8, CR LF lines) of a game from the standard start in the notation
// `format` (0 Chinese, 1 WXF, 2 ICCS with dash); result 0..3 ("*", "1-0", "1/2-1/2", "0-1").
std::string PgnText(const std::vector<desk::Move>& moves, int result, int format);

struct GeneratedFolder {
    int files = 0;
    int64_t plies = 0;
};
// Writes `count` games of `plies` plies as GBK PGN files below folder, `perFolder` to a
// sub-folder, notations and results drawn from the seed (every `unknownEvery`-th game has an
// unknown result when it is above 0). The same seed always gives the same files.
GeneratedFolder WriteRandomGames(const std::filesystem::path& folder, int count, int plies, uint64_t seed,
                                 int perFolder = 1000, int unknownEvery = 0);

}  // namespace bookgen
