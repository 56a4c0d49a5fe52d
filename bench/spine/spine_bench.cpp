// The game spine: moves through ApplyMove (as the board plays them, each with its undo
// snapshot) against a plain CchessTryMove/CchessUndoMove loop timed in the same run, on a big
// record (a main line of 1000 plies, 200 variations and a chain of 50 alternatives on one ply)
// and on a short one (a line of 40 plies). Only ApplyMove and the snapshot are timed; the
// jumps that bring the cursor to the next test point are not. Navigation steps on the big
// record are timed as well. Prints one line per record with the ratio of the mean cost of a
// move to that of a bare CchessTryMove. Times are the thread's CPU time, so that a busy machine
// does not count other programs' turns.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_console.h"
#include "app/game_session.h"
#include "core/rules.h"

using namespace desk;

namespace {

// An open position: red has rooks, cannons and knights with room to move, so one position
// offers more than 50 legal moves.
constexpr const char* kOpenFen = "3k5/9/9/9/9/9/9/2N1R1N2/1C2A2C1/R3K4 w - - 0 1";

double CpuNow() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Seconds(double from) { return CpuNow() - from; }

// What one reading of the clock before and one after add to a timed stretch (reading the thread's
// CPU clock is a system call): taken off each timed move, so that a move counts its own work.
double TimerCost() {
    constexpr int kReads = 20000;
    double spent = 0;
    for (int i = 0; i < kReads; ++i) {
        const double start = CpuNow();
        spent += Seconds(start);
    }
    return spent / kReads;
}

// A shuffle of quiet moves that is legal from kOpenFen in a cycle of four plies.
const Move kCycle[4] = {IccsToMove("a0a1"), IccsToMove("d9d8"), IccsToMove("a1a0"), IccsToMove("d8d9")};

// A record of `plies` plies of the cycle, `variations` variations at red plies spread over the
// line (another rook move) and a chain of 50 alternatives on the ply `chainPly`. Returns the
// alternatives (empty when the record could not be built).
std::vector<Move> BuildRecord(GameSession& session, int plies, int variations, int chainPly) {
    session.playMode = desk::PlayMode::RecordEditing;
    session.NewGameFromFen(kOpenFen);
    session.PushSnapshot();
    for (int i = 0; i < plies; ++i) session.ApplyMove(kCycle[i % 4], false, false);
    const int spread = plies / 4 - 1;
    for (int v = 0; v < variations; ++v) {
        const int ply = 1 + 4 * (v * spread / variations);
        session.GoToPly(ply - 1);
        session.ApplyMove(IccsToMove("e2e3"), false, false);
        session.GoToPly(ply - 1);
        session.ApplyMove(kCycle[0], false, false);  // back to the main line
    }
    GameRecord& r = session.record();
    session.GoToPly(chainPly - 1);
    std::vector<Move> moves(kMaxLegalMoves);
    moves.resize(static_cast<size_t>(CchessGenMoves(r.board, moves.data())));
    std::vector<Move> alternatives;
    for (Move m : moves)
        if (m != kCycle[0] && m != IccsToMove("e2e3") && alternatives.size() < 50) alternatives.push_back(m);
    for (Move m : alternatives) {
        session.GoToPly(chainPly - 1);
        session.ApplyMove(m, false, false);
    }
    session.GoToPly(chainPly - 1);
    session.ApplyMove(kCycle[0], false, false);
    session.PushSnapshot();  // the record as built, as after reading it from a file
    if (r.lineEndIndex != plies || alternatives.size() != 50) return {};
    return alternatives;
}

// The reference: the rules library alone, trying and taking back the line's moves. It is timed
// in slices taken between the batches of timed moves, so that both sides meet the same load of
// a busy machine.
struct Reference {
    RulesBoard board{};
    int64_t count = 0;
    double seconds = 0;
    Reference() { CchessFen2Board(board, kOpenFen); }
    void Slice(int tries) {
        const double start = CpuNow();
        uint32_t status = 0;
        for (int i = 0; i < tries; ++i, ++count) {
            CchessTryMove(board, status, kCycle[count % 4]);
            if (count % 64 == 63)
                for (int k = 0; k < 64; ++k) CchessUndoMove(board);
        }
        seconds += Seconds(start);
    }
    double PerTry() const { return seconds / static_cast<double>(count); }
};

struct MoveTimes {
    double seconds = 0;  // ApplyMove and PushSnapshot only, the clock's own cost taken off
    int made = 0;
    double referencePerTry = 0;
};

// `ops` moves: mostly following the line from a spread of plies, every fourth choosing one of
// the alternatives at chainPly (which swaps it into the line) or the main move back.
MoveTimes TimeMoves(GameSession& session, const std::vector<Move>& alternatives, int chainPly, int ops) {
    GameRecord& r = session.record();
    const double timerCost = TimerCost();
    MoveTimes times;
    Reference reference;
    for (int i = 0; i < ops; ++i) {
        if (i % 500 == 0) reference.Slice(10000);
        Move move;
        if (i % 4 == 0) {
            if (r.cursor != chainPly - 1) session.GoToPly(chainPly - 1);
            move = (i / 4) % 2 ? alternatives[static_cast<size_t>(i / 8) % alternatives.size()] : kCycle[0];
        } else {
            if (r.cursor >= r.lineEndIndex) session.GoToPly(0);
            move = r.plies[r.cursor + 1].move;
        }
        const auto start = CpuNow();
        times.made += session.ApplyMove(move, true, false);
        session.PushSnapshot();
        times.seconds += Seconds(start) - timerCost;
    }
    times.referencePerTry = reference.PerTry();
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    SilentScreen screen;
    // More moves for profiling: bench_spine MOVES.
    const int kOps = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 10000;

    GameSession big(screen);
    const std::vector<Move> bigAlternatives = BuildRecord(big, 1000, 200, 501);
    GameSession small(screen);
    const std::vector<Move> smallAlternatives = BuildRecord(small, 40, 4, 21);
    if (bigAlternatives.empty() || smallAlternatives.empty()) {
        std::printf("spine: setup failed\n");
        return 1;
    }
    const MoveTimes bigMoves = TimeMoves(big, bigAlternatives, 501, kOps);
    const MoveTimes smallMoves = TimeMoves(small, smallAlternatives, 21, kOps);

    // 10,000 navigation steps on the big record: forward and back along the line, with a jump
    // now and then.
    GameRecord& r = big.record();
    auto start = CpuNow();
    big.GoToPly(0);
    for (int i = 0; i < kOps; ++i) {
        if (i % 100 == 99) big.GoToPly((i * 37) % (r.lineEndIndex + 1));
        else if (r.cursor < r.lineEndIndex && (i / 500) % 2 == 0) big.StepForward(true);
        else if (!big.StepBack()) big.StepForward(true);
    }
    const double navigateSeconds = Seconds(start);

    const double bigPerMove = bigMoves.seconds / kOps, smallPerMove = smallMoves.seconds / kOps;
    std::printf(
        "spine: big record (1000 plies, 200 variations): ApplyMove+snapshot %.2f us (%d of %d moves made), "
        "CchessTryMove %.3f us; ratio %.1f (goal <= 10); navigation step %.2f us\n",
        bigPerMove * 1e6, bigMoves.made, kOps, bigMoves.referencePerTry * 1e6, bigPerMove / bigMoves.referencePerTry,
        navigateSeconds / kOps * 1e6);
    std::printf(
        "spine: short record (40 plies): ApplyMove+snapshot %.2f us (%d of %d moves made), CchessTryMove %.3f us; "
        "ratio %.1f (goal <= 10)\n",
        smallPerMove * 1e6, smallMoves.made, kOps, smallMoves.referencePerTry * 1e6,
        smallPerMove / smallMoves.referencePerTry);
    return 0;
}
