// Reading records that hold very many variations: the time and the peak memory a read costs
// per variation must stay flat as the record grows.
//   - alternatives: a PGN move list whose second ply has N alternatives;
//   - DhtmlXQ alternatives: a DhtmlXQ block with N lines branching from the same ply;
//   - DhtmlXQ nested: a DhtmlXQ block whose N lines each branch from the line before.
// Each case and size is read in a child process of its own, so that its peak memory (growth of
// the resident set over what the child started with) is its own. Prints one line per case and
// size and a last line with, per case, the cost per variation at the largest size against the
// smallest (about 1 when reading is linear).
//   bench_record_scale [N ...]        (default 1000 4000 16000)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/record.h"
#include "records/dhtmlxq.h"
#include "records/pgn.h"

namespace {

// Peak resident set of this process in kB (VmHWM).
long PeakKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// Black's replies to the central cannon, written in turn as the alternatives of ply 2.
const char* const kReplies[] = {"H8+7", "H2+3", "C8.5", "C2.5", "P7+1", "P3+1", "E3+5", "E7+5", "R1+1", "R9+1"};

std::string PgnAlternatives(int n) {
    std::string text = "[Game \"Chinese Chess\"]\r\n[Format \"WXF\"]\r\n1. C2.5 H8+7 ";
    text.reserve(text.size() + static_cast<size_t>(n) * 8 + 64);
    for (int i = 0; i < n; ++i) {
        text += '(';
        text += kReplies[i % 10];
        text += ") ";
    }
    text += "2. H2+3 H2+3\r\n*\r\n";
    return text;
}

std::string DhtmlXqHeader() {
    return "[DhtmlXQ]\r\n[DhtmlXQ_title]bench[/DhtmlXQ_title]\r\n"
           "[DhtmlXQ_movelist]77477967[/DhtmlXQ_movelist]\r\n";
}

// N lines that all replace ply 2 of the main line.
std::string DhtmlXqAlternatives(int n) {
    std::string text = DhtmlXqHeader();
    for (int l = 1; l <= n; ++l) {
        const std::string tag = "DhtmlXQ_move_0_2_" + std::to_string(l) + "]";
        text += "[" + tag + "1022" + "[/" + tag + "\r\n";
    }
    return text + "[/DhtmlXQ]\r\n";
}

// Line 1 replaces ply 2 of the main line, line L the second ply of line L - 1.
std::string DhtmlXqNested(int n) {
    std::string text = DhtmlXqHeader();
    for (int l = 1; l <= n; ++l) {
        const int parent = l - 1;
        const int ply = l + 1;
        const std::string tag =
            "DhtmlXQ_move_" + std::to_string(parent) + "_" + std::to_string(ply) + "_" + std::to_string(l) + "]";
        text += "[" + tag + (l % 2 ? "10227967" : "79671022") + "[/" + tag + "\r\n";
    }
    return text + "[/DhtmlXQ]\r\n";
}

struct Case {
    const char* name;
    std::string (*make)(int);
    bool dhtmlxq;
};

struct Figures {
    double seconds = 0;
    long peakKb = 0;
    int plies = 0;  // plies held by the read record, a check that the read did its work
};

// Reads the text in a child process; false when the child failed.
bool Measure(const Case& c, const std::string& text, Figures& out) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        close(fds[0]);
        Figures f;
        const long baseline = PeakKb();
        const auto start = std::chrono::steady_clock::now();
        {
            desk::GameRecord record;
            desk::ResetRecordFields(record, true, {});
            const std::string pgn = c.dhtmlxq ? desk::UbbToPgnText(text) : text;
            desk::ReadPgnText(record, c.dhtmlxq ? "bench.HTM" : "bench.PGN", pgn, nullptr);
            f.plies = record.plies.upperBound() / desk::kBlockSize;
        }
        f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        f.peakKb = std::max(0L, PeakKb() - baseline);
        const bool written = write(fds[1], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
        _exit(written ? 0 : 1);
    }
    close(fds[1]);
    const bool read = ::read(fds[0], &out, sizeof out) == static_cast<ssize_t>(sizeof out);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        if (std::atoi(argv[i]) > 0) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1000, 4000, 16000};
    std::sort(sizes.begin(), sizes.end());

    const Case cases[] = {
        {"alternatives", PgnAlternatives, false},
        {"DhtmlXQ alternatives", DhtmlXqAlternatives, true},
        {"DhtmlXQ nested", DhtmlXqNested, true},
    };
    std::string summary = "record_scale: per-variation cost, " + std::to_string(sizes.back()) + " against " +
                          std::to_string(sizes.front()) + " (flat = 1):";
    int status = 0;
    for (const Case& c : cases) {
        double firstTime = 0, lastTime = 0, firstMem = 0, lastMem = 0;
        for (int n : sizes) {
            const std::string text = c.make(n);
            Figures f;
            if (!Measure(c, text, f)) {
                std::printf("record_scale: %s N=%d: the read failed\n", c.name, n);
                status = 1;
                continue;
            }
            const double usPer = f.seconds * 1e6 / n;
            const double bytesPer = static_cast<double>(f.peakKb) * 1024.0 / n;
            std::printf(
                "record_scale: %-20s N=%6d: %8.3f s, %8.2f us/variation, peak %8.1f MB, %8.0f bytes/variation "
                "(%d blocks)\n",
                c.name, n, f.seconds, usPer, static_cast<double>(f.peakKb) / 1024.0, bytesPer, f.plies);
            std::fflush(stdout);
            if (n == sizes.front()) firstTime = usPer, firstMem = bytesPer;
            if (n == sizes.back()) lastTime = usPer, lastMem = bytesPer;
        }
        char part[160];
        std::snprintf(part, sizeof part, " %s time %.2f memory %.2f;", c.name,
                      firstTime > 0 ? lastTime / firstTime : 0.0, firstMem > 0 ? lastMem / firstMem : 0.0);
        summary += part;
    }
    std::printf("%s\n", summary.c_str());
    return status;
}
