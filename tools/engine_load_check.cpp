// engine_load_check: loads the bundled engine (Debian's fairy-stockfish) many times in a row
// through the program's own engine code, on a busy machine and with the engine slow to start,
// and counts the loads that leave it in UCCI xiangqi mode. Long (several minutes for 100
// loads), so it is no test of the suite; run it by hand after a change to the handshake.
//
//   build/tools/engine_load_check [--runs 100] [--busy 2] [--delay-min 1] [--delay-max 3]
//                                 [--engine /usr/games/fairy-stockfish] [--seed 1]
//
// It starts `--busy` CPU-bound processes of its own (and stops them at the end), puts the
// engine behind a launcher script that sleeps between --delay-min and --delay-max seconds
// (drawn per load) before it execs the engine, and then for every load:
//   - loads the launcher as the main engine (EnginePlay::LoadEngine, not verbose, as at
//     start-up) in the console application core, then starts a new game, which sends the
//     new-game commands;
//   - lets the engine play red's first move from the start position at depth 5 through the
//     search cycle, as in a game;
//   - counts the load as good when the handshake ended in UCCI, the best move is a legal
//     xiangqi move in ICCS coordinates and its ponder move, when one is given, is legal in
//     the position after it. An engine left in western chess answers squares of an 8x8 board.
//   - closes the engine.
// One line per load, then the count and the time taken. The exit status is 0 only when every
// load was good.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/app_console.h"
#include "engine/engine.h"

using namespace desk;
namespace fs = std::filesystem;

namespace {

std::vector<pid_t> g_busy;

void StopBusy() {
    for (pid_t pid : g_busy) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    g_busy.clear();
}

void OnSignal(int) {
    for (pid_t pid : g_busy) ::kill(pid, SIGKILL);
    ::_exit(2);
}

// A process that spins until it is killed, or until this program ends.
void StartBusy() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        volatile unsigned long n = 0;
        for (;;) n = n + 1;
    }
    if (pid > 0) g_busy.push_back(pid);
}

void WriteLauncher(const fs::path& file, const std::string& engine, double delaySeconds) {
    char delay[32];
    std::snprintf(delay, sizeof delay, "%.2f", delaySeconds);
    {
        std::ofstream out(file, std::ios::trunc);
        out << "#!/bin/sh\nsleep " << delay << "\nexec " << engine << " \"$@\"\n";
    }
    fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

bool Legal(const RulesBoard& board, Move move) {
    Move legal[kMaxLegalMoves];
    const int count = CchessGenMoves(board, legal);
    for (int i = 0; i < count; ++i)
        if (legal[i] == move) return true;
    return false;
}

// "bestmove h2e2 ponder h9g7" -> "h9g7"; empty when there is none.
std::string PonderOf(const std::string& bestmoveLine) {
    const size_t at = bestmoveLine.find(" ponder ");
    if (at == std::string::npos) return {};
    std::string rest = bestmoveLine.substr(at + 8);
    return rest.substr(0, rest.find(' '));
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
    int runs = 100, busy = 2;
    double delayMin = 1.0, delayMax = 3.0;
    unsigned seed = 1;
    std::string engine = "/usr/games/fairy-stockfish";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--runs") runs = std::atoi(value.c_str());
        else if (key == "--busy") busy = std::atoi(value.c_str());
        else if (key == "--delay-min") delayMin = std::atof(value.c_str());
        else if (key == "--delay-max") delayMax = std::atof(value.c_str());
        else if (key == "--engine") engine = value;
        else if (key == "--seed") seed = static_cast<unsigned>(std::atoi(value.c_str()));
        else {
            std::fprintf(stderr, "unknown argument %s\n", key.c_str());
            return 2;
        }
    }
    if (argc % 2 == 0 || runs < 1 || delayMin < 0 || delayMax < delayMin) {
        std::fprintf(stderr,
                     "usage: %s [--runs N] [--busy N] [--delay-min S] [--delay-max S] [--engine PATH] [--seed N]\n",
                     argv[0]);
        return 2;
    }
    if (GetAppType(engine) != kConsoleProgram) {
        std::fprintf(stderr, "no engine at %s\n", engine.c_str());
        return 2;
    }

    char scratch[] = "/tmp/engine_load_check.XXXXXX";
    if (!::mkdtemp(scratch)) {
        std::perror("mkdtemp");
        return 2;
    }
    const fs::path folder = scratch;
    fs::create_directories(folder / "fairy-stockfish");
    const fs::path launcher = folder / "fairy-stockfish" / "fairy-stockfish";
    const std::string engineFile = "fairy-stockfish\\fairy-stockfish";

    ::signal(SIGINT, OnSignal);
    ::signal(SIGTERM, OnSignal);
    for (int i = 0; i < busy; ++i) StartBusy();

    std::mt19937 random(seed);
    std::uniform_real_distribution<double> delays(delayMin, delayMax);
    const auto start = std::chrono::steady_clock::now();
    int good = 0;
    for (int run = 1; run <= runs; ++run) {
        const double delay = delays(random);
        WriteLauncher(launcher, engine, delay);

        ConsoleApp console(folder);
        SessionEngineBridge& bridge = console.engine();
        GameSession& session = console.session();
        EnginePlay& play = console.play();
        bridge.hurry = true;
        play.engineMoveDelay = 1;
        session.playMode = desk::PlayMode::EngineDebugging;

        const auto t0 = std::chrono::steady_clock::now();
        const bool loaded = play.LoadEngine(engineFile, 0, false);
        const double handshake = Seconds(std::chrono::steady_clock::now() - t0);
        const bool ucci = loaded && play.Slot(0).protocol == EngineProtocol::UCCI;

        std::string best = "-", verdict;
        bool legal = false;
        if (loaded) {
            play.Slot(0).level = 104;  // depth 5
            session.NewGameFromFen(kStandardStartFen);
            bridge.ToggleSide(desk::Side::Red);
            const GameRecord& record = session.record();
            console.RunUntil([&] { return record.lineEndIndex > 0 || bridge.engineMovesRefused() > 0; }, 60000);
            best = play.BestmoveLine().empty() ? "-" : play.BestmoveLine();
            if (record.lineEndIndex == 1 && bridge.engineMovesRefused() == 0) {
                const std::string ponder = PonderOf(play.BestmoveLine());
                legal = ponder.empty() || Legal(bridge.Board(), IccsToMove(ponder));
            }
            play.CloseEngine(0);
        }
        const bool ok = ucci && legal;
        if (ok) ++good;
        verdict = !loaded ? "NOT LOADED" : !ucci ? "NOT UCCI" : !legal ? "NOT XIANGQI" : "ok";
        std::printf("%3d  delay %.2f s  handshake %.2f s  %-4s  %-28s  %s\n", run, delay, handshake,
                    loaded ? (ucci ? "UCCI" : "UCI") : "-", best.c_str(), verdict.c_str());
        std::fflush(stdout);
    }
    const double took = Seconds(std::chrono::steady_clock::now() - start);
    StopBusy();
    std::error_code ec;
    fs::remove_all(folder, ec);

    std::printf(
        "%d of %d loads ended in UCCI xiangqi mode; %.0f s in all (%d busy processes, start delay %.1f-%.1f s)\n", good,
        runs, took, busy, delayMin, delayMax);
    return good == runs ? 0 : 1;
}
