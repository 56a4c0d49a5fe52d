#pragma once
// Helpers shared by the legacy-record tests: moves as ICCS text computed from the squares,
// independent of the rules library.
#include <string>
#include <vector>

#include "records/imported_game.h"

namespace legacytest {

inline std::string Iccs(desk::Move move) {
    const auto point = [](desk::Square s) {
        if (!desk::SquareOnBoard(s)) return std::string("??");
        return std::string{static_cast<char>('a' + desk::SquareFile(s)), static_cast<char>('0' + desk::SquareRank(s))};
    };
    return point(desk::MoveSource(move)) + point(desk::MoveTarget(move));
}

inline std::string IccsLine(const std::vector<desk::Move>& moves, size_t count = SIZE_MAX) {
    std::string text;
    for (size_t i = 0; i < moves.size() && i < count; ++i) {
        if (i > 0) text += ' ';
        text += Iccs(moves[i]);
    }
    return text;
}

// Placement and side of a FEN ("... w").
inline std::string FenHead(const std::string& fen) {
    const auto blank = fen.find(' ');
    return blank == std::string::npos ? fen : fen.substr(0, blank + 2);
}

}  // namespace legacytest
