// bookmill's jobs against the physical floor: the time the sqlite3 shell needs to copy the same
// rows into a fresh book of the same layout with one INSERT INTO ... SELECT in one transaction.
//   own → cyclone-bin and back with a 1,000,000-row book; merge of two 500,000-row books.
// Usage: bench_bookmill [rows]   (default 1000000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "booktable/booktable.h"
#include "jobs.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// An own book of `rows` rows with random keys; `shared` of them use keys of the seed-0 book so
// that a merge finds equal rows.
void MakeBook(const std::string& path, int rows, unsigned seed, int shared) {
    fs::remove(path);
    booktable::Database db(path, booktable::Database::Mode::Create);
    booktable::PrepareTenColumnBook(db);
    booktable::Transaction transaction(db);
    booktable::Statement insert = db.Prepare(booktable::kTenColumnInsert);
    std::mt19937_64 random(seed), common(0);
    for (int i = 0; i < rows; ++i) {
        const uint64_t key = i < shared ? common() : random();
        const int64_t move = static_cast<int64_t>((i < shared ? key : random()) & 0xFFFF);
        insert.Bind(1, booktable::KeyText(key, booktable::Layout::TenColumn)).Bind(2, move);
        insert.Bind(3, int64_t{i % 300 - 150}).Bind(4, int64_t{i % 7}).Bind(5, int64_t{i % 5});
        insert.Bind(6, int64_t{i % 3}).Bind(7, int64_t{1}).BindNull(8);
        insert.Run();
        insert.Reset();
    }
    transaction.Commit();
}

// Processor time (user + system) of this process or of its finished children. The machine is
// shared, so processor time compares the two sides more fairly than the wall clock; both are shown.
double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Timing {
    double wall = 0, cpu = 0;
};

template <typename F>
Timing Measure(F&& work, int who = RUSAGE_SELF) {
    const auto start = Clock::now();
    const double cpu = CpuSeconds(who);
    work();
    return {std::chrono::duration<double>(Clock::now() - start).count(), CpuSeconds(who) - cpu};
}

// The shell copies the rows of the given books into a new book made with the same statements.
Timing ShellCopy(const std::string& target, const std::vector<std::string>& sources) {
    fs::remove(target);
    const std::string script = target + ".sql";
    FILE* f = std::fopen(script.c_str(), "w");
    if (!f) return {};
    // The same settings bookmill gives its own outputs.
    std::fprintf(f, "PRAGMA case_sensitive_like = 1;\nPRAGMA temp_store = 2;\nPRAGMA journal_mode = MEMORY;\n");
    for (const char* sql : booktable::kTenColumnNewFileStatements) std::fprintf(f, "%s\n", sql);
    std::string select;
    for (size_t i = 0; i < sources.size(); ++i) {
        std::fprintf(f, "ATTACH '%s' AS s%zu;\n", sources[i].c_str(), i);
        if (i) select += " UNION ALL ";
        select += "SELECT NULL, vkey, vmove, vscore, vwin, vdraw, vlost, vvalid, vmemo, vindex FROM s" +
                  std::to_string(i) + ".ylobk";
    }
    std::fprintf(f, "BEGIN;\nINSERT INTO ylobk %s;\nCOMMIT;\n", select.c_str());
    std::fclose(f);
    const std::string command = "/usr/bin/sqlite3 '" + target + "' < '" + script + "' > /dev/null";
    int status = -1;
    const Timing timing = Measure([&] { status = std::system(command.c_str()); }, RUSAGE_CHILDREN);
    fs::remove(script);
    return status == 0 ? timing : Timing{};
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const fs::path dir = fs::temp_directory_path() / ("bench-bookmill-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string own = (dir / "own.obk").string(), bin = (dir / "own.bin").string(),
                      back = (dir / "back.obk").string(), a = (dir / "a.obk").string(), b = (dir / "b.obk").string(),
                      merged = (dir / "merged.obk").string(), ref = (dir / "ref.obk").string();
    MakeBook(own, rows, 1, 0);
    MakeBook(a, rows / 2, 2, rows / 10);
    MakeBook(b, rows / 2, 3, rows / 10);

    bookmill::JobResult r1, r2, r3;
    const Timing toBin = Measure([&] {
        r1 = bookmill::RunConversion({own, bin, bookmill::kInOwn, bookmill::kOutCycloneBin}, nullptr);
    });
    const Timing fromBin = Measure([&] {
        r2 = bookmill::RunConversion({bin, back, bookmill::kInCycloneBin, bookmill::kOutOwn}, nullptr);
    });
    const Timing merge = Measure([&] {
        r3 = bookmill::RunMerge({a, bookmill::kMergeOwn, b, bookmill::kMergeOwn, merged}, nullptr);
    });
    const Timing copyAll = ShellCopy(ref, {own});
    const Timing copyBoth = ShellCopy(ref, {a, b});
    fs::remove_all(dir);

    if (r1.code || r2.code || r3.code || copyAll.cpu <= 0 || copyBoth.cpu <= 0) {
        std::printf("bookmill: FAILED (%s %s %s)\n", r1.message.c_str(), r2.message.c_str(), r3.message.c_str());
        return 1;
    }
    // Ratios of processor time; wall-clock seconds in brackets.
    std::printf(
        "bookmill vs sqlite3 INSERT..SELECT (cpu ratio, wall s): own->cyclone-bin %.2fx (%.1fs), "
        "cyclone-bin->own %.2fx (%.1fs) against copying %d rows (%.1fs); merge 2x%d %.2fx (%.1fs) "
        "against copying both (%.1fs)\n",
        toBin.cpu / copyAll.cpu, toBin.wall, fromBin.cpu / copyAll.cpu, fromBin.wall, rows, copyAll.wall, rows / 2,
        merge.cpu / copyBoth.cpu, merge.wall, copyBoth.wall);
    return 0;
}
