#include "dispatch.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include <sys/stat.h>

#include "jobs.h"

namespace bookmill {

std::string Trimmed(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    return text.substr(begin, end - begin);
}

static char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SamePath(const std::string& a, const std::string& b) {
    const std::string x = Trimmed(a);
    const std::string y = Trimmed(b);
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (Lower(x[i]) != Lower(y[i])) return false;
    return true;
}

bool SameFile(const std::string& a, const std::string& b) {
    if (SamePath(a, b)) return true;
    // "./a.obk", an absolute spelling, a symbolic or hard link: the same file under another name.
    struct stat x {}, y {};
    if (::stat(Trimmed(a).c_str(), &x) != 0 || ::stat(Trimmed(b).c_str(), &y) != 0) return false;
    return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

std::optional<std::string> CheckConversionPaths(const std::string& input, const std::string& output) {
    if (Trimmed(input).empty() || Trimmed(output).empty()) return kChoosePaths;
    if (SameFile(input, output)) return kSamePath;
    return std::nullopt;
}

std::optional<std::string> CheckMergePaths(const std::string& first, const std::string& second,
                                           const std::string& output) {
    if (Trimmed(first).empty() || Trimmed(second).empty() || Trimmed(output).empty()) return kChoosePaths;
    if (SameFile(output, first) || SameFile(output, second)) return kSamePath;
    return std::nullopt;
}

ConversionKinds CheckConversionKinds(const ConversionChoice& choice) {
    ConversionKinds kinds{choice.inputKind, choice.outputKind, {}};
    if (choice.v190) {
        if (choice.inputKind == 0 && choice.outputKind == 0) kinds.inputKind = kInV190;
        else kinds.refusal = kV190NeedsOwnKinds;
        return kinds;
    }
    if (choice.outputKind == kOutCyclone && choice.inputKind != kInOwn) kinds.refusal = kCycloneOnlyFromOwn;
    else if (choice.inputKind == kInCycloneBin && choice.outputKind != kOutOwn) kinds.refusal = kCycloneBinOnlyToOwn;
    else if (choice.outputKind == kOutCycloneBin && (choice.inputKind == kInYitian || choice.inputKind == kInCycloneBin))
        kinds.refusal = kCycloneBinOnlyFromOwnOrCyclone;
    return kinds;
}

std::optional<int32_t> ParseThreshold(const std::string& text) {
    const std::string t = Trimmed(text);
    if (t.empty()) return std::nullopt;
    size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    if (i == t.size()) return std::nullopt;
    int64_t value = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return std::nullopt;
        value = value * 10 + (t[i] - '0');
        if (value > 2147483648LL) return std::nullopt;
    }
    if (t[0] == '-') value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<int32_t>(value);
}

}  // namespace bookmill
