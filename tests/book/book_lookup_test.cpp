/*
 * Tests how opening-book rows are found for a position, ranked, and turned into text, menus and
 * move choices. BookReader::Lookup reads the rows stored under a position's key and under its
 * mirrored key, from a book in either layout, and returns mirrored rows with mirrored moves.
 * SortBookRows ranks the rows by score. OpeningBook keeps the active book and the last candidates,
 * fills an AnalysisEntrySink with one line per candidate, and picks or marks moves from those
 * candidates.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "book/book_lookup.h"
#include "book_fixture.h"
#include "testdata.h"

using namespace desk;
using bookfix::Board;
using bookfix::BookMaker;
using bookfix::M;
using bookfix::Row;
using booktable::Layout;

namespace {

// A row with only its id, move and score set, for the sorting and choosing tests.
BookRow Scored(int id, Move move, int score) {
    BookRow row;
    row.id = id;
    row.move = move;
    row.score = score;
    return row;
}

// After 炮二平五 black is to move and the position is not symmetric.
constexpr const char* kAfterH2E2 = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b - - 0 1";

// Each test gets its own scratch folder and book path, and runs once per layout.
class LookupBothLayouts : public ::testing::TestWithParam<Layout> {
protected:
    testsupport::ScratchDir dir;
    std::string path = (dir / "book.obk").string();
};

std::vector<Move> Moves(const std::vector<BookRow>& rows) {
    std::vector<Move> moves;
    for (const auto& r : rows) moves.push_back(r.move);
    return moves;
}

// Records what OpeningBook hands to the panel. Entries start as one engine line so a test can see
// whether they were replaced, and the counters show how often each call came.
class FakePanel : public AnalysisEntrySink {
public:
    void ReplaceEntries(const std::vector<std::string>& entries) override {
        this->entries = entries;
        ++replaced;
    }
    void Redraw() override { ++redrawn; }
    std::vector<std::string> entries{"engine line"};
    int replaced = 0, redrawn = 0;
};

}  // namespace

TEST_P(LookupBothLayouts, StartPositionAnswersWithTheStoredMoveAndItsMirror) {
    auto start = Board(bookfix::kStartFen);
    {
        // The block ends the maker's lifetime before the reader opens the file.
        BookMaker book(path, GetParam());
        book.Add(booktable::PositionKey(*start), {M("h2e2"), 7, 3, 1, 1, "中炮"});
    }
    BookReader reader;
    // The start position is its own mirror image, so the one row is found under both keys. It
    // comes back twice: the second time with its move mirrored from h2e2 to b2e2, and with the
    // same counts and memo.
    const auto rows = reader.Lookup(path, *start);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Moves(rows), (std::vector<Move>{M("h2e2"), M("b2e2")}));
    for (const auto& r : rows) {
        EXPECT_EQ(r.score, 7);
        EXPECT_EQ(r.win, 3);
        EXPECT_EQ(r.draw, 1);
        EXPECT_EQ(r.loss, 1);
        EXPECT_EQ(r.memo, "中炮");
    }
}

TEST_P(LookupBothLayouts, TakesAtMostFiftyRowsDirectRowsFirst) {
    auto board = Board(kAfterH2E2);
    const uint64_t direct = booktable::PositionKey(*board), mirrored = booktable::PositionKey(*board, true);
    ASSERT_NE(direct, mirrored);
    {
        BookMaker book(path, GetParam());
        // Sixty direct rows with distinct moves and score 1, then ten mirrored rows with the
        // better score 9.
        for (int i = 0; i < 60; ++i) book.Add(direct, {MakeMove(0x33 + i, 0x44), 1, 0, 0, 0, ""});
        for (int i = 0; i < 10; ++i) book.Add(mirrored, {MakeMove(0x53, 0x64 + i), 9, 0, 0, 0, ""});
    }
    BookReader reader;
    const auto rows = reader.Lookup(path, *board);
    // The cap of fifty is taken from the rows in read order, direct rows first, before they are
    // ranked by score.
    ASSERT_EQ(rows.size(), 50u);
    // The direct key alone fills the list; no mirrored row gets in, however good.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(rows[static_cast<size_t>(i)].move, MakeMove(0x33 + i, 0x44)) << i;
}

TEST_P(LookupBothLayouts, EqualScoresKeepReadOrderAndMirroredRowsFollow) {
    auto board = Board(kAfterH2E2);
    const uint64_t direct = booktable::PositionKey(*board), mirrored = booktable::PositionKey(*board, true);
    {
        BookMaker book(path, GetParam());
        book.Add(mirrored, {M("b9c7"), 5, 1, 0, 0, "m1"});
        book.Add(direct, {M("h9g7"), 5, 1, 0, 0, "d1"});
        book.Add(direct, {M("b9c7"), 2, 1, 0, 0, "d2"});
        book.Add(mirrored, {M("h7e7"), 8, 1, 0, 0, "m2"});
        book.Add(direct, {M("c6c5"), 5, 1, 0, 0, "d3"});
    }
    BookReader reader;
    const auto rows = reader.Lookup(path, *board);
    std::vector<std::string> memos;
    for (const auto& r : rows) memos.push_back(r.memo);
    // Read order is d1, d2, d3, then m1, m2. A stable sort by falling score gives m2 (8), then d1,
    // d3, m1 (5) in read order, then d2 (2).
    EXPECT_EQ(memos, (std::vector<std::string>{"m2", "d1", "d3", "m1", "d2"}));
    EXPECT_EQ(rows[0].move, M("b7e7"));  // mirrored rows come back mirrored
    // rows[3] is m1, stored as b9c7 and returned as h9g7.
    EXPECT_EQ(rows[3].move, M("h9g7"));
}

INSTANTIATE_TEST_SUITE_P(Layouts, LookupBothLayouts, ::testing::Values(Layout::TenColumn, Layout::LinkedText),
                         [](const auto& info) {
                             return info.param == Layout::TenColumn ? std::string("TenColumn")
                                                                    : std::string("LinkedText");
                         });

TEST(BookLookup, LinkedRowWithoutItsTextIsNotFound) {
    testsupport::ScratchDir dir;
    const std::string path = (dir / "book.obk").string();
    auto start = Board(bookfix::kStartFen);
    {
        BookMaker book(path, Layout::LinkedText);
        book.Add(booktable::PositionKey(*start), {M("h2e2"), 3, 1, 0, 0, "说明"});
        // The g3g4 row points at text id 42, which no ltext row has, so it is left out despite
        // having the best score.
        book.AddLinked(booktable::PositionKey(*start), {M("g3g4"), 9, 1, 0, 0, ""}, 42);
    }
    BookReader reader;
    EXPECT_EQ(Moves(reader.Lookup(path, *start)), (std::vector<Move>{M("h2e2"), M("b2e2")}));
}

TEST(BookLookup, MissingForeignOrTablelessFilesGiveNothing) {
    testsupport::ScratchDir dir;
    auto start = Board(bookfix::kStartFen);
    BookReader reader;
    EXPECT_TRUE(reader.Lookup(dir / "absent.obk", *start).empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "absent.obk"));  // probing never creates a book

    // A file of 4096 equal bytes, which is not a database.
    testsupport::WriteFileBytes(dir / "foreign.obk", std::string(4096, '\x5a'));
    EXPECT_TRUE(reader.Lookup(dir / "foreign.obk", *start).empty());
    testsupport::WriteFileBytes(dir / "empty.obk", "");
    EXPECT_TRUE(reader.Lookup(dir / "empty.obk", *start).empty());
    {
        booktable::Database db((dir / "other.obk").string(), booktable::Database::Mode::Create);
        // A database that has tables, but none that belong to a book.
        db.Execute("create table notes(x)");
    }
    EXPECT_TRUE(reader.Lookup(dir / "other.obk", *start).empty());
    EXPECT_TRUE(reader.Lookup(dir.path(), *start).empty());  // a folder

    // A book that appears later under a name that failed before is read.
    {
        BookMaker book((dir / "absent.obk").string(), Layout::LinkedText);
        book.Add(booktable::PositionKey(*start), {M("h2e2"), 1, 1, 0, 0, "x"});
    }
    // The earlier failure under this name is not remembered. The book made later is read and
    // answers with its row and that row's mirror.
    EXPECT_EQ(reader.Lookup(dir / "absent.obk", *start).size(), 2u);
}

TEST(BookLookup, ABookReplacedUnderTheSameNameIsReadAfresh) {
    testsupport::ScratchDir dir;
    auto start = Board(bookfix::kStartFen);
    const uint64_t key = booktable::PositionKey(*start);
    {
        BookMaker a((dir / "a.obk").string(), Layout::TenColumn);
        a.Add(key, {M("h2e2"), 1, 0, 0, 0, "a"});
    }
    {
        BookMaker b((dir / "b.obk").string(), Layout::LinkedText);
        b.Add(key, {M("c3c4"), 1, 0, 0, 0, "b"});
    }
    BookReader reader;
    EXPECT_EQ(reader.Lookup(dir / "a.obk", *start).at(0).memo, "a");
    // The same reader must now find a linked-text book where it read a ten-column one before.
    std::filesystem::rename(dir / "b.obk", dir / "a.obk");
    const auto rows = reader.Lookup(dir / "a.obk", *start);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].memo, "b");
    EXPECT_EQ(rows[0].move, M("c3c4"));
}

TEST(BookLookup, SortIsStableByScore) {
    std::vector<BookRow> rows;
    for (int score : {1, 5, 3, 5, -2, 3}) rows.push_back(Scored(static_cast<int>(rows.size()), 0, score));
    SortBookRows(rows);
    std::vector<int> order;
    for (const auto& r : rows) order.push_back(r.id);
    // Scores 1, 5, 3, 5, -2, 3 for ids 0 to 5 sort to 5, 5, 3, 3, 1, -2. Equal scores keep their
    // first order, giving ids 1, 3, 2, 5, 0, 4.
    EXPECT_EQ(order, (std::vector<int>{1, 3, 2, 5, 0, 4}));
}

TEST(BookStatsText, AlignRightAndRate) {
    struct Case {
        std::string text;
        int width;
        std::string want;
    };
    for (const Case& c : std::vector<Case>{{"52.5", 5, " 52.5"},
                                           {"100.0", 5, "100.0"},
                                           {"-5", 6, "    -5"},
                                           {"123456", 5, "12..."},
                                           {"1234567", 6, "123..."},
                                           {"", 3, "   "}})
        EXPECT_EQ(AlignRight(c.text, c.width), c.want) << c.text;
    EXPECT_EQ(AlignRight(int64_t{-1234567}, 6), "-12...");

    struct Rate {
        int w, d, l;
        const char* want;
    };
    for (const Rate& r : std::vector<Rate>{{1, 0, 1, "50.0"},
                                           {1, 0, 19, "05.0"},
                                           {1, 0, 0, "100.0"},
                                           {0, 3, 1, "00.0"},
                                           {1, 2, 0, "33.3"},
                                           {2, 1, 0, "66.7"},
                                           {1, 15, 0, "06.3"},
                                           {1, 7, 0, "12.5"}})
        EXPECT_EQ(WinRateText(r.w, r.d, r.l), r.want) << r.w << "/" << r.d << "/" << r.l;
}

TEST(BookStatsText, EntryLinesInEachNotation) {
    auto start = Board(bookfix::kStartFen);
    BookRow known{0, M("h2e2"), 3, 1, 1, 0, 0, "中炮", 0};  // win 1, loss 1, draw 0
    // Notations 0, 1 and 2 spell the move in Chinese, in WXF, and in upper-case ICCS with a dash.
    // The fields are joined by '|' and the line ends in CR LF.
    EXPECT_EQ(BookEntryText(known, *start, 0), "炮二平五|胜率: 50.0%|分:     3|胜:    1|和:    0|负:    1|中炮\r\n");
    EXPECT_EQ(BookEntryText(known, *start, 1), "C2.5|胜率: 50.0%|分:     3|胜:    1|和:    0|负:    1|中炮\r\n");
    EXPECT_EQ(BookEntryText(known, *start, 2), "H2-E2|胜率: 50.0%|分:     3|胜:    1|和:    0|负:    1|中炮\r\n");
    BookRow unknown{0, M("b0c2"), -12, 0, 0, 0, 0, "", 0};
    // With no wins, draws or losses, the rate and all three counts show the unknown marker instead
    // of zeros.
    EXPECT_EQ(BookEntryText(unknown, *start, 0), "马八进七|胜率: 未知%|分:   -12|胜: 未知|和: 未知|负: 未知|\r\n");
    BookRow huge{0, M("h2e2"), 12345678, 123456, 2, 0, 0, "", 0};
    // Values wider than their fields are cut with dots: score 12345678 in six columns becomes
    // "123...", and win 123456 in five becomes "12...".
    EXPECT_EQ(BookEntryText(huge, *start, 0), "炮二平五|胜率:100.0%|分:123...|胜:12...|和:    0|负:    2|\r\n");
}

TEST(OpeningBook, StatsReplaceTheEntriesBestNewestOnlyWhenTheBookKnowsThePosition) {
    testsupport::ScratchDir dir;
    auto start = Board(bookfix::kStartFen);
    {
        BookMaker book((dir / "my.obk").string(), Layout::LinkedText);
        book.Add(booktable::PositionKey(*start), {M("h2e2"), 9, 2, 0, 0, "a"});
        book.Add(booktable::PositionKey(*start), {M("c3c4"), 4, 0, 0, 0, "b"});
    }
    OpeningBook ob(dir.path());
    ob.ApplyStartupDefault();
    EXPECT_EQ(ob.ActiveBook(), "鹤溪开局库.OBK");
    ob.SetActiveBook("my.obk");
    FakePanel panel;
    ob.BookStats(*start, 2, panel);
    ASSERT_EQ(ob.Candidates().size(), 4u);  // h2e2, b2e2 (9); c3c4, g3g4 (4)
    EXPECT_EQ(ob.Candidates()[0].move, M("h2e2"));
    ASSERT_EQ(panel.entries.size(), 4u);
    EXPECT_EQ(panel.entries.front().substr(0, 5), "G3-G4");
    // The panel lists the candidates in reverse, worst first and best last, and the book's stats
    // text is that best line.
    EXPECT_EQ(panel.entries.back().substr(0, 5), "H2-E2");
    EXPECT_EQ(ob.BookStatsText(), panel.entries.back());

    // A position the book does not know: candidates and text empty, the engine's lines stay.
    auto other = Board(kAfterH2E2);
    panel.entries = {"engine line"};
    ob.BookStats(*other, 0, panel);
    EXPECT_TRUE(ob.Candidates().empty());
    EXPECT_EQ(ob.BookStatsText(), "");
    EXPECT_EQ(panel.entries, (std::vector<std::string>{"engine line"}));
    // The unknown position does not replace the panel's entries, so the count stays at the one
    // earlier call.
    EXPECT_EQ(panel.replaced, 1);

    // No book chosen: nothing is looked up and the candidates are left as they were.
    ob.BookStats(*start, 0, panel);
    ob.SetActiveBook("");
    EXPECT_EQ(ob.BookLookup(*other), 0);
    // With no active book, the lookup returns 0 and leaves the earlier candidates in place.
    EXPECT_EQ(ob.Candidates().size(), 4u);
}

TEST(OpeningBook, BookMoveIsDrawnFromTheFirstTenAndHintsShowEight) {
    std::vector<BookRow> rows;
    for (int i = 0; i < 12; ++i) rows.push_back(Scored(i, 1000 + i, 50 - i));
    std::vector<Move> drawn;
    // The source's value times the number of rows taken (at most ten) picks the index, so (k +
    // 0.5) / 10 picks row k.
    for (int k = 0; k < 10; ++k) drawn.push_back(ChooseBookMove(rows, [k] { return (k + 0.5) / 10.0; }));
    EXPECT_EQ(drawn, (std::vector<Move>{1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009}));
    EXPECT_EQ(ChooseBookMove(rows, [] { return 0.9999999; }), 1009);
    EXPECT_EQ(ChooseBookMove(rows, [] { return 1.0; }), 1009);  // a source that misbehaves stays in range
    rows.resize(3);
    // With three rows, 0.7 * 3 = 2.1 picks index 2.
    EXPECT_EQ(ChooseBookMove(rows, [] { return 0.7; }), 1002);
    EXPECT_EQ(ChooseBookMove({}, [] { return 0.5; }), 0);

    rows.clear();
    for (int i = 0; i < 12; ++i) rows.push_back(Scored(i, 2000 + i, 0));
    // Hints take at most the first eight rows, numbered from 1 in order and all in one colour.
    const auto arrows = HintArrows(rows);
    ASSERT_EQ(arrows.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(arrows[static_cast<size_t>(i)].move, 2000 + i);
        EXPECT_EQ(arrows[static_cast<size_t>(i)].place, i + 1);
        EXPECT_EQ(arrows[static_cast<size_t>(i)].colour, 0x00C8C8u);
    }
    rows.resize(3);
    EXPECT_EQ(HintArrows(rows).size(), 3u);
}

TEST(BookMenu, ListsObkFilesWithWholeMegabytesAndChecksTheActiveBook) {
    testsupport::ScratchDir dir;
    auto sized = [&](const char* name, size_t bytes) {
        std::ofstream out(dir / name, std::ios::binary);
        // Seeking to one byte before the size and writing a zero gives a file of exactly that many
        // bytes.
        out.seekp(static_cast<std::streamoff>(bytes) - 1);
        out.put('\0');
    };
    sized("a.obk", 999999);
    sized("B.OBK", 2500000);
    sized("c.ObK", 1000000);
    sized("notes.txt", 10);
    sized("x.obk.bak", 10);
    std::filesystem::create_directory(dir / "folder.obk");

    BookMenu menu;
    加载开局菜单(menu, dir.path(), "b.obk");
    // Only the three files ending in .obk, in any letter case, are listed. The text file, the .bak
    // file and the folder named like a book are not.
    ASSERT_EQ(menu.items.size(), 3u);
    EXPECT_FALSE(menu.placeholderVisible);
    // Sizes are whole millions of bytes, rounded down: 2500000 shows as 2MB and 999999 as 0MB. The
    // active name b.obk checks B.OBK, so names match without regard to case.
    EXPECT_EQ(menu.items[0].caption, "B.OBK  ,2MB");
    EXPECT_TRUE(menu.items[0].checked);
    EXPECT_EQ(menu.items[1].caption, "a.obk  ,0MB");
    EXPECT_FALSE(menu.items[1].checked);
    EXPECT_EQ(menu.items[2].caption, "c.ObK  ,1MB");

    sized("d.obk", 5);
    加载开局菜单(menu, dir.path(), "b.obk");  // filled once only
    EXPECT_EQ(menu.items.size(), 3u);

    OpeningBook ob(dir.path());
    ob.ChooseBookItem(menu, 1);
    EXPECT_EQ(ob.ActiveBook(), "a.obk");
    EXPECT_FALSE(menu.items[0].checked);
    EXPECT_TRUE(menu.items[1].checked);
    // The file name is the caption up to its first "  ,", even when more follow.
    EXPECT_EQ(BookFileOfCaption("名字  ,带  ,号.obk  ,3MB"), "名字");
}
