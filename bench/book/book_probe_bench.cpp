// Probing 100,000 positions of random games in a book of 1,000,000 rows (the builder's
// linked-text layout with its key index) through BookReader::Lookup, against a bare loop of one
// prepared, indexed "select * from ylobk where vkey=? limit 50" per position. Prints probes per second of
// both and their ratio.
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "bench_scratch.h"
#include "book/book_lookup.h"
#include "booktable/booktable.h"
#include "booktable/sqlite.h"
#include "game_generator.h"

using namespace desk;

namespace {

constexpr const char* kStart = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

}  // namespace

int main() {
    constexpr int kGames = 1000, kPlies = 100, kRows = 1000000;
    BenchScratch scratch;
    const auto bookPath = scratch.path() / "probe.obk";

    std::mt19937_64 rng(4242);
    std::vector<std::vector<Move>> games;
    for (int g = 0; g < kGames; ++g) games.push_back(bookgen::RandomGame(rng, kPlies));

    // The book: two rows for every probed position (half of them stored under the mirrored
    // key), the rest rows of random keys.
    std::vector<int64_t> probeKeys;
    {
        booktable::Database db(bookPath.string(), booktable::Database::Mode::Create);
        db.Execute("begin transaction;");
        booktable::CreateLinkedTextBook(db);
        db.Execute("create index idxkey on ylobk(vkey)");
        db.Execute("insert into ltext(lma) values ('开局_常用开局着法')");
        auto insert = db.Prepare(
            "insert into ylobk(vkey,vmove,vscore,vwin,vdraw,vlost,vvalid,vindex) values (?1,?2,?3,1,0,0,1,?4)");
        int64_t rows = 0;
        auto board = std::make_unique<RulesBoard>();
        for (const auto& game : games) {
            CchessFen2Board(*board, kStart);
            for (size_t i = 0; i < game.size(); ++i) {
                const uint64_t key = booktable::PositionKey(*board);
                probeKeys.push_back(booktable::LinkedKeyNumber(key));
                for (int r = 0; r < 2; ++r) {
                    const bool mirrored = (i + r) % 2 == 1;
                    const uint64_t k = mirrored ? booktable::PositionKey(*board, true) : key;
                    const Move m = mirrored ? MirrorMove(game[i]) : game[i];
                    insert.Bind(1, booktable::LinkedKeyNumber(k))
                        .Bind(2, int64_t{m})
                        .Bind(3, static_cast<int64_t>(rng() % 100))
                        .Bind(4, static_cast<int64_t>(i + 1));
                    insert.Run();
                    insert.Reset();
                    ++rows;
                }
                uint32_t status = 0;
                CchessTryMove(*board, status, game[i]);
            }
        }
        for (; rows < kRows; ++rows) {
            insert.Bind(1, static_cast<int64_t>(rng() >> 1) / 10000)
                .Bind(2, int64_t{0x5443})
                .Bind(3, int64_t{1})
                .Bind(4, int64_t{1});
            insert.Run();
            insert.Reset();
        }
        insert.Finalize();
        db.Execute("commit transaction;");
    }

    // Ours (the reader as the window uses it) and the reference (one prepared indexed select per
    // position, its rows stepped over, at most 50 as a lookup takes) take turns game by game,
    // so that a machine busy with other work slows both alike. Only the lookups are timed.
    BookReader reader;
    booktable::Database db(bookPath.string(), booktable::Database::Mode::ReadOnly);
    auto select = db.Prepare("select * from ylobk where vkey=?1 limit 50");
    auto board = std::make_unique<RulesBoard>();
    double ours = 0, reference = 0;
    size_t found = 0, bare = 0, next = 0;
    for (const auto& game : games) {
        CchessFen2Board(*board, kStart);
        for (Move move : game) {
            const auto t0 = std::chrono::steady_clock::now();
            found += reader.Lookup(bookPath, *board).size();
            ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            uint32_t status = 0;
            CchessTryMove(*board, status, move);
        }
        const auto t0 = std::chrono::steady_clock::now();
        for (size_t i = 0; i < game.size(); ++i) {
            select.Bind(1, probeKeys[next++]);
            while (select.Step()) bare += static_cast<size_t>(select.Int(2) != 0);
            select.Reset();
        }
        reference += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    select.Finalize();
    reader.Close();

    const double n = static_cast<double>(probeKeys.size());
    std::printf(
        "book probe: %zu positions in a %d-row book: %.0f probes/s (%zu candidates); bare indexed "
        "select: %.0f probes/s (%zu rows); ratio %.2f (aim <= 2)\n",
        probeKeys.size(), kRows, n / ours, found, n / reference, bare, (n / reference) / (n / ours));
    return 0;
}
