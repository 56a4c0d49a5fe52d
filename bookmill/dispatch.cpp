/*
 * Holds the checks a job must pass before it starts, each returning either a refusal text from
 * dispatch.h or nothing. Paths are trimmed and compared both by spelling and by file identity on
 * disk. Conversion kind pairs are tested against the supported combinations, and the threshold
 * text must be a signed 32-bit integer.
 */
#include "dispatch.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include <sys/stat.h>

#include "base/text.h"
#include "jobs.h"

namespace bookmill {

// The control characters and the space: what the paths may carry around them.
static constexpr char kControlsAndSpace[] =
    "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10"
    "\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F ";

// Because the array's size includes its terminating NUL, NUL characters are trimmed from both ends
// as well.
std::string Trimmed(const std::string& text) {
    // The terminating NUL of the array counts as a blank too.
    return std::string(desk::base::Trim(text, std::string_view(kControlsAndSpace, sizeof kControlsAndSpace)));
}

// Case is folded for ASCII letters only.
bool SamePath(const std::string& a, const std::string& b) {
    return desk::base::EqualsIgnoringAsciiCase(Trimmed(a), Trimmed(b));
}

// stat follows links. If either name does not exist yet, such as an output file not yet created,
// the paths are different unless their spelling matched.
bool SameFile(const std::string& a, const std::string& b) {
    if (SamePath(a, b)) return true;
    // "./a.obk", an absolute spelling, a symbolic or hard link: the same file under another name.
    struct stat x {
    }, y{};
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
    // The two inputs may be the same file; only the output is compared against each of them.
    if (Trimmed(first).empty() || Trimmed(second).empty() || Trimmed(output).empty()) return kChoosePaths;
    if (SameFile(output, first) || SameFile(output, second)) return kSamePath;
    return std::nullopt;
}

// With V190 checked, both kinds must be 0 and the input kind is then replaced. Otherwise the first
// of the three rules that matches gives the refusal; for example, Yitian input with Cyclone output
// is refused as Cyclone-only-from-own.
ConversionKinds CheckConversionKinds(const ConversionChoice& choice) {
    ConversionKinds kinds{choice.inputKind, choice.outputKind, {}};
    if (choice.v190) {
        if (choice.inputKind == 0 && choice.outputKind == 0) kinds.inputKind = kInV190;
        else kinds.refusal = kV190NeedsOwnKinds;
        return kinds;
    }
    if (choice.outputKind == kOutCyclone && choice.inputKind != kInOwn) kinds.refusal = kCycloneOnlyFromOwn;
    else if (choice.inputKind == kInCycloneBin && choice.outputKind != kOutOwn) kinds.refusal = kCycloneBinOnlyToOwn;
    else if (choice.outputKind == kOutCycloneBin &&
             (choice.inputKind == kInYitian || choice.inputKind == kInCycloneBin))
        kinds.refusal = kCycloneBinOnlyFromOwnOrCyclone;
    return kinds;
}

// Accepts an optional sign followed by digits, after trimming. Digit accumulation stops past
// 2147483648 so long text cannot overflow int64. The range test then admits "-2147483648" but
// refuses "2147483648". A lone sign or any other character gives nullopt.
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
