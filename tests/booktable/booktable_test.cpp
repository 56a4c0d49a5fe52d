/*
 * Checks the book-table layer: Zobrist hashing of rules boards, key and move encodings, and
 * reading books of two SQLite layouts. The static_asserts bind booktable's board offsets to
 * desk::RulesBoard, which PositionKey reads. Helpers build zeroed boards and place pieces on the
 * padded 16-wide square array. The BookFile tests create real book files through Database,
 * PrepareTenColumnBook and CreateLinkedTextBook, then read them back with ReadBookRow and
 * ReadMemo.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <type_traits>

#include "booktable/board_layout.h"
#include "booktable/booktable.h"
#include "core/rules.h"
#include "testdata.h"

using namespace booktable;

// The book table reads the rules library's board through its own layout: the two must agree.
static_assert(offsetof(desk::RulesBoard, side) == kBoardSideOffset);
static_assert(sizeof(desk::RulesBoard::side) == sizeof(std::int32_t));
static_assert(offsetof(desk::RulesBoard, squares) == kBoardSquaresOffset);
// Because sizeof equals the count, the squares are one byte each.
static_assert(sizeof(desk::RulesBoard::squares) == kBoardSquareCount);
// offsetof is only well defined for standard-layout types, which the asserts above rely on.
static_assert(std::is_standard_layout_v<desk::RulesBoard>);

namespace {

// The whole board is zeroed, so every square is empty and all other fields are 0. Only side is set
// afterwards.
std::unique_ptr<desk::RulesBoard> EmptyBoard(int side) {
    auto board = std::make_unique<desk::RulesBoard>();
    std::memset(board.get(), 0, sizeof(desk::RulesBoard));
    board->side = side;
    return board;
}

// Rank r (0 to 9) and file f (0 to 8) map into a 16-wide array with a 3-square border. For
// example, (0,0) is 51 and (9,8) is 203.
void Put(desk::RulesBoard& board, int r, int f, int piece) {
    board.squares[(3 + f) + 16 * (3 + r)] = static_cast<uint8_t>(piece);
}

// Gives the table slot for square (r,f) and piece type t (0 to 13). 90 squares times 14 types make
// 1260 slots, and (0,1,7) gives 21.
size_t Index(int r, int f, int t) { return static_cast<size_t>((r * 9 + f) * 14 + t); }

}  // namespace

TEST(ZobristTable, KeepsTheTellingRowsAndIsDistinct) {
    const auto& table = ZobristTable();
    EXPECT_EQ(table[Index(0, 0, 0)], 0x18D91DC3523B5FB1ULL);
    EXPECT_EQ(table[Index(0, 0, 13)], 0x8AE45B06CB315DD9ULL);
    EXPECT_EQ(table[Index(0, 1, 0)], 0xE118A157278E0A46ULL);
    EXPECT_EQ(table[Index(0, 1, 7)], 0x981F74B4CD46EA09ULL);
    EXPECT_EQ(table[Index(0, 1, 13)], 0xE6019D35966FE4B6ULL);
    std::set<uint64_t> values(table.begin(), table.end());
    // All 1260 entries are distinct and none is zero.
    EXPECT_EQ(values.size(), 1260u);
    EXPECT_EQ(values.count(0), 0u);
}

TEST(ZobristTable, IsTheSameTableForever) {
    // Books are keyed with this table; any change makes every stored book unreadable.
    uint64_t digest = 0xCBF29CE484222325ULL;  // FNV-1a over the little-endian bytes
    for (uint64_t value : ZobristTable()) {
        for (int byte = 0; byte < 8; ++byte) {
            digest ^= (value >> (8 * byte)) & 0xFF;
            digest *= 0x100000001B3ULL;
        }
    }
    EXPECT_EQ(digest, 0x0235FE1B2FA9101EULL) << std::hex << digest;
    // Slot 28 is Index(0,2,0), and 1259 is the last slot.
    EXPECT_EQ(ZobristTable()[28], 0x91811380415391EBULL) << std::hex << ZobristTable()[28];
    EXPECT_EQ(ZobristTable()[1259], 0x43191D77292238C5ULL) << std::hex << ZobristTable()[1259];
}

TEST(PieceTypeIndex, FollowsTheTableText) {
    // Gives the expected type for each piece code from 0 to 47 in order. Codes 0 to 15 have none
    // (-1), and codes outside 0 to 47 also give -1.
    const char* text =
        "-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,0,1,1,2,2,3,3,4,4,5,5,6,6,6,6,6,7,8,8,9,9,"
        "10,10,11,11,12,12,13,13,13,13,13";
    std::stringstream in(text);
    std::string item;
    int piece = 0;
    while (std::getline(in, item, ',')) {
        SCOPED_TRACE(piece);
        EXPECT_EQ(PieceTypeIndex(piece), std::stoi(item));
        ++piece;
    }
    EXPECT_EQ(piece, 48);
    EXPECT_EQ(PieceTypeIndex(-1), -1);
    EXPECT_EQ(PieceTypeIndex(48), -1);
    EXPECT_EQ(PieceTypeIndex(255), -1);
}

TEST(PositionKey, EmptyBoardAndSingleTellingPieces) {
    // An empty board keys to 0 when side is 1. When side is 0, kSideKey is XORed in.
    EXPECT_EQ(PositionKey(*EmptyBoard(1)), 0u);
    EXPECT_EQ(PositionKey(*EmptyBoard(0)), kSideKey);
    // TenColumn prints the key unsigned. LinkedText prints it signed, which here is negative.
    EXPECT_EQ(KeyText(kSideKey, Layout::TenColumn), "11587246140411948888");
    EXPECT_EQ(KeyText(kSideKey, Layout::LinkedText), "-6859497933297602728");

    auto board = EmptyBoard(1);
    Put(*board, 0, 0, 32);  // black king on a9 (type 7)
    Put(*board, 0, 1, 47);  // black pawn on b9 (type 13)
    // The key is the XOR of each piece's slot. The second constant is
    // ZobristTable()[Index(0,1,13)], checked in the first ZobristTable test.
    EXPECT_EQ(PositionKey(*board), 0x9FD5521C01541D2FULL ^ 0xE6019D35966FE4B6ULL);
    // Mirrored, the pieces count as standing on i9 and h9.
    EXPECT_EQ(PositionKey(*board, true), ZobristTable()[Index(0, 8, 7)] ^ ZobristTable()[Index(0, 7, 13)]);
}

// Each piece on the mirror board stands on file 8-f. The NE line shows the placement is not
// symmetric, so the equalities are not trivial.
TEST(PositionKey, MirrorImageHasTheMirroredKey) {
    // A scattered middle-game placement, every piece type, both sides to move.
    const struct {
        int r, f, piece;
    } pieces[] = {
        {0, 4, 32}, {0, 3, 33}, {2, 1, 37}, {3, 0, 43}, {4, 6, 41}, {6, 2, 27}, {7, 7, 25},
        {9, 4, 16}, {9, 5, 17}, {9, 2, 19}, {8, 6, 21}, {9, 8, 23}, {5, 8, 35}, {1, 1, 39},
    };
    for (int side : {0, 1}) {
        SCOPED_TRACE(side);
        auto board = EmptyBoard(side);
        auto mirror = EmptyBoard(side);
        for (const auto& p : pieces) {
            Put(*board, p.r, p.f, p.piece);
            Put(*mirror, p.r, 8 - p.f, p.piece);
        }
        EXPECT_EQ(PositionKey(*board), PositionKey(*mirror, true));
        EXPECT_EQ(PositionKey(*mirror), PositionKey(*board, true));
        EXPECT_NE(PositionKey(*board), PositionKey(*mirror));
    }
}

// LinkedText treats the signed key as a number with four decimal places, drops the point and
// strips trailing zeros from the fraction. For example, 1234567890 is 123456.7890, which becomes
// "123456789". -5 is -0.0005, which becomes "-00005". LinkedKeyNumber parses that text.
TEST(KeyText, BothForms) {
    const struct {
        uint64_t key;
        const char* ten;
        const char* linked;
    } cases[] = {
        {0, "0", "0"},
        {1234567890, "1234567890", "123456789"},
        {20000, "20000", "2"},
        {12345000, "12345000", "12345"},  // trailing zeros of the fraction go, the others stay
        {10000100, "10000100", "100001"},
        {static_cast<uint64_t>(-5), "18446744073709551611", "-00005"},
        {static_cast<uint64_t>(-50), "18446744073709551566", "-0005"},
        {static_cast<uint64_t>(-1), "18446744073709551615", "-00001"},
        {static_cast<uint64_t>(-123450000), "18446744073586101616", "-12345"},
        {0x8000000000000000ULL, "9223372036854775808", "-9223372036854775808"},
        {0x7FFFFFFFFFFFFFFFULL, "9223372036854775807", "9223372036854775807"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ten);
        EXPECT_EQ(KeyText(c.key, Layout::TenColumn), c.ten);
        EXPECT_EQ(KeyText(c.key, Layout::LinkedText), c.linked);
        EXPECT_EQ(LinkedKeyNumber(c.key), std::stoll(c.linked));
    }
    // The number is the text read back, for every fraction and for keys of either sign.
    std::mt19937_64 rng(99);
    for (uint64_t fraction = 0; fraction < 10000; ++fraction) {
        for (const uint64_t key : {rng() / 10000 * 10000 + fraction, ~(rng() / 10000 * 10000 + fraction) + 1}) {
            ASSERT_EQ(LinkedKeyNumber(key), std::stoll(KeyText(key, Layout::LinkedText))) << key;
        }
    }
}

TEST(ReadMove, SwapsTheLowBytesOfTheTenColumnForm) {
    // h2e2 as a Move is source 0xA7 + 256 x destination 0xA4; the ten-column row stores 0xA7A4.
    EXPECT_EQ(ReadMove(0xA7A4, Layout::TenColumn), 0xA4A7);
    EXPECT_EQ(ReadMove(0xA4A7, Layout::LinkedText), 0xA4A7);
    // The two low bytes are swapped, the third byte is kept and the fourth is cleared. LinkedText
    // moves pass through unchanged.
    EXPECT_EQ(ReadMove(0xAB123456, Layout::TenColumn), 0x125634);  // third byte kept, fourth cleared
    EXPECT_EQ(ReadMove(0x123456, Layout::LinkedText), 0x123456);
}

class BookFile : public ::testing::Test {
protected:
    testsupport::ScratchDir dir;
    // Each test gets its own scratch directory, so book.obk starts absent.
    std::string path = (dir / "book.obk").string();
};

TEST_F(BookFile, TenColumnBookIsPreparedOnceAndRecognisedWithoutRowOne) {
    {
        // Scoped so the created database closes before the file is opened again below.
        Database db(path, Database::Mode::Create);
        PrepareTenColumnBook(db);
        Statement schema = db.Prepare("select sql from sqlite_master where name='ylobk'");
        ASSERT_TRUE(schema.Step());
        EXPECT_EQ(schema.Text(0),
                  "CREATE TABLE ylobk([id] INTEGER PRIMARY KEY AUTOINCREMENT, [vkey] TEXT   , "
                  "[vmove] INTEGER, [vscore] INTEGER, [vwin] INTEGER, [vdraw] INTEGER, "
                  "[vlost] INTEGER, [vvalid] INTEGER, [vmemo] TEXT, [vindex] INTEGER)");
        EXPECT_EQ(db.QueryInt("select count(*) from sqlite_master where name='idxkey'"), 1);
        EXPECT_EQ(db.QueryInt("PRAGMA page_size"), 4096);
        // Rows 1 and 2 are gone: the layout shows in the column count alone.
        db.Execute(
            "insert into ylobk values (NULL, '1', 2, 3, 4, 5, 6, 1, NULL, 0);"
            "insert into ylobk values (NULL, '1', 2, 3, 4, 5, 6, 1, NULL, 0);"
            "insert into ylobk values (NULL, '7', 2, 3, 4, 5, 6, 1, NULL, 0);"
            "delete from ylobk where id < 3;");
        EXPECT_EQ(DetectLayout(db), Layout::TenColumn);
    }
    // Opens with the default mode. PrepareTenColumnBook must leave the table, and its one row, in
    // place.
    Database again(path);
    PrepareTenColumnBook(again);  // an existing book keeps its rows
    EXPECT_EQ(again.QueryInt("select count(*) from ylobk"), 1);
}

TEST_F(BookFile, LinkedTextBookAndMissingTable) {
    Database db(path, Database::Mode::Create);
    // Without a ylobk table, the layout cannot be told and an SqliteError is thrown.
    EXPECT_THROW(DetectLayout(db), SqliteError);
    CreateLinkedTextBook(db);
    EXPECT_EQ(DetectLayout(db), Layout::LinkedText);
}

TEST_F(BookFile, ReadsRowsOfBothLayouts) {
    Database db(path, Database::Mode::Create);
    PrepareTenColumnBook(db);
    Statement insert = db.Prepare(kTenColumnInsert);
    insert.Bind(1, KeyText(kSideKey, Layout::TenColumn)).Bind(2, int64_t{0xA7A4}).Bind(3, int64_t{-12});
    insert.Bind(4, int64_t{5}).Bind(5, int64_t{6}).Bind(6, int64_t{7}).Bind(7, int64_t{1});
    insert.Bind(8, std::string_view("中炮 'opening'"));
    insert.Run();
    // Reset keeps the earlier bindings, so the second row repeats the first except for a NULL
    // memo, which ReadMemo returns as "".
    insert.Reset();
    insert.BindNull(8);
    insert.Run();

    Statement rows = db.Prepare("select * from ylobk where vkey=? order by id");
    rows.Bind(1, std::string_view("11587246140411948888"));
    ASSERT_TRUE(rows.Step());
    BookRow row = ReadBookRow(db, rows, Layout::TenColumn);
    EXPECT_EQ(row.id, 1);
    // The stored 0xA7A4 reads back with its low bytes swapped.
    EXPECT_EQ(row.move, 0xA4A7);
    EXPECT_EQ(row.score, -12);
    EXPECT_EQ(row.win, 5);
    EXPECT_EQ(row.draw, 6);
    EXPECT_EQ(row.loss, 7);
    EXPECT_EQ(row.valid, 1);
    EXPECT_EQ(row.index, 0);
    EXPECT_EQ(row.memo, "中炮 'opening'");
    ASSERT_TRUE(rows.Step());
    EXPECT_EQ(ReadMemo(db, rows, Layout::TenColumn), "");

    Database linked((dir / "linked.obk").string(), Database::Mode::Create);
    CreateLinkedTextBook(linked);
    // The builder's key text, unquoted in SQL, is the number LinkedKeyNumber gives.
    const uint64_t key = static_cast<uint64_t>(-1234500000LL);
    linked.Execute(
        "insert into ltext values (3, '2026 build');"
        "insert into ylobk values (1, " +
        KeyText(key, Layout::LinkedText) +
        ", 42151, 7, 1, 2, 3, 3, 4);"
        "insert into ylobk values (2, 5, 42151, 7, 1, 2, 3, 9, 4);");
    Statement linkedRows = linked.Prepare("select * from ylobk where vkey=?");
    linkedRows.Bind(1, LinkedKeyNumber(key));
    ASSERT_TRUE(linkedRows.Step());
    row = ReadBookRow(linked, linkedRows, Layout::LinkedText);
    EXPECT_EQ(row.move, 42151);
    EXPECT_EQ(row.valid, 3);
    EXPECT_EQ(row.index, 4);
    // The memo comes from the ltext row whose id is the value row.valid reports: 3 here and 9 for
    // the orphan.
    EXPECT_EQ(row.memo, "2026 build");
    Statement orphan = linked.Prepare("select * from ylobk where id=2");
    ASSERT_TRUE(orphan.Step());
    EXPECT_EQ(ReadMemo(linked, orphan, Layout::LinkedText), "");  // no ltext row 9
}
