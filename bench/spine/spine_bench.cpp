// The game spine on a big record: a main line of 1000 plies, 200 variations and a chain of 50
// alternatives on one ply. Times 10,000 moves through ApplyMove (as the board plays them,
// with the undo snapshot after each) and 10,000 navigation steps, against a plain
// CchessTryMove/CchessUndoMove loop over the same moves, and prints the ratio of the mean cost
// per operation.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "core/rules.h"

using namespace desk;

namespace {

class NullScreen : public Screen {
public:
    void Tip(std::string_view, int, Rgb) override {}
    void StatusText(std::string_view) override {}
    void ClearTip() override {}
    Answer MessageBox(std::string_view, Buttons, Icon, Answer a) override { return a; }
    void PlayCue(std::string_view, bool) override {}
    void Repaint(int) override {}
    void RepaintMoveList() override {}
    void RepaintTitlePanel() override {}
    void RefreshWindowTitle() override {}
    void AnimateMove(Move, bool, std::string_view) override {}
};

// An open position: red has rooks, cannons and knights with room to move, so one position
// offers more than 50 legal moves.
constexpr const char* kOpenFen = "3k5/9/9/9/9/9/9/2N1R1N2/1C2A2C1/R3K4 w - - 0 1";

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// A shuffle of quiet moves that is legal from kOpenFen in a cycle of four plies.
const Move kCycle[4] = {IccsToMove("a0a1"), IccsToMove("d9d8"), IccsToMove("a1a0"), IccsToMove("d8d9")};

}  // namespace

int main() {
    NullScreen screen;
    GameSession session(screen);
    session.playMode = 3;
    session.NewGameFromFen(kOpenFen);
    session.PushSnapshot();
    GameRecord& r = session.record();

    // The main line.
    for (int i = 0; i < 1000; ++i) session.ApplyMove(kCycle[i % 4], false, false);
    // 200 variations at red plies spread over the line (another rook move).
    for (int v = 0; v < 200; ++v) {
        int ply = 1 + 4 * (v * 249 / 200);
        session.GoToPly(ply - 1);
        session.ApplyMove(IccsToMove("e2e3"), false, false);
        session.GoToPly(ply - 1);
        session.ApplyMove(kCycle[0], false, false);  // back to the main line
    }
    // A chain of 50 alternatives on ply 501.
    const int chainPly = 501;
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
    if (r.lineEndIndex != 1000 || alternatives.size() != 50) {
        std::printf("spine: setup failed (line %d, alternatives %zu)\n", r.lineEndIndex, alternatives.size());
        return 1;
    }

    // 10,000 moves: mostly following the line from a spread of plies, every fourth choosing
    // one of the 50 alternatives (which swaps it into the line) or the main move back.
    constexpr int kOps = 10000;
    auto start = std::chrono::steady_clock::now();
    int made = 0;
    for (int i = 0; i < kOps; ++i) {
        Move move;
        if (i % 4 == 0) {
            if (r.cursor != chainPly - 1) session.GoToPly(chainPly - 1);
            move = (i / 4) % 2 ? alternatives[static_cast<size_t>(i / 8) % alternatives.size()] : kCycle[0];
        } else {
            if (r.cursor >= r.lineEndIndex) session.GoToPly(0);
            move = r.plies[r.cursor + 1].move;
        }
        made += session.ApplyMove(move, true, false);
        session.PushSnapshot();
    }
    const double applySeconds = Seconds(start);

    // 10,000 navigation steps: forward and back along the line, with a jump now and then.
    start = std::chrono::steady_clock::now();
    session.GoToPly(0);
    for (int i = 0; i < kOps; ++i) {
        if (i % 100 == 99) session.GoToPly((i * 37) % (r.lineEndIndex + 1));
        else if (r.cursor < r.lineEndIndex && (i / 500) % 2 == 0) session.StepForward(true);
        else if (!session.StepBack()) session.StepForward(true);
    }
    const double navigateSeconds = Seconds(start);

    // Reference: the rules library alone, trying and taking back the line's moves.
    RulesBoard board{};
    CchessFen2Board(board, kOpenFen);
    constexpr int kReference = 200000;
    start = std::chrono::steady_clock::now();
    uint32_t status = 0;
    for (int i = 0; i < kReference; ++i) {
        CchessTryMove(board, status, kCycle[i % 4]);
        if (i % 64 == 63)
            for (int k = 0; k < 64; ++k) CchessUndoMove(board);
    }
    const double referenceSeconds = Seconds(start);

    const double spinePerOp = (applySeconds + navigateSeconds) / (2.0 * kOps);
    const double referencePerOp = referenceSeconds / kReference;
    std::printf(
        "spine: ApplyMove+snapshot %.2f us, navigation step %.2f us, CchessTryMove %.3f us "
        "(%d of %d moves made); ratio %.1f\n",
        applySeconds / kOps * 1e6, navigateSeconds / kOps * 1e6, referencePerOp * 1e6, made, kOps,
        spinePerOp / referencePerOp);
    return 0;
}
