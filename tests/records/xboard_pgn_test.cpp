// Xiangqi games in the PGN that WinBoard and XBoard write.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <sys/wait.h>

#include "records/pgn.h"
#include "records/record_files.h"
#include "records/xboard_pgn.h"
#include "records_test_util.h"
#include "testdata.h"

namespace fs = std::filesystem;
using namespace desk;

namespace {

// Saved by XBoard 4.9.1 (-variant xiangqi) from a game of fairy-stockfish against itself,
// ended by XBoard's move-count adjudication; LF line ends as XBoard writes them.
constexpr std::string_view kXboardGame = R"([Event "Computer Chess Game"]
[Site "vm"]
[Date "2026.12.14"]
[Round "1"]
[White "fairy-stockfish"]
[Black "fairy-stockfish"]
[Result "1/2-1/2"]
[TimeControl "40/300"]
[Variant "xiangqi"]
[Annotator "1. +0.61   1... +0.04"]

1. g4 {+0.61/13} Hc7 {+0.04/14 1.0} 2. Hg2 {+0.72/12} c5 {-0.09/13} 3. Cb6
{+0.36/12} Hd5 {+0.03/12} 4. Hc2 {-0.12/10} c4 {+1.16/14} 5. Cxg6
{-1.07/14} cxc3 {+1.46/15} 6. Hce1 {-0.98/15} Ege7 {+1.57/15} 7. Chh6
{-0.90/15} Afe8 {+1.46/14} 8. Rb0 {-1.13/14} Cb3 {+1.21/13} 9. Rb2
{-1.15/13} Hf8 {+1.67/14} 10. Cxa6 {-0.97/13} e5 {+1.88/13} 11. Cad6
{-1.11/13} Rg9 {+1.76/13} 12. Ch3 {-0.76/12} Rxa3 {+1.28/12} 13. Ege2
{-1.62/13} e4 {+2.46/14} 14. exe4 {-1.03/15} Cxh3 {+2.62/15} 15. Rb5
{-1.05/14} Hf6 {+1.92/15} 16. Rf5 {-1.04/14} Hd7 {+1.46/14} 17. Rxf8
{-1.04/13} Rg6 {+1.37/14} 18. Cd5 {-1.13/14} cd3 {+1.35/12} 19. Rf3
{-1.16/13} C3h6 {+1.61/13} 20. i4 {-2.01/12} Hb6 {+1.74/13} 21. e5
{-1.38/14} Hc4 {+1.90/14} 22. i5 {-1.60/14} Ra5 {+2.25/14} 23. Rf4
{-1.72/14} Rxd5 {+2.32/14} 24. Rxc4 {-1.89/14} Rxe5 {+2.14/14} 25. ixi6
{-1.76/14} Ch5 {+2.05/14} 26. Rd4 {-1.54/13} de3 {+1.77/13} 27. Hf4
{-1.72/14} Cf5 {+1.78/12} 28. Heg2 {-1.30/14} exe2 {+2.20/13} 29. Exe2
{-1.51/13} Ch2 {+1.41/12} 30. Ri5 {-1.37/14} Cxe2 {+1.55/13} 31. Rxf5
{-1.40/15}
{Xboard adjudication: long game} 1/2-1/2
)";

// The main line as ICCS texts.
std::vector<std::string> MainLine(const GameRecord& r) {
    std::vector<std::string> line;
    for (int i = 1; i <= r.lineEndIndex; ++i) line.push_back(r.plies[i].iccs.str());
    return line;
}

GameRecord Read(std::string_view text, RecordReadStatus expected = RecordReadStatus::Ok) {
    GameRecord r = recordtest::Fresh("对局.PGN");
    EXPECT_EQ(ReadPgnText(r, "对局.PGN", text, nullptr), expected);
    return r;
}

}  // namespace

TEST(XboardPgn, AGameXboardSavedOpensWithEveryMove) {
    const GameRecord r = Read(kXboardGame);
    ASSERT_EQ(r.lineEndIndex, 61) << "31 moves of red, 30 of black";
    std::string why;
    EXPECT_TRUE(recordtest::MainLineLegal(r, &why)) << why;
    const std::vector<std::string> line = MainLine(r);
    // Pawn moves, horses told apart by file, captures by pawns and pieces, a cannon told apart by
    // rank and a sideways pawn move.
    EXPECT_EQ(line[0], "G3-G4");
    EXPECT_EQ(line[1], "B9-C7");
    EXPECT_EQ(line[4], "B2-B6");
    EXPECT_EQ(line[8], "B6-G6");   // 5. Cxg6
    EXPECT_EQ(line[9], "C4-C3");   // 5... cxc3
    EXPECT_EQ(line[10], "C2-E1");  // 6. Hce1
    EXPECT_EQ(line[35], "C3-D3");  // 18... cd3: black's pawn, sideways

    EXPECT_EQ(line[37], "H3-H6");  // 19... C3h6
    EXPECT_EQ(line[60], "I5-F5");  // 31. Rxf5
    EXPECT_EQ(r.Red, "fairy-stockfish");
    EXPECT_EQ(r.Black, "fairy-stockfish");
    EXPECT_EQ(r.Event, "Computer Chess Game");
    EXPECT_EQ(r.Date, "2026.12.14");
    EXPECT_EQ(r.Result, GameResult::Draw);
    EXPECT_EQ(r.notationFormat, 0) << "shown in Chinese";
    EXPECT_FALSE(r.plies[1].chinese.empty());
    EXPECT_EQ(r.plies[61].comment, "Xboardadjudication:longgame") << r.plies[61].comment;
}

// The notations read, each on a short game: ranks counted from 0 as XBoard writes them, the
// coordinate and long algebraic forms, chess letters for horse and elephant, and ranks 1-10.
TEST(XboardPgn, ReadsEachNotation) {
    struct Case {
        const char* name;
        const char* moves;
    };
    const Case cases[] = {
        {"short algebraic", "1. Che2 Hg7 2. Hc2 Ege7 3. Cxe6+ Afe8 *"},
        {"coordinates", "1. h2e2 h9g7 2. b0c2 g9e7 3. e2e6 f9e8 *"},
        {"coordinates with a dash", "1. h2-e2 h9-g7 2. b0-c2 g9-e7 3. e2-e6 f9-e8 *"},
        {"long algebraic", "1. Ch2-e2 Hh9-g7 2. Hb0-c2 Eg9-e7 3. Ce2xe6 Af9-e8 *"},
        {"chess letters", "1. Che2 Ng7 2. Nc2 Bge7 3. Cxe6 Afe8 *"},
        {"ranks 1-10", "1. Che3 Hg8 2. Hc3 Ege8 3. Cxe7 Afe9 *"},
        {"numbers glued to moves", "1.Che2 1...Hg7 2.Hc2 2...Ege7 3.Cxe6 3...Afe8 *"},
    };
    const std::vector<std::string> expected{"H2-E2", "H9-G7", "B0-C2", "G9-E7", "E2-E6", "F9-E8"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GameRecord r = Read(std::string("[Event \"e\"]\n[Variant \"xiangqi\"]\n\n") + c.moves + "\n");
        EXPECT_EQ(MainLine(r), expected);
    }
}

TEST(XboardPgn, VariationsCommentsStartPositionAndTheGameTag) {
    // An alternative to red's first move, a comment, and a start position in XBoard's letters.
    GameRecord r = Read(
        "[Variant \"Xiangqi\"]\n[SetUp \"1\"]\n"
        "[FEN \"rheakaehr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RHEAKAEHR b - - 0 5\"]\n"
        "5... Hg7 {a horse} (5... Hc7 6. Che2) 6. Che2 *\n");
    EXPECT_EQ(recordtest::Tree(r), "{}H9-G7{ahorse}(B9-C7H2-E2)H2-E2");
    EXPECT_EQ(r.plies[0].fen, "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b - - 0 5");
    EXPECT_EQ(r.startRound, 5);

    // The Game tag of the program's own PGN in front: still read as XBoard's form when nothing
    // says otherwise.
    r = Read("[Game \"Chinese Chess\"]\n[Variant \"xiangqi\"]\n1. Che2 Hg7 *\n");
    EXPECT_EQ(MainLine(r), (std::vector<std::string>{"H2-E2", "H9-G7"}));
    // The program's own kinds read as before: Chinese moves, or a Format tag.
    r = Read("[Game \"Chinese Chess\"]\n[Variant \"xiangqi\"]\n1. 炮二平五 马８进７ *\n");
    EXPECT_EQ(MainLine(r), (std::vector<std::string>{"H2-E2", "H9-G7"}));
    r = Read("[Game \"Chinese Chess\"]\n[Variant \"xiangqi\"]\n[Format \"WXF\"]\n1. C2.5 H8+7 *\n");
    EXPECT_EQ(MainLine(r), (std::vector<std::string>{"H2-E2", "H9-G7"}));
    // A chess game, or no variant at all, is not a Chinese chess record.
    Read("[Event \"e\"]\n[Variant \"chess\"]\n1. e4 e5 *\n", RecordReadStatus::NotThisFormat);
    Read("[Event \"e\"]\n1. Che2 Hg7 *\n", RecordReadStatus::NotThisFormat);
}

TEST(XboardPgn, AMoveThatNamesNoLegalMoveEndsTheLine) {
    // 2. Hd2 names no horse move; two cannons could go to e2 ("Ce2" does not say which).
    GameRecord r = Read("[Variant \"xiangqi\"]\n1. Che2 Hg7 2. Hd2 Hc7 *\n");
    EXPECT_EQ(MainLine(r), (std::vector<std::string>{"H2-E2", "H9-G7"}));
    r = Read("[Variant \"xiangqi\"]\n1. Ce2 *\n");
    EXPECT_EQ(r.lineEndIndex, 0);
}

TEST(XboardPgn, CliConvertsAnXboardGame) {
    const fs::path cli = testsupport::ProgramDir() / "chessdesk-cli";
    if (!fs::exists(cli)) GTEST_SKIP() << "chessdesk-cli not built";
    testsupport::ScratchDir dir;
    testsupport::WriteFileBytes(dir / "xboard.pgn", std::string(kXboardGame));
    const std::string command = "'" + cli.string() + "' convert '" + (dir / "xboard.pgn").string() + "' '" +
                                (dir / "out.hxc").string() + "' 2>&1";
    ASSERT_EQ(WEXITSTATUS(std::system(command.c_str())), 0);
    GameRecord back = recordtest::Fresh();
    std::string message;
    ASSERT_TRUE(LoadRecordFile(back, (dir / "out.hxc").string(), nullptr, message)) << message;
    EXPECT_EQ(MainLine(back), MainLine(Read(kXboardGame)));
    EXPECT_EQ(back.Result, GameResult::Draw);
}
