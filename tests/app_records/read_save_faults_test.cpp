// Reading and saving without losing or mixing up moves: a PGN file of several games opens its
// first game with that game's own header and says how many games it holds; plies whose token
// names no legal move survive saving in every format; lines longer than the record holds are
// cut with the user told which ply was the first left out.
#include <gtest/gtest.h>

#include "app/app_console.h"
#include "app/game_session.h"
#include "app/record_commands.h"
#include "core/gbk.h"
#include "records/conv.h"
#include "records/hxc.h"
#include "records/pgn.h"
#include "records/record_files.h"
#include "records_test_util.h"
#include "testdata.h"

using namespace desk;
using recordtest::Fresh;
namespace fs = std::filesystem;

namespace {

// A silent screen that keeps every message box, apart from the tips.
class QuietScreen : public SilentScreen {
public:
    std::vector<std::string> boxes;
    Answer MessageBox(std::string_view text, Buttons buttons, Icon icon, Answer defaultAnswer) override {
        boxes.emplace_back(text);
        return SilentScreen::MessageBox(text, buttons, icon, defaultAnswer);
    }
};

class NoDialogs : public RecordFileUi {
public:
    std::vector<std::string> ChooseOpenFiles(const std::vector<FileFilter>&, const std::string&) override { return {}; }
    SaveChoice ChooseSaveFile(const std::vector<FileFilter>&, const std::string&, const std::string&) override {
        return {};
    }
    std::string ClipboardText() override { return {}; }
    void SetClipboardText(std::string_view) override {}
};

// The session's open command on a file, with the boxes it showed.
std::vector<std::string> OpenWithSession(const fs::path& programDir, const std::string& path, GameRecord& out) {
    QuietScreen screen;
    NoDialogs ui;
    GameSession session{screen, nullptr};
    RecordFiles files{session, screen, ui, programDir};
    EXPECT_TRUE(files.OpenRecordFile(path));
    out = session.record();
    return screen.boxes;
}

// Every ply's shown texts and comment, line by line, alternatives in parentheses.
std::string Plies(const GameRecord& r, int notation) {
    return "{" + r.plies[0].comment + "}" + WriteMoveTokens(r, 1, notation);
}

int PlyCount(const GameRecord& r) {
    int count = 0;
    std::vector<int> pending{1};
    std::vector<bool> seen(static_cast<size_t>(r.plies.upperBound() / kBlockSize + 2), false);
    while (!pending.empty() && r.lineEndIndex >= 1) {
        const int first = pending.back();
        pending.pop_back();
        if (seen[static_cast<size_t>(BlockOf(first))]) continue;
        seen[static_cast<size_t>(BlockOf(first))] = true;
        for (int i = first; i <= LineEnd(r, first); ++i) {
            ++count;
            if (r.plies[i].nextAlternative > 0) pending.push_back(FirstEntryOfBlock(r.plies[i].nextAlternative));
        }
    }
    return count;
}

// A line of horse moves back and forth, as ICCS tokens, plies from..to (1-based).
std::string HorseShuffle(int from, int to) {
    static const char* const moves[4] = {"H0-G2", "H9-G7", "G2-H0", "G7-H9"};
    std::string text;
    for (int k = from; k <= to; ++k) text += std::string(moves[(k - 1) % 4]) + " ";
    return text;
}

const std::string kIccsHeader = "[Game \"Chinese Chess\"]\r\n[Event \"长\"]\r\n[Format \"ICCS\"]\r\n";

}  // namespace

// ---------------------------------------------------------------- several games in one PGN file

TEST(PgnSeveralGames, TheFirstGameTakesOnlyItsOwnHeaderAndMoves) {
    const std::string first =
        "[Game \"Chinese Chess\"]\r\n[Event \"第一局\"]\r\n[Red \"甲\"]\r\n"
        "  1. 炮二平五 马８进７\r\n  2. 马二进三\r\n{评注[Event \"不是标签\"]}\r\n";
    const std::string second =
        "[Game \"Chinese Chess\"]\r\n[Event \"第二局\"]\r\n[Black \"乙\"]\r\n[Result \"1-0\"]\r\n[Format \"WXF\"]\r\n"
        "[FEN \"4k4/9/9/9/9/9/9/9/9/3K5 w - - 0 7\"]\r\n[ECCO \"A00\"]\r\n  7. K6+1 K5+1\r\n 1-0\r\n";
    const std::string third = "[Event \"第三局\"]\r\n[Black \"丙\"]\r\n1. P7+1 *\r\n";
    struct Case {
        const char* name;
        std::string text;
        int games;
    };
    const Case cases[] = {
        {"one game", first, 1},
        {"two games", first + second, 2},
        {"a third game without the Game tag", first + second + third, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRecord r = Fresh("x.PGN");
        ASSERT_EQ(ReadPgnText(r, "x.PGN", c.text, nullptr), RecordReadStatus::Ok);
        EXPECT_EQ(r.Event, "第一局");
        EXPECT_EQ(r.Red, "甲");
        EXPECT_EQ(r.Black, "");
        EXPECT_EQ(r.Result, desk::GameResult::Unknown);
        EXPECT_EQ(r.ECCO, "");
        EXPECT_TRUE(r.autoEcco);
        EXPECT_EQ(r.notationFormat, 0);  // the later game's Format does not make these moves WXF
        EXPECT_TRUE(r.standardStart);    // nor does its FEN move the start
        EXPECT_EQ(r.plies[0].fen.view(), kStandardStartFen);
        EXPECT_EQ(Plies(r, 2), "{}H2-E2H9-G7H0-G2{评注[Event\"不是标签\"]}");
        EXPECT_EQ(r.readNotes.gamesInFile, c.games);
    }
}

TEST(PgnSeveralGames, OpeningSaysHowManyGamesTheFileHoldsAndThatTheFirstWasOpened) {
    testsupport::ScratchDir dir;
    const std::string one = recordtest::Join(PgnLines(recordtest::MakeRecord("C2.5H8+7")));
    const std::string path = (dir / "games.pgn").string();
    testsupport::WriteFileBytes(path, Utf8ToGbk(one + "\r\n" + one + "\r\n" + one));
    GameRecord r;
    const std::vector<std::string> boxes = OpenWithSession(dir.path(), path, r);
    EXPECT_EQ(r.lineEndIndex, 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], path + "\r\n\r\n此文件中共有 3 局棋谱，只打开了其中的第一局。");

    // A file of one game, the program's own footer after it, opens without a word.
    const std::string single = (dir / "single.pgn").string();
    ASSERT_TRUE(WritePgnFile(recordtest::MakeRecord("C2.5H8+7"), single));
    EXPECT_TRUE(OpenWithSession(dir.path(), single, r).empty());
}

// ---------------------------------------------------------------- plies that name no legal move

// Each case is read from a PGN text, then saved as HXC and as PGN and read back: every ply comes
// back with its text, comment and alternatives; a ply read from coordinates keeps its move.
TEST(IllegalPlies, SurviveSavingAsHxcAndAsPgn) {
    struct Case {
        const char* name;
        std::string pgn;
        int plies;
        int kept;          // index of the ply that names no legal move
        std::string text;  // its text in the notation it was read in
    };
    const Case cases[] = {
        {"Chinese text of an impossible rook move",
         "[Game \"Chinese Chess\"]\r\n 1. 炮二平五 马８进７\r\n 2. 车九进九\r\n{错着}\r\n(车九平八 车９平８)\r\n"
         "  2.          马２进３\r\n 3. 马二进三\r\n *",
         7, 3, "车九进九"},
        {"WXF text of an impossible rook move",
         "[Game \"Chinese Chess\"]\r\n[Format \"WXF\"]\r\n 1. C2.5 H8+7\r\n 2. R9+9\r\n{错着}\r\n 2.     H2+3\r\n *", 4,
         3, "R9+9"},
        {"coordinates from an empty point",
         "[Game \"Chinese Chess\"]\r\n[Format \"ICCS\"]\r\n 1. H2-E2 H9-G7\r\n 2. E5-E4\r\n{空点}\r\n(H0-G2 B9-C7)\r\n"
         " 2.      B9-C7\r\n 3. H0-G2\r\n *",
         7, 3, "E5-E4"},
        {"coordinates of a piece of the side not to move",
         "[Game \"Chinese Chess\"]\r\n[Format \"ICCS\"]\r\n 1. H9-G7\r\n 1.      H0-G2 B9-C7\r\n *", 3, 1, "H9-G7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRecord r = Fresh("x.PGN");
        ASSERT_EQ(ReadPgnText(r, "x.PGN", c.pgn, nullptr), RecordReadStatus::Ok);
        ASSERT_EQ(PlyCount(r), c.plies);
        ASSERT_EQ(r.plies[c.kept].Text(r.notationFormat), c.text);
        const Move move = r.plies[c.kept].move;
        for (int notation = 0; notation <= 2; ++notation) {
            SCOPED_TRACE(notation);
            GameRecord shown = r;
            shown.notationFormat = static_cast<int16_t>(notation);
            GameRecord pgn = Fresh("y.PGN");
            ASSERT_EQ(ReadPgnText(pgn, "y.PGN", GbkToUtf8(PgnFileBytes(shown)), nullptr), RecordReadStatus::Ok);
            EXPECT_EQ(PlyCount(pgn), c.plies);
            EXPECT_EQ(Plies(pgn, pgn.notationFormat), Plies(r, pgn.notationFormat));
            if (move != 0) {
                EXPECT_EQ(pgn.plies[c.kept].move, move);
            }
        }
        testsupport::ScratchDir dir;
        const std::string path = (dir / "y.HXC").string();
        ASSERT_TRUE(WriteHxcFile(r, path));
        GameRecord hxc = Fresh(path);
        ASSERT_EQ(ReadHxcRecord(hxc, path, {}, nullptr), RecordReadStatus::Ok);
        EXPECT_EQ(PlyCount(hxc), c.plies);
        EXPECT_EQ(Plies(hxc, 1), Plies(r, 1));
        if (move != 0) {
            EXPECT_EQ(hxc.plies[c.kept].move, move);
        }
        EXPECT_EQ(hxc.plies[c.kept].comment, r.plies[c.kept].comment);
    }
}

// ---------------------------------------------------------------- lines longer than the record holds

TEST(LongLines, PliesPastTheLimitAreLeftOutWithTheirAlternativesAndCounted) {
    // Main line of 1004 plies with an alternative to ply 1002; an alternative to ply 999 that
    // runs to ply 1002.
    const std::string moves = HorseShuffle(1, 999) + "(B9-C7 H0-G2 B7-B0 H0-G2)" + HorseShuffle(1000, 1002) +
                              "(B9-C7 H0-G2)" + HorseShuffle(1003, 1004) + "*";
    GameRecord r = Fresh("x.PGN");
    ASSERT_EQ(ReadPgnText(r, "x.PGN", kIccsHeader + moves, nullptr), RecordReadStatus::Ok);
    EXPECT_EQ(r.lineEndIndex, kMaxLinePly);
    for (int i = 1; i <= kMaxLinePly; ++i) {
        if (i != 999) {
            ASSERT_EQ(r.plies[i].nextAlternative, 0) << "ply " << i;  // nothing hangs on ply 1000
        }
    }
    const std::vector<int> chain = ChainMembers(r, 999);
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(LineEnd(r, chain[1]) - chain[1] + 1, 2);
    EXPECT_EQ(r.readNotes.droppedPlies, 4 + 2 + 2);
    EXPECT_EQ(r.readNotes.firstDroppedPly, 1001);
}

TEST(LongLines, OpeningACutRecordNamesTheFirstPlyLeftOut) {
    testsupport::ScratchDir dir;
    const std::string path = (dir / "long.pgn").string();
    testsupport::WriteFileBytes(path, kIccsHeader + HorseShuffle(1, 1010) + "*");
    GameRecord r;
    const std::vector<std::string> boxes = OpenWithSession(dir.path(), path, r);
    EXPECT_EQ(r.lineEndIndex, kMaxLinePly);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(path), std::string::npos);
    EXPECT_NE(boxes[0].find("从第 1001 步起共有 10 步着法"), std::string::npos) << boxes[0];

    // Within the limit nothing is said.
    testsupport::WriteFileBytes(path, kIccsHeader + HorseShuffle(1, 1000) + "*");
    EXPECT_TRUE(OpenWithSession(dir.path(), path, r).empty());
    EXPECT_EQ(r.lineEndIndex, kMaxLinePly);
}

TEST(LongLines, AConvertedLegacyRecordSaysWhereItsLineWasCut) {
    ImportedGame game;
    game.startFen = std::string(kStandardStartFen);
    const Move shuffle[4] = {MakeMove(SquareAt(7, 0), SquareAt(6, 2)), MakeMove(SquareAt(7, 9), SquareAt(6, 7)),
                             MakeMove(SquareAt(6, 2), SquareAt(7, 0)), MakeMove(SquareAt(6, 7), SquareAt(7, 9))};
    int at = 0;
    for (int i = 0; i < 1005; ++i) at = game.AddChild(at, shuffle[i % 4]);
    const PgnConversion pgn = ImportedGameToPgn(game);
    EXPECT_EQ(pgn.droppedMoves, 5);
    GameRecord r = Fresh("x.PGN");
    ASSERT_EQ(ReadPgnText(r, "x.PGN", pgn.text, nullptr), RecordReadStatus::Ok);
    EXPECT_EQ(r.lineEndIndex, kMaxLinePly);
    EXPECT_EQ(r.plies[kMaxLinePly].comment, "（第1001步起的着法超出了每路着法最多1000步的限制，已略去）");
}
