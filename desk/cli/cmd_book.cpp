// chessdesk-cli book-build FOLDER BOOK [...]: builds (or extends) an opening book from the
// records below FOLDER and prints the summary the dialog shows.
// chessdesk-cli book-probe BOOK FEN: prints the book lines of the position, best first (the
// analysis panel's lines without their line breaks); nothing when the book does not know it.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "book/book_build.h"
#include "book/book_lookup.h"
#include "cli.h"
#include "core/rules.h"

namespace {

// "a,b,c" into exactly `count` fields, each read as a dialog field (0..999).
bool SplitFields(const std::string& text, size_t count, std::vector<int>& out) {
    out.clear();
    size_t at = 0;
    while (true) {
        const size_t comma = text.find(',', at);
        const std::string part = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (part.empty() || part.find_first_not_of("0123456789 +-") != std::string::npos) return false;
        out.push_back(desk::ReadBuildField(part));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return out.size() == count;
}

bool ReadCount(const std::string& text, int64_t& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 12) return false;
    value = std::strtoll(text.c_str(), nullptr, 10);
    return true;
}

// The job's progress title (counts and elapsed time) on one line of a terminal, redrawn at
// most ten times a second; nothing when standard error is not a terminal.
class TerminalProgress {
public:
    explicit TerminalProgress(bool terminal) : terminal_(terminal) {}
    ~TerminalProgress() { Done(); }
    void Show(const desk::BookBuildProgress& progress) {
        if (!terminal_) return;
        const auto now = std::chrono::steady_clock::now();
        if (drawn_ && now - last_ < std::chrono::milliseconds(100)) {
            pending_ = progress.title;
            return;
        }
        Draw(progress.title);
        last_ = now;
    }
    // The last title, if it was held back, and the end of the line.
    void Done() {
        if (!pending_.empty()) Draw(pending_);
        if (drawn_) std::fputs("\n", stderr);
        std::fflush(stderr);
        drawn_ = false;
    }

private:
    void Draw(const std::string& title) {
        std::fprintf(stderr, "\r%s\033[K", title.c_str());
        std::fflush(stderr);
        drawn_ = true;
        pending_.clear();
    }
    bool terminal_;
    bool drawn_ = false;
    std::string pending_;
    std::chrono::steady_clock::time_point last_;
};

int RunBookBuild(const cli::Args& args) {
    const char* name = "book-build";
    desk::BookBuilder::Job job;
    std::vector<std::string> positional;
    std::vector<int> fields;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--plies" && hasValue) {
            job.settings.plies = desk::ReadBuildField(args[++i]);
        } else if (a == "--min" && hasValue) {
            job.settings.minPlies = desk::ReadBuildField(args[++i]);
        } else if (a == "--weights" && hasValue) {
            if (!SplitFields(args[++i], 3, fields)) return cli::UsageError(name);
            job.settings.winWeight = fields[0];
            job.settings.drawWeight = fields[1];
            job.settings.lossWeight = fields[2];
        } else if (a == "--thresholds" && hasValue) {
            if (!SplitFields(args[++i], 3, fields)) return cli::UsageError(name);
            job.settings.threshold1 = fields[0];
            job.settings.threshold2 = fields[1];
            job.settings.threshold3 = fields[2];
        } else if (a == "--start" && hasValue) {
            if (!ReadCount(args[++i], job.startNumber)) return cli::UsageError(name);
        } else if (a == "--desc" && hasValue) {
            job.description = args[++i];
        } else if (a == "--batch" && hasValue) {
            int64_t batch = 0;
            if (!ReadCount(args[++i], batch) || batch < 1) return cli::UsageError(name);
            job.batchRecords = static_cast<int>(std::min<int64_t>(batch, 1 << 30));
        } else if (a.rfind("--", 0) == 0) {
            return cli::UsageError(name);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) return cli::UsageError(name);
    job.settings.recordFolder = positional[0];
    job.bookFile = std::filesystem::u8path(positional[1]);

    TerminalProgress bar(::isatty(STDERR_FILENO) == 1);
    desk::BookBuilder builder({[&bar](const desk::BookBuildProgress& p) { bar.Show(p); }, {}});
    const desk::BookBuildOutcome outcome = builder.制作开局1(job);
    bar.Done();
    // A job refused before its first pass (no folder, a book that cannot be written) has
    // nothing to sum up.
    const bool refused = outcome.end == desk::BookBuildEnd::Failed && outcome.counters.found == 0;
    if (!refused) std::printf("%s\n", desk::BookBuildSummary(outcome.counters, outcome.seconds).c_str());
    if (outcome.end == desk::BookBuildEnd::Failed) {
        std::fprintf(stderr, "chessdesk-cli %s: %s\n", name, outcome.error.c_str());
        return 1;
    }
    return 0;
}

int RunBookProbe(const cli::Args& args) {
    int notation = 0;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--notation" && i + 1 < args.size()) {
            const std::string& n = args[++i];
            notation = n == "wxf" ? 1 : n == "iccs" ? 2 : n == "chinese" ? 0 : -1;
            if (notation < 0) return cli::UsageError("book-probe");
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2) return cli::UsageError("book-probe");
    desk::RulesBoard board;
    desk::CchessFen2Board(board, positional[1]);
    desk::BookReader reader;
    const std::vector<desk::BookRow> rows = reader.Lookup(std::filesystem::u8path(positional[0]), board);
    std::vector<std::string> entries = desk::BookEntries(rows, board, notation);
    for (size_t i = entries.size(); i-- > 0;) {
        std::string& line = entries[i];
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

}  // namespace

CHESSDESK_CLI_COMMAND("book-build",
                      "FOLDER BOOK [--plies N] [--min M] [--weights W,D,L] [--thresholds T1,T2,T3] "
                      "[--start S] [--desc TEXT] [--batch RECORDS]",
                      RunBookBuild);
CHESSDESK_CLI_COMMAND("book-probe", "BOOK FEN [--notation chinese|wxf|iccs]", RunBookProbe);
