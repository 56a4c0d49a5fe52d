#pragma once
// What 开始 accepts: the checks of the paths and kinds before a job starts, with the texts the
// window shows when it refuses. Shared by the window and the command line.
#include <optional>
#include <string>

namespace bookmill {

inline constexpr const char* kChoosePaths = "请先选择输入输出文件！";
inline constexpr const char* kSamePath = "输出文件不能与输入文件相同，请重新选择输出文件！";
inline constexpr const char* kV190NeedsOwnKinds = "请选择输入输出文件类型为'云垒开局库'！";
inline constexpr const char* kCycloneOnlyFromOwn = "只支持云垒开局库转换为旋风开局库，先转换为云垒开局库！";
inline constexpr const char* kCycloneBinOnlyToOwn = "只支持旋风BIN库转换为云垒开局库！";
inline constexpr const char* kCycloneBinOnlyFromOwnOrCyclone = "只支持云垒、旋风开局库转换为旋风BIN库！";
inline constexpr const char* kThresholdNotInteger = "剔除着法的分数必须是整数！";

// Blanks and control characters (everything up to ' ') cut from both ends.
std::string Trimmed(const std::string& text);
// Equal when trimmed and compared without regard to letter case.
bool SamePath(const std::string& a, const std::string& b);
// SamePath, or two existing names of one file (same device and inode, links followed).
bool SameFile(const std::string& a, const std::string& b);

// The refusal of the two paths of a conversion, or nullopt.
std::optional<std::string> CheckConversionPaths(const std::string& input, const std::string& output);
// The refusal of a merge's three paths, or nullopt.
std::optional<std::string> CheckMergePaths(const std::string& first, const std::string& second,
                                           const std::string& output);

struct ConversionChoice {
    int inputKind = 0;   // position in the input list (0..3)
    int outputKind = 0;  // position in the output list (0..2)
    bool v190 = false;   // the V190 check box
};
// The input kind the job runs with (9 for the V190 option), or the refusal text.
struct ConversionKinds {
    int inputKind = 0;
    int outputKind = 0;
    std::string refusal;  // empty when accepted
};
ConversionKinds CheckConversionKinds(const ConversionChoice& choice);

// The threshold box as a signed 32-bit integer; nullopt when it is not one.
std::optional<int32_t> ParseThreshold(const std::string& text);

}  // namespace bookmill
