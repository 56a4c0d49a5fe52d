// The 循序渐进 and 过关斩将 tiles of the start page lead to their panels, over the database of the
// program folder: a level solved unlocks the next on the panel, the level challenge shows general
// 1 with the biography and the problem counter, the hint lands in 残局大全, and a program closed
// after stepping back keeps the furthest problem reached.
#include <filesystem>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "app/challenge.h"
#include "app/desk_app.h"
#include "app/game_session.h"
#include "base/files.h"
#include "editor_fixture.h"
#include "testdata.h"
#include "training/challenge_tables.h"
#include "training/endgame_db.h"
#include "training/settings_record.h"
#include "ui/challenge_panel.h"
#include "ui/endgame_browser.h"
#include "ui/main_window.h"
#include "ui/ranking_block.h"

namespace fs = std::filesystem;
using namespace desk;
using namespace desk::ui;

namespace {

class ChallengeTiles : public ::testing::Test {
protected:
    void SetUp() override {
        database_ = testsupport::ProgramDir() / std::string(EndgameDatabaseFileName);
        if (!fs::exists(database_)) GTEST_SKIP() << "the build made no " << database_;
        started_ = std::make_unique<editortest::StartedWindow>();
        // Every puzzle reads the database afresh, so it can come after the start-up.
        fs::copy_file(database_, started_->folder.path() / std::string(EndgameDatabaseFileName));
        window().show();
    }
    MainWindow& window() { return started_->window; }
    Challenges& challenges() { return window().app().challenges(); }
    const GameRecord& record() { return window().session().record(); }
    SettingsRecord SavedSettings() {
        return ParseSettingsRecord(base::ReadWholeFile(window().SettingsPath()).value_or(""));
    }
    fs::path database_;
    std::unique_ptr<editortest::StartedWindow> started_;
};

}  // namespace

TEST_F(ChallengeTiles, StepByStepSolvedUnlocksTheNextLevelOnThePanel) {
    window().ChooseStartTile(2);
    ASSERT_EQ(window().session().playMode, PlayMode::StepByStep);
    StepByStepPanel& panel = window().stepByStepPanel();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_FALSE(window().levelChallengePanel().isVisible());
    EXPECT_EQ(panel.geometry().height(), 420);
    // First entry: level 1 of 1, both level buttons off.
    EXPECT_EQ(panel.slider()->minimum(), 1);
    EXPECT_EQ(panel.slider()->maximum(), 1);
    EXPECT_EQ(panel.slider()->value(), 1);
    EXPECT_FALSE(panel.previousButton()->isEnabled());
    EXPECT_FALSE(panel.nextButton()->isEnabled());
    EXPECT_TRUE(panel.sourceBox()->toPlainText().startsWith(QStringLiteral("棋局出处：\n")));
    EXPECT_EQ(record().Event, "【循序渐进】第1关");
    EXPECT_FALSE(window().settings().boardFlipped);
    // No engine in this program folder: the puzzle is set up all the same, nobody plays black.
    EXPECT_FALSE(window().session().sides.mainBlack);

    // Level 1 of the shipped ladder is a pawn mate in one (P6.5).
    EXPECT_EQ(record().plies[0].fen.view(), "5k3/3P5/PP7/9/9/9/9/B4A3/9/5K3 w");
    ASSERT_TRUE(window().session().PlayBoardMove(IccsToMove("d8e8")));
    ASSERT_EQ(record().Result, GameResult::RedWins);
    window().GameTick();
    ASSERT_TRUE(challenges().resultStepPending());
    challenges().SoundStep();
    challenges().CountingStep();

    EXPECT_EQ(challenges().levelsUnlocked(), 2);
    EXPECT_EQ(panel.slider()->maximum(), 2);
    EXPECT_EQ(panel.slider()->value(), 2);
    EXPECT_TRUE(panel.previousButton()->isEnabled());
    EXPECT_FALSE(panel.nextButton()->isEnabled());
    EXPECT_EQ(record().Event, "【循序渐进】第2关");
    EXPECT_EQ(SavedSettings().counters.stepLevelsUnlocked.Value(), 2);

    // Moving the slider alone loads nothing; 重做 loads the level it shows.
    panel.slider()->setValue(1);
    EXPECT_EQ(challenges().slider(), 1);
    EXPECT_EQ(record().Event, "【循序渐进】第2关");
    EXPECT_FALSE(panel.previousButton()->isEnabled());
    EXPECT_TRUE(panel.nextButton()->isEnabled());
    panel.redoButton()->click();
    EXPECT_EQ(record().Event, "【循序渐进】第1关");

    // The ranking block lies below the buttons and says that no ranking was fetched yet.
    EXPECT_GT(panel.rankingTop(), panel.redoButton()->geometry().bottom());
    EXPECT_EQ(panel.ranking().header(), QString::fromUtf8(RankingBlock::kNotFetched));
    EXPECT_TRUE(panel.ranking().button()->isVisible());
    EXPECT_GT(panel.ranking().button()->geometry().top(), panel.redoButton()->geometry().bottom());
}

TEST_F(ChallengeTiles, TheLevelChallengeShowsGeneralOneWithBiographyAndProblemCounter) {
    window().ChooseStartTile(3);
    ASSERT_EQ(window().session().playMode, PlayMode::LevelChallenge);
    LevelChallengePanel& panel = window().levelChallengePanel();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.generalLabel()->text(), QStringLiteral("第1位将领:袁崇焕"));
    EXPECT_EQ(panel.problemLabel()->text(), QStringLiteral("第1题，共20题"));
    EXPECT_EQ(panel.biographyBox()->toPlainText().toStdString(), GeneralOf(1)->biography);
    EXPECT_EQ(record().Event, "【袁崇焕】出题,第1题");
    EXPECT_FALSE(panel.previousButton()->isEnabled());
    EXPECT_FALSE(panel.nextButton()->isEnabled());
    // The captions are drawn over the panel's picture, outlined, at the hidden labels' places.
    EXPECT_FALSE(panel.generalLabel()->isVisible());
    EXPECT_FALSE(panel.picture().isNull());

    // The hint opens the problem with its solution in 残局大全.
    panel.hintButton()->click();
    EXPECT_EQ(window().session().playMode, PlayMode::EndgameCollection);
    EXPECT_EQ(record().Event, "【袁崇焕】出题,第1题");
    EXPECT_GT(record().lineEndIndex, 0);
    EXPECT_FALSE(window().endgameBrowser().searchBox()->text().isEmpty());
}

TEST_F(ChallengeTiles, ClosingAfterSteppingBackKeepsTheFurthestProblem) {
    window().settings().counters.challengePosition.Set(ChallengePosition(2, 1));
    window().ChooseStartTile(3);
    LevelChallengePanel& panel = window().levelChallengePanel();
    EXPECT_EQ(panel.generalLabel()->text(), QStringLiteral("第2位将领:诸葛亮"));
    for (int i = 0; i < 3; ++i) panel.previousButton()->click();
    EXPECT_EQ(challenges().position(), ChallengePosition(1, 18));
    EXPECT_EQ(panel.generalLabel()->text(), QStringLiteral("第1位将领:袁崇焕"));
    EXPECT_EQ(panel.problemLabel()->text(), QStringLiteral("第18题，共20题"));
    EXPECT_TRUE(panel.nextButton()->isEnabled());
    {
        editortest::BoxAnswerer discard(QMessageBox::No);
        ASSERT_TRUE(window().Shutdown());
    }
    EXPECT_EQ(SavedSettings().counters.challengePosition.Value(), ChallengePosition(2, 1));
}
