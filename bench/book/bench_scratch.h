#pragma once
// A scratch folder below the system's temporary folder, removed when the benchmark ends.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

class BenchScratch {
public:
    BenchScratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "chessdesk-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
        path_ = pattern;
    }
    ~BenchScratch() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
