/*
 * Builds a small SQLite file laid out like the supplied endgame database, with the FEN and moves
 * columns enciphered, and checks EndgameDatabase against it: the step-level and per-general lists,
 * reading one problem back deciphered, searching by FEN and by source, and behaviour when the file
 * or a table is missing. Each test makes its own database in a fresh scratch folder.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "testdata.h"
#include "training/endgame_db.h"
#include "training/text_cipher.h"

using namespace desk;
namespace fs = std::filesystem;

namespace {

// Stored without the move counters, which is the form FenSearchPart reduces a full FEN to, so a
// search given the full FEN must still match row 1.
constexpr const char* kRookFen = "3k5/9/9/9/9/9/9/9/4R4/4K4 w";

struct ProblemRow {
    int id;
    std::string fen, moves;
    int result;
    std::string source;
    int plies;
};

// A small endgame database laid out like the supplied one, enciphered with the given keys.
void MakeDatabase(const fs::path& file, bool withCategories = true) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    auto exec = [&](const std::string& sql) {
        char* message = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    };
    // The key column is spelled "Id" here: lookups must not depend on its letter case.
    exec("create table 提库 (Id integer primary key, FEN text, 着法 text, 结果 integer, 出处 text, 步数 integer)");
    // Row 3 has result 2, row 4 has 51 plies and row 5 has 0 plies, so none of them is a step
    // level. The rest sort by plies 1, 2, 3, 7 into ids 2, 7, 1, 6. Rows 1 and 3 carry the 关羽
    // section and row 7 the 张飞 one.
    const ProblemRow rows[] = {
        {1, kRookFen, "车五进八", 1, "象棋路边摊:关羽|古谱", 3},
        {2, "4k4/9/9/9/9/9/9/9/9/3RK4 w - - 0 1", "车六进九", 1, "橘中秘", 1},
        {3, "4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1", "", 2, "象棋路边摊:关羽", 5},
        {4, "4k4/9/9/9/9/9/9/9/9/4K4 b - - 0 1", "", 1, "梅花谱", 51},
        {5, "4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 2", "", 1, "梅花谱", 0},
        {6, "5k3/9/9/9/9/9/9/9/9/4K4 w - - 0 1", "", 1, "O'Brien's 谱", 7},
        {7, "3k5/9/9/9/9/9/9/9/9/4K4 w - - 0 1", "", 1, "象棋路边摊:张飞", 2},
    };
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "insert into 提库 values (?, ?, ?, ?, ?, ?)", -1, &insert, nullptr), SQLITE_OK);
    for (const ProblemRow& r : rows) {
        // The same field keys the reader deciphers with; an empty move list is enciphered too, so
        // every row has the same layout.
        const std::string fen = TextCipherEncode(r.fen, FenFieldKey);
        const std::string moves = TextCipherEncode(r.moves, MovesFieldKey);
        sqlite3_bind_int(insert, 1, r.id);
        sqlite3_bind_text(insert, 2, fen.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, moves.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 4, r.result);
        sqlite3_bind_text(insert, 5, r.source.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 6, r.plies);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // Left out for the partial-database test, so that Categories hits a missing table while 提库
    // still works.
    if (withCategories) {
        exec("create table 分类 (分类 text)");
        exec("insert into 分类 values ('古谱'), ('象棋路边摊'), ('橘中秘')");
    }
    // Closed before the reader opens the file, so it sees every row.
    sqlite3_close(db);
}

// Reduces hits to their ids, in the order returned, for direct comparison.
std::vector<std::int32_t> Ids(const std::vector<EndgameSearchHit>& hits) {
    std::vector<std::int32_t> ids;
    for (const auto& hit : hits) ids.push_back(hit.id);
    return ids;
}

}  // namespace

TEST(EndgameDatabase, ListsLevelsAndGeneralsProblemsShortestFirst) {
    testsupport::ScratchDir dir;
    MakeDatabase(dir / "残局大全.db");
    EndgameDatabase db(dir / "残局大全.db");
    // Red wins in 1 to 50 plies only.
    EXPECT_EQ(db.StepLevelIds(), (std::vector<std::int32_t>{2, 7, 1, 6}));
    EXPECT_EQ(db.LastError(), "");
    // Rows 1 (3 plies) and 3 (5 plies) both name 关羽 in their source; the list is ordered shortest
    // first.
    EXPECT_EQ(db.GeneralProblemIds("关羽"), (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(db.GeneralProblemIds("张飞"), (std::vector<std::int32_t>{7}));
    EXPECT_TRUE(db.GeneralProblemIds("赵云").empty());
}

TEST(EndgameDatabase, ReadsAProblemDeciphered) {
    testsupport::ScratchDir dir;
    MakeDatabase(dir / "残局大全.db");
    EndgameDatabase db(dir / "残局大全.db");
    const EndgameProblem p = db.Problem(1);
    EXPECT_TRUE(p.found);
    EXPECT_EQ(p.fen, kRookFen);
    EXPECT_EQ(p.moves, "车五进八");
    EXPECT_EQ(p.result, 1);
    EXPECT_EQ(p.source, "象棋路边摊:关羽|古谱");
    EXPECT_EQ(p.plies, 3);

    // An unknown id is not an error; it gives a problem marked not found with empty text and
    // result 0.
    const EndgameProblem none = db.Problem(999);
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.fen, "");
    EXPECT_EQ(none.moves, "");
    EXPECT_EQ(none.result, 0);
    EXPECT_EQ(db.LastError(), "");
}

TEST(EndgameDatabase, SearchesTheEncipheredFenColumn) {
    // Everything after the side to move is dropped, outer blanks are trimmed, and text that yields
    // no placement gives an empty string.
    EXPECT_EQ(FenSearchPart(std::string(kRookFen) + " - - 0 1"), kRookFen);  // ends in " w"
    EXPECT_EQ(FenSearchPart("   3k5/9 w   "), "3k5/9 w");
    EXPECT_EQ(FenSearchPart("-x"), "");
    // The search term is itself enciphered, so the comparison runs on the stored ciphertext.
    EXPECT_EQ(FenSearchTerm(std::string(kRookFen) + " - - 0 1"), TextCipherEncode(kRookFen, "ratkug"));

    testsupport::ScratchDir dir;
    MakeDatabase(dir / "残局大全.db");
    EndgameDatabase db(dir / "残局大全.db");
    const auto hits = db.SearchFen(std::string(kRookFen) + " - - 0 1");
    ASSERT_EQ(Ids(hits), std::vector<std::int32_t>{1});
    EXPECT_EQ(hits[0].source, "象棋路边摊:关羽|古谱");
}

TEST(EndgameDatabase, SearchesSourcesWithTheTextTakenLiterally) {
    testsupport::ScratchDir dir;
    MakeDatabase(dir / "残局大全.db");
    EndgameDatabase db(dir / "残局大全.db");
    // A substring match on 出处: rows 1 and 3 contain 关羽, row 1 among other text.
    EXPECT_EQ(Ids(db.SearchSource("关羽")), (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(db.SearchSource("橘中秘"), (std::vector<EndgameSearchHit>{{2, "橘中秘"}}));
    // An apostrophe neither ends the pattern nor changes the statement.
    EXPECT_EQ(Ids(db.SearchSource("O'Brien")), std::vector<std::int32_t>{6});
    // The quote-laden text is matched as plain characters, and since no source contains it,
    // nothing comes back.
    EXPECT_TRUE(db.SearchSource("' or '1'='1").empty());
    EXPECT_EQ(db.LastError(), "");
    // Categories come back in the order they were inserted.
    EXPECT_EQ(db.Categories(), (std::vector<std::string>{"古谱", "象棋路边摊", "橘中秘"}));
}

TEST(EndgameDatabase, MissingFileOrTableGivesEmptyResultsAndAnError) {
    testsupport::ScratchDir dir;
    EndgameDatabase absent(dir / "残局大全.db");
    EXPECT_TRUE(absent.StepLevelIds().empty());
    EXPECT_NE(absent.LastError(), "");
    EXPECT_FALSE(absent.Problem(1).found);
    EXPECT_FALSE(fs::exists(dir / "残局大全.db"));  // opened read-only, never created

    MakeDatabase(dir / "partial.db", /*withCategories=*/false);
    EndgameDatabase partial(dir / "partial.db");
    // The missing 分类 table sets an error; the successful list that follows clears it, so LastError
    // reflects only the latest call.
    EXPECT_TRUE(partial.Categories().empty());
    EXPECT_NE(partial.LastError(), "");
    EXPECT_EQ(partial.StepLevelIds().size(), 4u);
    EXPECT_EQ(partial.LastError(), "");
}
