// The endgame collection on the game session: the record list of a category and of a search,
// opening a problem with its solution as the record, and a database that is missing or damaged.
#include <gtest/gtest.h>

#include <filesystem>

#include "../spine/fakes.h"
#include "app/endgame_collection.h"
#include "app/game_session.h"
#include "core/notation_io.h"
#include "endgame_database.h"
#include "testdata.h"
#include "training/endgame_db.h"

using namespace desk;
namespace fs = std::filesystem;

namespace {

// Problems as the generator made them (a pawn mate, a rook mate, a horse mate in two).
const std::vector<testsupport::EndgameProblem> kProblems = {
    {"5k3/3P5/PP7/9/9/9/9/B4A3/9/5K3 w - - 0 1", "P6.5", "兵卒类第8局(1步杀)", 1},
    {"3C5/9/3k5/9/9/9/9/1R2KA3/9/3p2B2 w - - 0 1", "R8.6",
     "车炮类第1局(1步杀)|象棋路边摊:醫生(难度低)第1题|O'Neil's 谱", 1},
    {"9/3kN4/9/9/9/9/9/8B/4K4/3A5 w - - 0 1", "H5-6K4+1H6+8", "单马类第2局(2步杀)|象棋路边摊:和尚(难度高)第1题", 3},
};

// Stored as placement and side, as the shipped database holds them.
std::vector<testsupport::EndgameProblem> Stored() {
    std::vector<testsupport::EndgameProblem> stored = kProblems;
    for (auto& p : stored) p.fen = FenSearchPart(p.fen);
    return stored;
}

class Collection : public ::testing::Test {
protected:
    void SetUp() override {
        CchessInit(0);
        testsupport::WriteEndgameDatabase(file_, Stored(), {"车炮类", "单马类", "兵卒类"});
        collection_.now = [] { return std::string("2026-12-14 06:00:00"); };
    }
    testsupport::ScratchDir dir_;
    fs::path file_ = dir_ / "残局大全.db";
    spinetest::RecordingScreen screen_;
    GameSession session_{screen_};
    EndgameCollection collection_{session_, screen_, file_};
};

std::vector<std::string> Texts(const std::vector<CollectionItem>& items) {
    std::vector<std::string> texts;
    for (const auto& item : items) texts.push_back(item.text);
    return texts;
}

}  // namespace

TEST_F(Collection, ACategoryListsTheEntriesThatHoldItsWord) {
    EXPECT_EQ(collection_.Categories(), (std::vector<std::string>{"车炮类", "单马类", "兵卒类"}));
    const auto items = collection_.CategoryItems("单马类");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0], (CollectionItem{"单马类第2局(2步杀)", 3}));
    EXPECT_EQ(EndgameCollection::CategoryCaption(items.size()), "共有1个棋谱");
    EXPECT_EQ(collection_.LastError(), "");
}

TEST_F(Collection, ASearchFindsAPositionByItsFenAndEntriesByAWord) {
    // A full FEN lists every entry of its row (sorted), each opening the same problem.
    auto items = collection_.Search(kProblems[1].fen);
    EXPECT_EQ(Texts(items),
              (std::vector<std::string>{"O'Neil's 谱", "象棋路边摊:醫生(难度低)第1题", "车炮类第1局(1步杀)"}));
    for (const auto& item : items) EXPECT_EQ(item.id, 2);
    // A word lists only the entries that hold it; a quote in it is taken as text.
    EXPECT_EQ(Texts(collection_.Search("象棋路边摊")),
              (std::vector<std::string>{"象棋路边摊:和尚(难度高)第1题", "象棋路边摊:醫生(难度低)第1题"}));
    EXPECT_EQ(Texts(collection_.Search(" O'Neil ")), (std::vector<std::string>{"O'Neil's 谱"}));
    EXPECT_TRUE(collection_.Search("").empty());
    EXPECT_TRUE(collection_.Search("'; drop table 提库; --").empty());
    EXPECT_EQ(collection_.CategoryItems("单马类").size(), 1u);  // the table is still there
    EXPECT_EQ(EndgameCollection::SearchCaption(3), "搜索到3个棋谱");
}

TEST_F(Collection, OpeningAProblemMakesItsPositionAndSolutionTheRecord) {
    const size_t undoBefore = session_.undoHistory().size();
    const auto opened = collection_.Open(3, "单马类第2局(2步杀)");
    ASSERT_TRUE(opened.opened);
    const GameRecord& r = session_.record();
    EXPECT_EQ(r.Event, "单马类第2局(2步杀)");
    EXPECT_EQ(r.Date, "2026-12-14 06:00:00");
    EXPECT_EQ(r.Result, GameResult::RedWins);
    EXPECT_FALSE(r.standardStart);
    EXPECT_EQ(r.plies[0].fen, "9/3kN4/9/9/9/9/9/8B/4K4/3A5 w");
    EXPECT_EQ(r.lineEndIndex, 3);
    EXPECT_EQ(WriteMoveTokens(r, 1, 1), "H5-6K4+1H6+8");
    EXPECT_EQ(r.notationFormat, 0);
    EXPECT_EQ(r.cursor, 0);
    EXPECT_FALSE(session_.recordModified);
    EXPECT_EQ(session_.undoHistory().size(), undoBefore + 1);
    ASSERT_FALSE(screen_.tips.empty());
    EXPECT_EQ(screen_.tips.back().text, "单马类第2局(2步杀)");
    EXPECT_EQ(screen_.tips.back().ms, 3000);
    // Several sources are shown in the source box, one a line; a single one is not.
    EXPECT_EQ(opened.sourceBox, "棋局出处：\r\n单马类第2局(2步杀)\r\n象棋路边摊:和尚(难度高)第1题");
    EXPECT_EQ(collection_.Open(1, "兵卒类第8局(1步杀)").sourceBox, "");
    EXPECT_EQ(session_.record().lineEndIndex, 1);
}

TEST_F(Collection, TheRecordTextHasTheEighteenLinesOfOurFormat) {
    EndgameProblem p;
    p.fen = kProblems[0].fen;
    p.moves = "P6.5";
    p.result = 1;
    EXPECT_EQ(
        EndgameCollection::RecordText("题\r\n目", "2026-12-14 06:00:00", p),
        "\r\n格试=鹤溪中国象棋棋谱文件\r\n赛事=题目\r\n轮次=\r\n日期=2026-12-14 06:00:00\r\n地点=\r\n红方单位=\r\n"
        "红方选手=\r\n黑方单位=\r\n黑方选手=\r\n结果=1\r\n开局编号=\r\n开局=\r\n变例=\r\n记谱格式=1\r\n讲解人=\r\n"
        "制作人=\r\nFEN=5k3/3P5/PP7/9/9/9/9/B4A3/9/5K3 w - - 0 1\r\n棋谱=P6.5\r\n");
}

TEST_F(Collection, AnEditedRecordIsKeptWhenTheSaveQuestionSaysStop) {
    collection_.confirmDiscard = [] { return true; };
    const std::string before = std::string(session_.record().plies[0].fen.view());
    EXPECT_FALSE(collection_.Open(3, "x").opened);
    EXPECT_EQ(std::string(session_.record().plies[0].fen.view()), before);
}

TEST(CollectionWithoutDatabase, AMissingOrDamagedFileSaysSoAndKeepsTheRecord) {
    CchessInit(0);
    testsupport::ScratchDir dir;
    testsupport::WriteFileBytes(dir / "damaged.db", std::string(4096, 'x'));
    for (const auto& [file, message] : {std::pair{dir / "残局大全.db", "找不到残局库 残局大全.db，请重装本软件"},
                                        std::pair{dir / "damaged.db", "残局库 damaged.db 已损坏，无法读取"}}) {
        spinetest::RecordingScreen screen;
        GameSession session(screen);
        EndgameCollection collection(session, screen, file);
        EXPECT_TRUE(collection.Categories().empty());
        EXPECT_EQ(collection.LastError(), message);
        EXPECT_TRUE(collection.CategoryItems("车类").empty());
        EXPECT_TRUE(collection.Search("车").empty());
        EXPECT_EQ(collection.LastError(), message);
        EXPECT_FALSE(collection.Open(1, "x").opened);
        ASSERT_FALSE(screen.tips.empty());
        EXPECT_EQ(screen.tips.back().text, message);
        EXPECT_TRUE(session.record().standardStart);
    }
}
