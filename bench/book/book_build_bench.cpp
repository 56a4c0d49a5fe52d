// Building a book from 10,000 random games of 100 plies with N = 50 (every ply written), against
// SQLite inserting the rows of the finished book into the same table in a single transaction and
// making the key index after them (the least any builder of that file must spend: an index made
// after the rows costs less than one kept row by row). Prints the ratio of the times.
// Build and reference run twice, taking turns, so that a machine busy with other work weighs on
// both sides alike.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_scratch.h"
#include "book/book_build.h"
#include "booktable/booktable.h"
#include "booktable/sqlite.h"
#include "game_generator.h"

using namespace desk;

namespace {

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

struct StoredRow {
    int64_t key, move, score, win, draw, loss, valid, index;
};

std::vector<StoredRow> ReadRows(const std::filesystem::path& book) {
    std::vector<StoredRow> rows;
    booktable::Database db(book.string(), booktable::Database::Mode::ReadOnly);
    auto st = db.Prepare("select vkey,vmove,vscore,vwin,vdraw,vlost,vvalid,vindex from ylobk order by id");
    while (st.Step())
        rows.push_back({st.Int(0), st.Int(1), st.Int(2), st.Int(3), st.Int(4), st.Int(5), st.Int(6), st.Int(7)});
    return rows;
}

double InsertAll(const std::vector<StoredRow>& rows, const std::filesystem::path& path) {
    const auto start = std::chrono::steady_clock::now();
    booktable::Database db(path.string(), booktable::Database::Mode::Create);
    db.Execute("PRAGMA cache_size = -65536;");
    db.Execute("begin transaction;");
    booktable::CreateLinkedTextBook(db);
    db.Execute("insert into ltext(lma) values ('x')");
    auto insert = db.Prepare(
        "insert into ylobk(vkey,vmove,vscore,vwin,vdraw,vlost,vvalid,vindex) values (?1,?2,?3,?4,?5,?6,?7,?8)");
    for (const StoredRow& r : rows) {
        insert.Bind(1, r.key)
            .Bind(2, r.move)
            .Bind(3, r.score)
            .Bind(4, r.win)
            .Bind(5, r.draw)
            .Bind(6, r.loss)
            .Bind(7, r.valid)
            .Bind(8, r.index);
        insert.Run();
        insert.Reset();
    }
    insert.Finalize();
    db.Execute("PRAGMA cache_size = -2000;");  // SQLite sorts for an index faster in its default cache
    db.Execute("create index idxkey on ylobk(vkey)");
    db.Execute("commit transaction;");
    db.Close();
    return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
    // A smaller run for profiling: bench_book_build GAMES.
    const int games = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    constexpr int kPlies = 100;
    BenchScratch scratch;
    bookgen::WriteRandomGames(scratch.path() / "records", games, kPlies, 777, 1000);

    BookBuilder::Job job;
    job.settings.recordFolder = (scratch.path() / "records").string();
    job.settings.plies = 50;
    job.settings.minPlies = 10;
    // Keep every row: no loss points, no clean-up.
    job.settings.lossWeight = 0;
    job.settings.threshold1 = job.settings.threshold2 = job.settings.threshold3 = 0;

    double ours = 0, reference = 0;
    int64_t plies = 0;
    size_t rowCount = 0;
    for (int round = 0; round < 2; ++round) {
        job.bookFile = scratch.path() / ("built" + std::to_string(round) + ".obk");
        const auto t0 = std::chrono::steady_clock::now();
        const BookBuildOutcome out = BookBuilder().制作开局1(job);
        ours += Seconds(t0);
        if (out.end != BookBuildEnd::Completed) {
            std::printf("book build: failed: %s\n", out.error.c_str());
            return 1;
        }
        plies = out.counters.pliesWritten;
        const std::vector<StoredRow> rows = ReadRows(job.bookFile);
        rowCount = rows.size();
        reference += InsertAll(rows, scratch.path() / ("reference" + std::to_string(round) + ".obk"));
    }
    ours /= 2;
    reference /= 2;
    std::printf(
        "book build: %d games x %d plies, N=50: %lld plies -> %zu rows in %.2f s; SQLite inserting "
        "the %zu rows in one transaction: %.2f s; ratio %.2f (aim <= 2)\n",
        games, kPlies, static_cast<long long>(plies), rowCount, ours, rowCount, reference, ours / reference);
    return 0;
}
