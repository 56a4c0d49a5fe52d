// The 人机大战 tile of the start page: its panel with the player's record, the 认输 button and
// the ranking block, on a program folder without engines.
#include <filesystem>
#include <memory>
#include <string>

#include <QDateTime>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app/desk_app.h"
#include "app/game_session.h"
#include "app/human_game.h"
#include "core/rules.h"
#include "editor_fixture.h"
#include "training/achievements.h"
#include "training/settings_record.h"
#include "ui/human_panel.h"
#include "ui/main_window.h"
#include "ui/ranking_block.h"

namespace fs = std::filesystem;
using namespace desk;
using namespace desk::ui;

namespace {

constexpr const char* kPlayer = "测试棋手";

// A window on a scratch program folder with a settings file and a ranking file written first.
class HumanTile : public ::testing::Test {
protected:
    void Start(const SettingsRecord* settings = nullptr, const RankingSet* rankings = nullptr) {
        if (settings) {
            ASSERT_TRUE(SaveSettingsFile(folder.path() / std::string(SettingsFileName), *settings));
        }
        if (rankings) {
            ASSERT_TRUE(WriteRankingFile(RankingPath(), *rankings));
        }
        window = std::make_unique<MainWindow>(folder.path(), false);
        window->resize(1000, 700);
        ASSERT_EQ(window->RunStartup(), StartupOutcome::Running);
        window->board().wait = [](int) {};
        window->show();
        window->ChooseStartTile(1);
    }
    void TearDown() override {
        if (!window) return;
        editortest::BoxAnswerer discard(QMessageBox::No);
        window->Shutdown();
    }
    fs::path RankingPath() const { return folder.path() / std::string(RankingFileName); }
    HumanPanel& panel() { return window->humanPanel(); }

    editortest::ScratchProgram folder;
    std::unique_ptr<MainWindow> window;
};

TEST_F(HumanTile, AFirstRunShowsAnEmptyRecordAndSaysThatNoRankingWasFetched) {
    Start();
    EXPECT_EQ(window->session().playMode, PlayMode::HumanVsComputer);
    ASSERT_TRUE(panel().isVisible());
    EXPECT_EQ(panel().geometry().height(), 320);
    EXPECT_EQ(panel().recordLines(), (QStringList{"赢：0", "输：0", "和：0"}));
    // No ranking yet: the block says so and offers to fetch one.
    EXPECT_EQ(panel().ranking().header(), QString::fromUtf8(RankingBlock::kNotFetched));
    EXPECT_FALSE(panel().ranking().button()->isHidden());
    EXPECT_EQ(panel().ranking().button()->text(), "获取排名");
    EXPECT_FALSE(panel().offerButton()->isEnabled());
    // The player has red, from the start position; the folder has no engine to play.
    EXPECT_EQ(window->app().human().playerColour(), desk::Side::Red);
    EXPECT_FALSE(window->settings().boardFlipped);
    EXPECT_EQ(CchessBoard2Fen(window->session().record().board),
              "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w");
    EXPECT_EQ(window->session().record().Event, "鹤溪象棋之人机大站");

    // 获取排名 without the achievement sync: the player is told how to get one.
    {
        editortest::BoxAnswerer ok(QMessageBox::Ok);
        panel().ranking().button()->click();
        ASSERT_EQ(ok.texts.size(), 1u);
        EXPECT_EQ(ok.texts[0], "获取排名失败！！！\r\n\r\n请打开【帮助】里的同步功能，确保能同步成后，再获取排名");
    }
    EXPECT_FALSE(panel().ranking().button()->isHidden());  // the block still offers it
}

TEST_F(HumanTile, TheResignButtonAsksAndAYesEndsTheGameAsALoss) {
    Start();
    {
        editortest::BoxAnswerer no(QMessageBox::No);
        panel().resignButton()->click();
        ASSERT_EQ(no.texts, (std::vector<std::string>{"是否真的要认输？"}));
        EXPECT_EQ(no.defaults[0], QMessageBox::No);
    }
    EXPECT_EQ(window->session().record().Result, GameResult::Unknown);
    {
        editortest::BoxAnswerer yes(QMessageBox::Yes);
        panel().resignButton()->click();
    }
    EXPECT_EQ(window->session().record().Result, GameResult::BlackWins);
    EXPECT_TRUE(window->app().human().countingStepPending());
}

TEST_F(HumanTile, TheRankingMergesThePlayersScoreMarksTheMoveAndRewritesTheFile) {
    SettingsRecord settings;
    ApplyFirstRunDefaults(settings, kPlayer);
    settings.counters.wins.Set(3);
    settings.counters.losses.Set(1);
    settings.counters.draws.Set(2);  // six games: the score of the human-versus-computer board
    RankingSet rankings;
    RankingBoard& board = rankings[static_cast<size_t>(RankingKind::HumanVsComputer)];
    const char* names[] = {"甲", "乙", "丙", "丁", "戊", kPlayer};
    const int scores[] = {100, 50, 20, 10, 5, 4};
    for (int i = 0; i < 6; ++i) {
        board.names[static_cast<size_t>(i)] = names[i];
        board.scores[static_cast<size_t>(i)] = scores[i];
        board.ranks[static_cast<size_t>(i)] = i + 1;
    }
    const QDateTime fetched = QDateTime::currentDateTime().addSecs(-11 * 3600);
    board.fetchedAt = fetched.toString("yyyy-MM-dd hh:mm:ss").toStdString();
    board.fetched = true;
    Start(&settings, &rankings);

    EXPECT_EQ(panel().recordLines(), (QStringList{"赢：3", "输：1", "和：2"}));
    // Fetched 11 hours ago: no 更新 button, and the hour in the header.
    EXPECT_TRUE(panel().ranking().button()->isHidden());
    EXPECT_EQ(panel().ranking().header(), "排名：" + fetched.toString("yyyy年MM月dd日hh时"));
    // Six beats 戊's five: the two rows swap names and scores, the rank numbers stay, and the
    // file is rewritten.
    const RankingBoard onDisk = ReadRankingFile(RankingPath())[static_cast<size_t>(RankingKind::HumanVsComputer)];
    EXPECT_EQ(onDisk.names[4], kPlayer);
    EXPECT_EQ(onDisk.scores[4], 6);
    EXPECT_EQ(onDisk.names[5], "戊");
    EXPECT_EQ(onDisk.scores[5], 5);
    EXPECT_EQ(onDisk.ranks[4], 5);
    EXPECT_EQ(onDisk.ranks[5], 6);
    const RankingBoard& shown = window->app().ranking(RankingKind::HumanVsComputer);
    const RankingBoard& atStart = window->app().rankingAtStart(RankingKind::HumanVsComputer);
    const RankingRowText mine = RankingRow(shown, atStart, 4, kPlayer);
    EXPECT_EQ(mine.left, QString("5.") + kPlayer);
    EXPECT_EQ(mine.arrow, "↑");
    EXPECT_EQ(mine.colour, QColor(0, 0, 255));  // its score changed since start-up
    const RankingRowText passed = RankingRow(shown, atStart, 5, kPlayer);
    EXPECT_EQ(passed.arrow, "↓");
    EXPECT_EQ(passed.colour, QColor(Qt::black));
}

}  // namespace
