#pragma once
// Positions for the rules tests.
#include <string>

#include "core/rules.h"

namespace rulestest {

inline const char* kStart = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

// The board of a FEN text.
inline desk::RulesBoard Board(const std::string& fen) {
    desk::RulesBoard b;
    desk::CchessFen2Board(b, fen);
    return b;
}

}  // namespace rulestest
