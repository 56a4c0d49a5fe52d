/*
 * Turns an argument list into a book conversion or a book merge and reports the outcome as text
 * plus an exit code. RunCommandLine picks the command from the first argument. Convert and Merge
 * split the remaining arguments with Parse and map kind names to the numeric kinds. They then
 * apply the same path and kind checks the window uses, and only then start RunConversion or
 * RunMerge with a TextProgress as the progress callback. Refuse and Finish turn every ending into
 * exit code 0 or 1, with Finish closing the bar's line before any final text is printed.
 */
#include "command_line.h"

#include <map>
#include <optional>

#include "dispatch.h"
#include "jobs.h"

namespace bookmill {

// Printed alone for a help request, and appended to most refusals so a mistyped command line shows
// the correct forms.
const char* const kCommandLineUsage =
    "用法：\n"
    "  bookmill convert --from KIND --to KIND [--filter N] [--v190] IN OUT\n"
    "  bookmill merge --kinds K1,K2 IN1 IN2 OUT\n"
    "KIND: own, cyclone, cyclone-bin, yitian, v190 (merge: own, cyclone)\n"
    "不带参数时打开窗口。\n";

namespace {

// Draws "[#####.....] 35/1200" on a terminal, redrawn only when it changes visibly.
class TextProgress {
public:
    // With terminal false every call draws nothing, so output sent to a file or pipe never
    // receives carriage returns or a half-drawn bar.
    TextProgress(std::ostream& err, bool terminal) : err_(err), terminal_(terminal) {}
    // Ends a line the bar left open even when Finish is never reached; after Finish this call does
    // nothing because Done has cleared drawn_.
    ~TextProgress() { Done(); }
    // index is zero-based, hence done = index + 1. Example: index 419 of total 1200 gives done
    // 420, permille 350 and 14 of the 40 cells filled.
    void operator()(int64_t index, int64_t total) {
        if (!terminal_) return;
        const int64_t done = index + 1;
        // A total of zero or less counts as complete, which avoids a division by zero.
        const int permille = total > 0 ? static_cast<int>(done * 1000 / total) : 1000;
        // Skips a redraw while the visible tenth of a percent is unchanged, but always draws the
        // first call and the final record so the bar ends on done/total.
        if (drawn_ && permille == lastPermille_ && done != total) return;
        lastPermille_ = permille;
        const int width = 40;
        const int filled = permille * width / 1000;
        // The leading '\r' returns to the start of the line, so each drawing overwrites the
        // previous one in place.
        err_ << '\r' << '[' << std::string(static_cast<size_t>(filled), '#')
             << std::string(static_cast<size_t>(width - filled), '.') << "] " << done << '/' << total << std::flush;
        drawn_ = true;
    }
    // Writes the newline only if something was drawn, and clears drawn_ so a second call adds no
    // blank line.
    void Done() {
        if (drawn_) err_ << '\n' << std::flush;
        drawn_ = false;
    }

private:
    std::ostream& err_;
    bool terminal_;
    bool drawn_ = false;
    int lastPermille_ = -1;
};

// Always yields exit code 1, so callers can return its result directly.
int Refuse(std::ostream& err, const std::string& message) {
    err << message << '\n';
    return 1;
}

// On success the job's message goes to out with exit 0; otherwise the optional detail and then the
// message go to err with exit 1. Either way the job's own text is the last line printed.
int Finish(const JobResult& result, TextProgress& bar, std::ostream& out, std::ostream& err) {
    bar.Done();
    if (result.code == kOk) {
        out << result.message << '\n';
        return 0;
    }
    if (!result.detail.empty()) err << result.detail << '\n';
    err << result.message << '\n';
    return 1;
}

// Splits "--name value" options from the positional arguments.
struct Arguments {
    // A repeated option keeps its last value.
    std::map<std::string, std::string> options;
    std::vector<std::string> positional;
    bool v190 = false;
    std::string error;
};

// Starts at index first, so 1 skips the command word. Example: convert --from own --to cyclone a b
// gives options {--from: own, --to: cyclone} and positional {a, b}. A bare "--" or a single-dash
// word counts as positional, and the first bad option stops parsing with error set.
Arguments Parse(const std::vector<std::string>& args, size_t first, std::initializer_list<const char*> valued) {
    Arguments parsed;
    for (size_t i = first; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--v190") {
            parsed.v190 = true;
            continue;
        }
        if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            bool known = false;
            for (const char* name : valued) known = known || a == name;
            // A listed option with nothing after it is reported as missing its value; any unlisted
            // "--" word is reported as unknown.
            if (!known || i + 1 >= args.size()) {
                parsed.error = known ? "缺少参数值：" + a : "未知选项：" + a;
                return parsed;
            }
            parsed.options[a] = args[++i];
            continue;
        }
        parsed.positional.push_back(a);
    }
    return parsed;
}

int Convert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool terminal) {
    const Arguments a = Parse(args, 1, {"--from", "--to", "--filter"});
    if (!a.error.empty()) return Refuse(err, a.error + "\n" + kCommandLineUsage);
    if (a.positional.size() != 2) return Refuse(err, kCommandLineUsage);
    // "v190" as an input kind also sets the V190 flag, which CheckConversionKinds then turns into
    // its own input kind.
    const std::map<std::string, int> inputs = {{"own", kInOwn},
                                               {"cyclone", kInCyclone},
                                               {"yitian", kInYitian},
                                               {"cyclone-bin", kInCycloneBin},
                                               {"v190", kInOwn}};
    const std::map<std::string, int> outputs = {
        {"own", kOutOwn}, {"cyclone", kOutCyclone}, {"cyclone-bin", kOutCycloneBin}};
    ConversionChoice choice;
    choice.v190 = a.v190;
    if (auto from = a.options.find("--from"); from != a.options.end()) {
        auto kind = inputs.find(from->second);
        if (kind == inputs.end()) return Refuse(err, "未知的输入开局库类型：" + from->second);
        choice.inputKind = kind->second;
        choice.v190 = choice.v190 || from->second == "v190";
    } else if (!choice.v190) {
        return Refuse(err, std::string("缺少 --from\n") + kCommandLineUsage);
    }
    if (auto to = a.options.find("--to"); to != a.options.end()) {
        auto kind = outputs.find(to->second);
        if (kind == outputs.end()) return Refuse(err, "未知的输出开局库类型：" + to->second);
        choice.outputKind = kind->second;
    } else if (!choice.v190) {
        return Refuse(err, std::string("缺少 --to\n") + kCommandLineUsage);
    }

    ConversionParams params;
    params.inputPath = Trimmed(a.positional[0]);
    params.outputPath = Trimmed(a.positional[1]);
    // Path refusals come before threshold and kind refusals, matching the order in which the
    // checks run here.
    if (auto refusal = CheckConversionPaths(params.inputPath, params.outputPath)) return Refuse(err, *refusal);
    if (auto filter = a.options.find("--filter"); filter != a.options.end()) {
        const auto threshold = ParseThreshold(filter->second);
        if (!threshold) return Refuse(err, kThresholdNotInteger);
        params.filterOn = true;
        params.threshold = *threshold;
    }
    const ConversionKinds kinds = CheckConversionKinds(choice);
    if (!kinds.refusal.empty()) return Refuse(err, kinds.refusal);
    params.inputKind = kinds.inputKind;
    params.outputKind = kinds.outputKind;

    // The bar is made only after every check has passed, so a refusal never leaves a drawn bar
    // behind.
    TextProgress bar(err, terminal);
    const JobResult result = RunConversion(params, [&bar](int64_t i, int64_t t) { bar(i, t); });
    return Finish(result, bar, out, err);
}

int Merge(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool terminal) {
    const Arguments a = Parse(args, 1, {"--kinds"});
    // --v190 has no meaning for a merge and is refused with the usage text.
    if (!a.error.empty() || a.v190) return Refuse(err, a.error + "\n" + kCommandLineUsage);
    if (a.positional.size() != 3) return Refuse(err, kCommandLineUsage);
    MergeParams params;
    const auto kinds = a.options.find("--kinds");
    // Without --kinds both inputs are taken as own books.
    const std::string list = kinds == a.options.end() ? "own,own" : kinds->second;
    const size_t comma = list.find(',');
    const std::map<std::string, int> names = {{"own", kMergeOwn}, {"cyclone", kMergeCyclone}};
    const auto k1 = names.find(list.substr(0, comma));
    // Text without a comma, or with any unknown part, is refused. Example: "own,cyclone" is
    // accepted, while "own" and "own,cyclone,own" are refused.
    const auto k2 = comma == std::string::npos ? names.end() : names.find(list.substr(comma + 1));
    if (k1 == names.end() || k2 == names.end())
        return Refuse(err, "合并只支持 own 与 cyclone 两种开局库：--kinds " + list);
    params.firstKind = k1->second;
    params.secondKind = k2->second;
    params.firstPath = Trimmed(a.positional[0]);
    params.secondPath = Trimmed(a.positional[1]);
    params.outputPath = Trimmed(a.positional[2]);
    if (auto refusal = CheckMergePaths(params.firstPath, params.secondPath, params.outputPath))
        return Refuse(err, *refusal);
    TextProgress bar(err, terminal);
    const JobResult result = RunMerge(params, [&bar](int64_t i, int64_t t) { bar(i, t); });
    return Finish(result, bar, out, err);
}

}  // namespace

// No arguments at all is an error (usage to err, exit 1), whereas an explicit help request
// succeeds (usage to out, exit 0).
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool terminal) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        (args.empty() ? err : out) << kCommandLineUsage;
        return args.empty() ? 1 : 0;
    }
    if (args[0] == "convert") return Convert(args, out, err, terminal);
    if (args[0] == "merge") return Merge(args, out, err, terminal);
    return Refuse(err, "未知命令：" + args[0] + "\n" + kCommandLineUsage);
}

}  // namespace bookmill
