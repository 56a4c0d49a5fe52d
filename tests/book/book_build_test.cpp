/*
 * Exercises the opening-book builder end to end: reading move texts and record files into plies
 * with position keys, the settings defaults and clamps, and the job 制作开局1 that lists a record
 * folder in a first pass and reads records and writes book rows in a second. Tests write records
 * with WritePgn through the game generator, run a BookBuilder over a BuildFixture, then query the
 * book with Count or look positions up with BookReader. Callbacks given to the builder cancel,
 * throw or change the folder at chosen points of a run. Whole-folder tests compare book dumps
 * across batch sizes and against committed dumps.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <stdexcept>

#include "book/book_build.h"
#include "book/book_lookup.h"
#include "book_fixture.h"
#include "core/gbk.h"
#include "game_generator.h"
#include "testdata.h"

namespace fs = std::filesystem;
using namespace desk;
using bookfix::Board;
using bookfix::M;

namespace {

// Turns move texts such as "h2e2" into moves with M, keeping their order.
std::vector<Move> Iccs(std::initializer_list<const char*> texts) {
    std::vector<Move> moves;
    for (const char* t : texts) moves.push_back(M(t));
    return moves;
}

// Writes a generated record in move format 0, 1 or 2 as GBK bytes, making its parent folders
// first, since several tests place records in nested folders.
void WritePgn(const fs::path& path, const std::vector<Move>& moves, int result, int format = 0) {
    fs::create_directories(path.parent_path());
    testsupport::WriteFileBytes(path, Utf8ToGbk(bookgen::PgnText(moves, result, format)));
}

// Mirrors each move with MirrorMove; for example h2e2 becomes b2e2 and h9g7 becomes b9c7, which
// the lookup in the mirrored-line test relies on.
std::vector<Move> Mirrored(const std::vector<Move>& moves) {
    std::vector<Move> out;
    for (Move m : moves) out.push_back(MirrorMove(m));
    return out;
}

// The number of indexes of ylobk that lead with vkey.
constexpr const char* kKeyIndexCount =
    "select count(*) from pragma_index_list('ylobk') l, pragma_index_info(l.name) i "
    "where i.seqno=0 and i.name='vkey'";

// Opens the book read-only for this one query and returns its single integer result.
int64_t Count(const fs::path& book, const std::string& sql) {
    booktable::Database db(book.string(), booktable::Database::Mode::ReadOnly);
    return db.QueryInt(sql);
}

// A builder job over dir/records into dir/book.obk that keeps every row (no clean-up losses).
struct BuildFixture {
    testsupport::ScratchDir dir;
    // Records and the book both sit in the fixture's own scratch folder, so each test starts with
    // an empty record folder and no book.
    fs::path records = dir / "records";
    fs::path book = dir / "book.obk";
    BookBuilder::Job job;
    BuildFixture() {
        fs::create_directories(records);
        job.settings.recordFolder = records.string();
        job.bookFile = book;
        job.settings.lossWeight = 0;
        job.settings.threshold1 = job.settings.threshold2 = job.settings.threshold3 = 0;
    }
};

}  // namespace

// ---- Reading records ----

TEST(BookBuildRead, MoveTextsInTheThreeFormats) {
    struct Case {
        int format;
        std::string text;
        std::vector<Move> want;
        int result;
    };
    // Result codes: 0 for none or *, 1 for 1-0, 2 for a draw, 3 for 0-1. The first case shows that
    // a braced comment and a parenthesised alternative are passed over and that text after the
    // result token is not read; the second and fifth show full-width digits and signs read like
    // plain ones.
    const std::vector<Case> cases = {
        {0, "1.炮二平五马8进7{注释 马二进三}2.马二进三(2.兵七进一)车9平8 1-0 马八进七",
         Iccs({"h2e2", "h9g7", "h0g2", "i9h9"}), 1},
        {0, "1.炮二平五 马８进７ 2.马二进三 *", Iccs({"h2e2", "h9g7", "h0g2"}), 0},
        // Alternatives inside alternatives, with comments that hold parentheses.
        {0, "1.炮二平五马8进7(1.炮8平5{(}2.马二进三(2.兵三进一{)})车9平8)2.马二进三{x)}车9平8",
         Iccs({"h2e2", "h9g7", "h0g2", "i9h9"}), 0},
        {1, "1. C2.5 H8+7 2. H2+3 [x] R9.8 1/2-1/2", Iccs({"h2e2", "h9g7", "h0g2", "i9h9"}), 2},
        {1, "1. Ｃ２．５ Ｈ８＋７ 0-1", Iccs({"h2e2", "h9g7"}), 3},
        {2, "1. H2-E2 H9-G7 2. H0-G2 0-1", Iccs({"h2e2", "h9g7", "h0g2"}), 3},
        // A text that names no legal move ends the line.
        {0, "1.炮二平五 马8进7 2.车一平二 马二进三", Iccs({"h2e2", "h9g7"}), 0},
        {2, "1. H2-E2 H9-H5 2. H0-G2", Iccs({"h2e2"}), 0},
    };
    for (const Case& c : cases) {
        BookBuildRecord record;
        // The plies are played from startFen, so it must be set before the move text is read.
        record.startFen = kStandardStartFenShort;
        棋谱_读着法(c.text, c.format, record);
        std::vector<Move> got;
        for (const auto& p : record.plies) got.push_back(p.move);
        EXPECT_EQ(got, c.want) << c.text;
        EXPECT_EQ(record.result, GameResultOfCode(c.result)) << c.text;
    }
}

TEST(BookBuildRead, PlyCarriesTheKeysAndSideOfThePositionBeforeIt) {
    BookBuildRecord record;
    record.startFen = kStandardStartFenShort;
    // Two moves with no move number or blank between them still split into two plies.
    棋谱_读着法("炮二平五马8进7", 0, record);
    ASSERT_EQ(record.plies.size(), 2u);
    // Ply 0 carries the start position's key with red to move; ply 1 carries the position after
    // 炮二平五, written out as the FEN below, with black to move.
    auto start = Board(bookfix::kStartFen);
    EXPECT_EQ(record.plies[0].key, booktable::PositionKey(*start));
    EXPECT_EQ(record.plies[0].side, desk::Side::Red);
    auto after = Board("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b");
    EXPECT_EQ(record.plies[1].key, booktable::PositionKey(*after));
    EXPECT_EQ(record.plies[1].mirroredKey, booktable::PositionKey(*after, true));
    EXPECT_EQ(record.plies[1].side, desk::Side::Black);
}

TEST(BookBuildRead, KeysFollowLongGamesWithCapturesInEveryFormat) {
    // A fixed seed gives the same six games of up to 160 plies each run; game % 3 cycles them
    // through formats 0, 1 and 2.
    std::mt19937_64 rng(77);
    for (int game = 0; game < 6; ++game) {
        const auto moves = bookgen::RandomGame(rng, 160);
        const int format = game % 3;
        const auto record = ReadBuildPgnText(bookgen::PgnText(moves, 1, format));
        ASSERT_TRUE(record);
        ASSERT_EQ(record->plies.size(), moves.size()) << "format " << format;
        auto board = Board(bookfix::kStartFen);
        for (size_t i = 0; i < moves.size(); ++i) {
            const auto& ply = record->plies[i];
            ASSERT_EQ(ply.move, moves[i]) << i;
            ASSERT_EQ(ply.side, desk::SideToMove(*board)) << i;
            ASSERT_EQ(ply.key, booktable::PositionKey(*board)) << "format " << format << " ply " << i;
            ASSERT_EQ(ply.mirroredKey, booktable::PositionKey(*board, true)) << i;
            // The board follows each move so the next ply's keys and side are checked against the
            // position that move leads to; status is only a required out-argument here.
            uint32_t status = 0;
            CchessTryMove(*board, status, moves[i]);
        }
    }
}

TEST(BookBuildRead, PgnTagsAndTheGameTag) {
    auto read = [](const std::string& text) { return ReadBuildPgnText(text); };
    auto r = read(
        "[Game \"Chinese Chess\"]\r\n[Red \"甲 1-0\"]\r\n[RedTeam \"乙\"]\r\n[Result \"0-1\"]\r\n"
        "[Format \"wxf\"]\r\n[FEN \"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b - - 0 1\"]\r\n"
        "1. H8+7 H2+3\r\n");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->result, GameResult::BlackWins);  // from the tag; the move text has no result
    // The tag value "wxf" gives format code 1, the format of the letter-and-sign moves that
    // follow.
    EXPECT_EQ(r->format, 1);
    ASSERT_EQ(r->plies.size(), 2u);
    // With black to move in the FEN tag, H8+7 reads as black's h9g7.
    EXPECT_EQ(r->plies[0].move, M("h9g7"));

    // Tag names and the Game value match without regard to case, LF line ends read like CR LF, and
    // with no FEN tag the standard start is used.
    r = read("[GAME \"CHINESE CHESS\"]\n[Result \"1-0\"]\n1. 炮二平五 马8进7 0-1\n");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->result, GameResult::BlackWins);  // the result token wins over the tag
    EXPECT_EQ(r->startFen, kStandardStartFenShort);

    // The Game tag must come first: a tag before it, leading blanks, or empty text are all
    // refused.
    EXPECT_FALSE(read("[Event \"x\"]\r\n[Game \"Chinese Chess\"]\r\n1. 炮二平五"));
    EXPECT_FALSE(read("  [Game \"Chinese Chess\"]"));
    EXPECT_FALSE(read(""));
    // An unterminated tag value drops what stood before it and still reads.
    r = read("[Game \"Chinese Chess\"][Result \"1-0");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->plies.empty());
}

TEST(BookBuildRead, HxcRecords) {
    // Result 3 gives a black win; braced comments and the parenthesised alternative are passed
    // over, and the moves run on across the line break after H8+7.
    const std::string hxc =
        "格试=鹤溪中国象棋棋谱文件\r\n赛事=测试\r\n结果=3\r\n记谱格式=0\r\nFEN=\r\n"
        "棋谱={开局}C2.5{中炮}H8+7(H2+3)\r\nH2+3R9.8\r\n";
    auto r = 棋谱_读鹤溪(hxc);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->result, GameResult::BlackWins);
    std::vector<Move> got;
    for (const auto& p : r->plies) got.push_back(p.move);
    EXPECT_EQ(got, Iccs({"h2e2", "h9g7", "h0g2", "i9h9"}));

    // A record whose first key is spelled differently from the accepted header above is refused.
    EXPECT_FALSE(棋谱_读鹤溪("格式=鹤溪中国象棋棋谱文件\r\n结果=1\r\n棋谱=C2.5\r\n"));
    // With no result key the result stays Unknown, and the FEN's b makes the single ply black's.
    r = 棋谱_读鹤溪(
        "格试=鹤溪中国象棋棋谱文件\r\nFEN=rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b - - 0 "
        "1\r\n棋谱=H8+7");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->result, GameResult::Unknown);
    ASSERT_EQ(r->plies.size(), 1u);
    EXPECT_EQ(r->plies[0].side, desk::Side::Black);
}

TEST(BookBuildSettings, DefaultsClampingAndSummary) {
    BookBuildSettings s;
    s.plies = 7;
    // With no record folder set, ApplyDefaults fills in the given folder and resets every field,
    // so plies 7 becomes 50.
    s.ApplyDefaults("/prog");
    EXPECT_EQ(s.recordFolder, "/prog");
    EXPECT_EQ(s.plies, 50);
    EXPECT_EQ(s.minPlies, 50);
    EXPECT_EQ(s.winWeight, 1);
    EXPECT_EQ(s.drawWeight, 0);
    EXPECT_EQ(s.lossWeight, 1);
    EXPECT_EQ(s.threshold1, 5);
    EXPECT_EQ(s.threshold2, 3);
    EXPECT_EQ(s.threshold3, 1);
    s.plies = 7;
    s.ApplyDefaults("/other");  // a folder already set keeps everything
    EXPECT_EQ(s.plies, 7);
    s.plies = 1200;
    s.lossWeight = -4;
    // Clamp caps plies at 999 and lifts a negative weight to 0.
    s.Clamp();
    EXPECT_EQ(s.plies, 999);
    EXPECT_EQ(s.lossWeight, 0);
    // ReadBuildField reads leading digits after blanks and stops at the first other character;
    // empty, non-numeric or negative text gives 0, and any large value, an overflowing one too,
    // gives 999.
    for (auto [text, want] : std::vector<std::pair<std::string, int>>{
             {"12", 12}, {" 7x", 7}, {"", 0}, {"abc", 0}, {"-3", 0}, {"5000", 999}, {"99999999999999", 999}})
        EXPECT_EQ(ReadBuildField(text), want) << text;
    // Found 120, processed 100, used 73 and 1460 plies: the filtered count is 100 minus 73, that
    // is 27, and 3725 seconds are 1 hour, 2 minutes and 5 seconds.
    EXPECT_EQ(BookBuildSummary({120, 100, 73, 1460}, 3725.4),
              "棋谱总数..120\n\n完成：100\n\n过滤:27\n\n着法:1460\n\n化费时间:01:02:05");
    // The default name is 18 characters, 14 before the .obk extension; what those 14 hold is not
    // checked.
    const std::string name = DefaultBuildBookFile("/prog").filename().string();
    EXPECT_EQ(name.size(), 18u);
    EXPECT_EQ(name.substr(14), ".obk");
}

TEST(BookBuildSettings, RecordFileExtensions) {
    // Extensions match without regard to case; a name that is only an extension, such as .pgn, a
    // bare pgn with no dot, or a longer extension such as .pgnx, is no record.
    for (const char* yes : {"a.pgn", "B.PGN", "c.Hxc", "d.xqf", "e.mxq", "f.che", "g.chn", "h.ccm", "i.cbf", "j.htm"})
        EXPECT_TRUE(IsBuildRecordFile(yes)) << yes;
    for (const char* no : {"a.ubb", "a.txt", "a.pgnx", "pgn", ".pgn", "a.obk", "HXC;"})
        EXPECT_FALSE(IsBuildRecordFile(no)) << no;
}

// ---- The job ----

TEST(BookBuild, PliesAndMinimumLengthCutOffs) {
    BuildFixture f;
    std::mt19937_64 rng(5);
    const auto long61 = bookgen::RandomGame(rng, 61);
    const auto exact60 = bookgen::RandomGame(rng, 60);
    WritePgn(f.records / "a61.pgn", long61, 1);
    WritePgn(f.records / "b60.pgn", exact60, 1);
    WritePgn(f.records / "c61-unknown.pgn", long61, 0);
    testsupport::WriteFileBytes(f.records / "d.pgn", "not a record");
    testsupport::WriteFileBytes(f.records / "e.htm", "<html>");
    testsupport::WriteFileBytes(f.records / "f.txt", "ignored");
    // plies 10 writes the first 20 plies of each used game, and minPlies 30 lets the 61-ply game
    // in while the 60-ply one stays out, so both settings count two plies per unit.
    f.job.settings.plies = 10;
    f.job.settings.minPlies = 30;
    BookBuilder builder;
    const BookBuildOutcome out = builder.制作开局1(f.job);
    ASSERT_EQ(out.end, BookBuildEnd::Completed) << out.error;
    // Five are found: the three games plus the unreadable d.pgn and e.htm; f.txt is not a record
    // name. Only a61 is used, since b60 is too short and c61 has no result.
    EXPECT_EQ(out.counters.found, 5);
    EXPECT_EQ(out.counters.processed, 5);
    EXPECT_EQ(out.counters.used, 1);
    EXPECT_EQ(out.counters.pliesWritten, 20);
    EXPECT_EQ(Count(f.book, "select count(*) from ylobk"), 20);
    EXPECT_EQ(Count(f.book, "select max(vindex) from ylobk"), 20);
    EXPECT_EQ(Count(f.book, "select sum(vwin) from ylobk"), 10);  // red's ten plies of a red win
    // Black's ten plies of the same game record the loss.
    EXPECT_EQ(Count(f.book, "select sum(vlost) from ylobk"), 10);
}

TEST(BookBuild, StoredFormsKeyIndexAndLookupOfTheBuiltBook) {
    BuildFixture f;
    const auto line = Iccs({"h2e2", "h9g7", "h0g2", "i9h9", "i0h0", "b9c7"});
    // One drawn game, result code 2, written in format 1.
    WritePgn(f.records / "a.pgn", line, 2, 1);
    f.job.settings.plies = 3;
    f.job.settings.minPlies = 0;
    BookBuilder builder;
    ASSERT_EQ(builder.制作开局1(f.job).end, BookBuildEnd::Completed);

    booktable::Database db(f.book.string(), booktable::Database::Mode::ReadOnly);
    // A new book gets the LinkedText layout.
    EXPECT_EQ(booktable::DetectLayout(db), booktable::Layout::LinkedText);
    // Ordering by id gives the rows in the order they were written, one per ply of the line, since
    // plies 3 covers all six plies.
    auto rows = db.Prepare("select vkey, typeof(vkey), vmove, vindex, vdraw, vvalid from ylobk order by id");
    RulesBoard board;
    CchessFen2Board(board, bookfix::kStartFen);
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(rows.Step());
        // vkey is the linked key number of the position before the ply, stored as an integer,
        // vmove the move, vindex the ply number from 1, vdraw 1 for the drawn game, and vvalid 1,
        // the first description of the book.
        EXPECT_EQ(rows.Int(0), booktable::LinkedKeyNumber(booktable::PositionKey(board)));
        EXPECT_EQ(rows.Text(1), "integer");
        EXPECT_EQ(rows.Int(2), line[static_cast<size_t>(i)]);
        EXPECT_EQ(rows.Int(3), i + 1);
        EXPECT_EQ(rows.Int(4), 1);
        EXPECT_EQ(rows.Int(5), 1);
        uint32_t status = 0;
        CchessTryMove(board, status, line[static_cast<size_t>(i)]);
    }
    // Exactly one index of ylobk leads with vkey once the build ends.
    EXPECT_EQ(db.QueryInt(kKeyIndexCount), 1);
    db.Close();

    BookReader reader;
    auto start = Board(bookfix::kStartFen);
    const auto found = reader.Lookup(f.book, *start);
    // From the start position two rows are found; the first carries the default description and
    // ply index 1.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].memo, kDefaultBookDescription);
    EXPECT_EQ(found[0].index, 1);
}

TEST(BookBuild, MirroredLineAccumulatesIntoTheRowFirstWritten) {
    BuildFixture f;
    const auto line = Iccs({"h2e2", "h9g7", "h0g2", "i9h9", "i0h0", "b9c7", "c3c4", "h7i7"});
    WritePgn(f.records / "1.pgn", line, 1, 0);
    // The second game is the mirror image of the first, a black win, written in format 2.
    WritePgn(f.records / "2.pgn", Mirrored(line), 3, 2);
    f.job.settings.plies = 4;
    f.job.settings.minPlies = 0;
    BookBuilder builder;
    const auto out = builder.制作开局1(f.job);
    ASSERT_EQ(out.end, BookBuildEnd::Completed) << out.error;
    // Two games of 8 plies each give 16 plies written, but only 8 rows, since each mirrored ply
    // adds to the row of the first game.
    EXPECT_EQ(out.counters.pliesWritten, 16);
    // One row per ply of the first game, each seen twice: red won the first game, black the second.
    EXPECT_EQ(Count(f.book, "select count(*) from ylobk"), 8);
    EXPECT_EQ(Count(f.book, "select count(*) from ylobk where vwin+vdraw+vlost=2"), 8);
    // Odd ply numbers are red's, so their rows hold a win from the first game and a loss from the
    // second; even ones are black's, the other way round, so every row has one of each.
    EXPECT_EQ(Count(f.book, "select count(*) from ylobk where vindex % 2 = 1 and vwin=1 and vlost=1"), 4);
    EXPECT_EQ(Count(f.book, "select count(*) from ylobk where vindex % 2 = 0 and vwin=1 and vlost=1"), 4);

    // The mirrored game's position finds the rows through its mirrored key.
    auto board = Board(bookfix::kStartFen);
    uint32_t status = 0;
    // b2e2 is the mirror of h2e2, so black's reply is found through the mirrored key: the row
    // stores h9g7, whose mirror b9c7 is what the lookup gives back.
    CchessTryMove(*board, status, M("b2e2"));
    BookReader reader;
    const auto found = reader.Lookup(f.book, *board);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].move, M("b9c7"));
}

TEST(BookBuild, StartNumberPassesOverEarlierRecordsButCountsThem) {
    BuildFixture f;
    std::mt19937_64 rng(11);
    for (int i = 1; i <= 6; ++i)
        WritePgn(f.records / ("r" + std::to_string(i) + ".pgn"), bookgen::RandomGame(rng, 12), 1);
    f.job.settings.plies = 2;
    f.job.settings.minPlies = 0;
    // startNumber 4 skips records 1 to 3 while still counting them as processed.
    f.job.startNumber = 4;
    std::vector<BookBuildProgress> reports;
    // The builder takes two callables; only the first, which receives each progress report, is
    // given here.
    BookBuilder builder({[&](const BookBuildProgress& p) { reports.push_back(p); }, {}});
    const auto out = builder.制作开局1(f.job);
    ASSERT_EQ(out.end, BookBuildEnd::Completed);
    EXPECT_EQ(out.counters.processed, 6);
    EXPECT_EQ(out.counters.used, 3);  // records 4, 5 and 6
    EXPECT_EQ(out.counters.pliesWritten, 12);
    ASSERT_FALSE(reports.empty());
    // The first report is the endless one of the listing pass.
    EXPECT_EQ(reports.front().title, "获取文件中");
    EXPECT_TRUE(reports.front().endless);
    // The last report counts all six records, the skipped ones too, against a maximum of 6.
    EXPECT_EQ(reports.back().value, 6);
    EXPECT_EQ(reports.back().maximum, 6);
    // Its title begins with the running counts; the filtered figure is 6 processed minus 3 used.
    EXPECT_EQ(reports.back().title.rfind("棋谱总数..6|完成：6 |过滤:3 |着法:12 |", 0), 0u) << reports.back().title;
}

TEST(BookBuild, RecordsChangedBetweenThePassesAreReadWhereTheSecondPassMeetsThem) {
    // The records are read ahead from the first pass's list; a folder that changes before the
    // second pass must still give the book a build of the changed folder gives.
    BuildFixture f;
    std::mt19937_64 rng(21);
    for (int i = 1; i <= 6; ++i)
        WritePgn(f.records / ("r" + std::to_string(i) + ".pgn"), bookgen::RandomGame(rng, 12), 1 + i % 3);
    const auto added = bookgen::RandomGame(rng, 12);
    f.job.settings.plies = 6;
    f.job.settings.minPlies = 0;
    bool changed = false;
    BookBuilder builder({[&](const BookBuildProgress& p) {
                             // The first report that is not endless comes as the second pass
                             // begins; the folder is changed only then, removing one record and
                             // adding another, so the first pass still found 6.
                             if (changed || p.endless) return;
                             changed = true;  // the second pass is about to begin
                             fs::remove(f.records / "r2.pgn");
                             WritePgn(f.records / "r3a.pgn", added, 1);
                         },
                         {}});
    const auto out = builder.制作开局1(f.job);
    ASSERT_EQ(out.end, BookBuildEnd::Completed);
    ASSERT_TRUE(changed);
    EXPECT_EQ(out.counters.found, 6);
    EXPECT_EQ(out.counters.processed, 6);
    // One record removed and one added keep the used count at 6 and the plies at 6 times 12.
    EXPECT_EQ(out.counters.used, 6);
    EXPECT_EQ(out.counters.pliesWritten, 6 * 12);

    // again copies the folder as it stands after the change and builds it with nothing changing,
    // giving the dump to compare against.
    BuildFixture again;
    for (const auto& entry : fs::directory_iterator(f.records))
        fs::copy_file(entry.path(), again.records / entry.path().filename());
    again.job.settings = f.job.settings;
    again.job.settings.recordFolder = again.records.string();
    ASSERT_EQ(BookBuilder().制作开局1(again.job).end, BookBuildEnd::Completed);
    EXPECT_EQ(bookfix::DumpBook(f.book.string()), bookfix::DumpBook(again.book.string()));
}

TEST(BookBuild, HiddenFoldersAndFolderLinksAreNotEntered) {
    BuildFixture f;
    std::mt19937_64 rng(3);
    const auto game = bookgen::RandomGame(rng, 10);
    WritePgn(f.records / "top.pgn", game, 1);
    WritePgn(f.records / "sub" / "deeper" / "in.PGN", game, 1);
    WritePgn(f.records / ".hidden" / "secret.pgn", game, 1);
    WritePgn(f.dir / "elsewhere" / "linked.pgn", game, 1);
    // The linked folder holds a record that must not be reached through the link.
    fs::create_directory_symlink(f.dir / "elsewhere", f.records / "link");
    WritePgn(f.records / ".hidden-file.pgn", game, 1);  // a hidden file is still a record
    // A folder named like a record is a folder (entered when it is a plain one), a link to a
    // folder of that name is nothing, and a link to a record file is a record.
    WritePgn(f.records / "folder.pgn" / "inside.pgn", game, 1);
    fs::create_directories(f.records / ".hidden-folder.pgn");
    fs::create_directory_symlink(f.dir / "elsewhere", f.records / "linked-folder.pgn");
    fs::create_symlink(f.records / "top.pgn", f.records / "alias.pgn");
    BookBuilder builder;
    const auto out = builder.制作开局1(f.job);
    ASSERT_EQ(out.end, BookBuildEnd::Completed);
    // The five are top.pgn, sub/deeper/in.PGN, .hidden-file.pgn, folder.pgn/inside.pgn and the
    // alias link; the hidden folder, both folder links and the empty hidden folder add none.
    EXPECT_EQ(out.counters.found, 5);
}

TEST(BookBuild, CancelDuringTheFirstPassLeavesOnlyTheNewFile) {
    BuildFixture f;
    std::mt19937_64 rng(9);
    for (int i = 0; i < 40; ++i)
        WritePgn(f.records / ("g" + std::to_string(i) + ".pgn"), bookgen::RandomGame(rng, 8), 1);
    f.job.settings.minPlies = 0;
    BookBuilder* self = nullptr;
    // self is filled in after construction because the builder cannot name itself in its own
    // initialiser; the second callable runs only inside 制作开局1, by which time self is set.
    BookBuilder builder({{}, [&] { self->RequestCancel(); }});
    self = &builder;
    const auto out = builder.制作开局1(f.job);
    EXPECT_EQ(out.end, BookBuildEnd::Cancelled);
    // The listing stops early and no record is processed.
    EXPECT_LT(out.counters.found, 40);
    EXPECT_EQ(out.counters.processed, 0);
    EXPECT_EQ(BookBuildSummary(out.counters, out.seconds).rfind("棋谱总数..0\n\n完成：0\n\n", 0), 0u);
    ASSERT_TRUE(fs::exists(f.book));
    // The book file is made but left empty.
    EXPECT_EQ(fs::file_size(f.book), 0u);

    // The empty file left behind is made into a book by the next run.
    BookBuilder again;
    const auto second = again.制作开局1(f.job);
    ASSERT_EQ(second.end, BookBuildEnd::Completed) << second.error;
    // All 40 records are used by the second run.
    EXPECT_EQ(second.counters.used, 40);
    EXPECT_GT(Count(f.book, "select count(*) from ylobk"), 0);
}

TEST(BookBuild, CancelDuringTheSecondPassKeepsWhatWasWrittenAndSkipsTheCleanUp) {
    BuildFixture f;
    std::mt19937_64 rng(21);
    for (int i = 0; i < 10; ++i)
        WritePgn(f.records / ("g" + std::to_string(i) + ".pgn"), bookgen::RandomGame(rng, 8), 1);
    f.job.settings.minPlies = 0;
    f.job.settings.threshold1 = 999;  // would delete every row
    // One batch far larger than the ten records, so every row of the run sits in it; those rows
    // still stay after the cancel.
    f.job.batchRecords = 1000;
    BookBuilder* self = nullptr;
    BookBuilder builder({[&](const BookBuildProgress& p) {
                             // Cancel is asked at the report for the fourth record: four records
                             // of 8 plies give 32, matching the win, draw and loss sums, and
                             // threshold1 999 removed nothing since the clean-up was skipped.
                             if (!p.endless && p.value == 4) self->RequestCancel();
                         },
                         {}});
    self = &builder;
    const auto out = builder.制作开局1(f.job);
    EXPECT_EQ(out.end, BookBuildEnd::Cancelled);
    EXPECT_EQ(out.counters.processed, 4);
    EXPECT_EQ(out.counters.pliesWritten, 32);
    EXPECT_EQ(Count(f.book, "select sum(vwin)+sum(vdraw)+sum(vlost) from ylobk"), 32);
    // The key index of the new book is made when the job ends, a cancelled one too.
    EXPECT_EQ(Count(f.book, kKeyIndexCount), 1);
}

// A failure in the second pass: the batches committed before it stay, with the key index.
TEST(BookBuild, AFailureInTheSecondPassKeepsTheCommittedBatchesIndexed) {
    BuildFixture f;
    std::mt19937_64 rng(22);
    for (int i = 0; i < 10; ++i)
        WritePgn(f.records / ("g" + std::to_string(i) + ".pgn"), bookgen::RandomGame(rng, 8), 1);
    f.job.settings.minPlies = 0;
    // Batches of two records: the throw at the fifth record's report falls in the third batch,
    // after two batches were committed.
    f.job.batchRecords = 2;
    BookBuilder builder({[](const BookBuildProgress& p) {
                             if (!p.endless && p.value == 5) throw std::runtime_error("disk full");
                         },
                         {}});
    const auto out = builder.制作开局1(f.job);
    EXPECT_EQ(out.end, BookBuildEnd::Failed);
    // The thrown exception's message becomes the job's error.
    EXPECT_EQ(out.error, "disk full");
    // Records 1..4 were committed; the fifth was in the batch rolled back.
    EXPECT_EQ(Count(f.book, "select sum(vwin)+sum(vdraw)+sum(vlost) from ylobk"), 32);
    EXPECT_EQ(Count(f.book, kKeyIndexCount), 1);
}

TEST(BookBuild, CleanUpThresholdsByPlyIndex) {
    BuildFixture f;
    std::mt19937_64 rng(4);
    // One red win of 30 plies, all written with plies 15.
    WritePgn(f.records / "a.pgn", bookgen::RandomGame(rng, 30), 1);
    f.job.settings.plies = 15;
    f.job.settings.minPlies = 0;
    f.job.settings.lossWeight = 1;
    f.job.settings.threshold1 = 2;  // plies 1..4 need 2: all go
    f.job.settings.threshold2 = 1;  // plies 5..10 need 1: red's stay
    f.job.settings.threshold3 = 0;  // plies 11..: need 0, red's stay
    BookBuilder builder;
    ASSERT_EQ(builder.制作开局1(f.job).end, BookBuildEnd::Completed);
    EXPECT_EQ(Count(f.book, "select count(*) from ylobk where vindex<5"), 0);
    // Red's plies 5, 7 and 9 stay between 5 and 10; past 10 red's plies 11 to 29 give ten rows.
    EXPECT_EQ(Count(f.book, "select count(*) from ylobk where vindex between 5 and 10"), 3);
    EXPECT_EQ(Count(f.book, "select count(*) from ylobk where vindex>10"), 10);
    // No row with a negative score is left, so every black row of the lost game is gone.
    EXPECT_EQ(Count(f.book, "select count(*) from ylobk where vscore<0"), 0);
}

TEST(BookBuild, DescriptionsWithApostrophesAreStoredOnceAndRowsKeepTheFirst) {
    BuildFixture f;
    WritePgn(f.records / "a.pgn", Iccs({"h2e2", "h9g7"}), 1);
    f.job.settings.minPlies = 0;
    // The blanks around the description are cut off, and its quotes are stored as text rather than
    // run, as the doubled quotes of the query below show.
    f.job.description = "  O'Neil's 开局'); drop table ylobk; --  ";
    ASSERT_EQ(BookBuilder().制作开局1(f.job).end, BookBuildEnd::Completed);
    ASSERT_EQ(BookBuilder().制作开局1(f.job).end, BookBuildEnd::Completed);
    f.job.description = "第二次";
    WritePgn(f.records / "b.pgn", Iccs({"c3c4", "c6c5"}), 1);
    ASSERT_EQ(BookBuilder().制作开局1(f.job).end, BookBuildEnd::Completed);
    // Two description rows in all: the one used by the first two builds once, the new one once.
    EXPECT_EQ(Count(f.book, "select count(*) from ltext"), 2);
    EXPECT_EQ(Count(f.book, "select id from ltext where lma='O''Neil''s 开局''); drop table ylobk; --'"), 1);
    EXPECT_EQ(Count(f.book, "select id from ltext where lma='第二次'"), 2);
    // The first game's rows, met in all three builds, keep the description that made them.
    EXPECT_EQ(Count(f.book, "select count(*) from ylobk where vvalid=1 and vwin+vdraw+vlost=3"), 2);
    EXPECT_EQ(Count(f.book, "select count(*) from ylobk where vvalid=2 and vwin+vdraw+vlost=1"), 2);
    // Four rows, two per game, with no duplicates from the repeated builds.
    EXPECT_EQ(Count(f.book, "select count(*) from ylobk"), 4);
}

// Appending to a book that holds rows and has no key index (made elsewhere, or left by a job
// that stopped before its index was made): a ply adds to the lowest row of its pair or of the
// pair's mirror image, a new pair gets a new row, and the book ends with one key index.
TEST(BookBuild, AppendingAddsToTheLowestRowOfThePairOrItsMirrorAndIndexesTheBookOnce) {
    BuildFixture f;
    WritePgn(f.records / "a.pgn", Iccs({"h2e2", "h9g7"}), 1);
    f.job.settings.minPlies = 0;
    auto afterCannon = Board(bookfix::kStartFen);
    uint32_t status = 0;
    CchessTryMove(*afterCannon, status, M("h2e2"));
    {
        bookfix::BookMaker maker(f.book.string(), booktable::Layout::LinkedText);
        // Rows 1 to 3 sit at the position after h2e2: another move, black's h9g7 under the
        // mirrored key, then h9g7 under the plain key.
        maker.Add(booktable::PositionKey(*afterCannon), {M("a6a5"), 7, 0, 0, 0, "old"});
        maker.Add(booktable::PositionKey(*afterCannon, true), {MirrorMove(M("h9g7")), 7, 0, 0, 0, "old"});
        maker.Add(booktable::PositionKey(*afterCannon), {M("h9g7"), 7, 0, 0, 0, "old"});
    }
    for (int build = 1; build <= 2; ++build) {
        SCOPED_TRACE(build);
        ASSERT_EQ(BookBuilder().制作开局1(f.job).end, BookBuildEnd::Completed);
        EXPECT_EQ(Count(f.book, "select count(*) from ylobk"), 4);
        // Black's h9g7 adds to row 2, the lower of the two rows for that pair and its mirror; the
        // loss grows by one each build.
        EXPECT_EQ(Count(f.book, "select vlost from ylobk where id=2"), build);  // black lost
        // Row 1 is another move and row 3 the higher row of the pair, so neither gains anything.
        EXPECT_EQ(Count(f.book, "select sum(vwin+vdraw+vlost) from ylobk where id in (1, 3)"), 0);
        // Red's h2e2 from the start had no row, so the first build adds row 4 and the second adds
        // to it.
        EXPECT_EQ(Count(f.book, "select vwin from ylobk where id=4 and vindex=1"), build);
        // The second build does not add another index.
        EXPECT_EQ(Count(f.book, kKeyIndexCount), 1);
    }
}

TEST(BookBuild, RefusesTenColumnAndForeignFilesWithoutTouchingThem) {
    BuildFixture f;
    WritePgn(f.records / "a.pgn", Iccs({"h2e2", "h9g7"}), 1);
    f.job.settings.minPlies = 0;
    {
        bookfix::BookMaker ten(f.book.string(), booktable::Layout::TenColumn);
        ten.Add(1, {M("h2e2"), 1, 0, 0, 0, ""});
    }
    const std::string before = testsupport::ReadFileBytes(f.book);
    // A ten-column book fails with its own message and stays byte for byte.
    auto out = BookBuilder().制作开局1(f.job);
    EXPECT_EQ(out.end, BookBuildEnd::Failed);
    EXPECT_EQ(out.error, kTenColumnBookRefused);
    EXPECT_EQ(testsupport::ReadFileBytes(f.book), before);

    // 3000 bytes of x are no book; the job fails and leaves them as they are.
    testsupport::WriteFileBytes(f.book, std::string(3000, 'x'));
    out = BookBuilder().制作开局1(f.job);
    EXPECT_EQ(out.end, BookBuildEnd::Failed);
    EXPECT_EQ(out.error, kNotABookFile);
    EXPECT_EQ(testsupport::ReadFileBytes(f.book), std::string(3000, 'x'));

    // A book in a missing folder fails; the message must contain the open-failure text.
    f.job.bookFile = f.dir / "no-such-folder" / "b.obk";
    out = BookBuilder().制作开局1(f.job);
    EXPECT_EQ(out.end, BookBuildEnd::Failed);
    EXPECT_NE(out.error.find("无法打开开局库文件"), std::string::npos);
}

// A record folder that is not there: refused, and no empty book is left behind.
TEST(BookBuild, AMissingRecordFolderIsRefusedAndMakesNoBook) {
    BuildFixture f;
    f.job.settings.recordFolder = (f.dir / "no-such-folder").string();
    const auto out = BookBuilder().制作开局1(f.job);
    EXPECT_EQ(out.end, BookBuildEnd::Failed);
    // The error is the fixed text followed by the folder path.
    EXPECT_EQ(out.error, kRecordFolderMissing + f.job.settings.recordFolder);
    EXPECT_FALSE(fs::exists(f.book));
}

namespace {

// A default JobEnd, returned when the child cannot report, reads as Completed with found -1, so
// the checks that expect Failed and 0 then fail.
struct JobEnd {
    BookBuildEnd end = BookBuildEnd::Completed;
    int64_t found = -1;
    std::string error;
};

// Runs the job as a user other than root when the test runs as root (root writes read-only
// files and folders as it likes); otherwise in this process.
JobEnd RunWithoutRoot(const BookBuilder::Job& job) {
    // Not root: the job runs here and its outcome is copied.
    if (::geteuid() != 0) {
        const auto out = BookBuilder().制作开局1(job);
        return {out.end, out.counters.found, out.error};
    }
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // In the child the group is dropped before the user, since once the user id is given up
        // the group can no longer be changed; exit code 2 marks that failure.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        const auto out = BookBuilder().制作开局1(job);
        // Three fields split by newlines: end code, found count, error; the error goes last so
        // newlines inside it survive.
        const std::string report =
            std::to_string(static_cast<int>(out.end)) + "\n" + std::to_string(out.counters.found) + "\n" + out.error;
        // A short write exits with 3, so the parent can tell a partial report from a whole one.
        const ssize_t written = ::write(fds[1], report.data(), report.size());
        ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 3);
    }
    ::close(fds[1]);
    std::string report;
    char buffer[512];
    // Reads until the child's write end closes at its exit; the parent closed its own copy above,
    // or read would never see end of file.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that could not drop privileges, could not write, or died gives the default JobEnd.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    // a and b are the first two newlines; the error is everything after b, newlines included.
    const size_t a = report.find('\n'), b = report.find('\n', a + 1);
    return {static_cast<BookBuildEnd>(std::stoi(report.substr(0, a))), std::stoll(report.substr(a + 1, b - a - 1)),
            report.substr(b + 1)};
}

}  // namespace

// A book that cannot be written is refused before the first pass (which, on a large folder,
// takes long), not at the first write after it; the book stays as it was.
TEST(BookBuild, AReadOnlyBookIsRefusedBeforeTheFirstPass) {
    BuildFixture f;
    for (int i = 0; i < 5; ++i) WritePgn(f.records / ("g" + std::to_string(i) + ".pgn"), Iccs({"h2e2", "h9g7"}), 1);
    f.job.settings.minPlies = 0;
    const fs::path books = f.dir / "books";
    fs::create_directories(books);
    f.job.bookFile = books / "book.obk";
    // A first build makes a valid book to protect; its bytes are kept for the comparison.
    ASSERT_EQ(BookBuilder().制作开局1(f.job).end, BookBuildEnd::Completed);
    const std::string before = testsupport::ReadFileBytes(f.job.bookFile);
    using P = fs::perms;
    const struct {
        const char* what;
        P file, folder;
    } cases[] = {
        {"read-only file", P::owner_read | P::group_read | P::others_read, P::all & ~P::group_write & ~P::others_write},
        {"read-only folder", P::all & ~P::owner_exec & ~P::group_exec & ~P::others_exec,
         P::owner_read | P::owner_exec | P::group_read | P::group_exec | P::others_read | P::others_exec},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::permissions(f.job.bookFile, c.file);
        fs::permissions(books, c.folder);
        const JobEnd end = RunWithoutRoot(f.job);
        // Permissions are put back right after the run, before the checks read the book and before
        // the next case.
        fs::permissions(books, P::all);
        fs::permissions(f.job.bookFile, P::owner_read | P::owner_write);
        EXPECT_EQ(end.end, BookBuildEnd::Failed);
        EXPECT_EQ(end.found, 0);  // the first pass did not run
        EXPECT_EQ(end.error.rfind(kBookNotWritable + f.job.bookFile.string(), 0), 0u) << end.error;
        EXPECT_EQ(testsupport::ReadFileBytes(f.job.bookFile), before);
        // No file named after the book with -journal may be left beside it.
        EXPECT_FALSE(fs::exists(f.job.bookFile.string() + "-journal"));
    }
}

TEST(BookBuild, LegacyRecordsGoThroughTheConverter) {
    BuildFixture f;
    testsupport::WriteFileBytes(f.records / "a.xqf", "binary");
    testsupport::WriteFileBytes(f.records / "b.cbf", "<xml/>");
    testsupport::WriteFileBytes(f.records / "c.mxq", "bad");
    f.job.settings.minPlies = 0;
    BookBuilder builder;
    std::vector<std::string> asked;
    // The converter gets each legacy record's path and returns record text or nullopt; c.mxq gives
    // nullopt and is not used, the other two become the same two-ply red win.
    builder.SetConverter([&](const fs::path& p) -> std::optional<std::string> {
        asked.push_back(p.filename().string());
        if (p.extension() == ".mxq") return std::nullopt;
        return std::string("[Game \"Chinese Chess\"][Result \"1-0\"][Format \"ICCS\"] 1. H2-E2 H9-G7");
    });
    const auto out = builder.制作开局1(f.job);
    ASSERT_EQ(out.end, BookBuildEnd::Completed);
    // Each legacy file is passed to the converter once, in this order.
    EXPECT_EQ(asked, (std::vector<std::string>{"a.xqf", "b.cbf", "c.mxq"}));
    EXPECT_EQ(out.counters.used, 2);
    // Two used records of two plies each.
    EXPECT_EQ(out.counters.pliesWritten, 4);
}

// ---- Whole folders ----

TEST(BookBuildFolders, SharedRecordFoldersGiveTheSameBookWhateverTheBatchSize) {
    REQUIRE_SHARED_TESTDATA(testdata, "pgn");
    testsupport::ScratchDir dir;
    BookBuilder::Job job;
    job.settings.minPlies = 10;
    job.settings.plies = 10;
    std::string dumps[2];
    int64_t used = 0;
    for (int pass = 0; pass < 2; ++pass) {
        job.bookFile = dir / ("book" + std::to_string(pass) + ".obk");
        // A batch of one record against one batch larger than any folder; the two books must dump
        // alike.
        job.batchRecords = pass == 0 ? 1 : 1 << 30;
        used = 0;
        // Each folder appended to the same book, as a user adds collection after collection.
        for (const char* folder : {"pgn", "xqf", "legacy", "cbf", "dhtmlxq"}) {
            job.settings.recordFolder = (testdata.parent_path() / folder).string();
            const auto out = BookBuilder().制作开局1(job);
            ASSERT_EQ(out.end, BookBuildEnd::Completed) << folder << ": " << out.error;
            // Every record found in each folder is processed.
            EXPECT_EQ(out.counters.processed, out.counters.found);
            used += out.counters.used;
            if (std::string(folder) == "pgn") {
                EXPECT_EQ(out.counters.found, 28);
            }
        }
        dumps[pass] = bookfix::DumpBook(job.bookFile.string());
    }
    EXPECT_GT(used, 20);
    EXPECT_TRUE(dumps[0] == dumps[1]);
    EXPECT_GT(Count(job.bookFile, "select count(*) from ylobk"), 100);
}

TEST(BookBuildFolders, SharedXqfCorpus) {
    REQUIRE_SHARED_TESTDATA(corpus, "corpus/xqf");
    testsupport::ScratchDir dir;
    BookBuilder::Job job;
    job.settings.recordFolder = corpus.string();
    job.bookFile = dir / "corpus.obk";
    job.settings.plies = 10;
    job.settings.minPlies = 10;
    const auto out = BookBuilder().制作开局1(job);
    ASSERT_EQ(out.end, BookBuildEnd::Completed) << out.error;
    int64_t files = 0;
    // Every regular file under the corpus is counted, so the found count must equal them all.
    for (const auto& entry : fs::recursive_directory_iterator(corpus))
        if (entry.is_regular_file()) ++files;
    EXPECT_EQ(out.counters.found, files);
    // Nearly every record of the corpus is a finished game of more than 20 plies.
    EXPECT_GT(out.counters.used, files * 9 / 10);
    // plies 10 writes 20 plies of each used game.
    EXPECT_EQ(out.counters.pliesWritten, out.counters.used * 20);
    BookReader reader;
    auto start = Board(bookfix::kStartFen);
    const auto rows = reader.Lookup(job.bookFile, *start);
    // The usual first moves of master games are all there, with their mirror images.
    std::set<Move> moves;
    for (const auto& r : rows) moves.insert(r.move);
    for (const char* m : {"h2e2", "b2e2", "c3c4", "g3g4"}) EXPECT_EQ(moves.count(M(m)), 1u) << m;
}

TEST(BookBuildFolders, TenThousandGamesGiveTheSameBookWhateverTheBatchSize) {
    testsupport::ScratchDir dir;
    const auto made = bookgen::WriteRandomGames(dir / "records", 10000, 24, 20261213, 1000, 50);
    ASSERT_EQ(made.files, 10000);
    BookBuilder::Job job;
    job.settings.recordFolder = (dir / "records").string();
    job.settings.plies = 8;
    job.settings.minPlies = 10;
    std::string reference;
    // 997 does not divide 10000, so the last batch is partial; 1 << 30 puts all records in one
    // batch.
    for (int batch : {997, 4000, 1 << 30}) {
        job.bookFile = dir / ("book" + std::to_string(batch) + ".obk");
        job.batchRecords = batch;
        const auto out = BookBuilder().制作开局1(job);
        ASSERT_EQ(out.end, BookBuildEnd::Completed) << out.error;
        EXPECT_EQ(out.counters.found, 10000);
        EXPECT_EQ(out.counters.used, 9800);  // every 50th game has no result
        // plies 8 writes 16 plies of each used game.
        EXPECT_EQ(out.counters.pliesWritten, 9800 * 16);
        const std::string dump = bookfix::DumpBook(job.bookFile.string());
        if (reference.empty()) reference = dump;
        else EXPECT_TRUE(dump == reference) << "batch " << batch;
    }
    EXPECT_GT(Count(job.bookFile, "select count(*) from ylobk"), 100);
}

// Books of fixed record folders, row for row against dumps committed beside this test: a change
// in how records are read or rows are written shows as a changed row. With
// CHESSDESK_WRITE_BOOK_DUMPS=1 the dumps are written instead of compared.
TEST(BookBuildFolders, BooksEqualTheirCommittedDumps) {
    const fs::path expected = testsupport::SourceDir() / "tests" / "book" / "expected";
    const char* write = std::getenv("CHESSDESK_WRITE_BOOK_DUMPS");
    // Only the exact value 1 turns writing on.
    const bool writing = write && std::string(write) == "1";
    const fs::path shared = testsupport::SharedTestData("");
    struct Case {
        const char* dump;
        std::vector<std::string> sharedFolders;  // empty: generated games
    };
    const Case cases[] = {
        {"generated.txt", {}},
        // Every record format the builder reads (the legacy ones through the converter), each
        // folder appended to the same book.
        {"shared.txt", {"pgn", "xqf", "legacy", "cbf", "dhtmlxq"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dump);
        testsupport::ScratchDir dir;
        BookBuilder::Job job;
        job.bookFile = dir / "book.obk";
        job.settings.plies = 6;
        job.settings.minPlies = 5;
        job.settings.threshold1 = 2;
        job.settings.threshold2 = 1;
        job.settings.threshold3 = 0;
        std::vector<fs::path> folders;
        if (c.sharedFolders.empty()) {
            // Chinese, WXF and ICCS texts, every result, unknown results, folders of 25.
            bookgen::WriteRandomGames(dir / "records", 120, 20, 17, 25, 9);
            folders.push_back(dir / "records");
        } else {
            if (shared.empty() || !fs::is_directory(shared / "xqf")) continue;  // no shared data here
            for (const std::string& f : c.sharedFolders) folders.push_back(shared / f);
        }
        for (const fs::path& folder : folders) {
            job.settings.recordFolder = folder.string();
            const auto out = BookBuilder().制作开局1(job);
            ASSERT_EQ(out.end, BookBuildEnd::Completed) << folder << ": " << out.error;
        }
        const std::string dump = bookfix::DumpBook(job.bookFile.string());
        // More than 100 lines keeps two near-empty dumps from passing as equal.
        EXPECT_GT(std::count(dump.begin(), dump.end(), '\n'), 100);
        if (writing) {
            fs::create_directories(expected);
            testsupport::WriteFileBytes(expected / c.dump, dump);
            // The comparison is skipped, since the dump just written would match itself.
            continue;
        }
        const std::string want = testsupport::ReadFileBytes(expected / c.dump);
        // An empty expected dump fails here instead of being compared.
        ASSERT_FALSE(want.empty()) << (expected / c.dump);
        EXPECT_TRUE(dump == want) << "the book differs from " << (expected / c.dump);
    }
}
