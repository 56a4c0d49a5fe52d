#pragma once
// A small endgame database in the shipped layout (提库 with the position and the moves
// enciphered, 分类 with the category names), for tests of what reads it.
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "training/endgame_db.h"
#include "training/text_cipher.h"

namespace testsupport {

struct EndgameProblem {
    std::string fen;  // as stored: placement and side to move
    std::string moves;
    std::string source;
    int plies = 0;
};

// Writes the problems (result 1 each) and the categories into a new database file; a failure
// fails the calling test.
inline void WriteEndgameDatabase(const std::filesystem::path& file, const std::vector<EndgameProblem>& problems,
                                 const std::vector<std::string>& categories = {}) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "create table 提库 (ID integer primary key, FEN text, 着法 text, 结果 integer, 出处 text, "
                           "步数 integer); create table 分类 (分类 text);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "insert into 提库 (FEN, 着法, 结果, 出处, 步数) values (?, ?, 1, ?, ?)", -1,
                                 &insert, nullptr),
              SQLITE_OK);
    for (const EndgameProblem& p : problems) {
        const std::string fen = desk::TextCipherEncode(p.fen, desk::FenFieldKey),
                          moves = desk::TextCipherEncode(p.moves, desk::MovesFieldKey);
        sqlite3_bind_text(insert, 1, fen.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, moves.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, p.source.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 4, p.plies);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_stmt* category = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "insert into 分类 values (?)", -1, &category, nullptr), SQLITE_OK);
    for (const std::string& name : categories) {
        sqlite3_bind_text(category, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(category), SQLITE_DONE);
        sqlite3_reset(category);
    }
    sqlite3_finalize(category);
    sqlite3_close(db);
}

}  // namespace testsupport
