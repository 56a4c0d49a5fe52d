// Move generation checked by counting: perft from the start position, and perft of many
// positions compared with fairy-stockfish's "go perft" when that engine is installed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/rules.h"
#include "rules_test_util.h"
#include "testdata.h"

using namespace desk;
using rulestest::Board;
using rulestest::kStart;

namespace {

// Looks for an executable named fairy-stockfish in each PATH entry in order, then at a fixed
// Debian games path. An empty result means none was found, and the caller then skips the test.
std::filesystem::path FindFairyStockfish() {
    if (const char* path = std::getenv("PATH")) {
        std::stringstream dirs(path);
        std::string dir;
        while (std::getline(dirs, dir, ':')) {
            const std::filesystem::path candidate = std::filesystem::path(dir) / "fairy-stockfish";
            // Empty PATH entries are skipped, and access with X_OK requires that this process can
            // execute the file, not merely that it exists.
            if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
    }
    const std::filesystem::path debian = "/usr/games/fairy-stockfish";
    if (::access(debian.c_str(), X_OK) == 0) return debian;
    return {};
}

// One engine request: the position and the perft depth to run from it.
struct PerftJob {
    std::string fen;
    int depth;
};

// Runs the engine once over all jobs; returns one total per job (missing ones are -1) and
// the per-move counts of each job, keyed by our ICCS text.
std::vector<int64_t> EnginePerft(const std::filesystem::path& engine, const std::vector<PerftJob>& jobs,
                                 std::vector<std::map<std::string, int64_t>>& divides) {
    testsupport::ScratchDir dir;
    // The whole session goes into a scratch file that is fed to the engine's standard input, so
    // one process answers every job in order and then quits.
    std::string script = "uci\nsetoption name UCI_Variant value xiangqi\n";
    for (const PerftJob& j : jobs) script += "position fen " + j.fen + "\ngo perft " + std::to_string(j.depth) + "\n";
    script += "quit\n";
    testsupport::WriteFileBytes(dir / "in.txt", script);
    // The paths are single-quoted for the shell and the engine's error output is discarded, so
    // only its normal replies reach the parser.
    const std::string command = "'" + engine.string() + "' < '" + (dir / "in.txt").string() + "' 2>/dev/null";
    std::vector<int64_t> totals;
    // One map is open from the start. Divide lines collect into the last map, and each "Nodes
    // searched" line closes that map by recording the total and opening the next job's map.
    divides.assign(1, {});
    FILE* out = ::popen(command.c_str(), "r");
    // If the engine cannot be started, the result is empty, and the caller's size check turns that
    // into a failure.
    if (!out) return totals;
    char line[512];
    while (std::fgets(line, sizeof line, out)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (text.rfind("Nodes searched: ", 0) == 0) {
            // The number starts 16 characters in, right after the "Nodes searched: " prefix.
            totals.push_back(std::strtoll(text.c_str() + 16, nullptr, 10));
            divides.emplace_back();
            continue;
        }
        // "h3e3: 1234" with ranks 1..10; ours run 0..9.
        const size_t colon = text.find(": ");
        // A move text is 4 to 6 characters, such as h3e3 or h10e10. A line without ": " gives npos
        // and is skipped here too.
        if (colon < 4 || colon > 6) continue;
        const std::string move = text.substr(0, colon);
        std::string iccs;
        size_t i = 0;
        // Each half copies the file letter and lowers the rank by one, so h10e10 becomes h9e9 and
        // h3e3 becomes h2e2.
        for (int half = 0; half < 2 && i < move.size(); ++half) {
            iccs += move[i++];
            int rank = 0;
            while (i < move.size() && std::isdigit(static_cast<unsigned char>(move[i])))
                rank = rank * 10 + (move[i++] - '0');
            iccs += static_cast<char>('0' + rank - 1);
        }
        divides.back()[iccs] = std::strtoll(text.c_str() + colon + 2, nullptr, 10);
    }
    ::pclose(out);
    // A job that got no total from the engine gets -1, which never matches a count. When every job
    // answered, the resize of divides drops the extra map opened after the last total.
    totals.resize(jobs.size(), -1);
    divides.resize(jobs.size());
    return totals;
}

// Positions reached by random legal moves from the start (a fixed seed, so always the same).
std::vector<std::string> RandomGamePositions(int count, uint32_t seed) {
    std::vector<std::string> fens;
    uint32_t state = seed;
    // Each step is a linear congruential update on 32 bits, and the low 8 bits are dropped from
    // each result.
    auto next = [&state] { return state = state * 1664525u + 1013904223u, state >> 8; };
    while (static_cast<int>(fens.size()) < count) {
        RulesBoard b = Board(kStart);
        // Each game lasts 10 to 99 plies, or fewer if the side to move has no legal move.
        const int plies = 10 + static_cast<int>(next() % 90);
        for (int i = 0; i < plies; ++i) {
            Move moves[kMaxLegalMoves];
            const int n = CchessGenMoves(b, moves);
            if (n == 0) break;
            uint32_t status;
            CchessTryMove(b, status, moves[next() % n]);
        }
        // The added fields give these FENs the same form as the hand-written ones sent to the
        // engine.
        fens.push_back(CchessBoard2Fen(b) + " - - 0 1");
    }
    return fens;
}

}  // namespace

TEST(RulesPerft, StartPosition) {
    const RulesBoard b = Board(kStart);
    // These are the perft totals for depths 1 to 4 from the start; depth 1 is the 44 legal first
    // moves.
    const uint64_t expected[] = {44, 1920, 79666, 3290240};
    for (int depth = 1; depth <= 4; ++depth) EXPECT_EQ(CchessPerft(b, depth), expected[depth - 1]) << depth;
    // The split adds up and has one entry per legal move.
    const auto divide = CchessPerftDivide(b, 3);
    // The depth-3 divide must have 44 entries, one per first move, and its counts must add up to
    // the depth-3 total of 79666.
    ASSERT_EQ(divide.size(), 44u);
    uint64_t sum = 0;
    for (const auto& entry : divide) sum += entry.second;
    EXPECT_EQ(sum, 79666u);
}

// Counts taken from fairy-stockfish's "go perft 4", so that they are checked without the engine.
TEST(RulesPerft, KnownCountsAtDepthFour) {
    const struct {
        const char* fen;
        uint64_t leaves;
    } cases[] = {
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b - - 0 1", 2379130},
        {"r1bakab1r/9/1cn3nc1/p1p1p1p1p/9/9/P1P1P1P1P/1CN3NC1/9/R1BAKAB1R w - - 0 1", 1777662},
        {"r2akab2/9/1cn1b1n2/p3p1p1p/2p3c2/6P2/P1P1P3P/1CN1C1N2/9/R1BAKAB2 b - - 0 1", 1043891},
        {"n8/4k1N2/3Rr4/3c5/9/9/5Cr2/9/5N3/4RK3 w - - 0 1", 1773860},
        {"3akab2/9/3cN4/9/9/9/9/9/4r4/4K4 w - - 0 1", 11353},
        {"3k5/9/9/9/9/9/9/2N1R1N2/1C2A2C1/R3K4 w - - 0 1", 8218},
    };
    for (const auto& c : cases) EXPECT_EQ(CchessPerft(Board(c.fen), 4), c.leaves) << c.fen;
}

TEST(RulesPerft, AgreesWithFairyStockfish) {
    const std::filesystem::path engine = FindFairyStockfish();
    if (engine.empty()) GTEST_SKIP() << "fairy-stockfish is not installed";
    std::vector<PerftJob> jobs = {
        // Bare kings; kings that may not face each other.
        {"3k5/9/9/9/9/9/9/9/9/4K4 w - - 0 1", 4},
        {"4k4/9/9/9/9/9/9/9/9/3K5 b - - 0 1", 4},
        // Pieces pinned between the kings on the open file.
        {"4k4/4a4/9/9/9/9/9/9/4A4/4K4 w - - 0 1", 4},
        {"3k5/9/9/9/4p4/9/9/9/4R4/3K5 b - - 0 1", 4},
        // Cannon screens: check through a screen, screens of both colours, a double screen.
        {"4k4/9/4c4/9/9/9/9/4C4/9/4K4 w - - 0 1", 4},
        {"4k4/9/9/4c4/9/4P4/9/9/9/3K5 w - - 0 1", 4},
        {"3k5/9/3c5/9/3P5/9/3p5/3C5/9/3AK4 w - - 0 1", 4},
        {"4kc3/9/9/9/9/9/9/9/5N3/3K1C3 b - - 0 1", 4},
        // Checks by each piece kind and double checks.
        {"3k5/9/9/9/9/9/9/9/9/R2K5 b - - 0 1", 4},
        {"3k5/9/4N4/9/9/9/9/9/9/4K4 b - - 0 1", 4},
        {"3k5/3P5/9/9/9/9/9/9/9/4K4 b - - 0 1", 4},
        {"3k5/2P6/9/9/9/9/9/9/9/4K4 b - - 0 1", 4},
        {"4k4/9/4N4/9/9/4R4/9/9/9/3K5 b - - 0 1", 4},
        {"3akab2/9/3cN4/9/9/9/9/9/4r4/4K4 w - - 0 1", 4},
        // Knight legs and elephant eyes blocked.
        {"2bakab2/9/2n3n2/9/9/9/9/2N3N2/9/2BAKAB2 w - - 0 1", 3},
        {"4k4/9/9/4p4/3pNp3/4p4/9/9/9/3K5 w - - 0 1", 4},
        {"3ak4/4a4/4b4/9/9/9/9/4B4/4A4/3AK4 w - - 0 1", 4},
        // Endgames.
        {"3k5/9/9/9/9/9/9/9/4p4/3K5 w - - 0 1", 4},
        {"5k3/9/9/9/9/9/9/9/9/3KR4 w - - 0 1", 4},
        {"3ak4/4a4/9/9/9/9/9/4C4/9/4K4 w - - 0 1", 4},
        {"2ba1k3/4a4/4b4/9/9/2H6/9/9/9/3K5 w - - 0 1", 4},
        {"4k4/4a4/5a3/9/2P1P1P2/9/9/9/9/4K4 b - - 0 1", 4},
        {"3k5/4P4/3P1P3/9/9/9/9/9/9/3K5 b - - 0 1", 4},
        {"2b1kab2/4a4/9/6R2/2p3p2/9/9/9/4c4/3K5 w - - 0 1", 4},
        // Middle games.
        {"r1bakab1r/9/1cn3nc1/p1p1p1p1p/9/9/P1P1P1P1P/1CN3NC1/9/R1BAKAB1R w - - 0 1", 3},
        {"2bakab2/9/1cn3n2/p3p1p1p/2p2r3/6P2/P1P1P3P/2N1C1N2/4A4/1RBAK1B2 w - - 0 1", 3},
        {"r2akab2/9/1cn1b1n2/p3p1p1p/2p3c2/6P2/P1P1P3P/1CN1C1N2/9/R1BAKAB2 b - - 0 1", 3},
    };
    // Twenty random positions at depth 3 join the hand-picked ones, and the fixed seed keeps the
    // list the same on every run.
    for (const std::string& fen : RandomGamePositions(20, 12345)) jobs.push_back({fen, 3});

    std::vector<std::map<std::string, int64_t>> divides;
    const std::vector<int64_t> theirs = EnginePerft(engine, jobs, divides);
    // The sizes differ only when the engine could not be started, since missing totals are padded
    // out to the job count.
    ASSERT_EQ(theirs.size(), jobs.size());
    for (size_t i = 0; i < jobs.size(); ++i) {
        const RulesBoard b = Board(jobs[i].fen);
        const uint64_t ours = CchessPerft(b, jobs[i].depth);
        // Matching totals need no breakdown. On a mismatch, each of our first moves is compared
        // with the engine's count for it, and -1 marks a move the engine did not list.
        if (static_cast<int64_t>(ours) == theirs[i]) continue;
        ADD_FAILURE() << jobs[i].fen << " depth " << jobs[i].depth << ": ours " << ours << ", engine " << theirs[i];
        for (const auto& [move, count] : CchessPerftDivide(b, jobs[i].depth)) {
            const auto it = divides[i].find(MoveToIccs(move));
            const int64_t other = it == divides[i].end() ? -1 : it->second;
            if (other != static_cast<int64_t>(count))
                ADD_FAILURE() << "  " << MoveToIccs(move) << ": ours " << count << ", engine " << other;
        }
    }
}
