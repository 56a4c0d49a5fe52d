// Reads every PGN and XQF record of the shared test data (with --corpus also the XQF corpus)
// ROUNDS times through the program's reader, and compares that with merely reading the same
// files' bytes from disk. Prints one line: records per second, bytes-only files per second and
// their ratio (how many times slower a full read is than the disk read alone).
//   bench_records [ROUNDS] [--corpus]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "records/record_files.h"
#include "records/record_files_text.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    int rounds = 3;
    bool corpus = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--corpus") == 0) corpus = true;
        else rounds = std::max(1, std::atoi(argv[i]));
    }
    const fs::path shared = fs::path(CHESSDESK_SHARED_DIR) / "testdata";
    std::vector<fs::path> folders = {shared / "pgn", shared / "xqf"};
    if (corpus) folders.push_back(shared / "corpus" / "xqf");
    std::vector<std::string> files;
    for (const fs::path& folder : folders) {
        if (!fs::is_directory(folder)) continue;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string ext = desk::AsciiUpper(entry.path().extension().string());
            if (entry.is_regular_file() && (ext == ".PGN" || ext == ".XQF")) files.push_back(entry.path().string());
        }
    }
    if (files.empty()) {
        std::printf("records: no test data found below %s\n", shared.c_str());
        return 0;
    }
    const fs::path scratch = fs::temp_directory_path() / ("bench-records-" + std::to_string(::getpid()) + ".PGN");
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
    const auto loadStart = Clock::now();
    for (int round = 0; round < rounds; ++round) {
        for (const std::string& file : files) {
            desk::GameRecord record;
            std::string message;
            if (desk::LoadRecordFile(record, file, &classifier, message, scratch.string())) ++loaded;
            else ++refused;
        }
    }
    const double loadSeconds = std::chrono::duration<double>(Clock::now() - loadStart).count();
    std::error_code ignored;
    fs::remove(scratch, ignored);

    const double total = static_cast<double>(files.size()) * rounds;
    const double recordsPerSecond = total / loadSeconds;
    const double filesPerSecond = total / readSeconds;
    std::printf("records: %zu files x %d rounds (%d read, %d refused, %.1f MB): %.0f records/s; bytes only %.0f files/s; "
                "ratio %.1f\n",
                files.size(), rounds, loaded, refused, static_cast<double>(bytes) / 1e6, recordsPerSecond, filesPerSecond,
                filesPerSecond / recordsPerSecond);
    return 0;
}
