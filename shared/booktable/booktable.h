#pragma once
// The opening-book table `ylobk` shared by chessdesk and bookmill: its two layouts, the 64-bit
// position key and its text forms, and the readers of one book row.
//
// TenColumnLayout (made by bookmill): id, vkey TEXT (unsigned decimal key), vmove (destination +
// 256 x source), vscore, vwin, vdraw, vlost, vvalid (enabled flag), vmemo (UTF-8), vindex (0).
// LinkedTextLayout (made by chessdesk's book builder): id, vkey INTEGER (signed key / 10000 with
// the decimal point dropped), vmove (a Move), vscore, vwin, vdraw, vlost, vvalid (id of the
// `ltext` row describing the build), vindex (ply index). The layouts differ in column count.
#include <array>
#include <cstdint>
#include <string>

#include "booktable/sqlite.h"

namespace desk {
struct RulesBoard;
}

namespace booktable {

enum class Layout { TenColumn, LinkedText };

// ---- Position keys ----

inline constexpr int kZobristEntries = 1260;  // 10 rows x 9 files x 14 piece types
inline constexpr uint64_t kSideKey = 0xA0CE2AF90C452F58ULL;

// Index ((r * 9) + f) * 14 + t: r = row from the top (0 = black's back rank), f = file from the
// left, t = PieceTypeIndex. The same values in every program and every version, forever: books
// written with other values are not found.
const std::array<uint64_t, kZobristEntries>& ZobristTable();

// 0..6 red king, advisor, bishop, knight, rook, cannon, pawn; 7..13 the same for black;
// -1 for 0..15 (no piece) and for numbers outside 0..47.
int PieceTypeIndex(int pieceNumber);

// The key of the board's position; with mirrored, as if every piece stood on file 8 - f.
// Red to move adds (XOR) the SideKey.
uint64_t PositionKey(const desk::RulesBoard& board, bool mirrored = false);

// The vkey text of a key. TenColumn: unsigned decimal ("11587246140411948888").
// LinkedText: the signed key divided by 10000 written without its decimal point and without
// trailing zeros of the fraction ("-00005" for -5, "2" for 20000, "123456789" for 1234567890).
std::string KeyText(uint64_t key, Layout layout);
// The integer the LinkedText key text reads as when stored unquoted (what the vkey column holds).
int64_t LinkedKeyNumber(uint64_t key);

// ---- Moves and rows ----

// TenColumn stores destination + 256 x source: swap the two low bytes and clear the highest one
// (the third byte is kept). LinkedText stores the Move as it is.
int32_t ReadMove(int64_t vmove, Layout layout);

struct BookRow {
    int32_t id = 0;
    int32_t move = 0;  // in the program's own encoding, after ReadMove
    int32_t score = 0;
    int32_t win = 0;
    int32_t loss = 0;
    int32_t draw = 0;
    int32_t valid = 0;  // TenColumn: enabled flag; LinkedText: id of the ltext row
    std::string memo;
    int32_t index = 0;
};

// ---- Tables ----

// Statements of the TenColumnLayout, run in this order by PrepareTenColumnBook.
inline constexpr const char* kTenColumnOpenPragmas[] = {
    "PRAGMA case_sensitive_like = 1;",
    "PRAGMA temp_store = 2;",
};
inline constexpr const char* kTenColumnNewFileStatements[] = {
    "PRAGMA page_size = 4096;",
    "PRAGMA default_cache_size = 8000;",
    "PRAGMA count_changes = 0;",
    "PRAGMA synchronous = 0;",
    "create table ylobk([id] INTEGER PRIMARY KEY AUTOINCREMENT, [vkey] TEXT   , [vmove] INTEGER, "
    "[vscore] INTEGER, [vwin] INTEGER, [vdraw] INTEGER, [vlost] INTEGER, [vvalid] INTEGER, "
    "[vmemo] TEXT, [vindex] INTEGER);",
    "create index idxkey on ylobk(vkey);",
};
// The own-book insert of the ten columns in table order: key text, move, score, win, draw, loss,
// valid and memo bound as parameters 1..8; automatic id, index 0.
inline constexpr const char* kTenColumnInsert = "insert into ylobk values (NULL, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 0);";

inline constexpr const char* kLinkedTextCreateStatements[] = {
    "CREATE TABLE ltext (id INTEGER PRIMARY KEY, lma TEXT)",
    "CREATE TABLE ylobk ([id] INTEGER PRIMARY KEY, [vkey] INTEGER, [vmove] INTEGER, "
    "[vscore] INTEGER, [vwin] INTEGER, [vdraw] INTEGER, [vlost] INTEGER, [vvalid] INTEGER, "
    "[vindex] INTEGER)",
};

// The two pragmas every open runs, then the table test; when ylobk is absent the new-file
// pragmas, the table and its key index.
void PrepareTenColumnBook(Database& db);
// Creates ltext and ylobk of the LinkedTextLayout in an empty database.
void CreateLinkedTextBook(Database& db);

// TenColumn when "select * from ylobk where id=1" has exactly ten result columns (whether or
// not a row 1 exists), else LinkedText. Throws SqliteError when there is no ylobk table.
Layout DetectLayout(Database& db);

// The memo of the current row of a "select * from ylobk ..." statement. TenColumn: vmemo, empty
// when NULL. LinkedText: the lma of the ltext row whose id is vvalid, empty when none.
std::string ReadMemo(Database& db, const Statement& row, Layout layout);
// The whole current row of a "select * from ylobk ..." statement, columns taken by name.
BookRow ReadBookRow(Database& db, const Statement& row, Layout layout);

}  // namespace booktable
