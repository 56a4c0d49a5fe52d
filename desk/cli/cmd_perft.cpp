// chessdesk-cli perft [--fen FEN] DEPTH: counts the positions DEPTH plies deep, one line per
// legal move of the position ("h2e2: 1234"), then the total alone on the last line.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli.h"
#include "core/rules.h"

namespace {

int RunPerft(const cli::Args& args) {
    std::string fen = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";
    std::string depthText;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--fen" && i + 1 < args.size()) fen = args[++i];
        else if (depthText.empty()) depthText = args[i];
        else return cli::UsageError("perft");
    }
    char* end = nullptr;
    const long depth = depthText.empty() ? -1 : std::strtol(depthText.c_str(), &end, 10);
    if (depth < 1 || depth > 12 || (end && *end)) return cli::UsageError("perft");
    desk::RulesBoard board;
    desk::CchessFen2Board(board, fen);
    uint64_t total = 0;
    for (const auto& [move, nodes] : desk::CchessPerftDivide(board, static_cast<int>(depth))) {
        std::printf("%s: %llu\n", desk::MoveToIccs(move).c_str(), static_cast<unsigned long long>(nodes));
        total += nodes;
    }
    std::printf("%llu\n", static_cast<unsigned long long>(total));
    return 0;
}

}  // namespace

CHESSDESK_CLI_COMMAND("perft", "[--fen FEN] DEPTH", RunPerft);
