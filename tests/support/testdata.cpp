/*
 * Finds test data folders, either from environment overrides or from paths fixed at build time,
 * and gives tests scoped resources. A scratch folder is deleted when its object dies, and a
 * file-size cap restores the old soft limit and SIGXFSZ handler when it dies. Whole files are read
 * and written in binary mode.
 */
#include "testdata.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <sys/resource.h>

namespace fs = std::filesystem;

namespace testsupport {

// A non-empty environment value is used as given, without checking that it exists; the build-time
// path is used only when it is a directory.
fs::path SharedDir() {
    if (const char* env = std::getenv("CHESSDESK_SHARED_DIR"); env && *env) return env;
    fs::path dir = CHESSDESK_SHARED_DIR;
    return fs::is_directory(dir) ? dir : fs::path();
}

fs::path SharedTestData(const std::string& relative) {
    fs::path dir = SharedDir();
    if (dir.empty()) return {};
    // u8path keeps UTF-8 names, such as Chinese file names, intact on every platform.
    return dir / "testdata" / fs::u8path(relative);
}

fs::path ProgramDir() {
    if (const char* env = std::getenv("CHESSDESK_PROGRAM_DIR"); env && *env) return env;
    return CHESSDESK_PROGRAM_DIR;
}

fs::path SourceDir() { return CHESSDESK_SOURCE_DIR; }

FileSizeLimit::FileSizeLimit(unsigned long bytes) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("getrlimit failed");
    oldSoft_ = limit.rlim_cur;
    // Ignoring SIGXFSZ makes an oversized write fail with EFBIG instead of ending the process.
    // Only the soft limit changes, so the hard limit stays and bytes must not exceed it.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = oldSoft_;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler_);
}

ScratchDir::ScratchDir() {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = fs::temp_directory_path() / ("chessdesk-test-" + std::to_string(rd()));
        std::error_code ec;
        // An existing name makes this return false, so a clash simply tries another random name.
        // The error_code form keeps failures from throwing until all 100 attempts are spent.
        if (fs::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a scratch folder");
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // The error_code form keeps the destructor from throwing.
    fs::remove_all(path_, ec);
}

std::string ReadFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFileBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testsupport
