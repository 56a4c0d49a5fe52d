#pragma once
// The conversion and merge jobs of bookmill as plain C++: they read and write the books, report
// progress after every row through a callback and stop when asked. The window runs them on a
// worker thread; the command line runs them directly.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace bookmill {

// Input kinds of a conversion; the numbers are the positions in the window's input list
// (V190Book is chosen with the V190 check box).
enum InputBookKind : int { kInOwn = 0, kInCyclone = 1, kInYitian = 2, kInCycloneBin = 3, kInV190 = 9 };
// Output kinds of a conversion, the positions in the window's output list.
enum OutputBookKind : int { kOutOwn = 0, kOutCyclone = 1, kOutCycloneBin = 2 };
// Kinds of a merge input.
enum MergeBookKind : int { kMergeOwn = 0, kMergeCyclone = 1 };

// Job kinds of the completion message.
inline constexpr int kConversionJob = 0;
inline constexpr int kMergeJob = 2;

// Error codes. 2 (conversion) and 1..4 (merge: first own, first Cyclone, second own, second
// Cyclone) say that an input could not be opened as its kind; the window answers them with
// kFormatMessage. kFailedMidway covers a file that cannot be created, read or written and a
// statement that fails during a pass; kCancelled a job stopped on request.
inline constexpr int kOk = 0;
inline constexpr int kConversionInputUnreadable = 2;
inline constexpr int kFailedMidway = 5;
inline constexpr int kCancelled = 6;

inline constexpr const char* kFormatMessage = "开局库格式有误?";
inline constexpr const char* kConversionDone = "开局库转换完毕！";
inline constexpr const char* kMergeDone = "开局库合并完毕！";
inline constexpr const char* kConversionCaption = "开局库转换";
inline constexpr const char* kMergeCaption = "开局库合并";

struct JobResult {
    int kind = kConversionJob;
    int code = kOk;
    // The text of the completion box: the done text, kFormatMessage (with a line naming the
    // file when there is more to say), or a message naming the file that failed.
    std::string message;
    // More about a failure for those who want it (shown under the message): the file and reason.
    std::string detail;
    int64_t rowsRead = 0;     // rows taken from the inputs by the passes
    int64_t rowsWritten = 0;  // rows inserted, updated or written
    int cycloneCommits = 0;   // commits of a Cyclone output
};

// Called after every row with the 0-based index of that row and the row count of the pass.
using ProgressCallback = std::function<void(int64_t index, int64_t total)>;

struct ConversionParams {
    std::string inputPath;   // UTF-8
    std::string outputPath;  // UTF-8; written under a temporary name and renamed at the end
    int inputKind = kInOwn;
    int outputKind = kOutOwn;
    bool filterOn = false;  // own-book output only: skip rows whose score is below threshold
    int32_t threshold = 0;
    int cycloneCommitEvery = 200000;
};

struct MergeParams {
    std::string firstPath;
    int firstKind = kMergeOwn;
    std::string secondPath;
    int secondKind = kMergeOwn;
    std::string outputPath;
};

// Neither throws: every outcome is a JobResult. `stop` may be null.
JobResult RunConversion(const ConversionParams& params, const ProgressCallback& progress,
                        const std::atomic<bool>* stop = nullptr);
JobResult RunMerge(const MergeParams& params, const ProgressCallback& progress,
                   const std::atomic<bool>* stop = nullptr);

}  // namespace bookmill
