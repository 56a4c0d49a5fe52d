// Reads every PGN and XQF record of the shared test data ROUNDS times through the program's
// reader, and compares that with merely reading the same files' bytes from disk. Prints one line:
// records per second (by the clock, and by the process's CPU time, which a busy machine disturbs
// less), bytes-only files per second and their ratio (how many times slower a full
// read is than the disk read alone). A second line reads the whole XQF corpus of the shared test
// data once and gives the CPU time it took (or says that it skipped, when the corpus is absent).
//   bench_records [ROUNDS]
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "records/record_files.h"
#include "records/record_files_text.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> RecordFiles(const std::vector<fs::path>& folders) {
    std::vector<std::string> files;
    for (const fs::path& folder : folders) {
        if (!fs::is_directory(folder)) continue;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string ext = desk::AsciiUpper(entry.path().extension().string());
            if (entry.is_regular_file() && (ext == ".PGN" || ext == ".XQF")) files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The whole XQF corpus, read once as the command line reads a record.
void ReadCorpus(const fs::path& shared) {
    const fs::path folder = shared / "corpus" / "xqf";
    const std::vector<std::string> files = RecordFiles({folder});
    if (files.empty()) {
        std::printf("records corpus: skipped, no XQF corpus at %s\n", folder.c_str());
        return;
    }
    desk::EccoLibraryClassifier classifier;
    int loaded = 0, refused = 0;
    long plies = 0;
    const double cpuStart = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& file : files) {
        desk::GameRecord record;
        std::string message;
        if (desk::LoadRecordFile(record, file, &classifier, message)) {
            ++loaded;
            plies += record.lineEndIndex;
        } else {
            ++refused;
        }
    }
    const double cpu = CpuSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "records corpus: %zu XQF files (%d read, %d refused, %ld main-line plies): %.2f s CPU "
        "(%.2f s wall), %.0f records/s (aim: under 15 s CPU)\n",
        files.size(), loaded, refused, plies, cpu, wall, static_cast<double>(files.size()) / cpu);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 3;
    for (int i = 1; i < argc; ++i) rounds = std::max(1, std::atoi(argv[i]));
    const fs::path shared = fs::path(CHESSDESK_SHARED_DIR) / "testdata";
    const std::vector<std::string> files = RecordFiles({shared / "pgn", shared / "xqf"});
    if (files.empty()) {
        std::printf("records: no test data found below %s\n", shared.c_str());
        ReadCorpus(shared);
        return 0;
    }
    using Clock = std::chrono::steady_clock;

    // Reference: the bytes alone.
    size_t bytes = 0;
    const auto readStart = Clock::now();
    for (int round = 0; round < rounds; ++round) {
        for (const std::string& file : files) {
            std::string data;
            desk::ReadWholeFile(file, data);
            bytes += data.size();
        }
    }
    const double readSeconds = std::chrono::duration<double>(Clock::now() - readStart).count();

    // The full read: decode, convert, read the moves into a record.
    int loaded = 0, refused = 0;
    desk::EccoLibraryClassifier classifier;
    const double loadCpuStart = CpuSeconds();
    const auto loadStart = Clock::now();
    for (int round = 0; round < rounds; ++round) {
        for (const std::string& file : files) {
            desk::GameRecord record;
            std::string message;
            if (desk::LoadRecordFile(record, file, &classifier, message)) ++loaded;
            else ++refused;
        }
    }
    const double loadSeconds = std::chrono::duration<double>(Clock::now() - loadStart).count();
    const double loadCpuSeconds = CpuSeconds() - loadCpuStart;

    const double total = static_cast<double>(files.size()) * rounds;
    const double recordsPerSecond = total / loadSeconds;
    const double filesPerSecond = total / readSeconds;
    std::printf(
        "records: %zu files x %d rounds (%d read, %d refused, %.1f MB): %.0f records/s (%.0f by CPU time); bytes "
        "only %.0f files/s; ratio %.1f\n",
        files.size(), rounds, loaded, refused, static_cast<double>(bytes) / 1e6, recordsPerSecond,
        total / loadCpuSeconds, filesPerSecond, filesPerSecond / recordsPerSecond);
    std::fflush(stdout);
    ReadCorpus(shared);
    return 0;
}
