#pragma once
// Where tests find their files: the team's shared reference data beside the project,
// the laid-out program folder, and fresh scratch folders.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace testsupport {

// Folder of the team's shared reference data (files written by other programs); empty when absent.
std::filesystem::path SharedDir();
// A file or folder below SharedDir()/testdata; empty when the shared data is absent.
std::filesystem::path SharedTestData(const std::string& relative);
// The program folder laid out by the build (executables and data folders).
std::filesystem::path ProgramDir();
// The project's source tree.
std::filesystem::path SourceDir();
// A new empty folder below the system's temporary folder, removed when the object dies.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Limits the size of the files this process writes (RLIMIT_FSIZE, binding root too) while it
// lives, so that a write fails part-way; a write past the limit fails with EFBIG instead of
// raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long oldSoft_ = 0;
    void (*oldHandler_)(int) = nullptr;
};

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace testsupport

// Skips the running test when the shared reference data is not beside the project.
#define REQUIRE_SHARED_TESTDATA(var, relative)                                 \
    const std::filesystem::path var = ::testsupport::SharedTestData(relative); \
    if (var.empty() || !std::filesystem::exists(var)) GTEST_SKIP() << "shared test data not available: " << (relative)
