/*
 * Builds and reads back the books that the bookmill tests compare, with each row struct mirroring
 * one table's columns. Each writer opens a new database, creates the table, inserts every row in
 * one transaction and commits. Each reader returns rows in insertion order, so tests can index
 * them by position. Temporaries lists leftover temporary files in a folder, and Le produces
 * little-endian bytes for building binary records by hand.
 */
#pragma once
// Small books for the bookmill tests: own books in the ten-column layout, Cyclone books and
// flat files, written directly so the tests do not depend on the code under test.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "booktable/booktable.h"
#include "formats.h"

namespace fixtures {

struct Row {
    std::string keyText;
    // valid defaults to 1, so a row counts as enabled unless a test says otherwise.
    int64_t move = 0, score = 0, win = 0, draw = 0, loss = 0, valid = 1;
    // An empty optional stands for a missing memo and is read back through TextOrNull, so it stays
    // distinct from an empty string.
    std::optional<std::string> memo;
};

inline void WriteOwnBook(const std::string& path, const std::vector<Row>& rows) {
    booktable::Database db(path, booktable::Database::Mode::Create);
    booktable::PrepareTenColumnBook(db);
    booktable::Transaction transaction(db);
    booktable::Statement insert = db.Prepare(booktable::kTenColumnInsert);
    for (const Row& r : rows) {
        insert.Bind(1, r.keyText).Bind(2, r.move).Bind(3, r.score).Bind(4, r.win).Bind(5, r.draw);
        insert.Bind(6, r.loss).Bind(7, r.valid).Bind(8, r.memo);
        insert.Run();
        // Reset lets the single prepared insert be bound and run again for the next row.
        insert.Reset();
    }
    transaction.Commit();
}

// Rows in table order (by id).
inline std::vector<Row> ReadOwnBook(const std::string& path) {
    booktable::Database db(path, booktable::Database::Mode::ReadOnly);
    // Column 0 is skipped and the fields are read from columns 1 to 8, so this relies on the
    // table's column order.
    booktable::Statement select = db.Prepare("select * from ylobk order by id");
    std::vector<Row> rows;
    while (select.Step()) {
        Row r;
        r.keyText = select.Text(1);
        r.move = select.Int(2);
        r.score = select.Int(3);
        r.win = select.Int(4);
        r.draw = select.Int(5);
        r.loss = select.Int(6);
        r.valid = select.Int(7);
        r.memo = select.TextOrNull(8);
        rows.push_back(r);
    }
    return rows;
}

struct CycloneRow {
    std::string pkey;
    int64_t move = 0, score = 0, win = 0, draw = 0, loss = 0, enable = 1;
};

inline void WriteCycloneBook(const std::string& path, const std::vector<CycloneRow>& rows) {
    booktable::Database db(path, booktable::Database::Mode::Create);
    db.Execute(bookmill::kCycloneCreateTable);
    db.Execute(bookmill::kCycloneCreateIndex);
    booktable::Transaction transaction(db);
    booktable::Statement insert =
        db.Prepare("insert into obk (pkey, move, score, win, draw, lost, enable, flag) values (?,?,?,?,?,?,?,2)");
    for (const CycloneRow& r : rows) {
        insert.Bind(1, r.pkey).Bind(2, r.move).Bind(3, r.score).Bind(4, r.win).Bind(5, r.draw);
        insert.Bind(6, r.loss).Bind(7, r.enable);
        insert.Run();
        insert.Reset();
    }
    transaction.Commit();
}

inline std::vector<CycloneRow> ReadCycloneBook(const std::string& path) {
    booktable::Database db(path, booktable::Database::Mode::ReadOnly);
    booktable::Statement select =
        db.Prepare("select pkey, move, score, win, draw, lost, enable, flag from obk order by rowid");
    std::vector<CycloneRow> rows;
    while (select.Step()) {
        rows.push_back(
            {select.Text(0), select.Int(1), select.Int(2), select.Int(3), select.Int(4), select.Int(5), select.Int(6)});
        // Setting enable to -999, a value no expected row holds, makes any comparison with a row
        // of another flag fail.
        if (select.Int(7) != 2) rows.back().enable = -999;  // flag must always be 2
    }
    return rows;
}

// Names of the folder's files that are temporary files of bookmill (".bookmill-" in the name).
inline std::vector<std::string> Temporaries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // This is a substring match, so the marker may appear anywhere in the name.
        if (name.find(".bookmill-") != std::string::npos) names.push_back(name);
    }
    return names;
}

inline std::string Le(uint64_t value, int bytes) {
    std::string out;
    // The lowest byte comes first, and bytes above the count are dropped. For example, Le(0xA4A7,
    // 2) gives A7 then A4.
    for (int i = 0; i < bytes; ++i, value >>= 8) out += static_cast<char>(value & 0xFF);
    return out;
}

}  // namespace fixtures
