// perft(5) of the start position (133,312,995 leaves) by the rules library, against
// fairy-stockfish's "go perft 5" timed in the same run (from sending "go" to its node count,
// after the engine is loaded and ready). Prints one line with our time divided by theirs.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include "core/rules.h"

namespace {

// The same start position is loaded into our board and sent to the engine, so both count the same
// tree.
constexpr const char* kStart = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";
// Our count must equal this or main exits with 1; an engine count that differs drops the engine's
// time.
constexpr uint64_t kExpected = 133312995;

// Tries each PATH entry in order, skipping empty ones, then the fixed games folder; an empty
// result means no engine was found.
std::string FindEngine() {
    if (const char* path = std::getenv("PATH")) {
        std::stringstream dirs(path);
        std::string dir;
        while (std::getline(dirs, dir, ':')) {
            const std::string candidate = dir + "/fairy-stockfish";
            if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
    }
    return ::access("/usr/games/fairy-stockfish", X_OK) == 0 ? "/usr/games/fairy-stockfish" : "";
}

// A running engine with its standard input and output on pipes.
class Engine {
public:
    // Any failed pipe or fork leaves pid_ at or below zero, so ok() is false and main skips the
    // engine.
    explicit Engine(const std::string& path) {
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0) return;
        if (::pipe(fromChild) != 0) {
            ::close(toChild[0]);
            ::close(toChild[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(toChild[0], 0);
            ::dup2(fromChild[1], 1);
            ::close(toChild[1]);
            ::close(fromChild[0]);
            ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        in_ = ::fdopen(toChild[1], "w");
        out_ = ::fdopen(fromChild[0], "r");
    }
    // Sending quit before closing lets the engine end, so waitpid does not block on a running
    // child.
    ~Engine() {
        if (in_) {
            Send("quit");
            std::fclose(in_);
        }
        if (out_) std::fclose(out_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    bool ok() const { return pid_ > 0 && in_ && out_; }
    void Send(const std::string& line) {
        std::fprintf(in_, "%s\n", line.c_str());
        std::fflush(in_);
    }
    // Reads lines until one starts with `prefix`; returns it (empty at end of output).
    std::string WaitFor(const std::string& prefix) {
        char line[1024];
        // A line longer than the buffer arrives in pieces, and each piece is matched against the
        // prefix from its own start.
        while (std::fgets(line, sizeof line, out_))
            if (std::strncmp(line, prefix.c_str(), prefix.size()) == 0) return line;
        return {};
    }

private:
    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};

double Since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main() {
    ::signal(SIGPIPE, SIG_IGN);
    desk::RulesBoard board;
    desk::CchessFen2Board(board, kStart);
    auto t0 = std::chrono::steady_clock::now();
    const uint64_t ours = desk::CchessPerft(board, 5);
    const double ourSeconds = Since(t0);
    if (ours != kExpected) {
        std::printf("perft: perft(5) gave %llu, expected %llu\n", static_cast<unsigned long long>(ours),
                    static_cast<unsigned long long>(kExpected));
        return 1;
    }
    const std::string path = FindEngine();
    double theirSeconds = 0;
    if (!path.empty()) {
        Engine engine(path);
        if (engine.ok()) {
            engine.Send("uci");
            engine.WaitFor("uciok");
            engine.Send("setoption name UCI_Variant value xiangqi");
            engine.Send("isready");
            engine.WaitFor("readyok");
            engine.Send(std::string("position fen ") + kStart);
            engine.Send("isready");
            engine.WaitFor("readyok");
            // The clock starts after readyok, so engine start-up, variant choice and position
            // set-up are not counted.
            t0 = std::chrono::steady_clock::now();
            engine.Send("go perft 5");
            const std::string line = engine.WaitFor("Nodes searched:");
            theirSeconds = Since(t0);
            // A wrong node count sets the time to zero, which is then reported like a missing
            // engine.
            if (std::strtoull(line.c_str() + std::strlen("Nodes searched:"), nullptr, 10) != kExpected)
                theirSeconds = 0;
        }
    }
    // Zero covers every case without a valid engine time: no engine found, a failed start, or a
    // wrong count.
    if (theirSeconds <= 0) {
        std::printf("perft: perft(5) %.3f s; fairy-stockfish not available, ratio n/a\n", ourSeconds);
        return 0;
    }
    std::printf("perft: perft(5) %.3f s, fairy-stockfish go perft 5 %.3f s, ratio %.3f (goal <= 0.1)\n", ourSeconds,
                theirSeconds, ourSeconds / theirSeconds);
    return 0;
}
