// The two challenge modes on the application core, with a scripted fake engine defending black:
// a mate in one passes and unlocks the next level; a level the engine escapes from, or the player
// resigns, does not; the level challenge moves to the next general after a general's last
// problem, and stepping back never loses the position reached.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/challenge.h"
#include "app/desk_app.h"
#include "app/engine_bridge.h"
#include "app/game_session.h"
#include "base/files.h"
#include "endgame_database.h"
#include "spine/fakes.h"
#include "testdata.h"
#include "training/endgame_db.h"
#include "training/settings_record.h"

using namespace desk;
namespace fs = std::filesystem;

namespace {

using Problem = testsupport::EndgameProblem;
// Mate in one: the rook to a9, the pawn and the king's file close the black king in.
const Problem kMateInOne = {"3k5/9/3P5/9/9/9/9/9/9/R3K4 w", "R9+9",
                            "测试类第1局(1步杀)|象棋路边摊:健身房教练(难度低)第1题", 1};
// Mate in one (a5a9) with black threatening mate (i3i0) when red plays anything else.
const Problem kMateOrBeMated = {"5k3/4P4/9/9/R8/9/8r/3p5/9/3K5 w", "R9+4",
                                "测试类第2局(1步杀)|象棋路边摊:健身房教练(难度低)第2题", 1};
// Only in the level challenge: its length keeps it off the step-by-step ladder.
const Problem kLongOne = {"9/3kN4/9/9/9/9/9/8B/4K4/3A5 w", "H5-6K4+1H6+8",
                          "单马类第2局(2步杀)|象棋路边摊:紅茶店老板(难度低)第1题", 51};

class ChallengeModes : public ::testing::Test {
protected:
    void SetUp() override {
        CchessInit(0);
        testsupport::WriteEndgameDatabase(dir_ / "残局大全.db", {kMateInOne, kMateOrBeMated, kLongOne});
        const fs::path engine = dir_ / "引擎" / "scripted";
        fs::create_directories(engine);
        fs::create_symlink(CHESSDESK_FAKE_ENGINE, engine / "scripted.py");

        DeskAppSetup setup;
        setup.programDir = dir_.path();
        setup.engineFolder = dir_ / "引擎";
        setup.settingsFile = true;
        setup.screenWidthTwips = setup.screenHeightTwips = 30000;
        app_ = std::make_unique<DeskApp>(setup, screen_, clock_, scheduler_);
        // The engine's handshake waits on the hand-driven clock, which keeps pace with the real
        // one here: a slow start of the engine process on a busy machine is waited for.
        app_->engines().sleep = [this](int ms) {
            clock_.now += ms;
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        };
        app_->BeginStartup();
        app_->session().ResetRecord(true, true);
        app_->session().PushSnapshot();
        app_->FinishStartup();
        ASSERT_TRUE(app_->play().Slot(0).Loaded()) << "the fake engine did not load";
        app_->StartGameTick();
    }
    void TearDown() override {
        if (app_) app_->CloseEngines();
    }

    GameSession& session() { return app_->session(); }
    Challenges& challenges() { return app_->challenges(); }
    const GameRecord& record() { return app_->session().record(); }
    std::string StartFen() { return std::string(record().plies[0].fen.view()); }

    // The engine's replies come from a real process: the hand-driven time moves on in small
    // steps, with a real pause between them, until `done` holds (false after a minute's worth).
    bool RunUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 6000 && !done(); ++i) {
            scheduler_.Advance(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // The engine's next replies, one move a line, from its next search on.
    void Script(const std::string& moves) {
        const std::filesystem::path folder = dir_ / "引擎" / "scripted";
        std::filesystem::remove(folder / "replied.txt");
        std::ofstream replies(folder / "replies.txt");
        std::istringstream lines(moves);
        for (std::string move; std::getline(lines, move);)
            if (!move.empty()) replies << "bestmove " << move << "\n";
    }
    // The sound step (1 s after the result) and the counting step (3 s later).
    void RunResultSteps() {
        scheduler_.Advance(1100);
        ASSERT_FALSE(screen_.cues.empty());
        scheduler_.Advance(3000);
    }
    SettingsRecord SavedSettings() {
        return ParseSettingsRecord(base::ReadWholeFile(dir_ / std::string(SettingsFileName)).value_or(""));
    }
    std::string ReceivedByEngine() {
        return base::ReadWholeFile(dir_ / "引擎" / "scripted" / "received.txt").value_or("");
    }

    testsupport::ScratchDir dir_;
    spinetest::RecordingScreen screen_;
    spinetest::FakeClock clock_;
    spinetest::FakeScheduler scheduler_{clock_};
    std::unique_ptr<DeskApp> app_;
};

bool HasTip(const spinetest::RecordingScreen& screen, const std::string& text, Rgb colour) {
    for (const auto& tip : screen.tips)
        if (tip.text == text && tip.colour == colour) return true;
    return false;
}

}  // namespace

TEST_F(ChallengeModes, AMateInOnePassesTheLevelAndUnlocksTheNext) {
    app_->EnterPlayMode(PlayMode::StepByStep);
    // First entry: one level unlocked, the slider 1..1, level 1 set up for red against the engine.
    EXPECT_EQ(challenges().levelsUnlocked(), 1);
    EXPECT_EQ(challenges().slider(), 1);
    EXPECT_EQ(challenges().sliderMaximum(), 1);
    EXPECT_EQ(challenges().levelCount(), 2);
    EXPECT_FALSE(challenges().previousLevelEnabled());
    EXPECT_FALSE(challenges().nextLevelEnabled());
    EXPECT_EQ(challenges().LevelCaption(), "第1关，共2关");
    EXPECT_EQ(challenges().solveLengthText(), "1步解棋");
    EXPECT_EQ(challenges().sourceText(), "棋局出处：\r\n测试类第1局(1步杀)\r\n象棋路边摊:健身房教练(难度低)第1题");
    EXPECT_EQ(StartFen(), kMateInOne.fen);
    EXPECT_EQ(record().Event, "【循序渐进】第1关");
    EXPECT_EQ(record().Black, "scripted");
    EXPECT_EQ(record().redLevel, -1);
    EXPECT_EQ(record().blackLevel, 32);
    EXPECT_TRUE(session().sides.mainBlack);
    EXPECT_FALSE(session().sides.AnyPlays(desk::Side::Red));
    EXPECT_TRUE(HasTip(screen_, "【循序渐进】第1关", kTipBlue));
    // The puzzle options reached the engine (UCCI, as the fake engine speaks it first).
    ASSERT_TRUE(RunUntil([&] { return ReceivedByEngine().find("setoption threads ") != std::string::npos; }));
    const std::string received = ReceivedByEngine();
    for (const char* line :
         {"setoption hashsize 512", "setoption idle none", "setoption style risky", "setoption randomness none"})
        EXPECT_NE(received.find(line), std::string::npos) << line;

    ASSERT_TRUE(session().PlayBoardMove(spinetest::M("a0a9")));
    EXPECT_EQ(record().Result, GameResult::RedWins);
    screen_.Clear();
    RunResultSteps();
    EXPECT_EQ(screen_.cues.front(), "过关");
    EXPECT_TRUE(HasTip(screen_, "恭喜你过关!!", kChallengeNoticeRed));

    // Level 2 is unlocked and loaded; the settings file keeps it, masked.
    EXPECT_EQ(challenges().levelsUnlocked(), 2);
    EXPECT_EQ(challenges().slider(), 2);
    EXPECT_EQ(challenges().sliderMaximum(), 2);
    EXPECT_TRUE(challenges().previousLevelEnabled());
    EXPECT_EQ(StartFen(), kMateOrBeMated.fen);
    EXPECT_EQ(record().Event, "【循序渐进】第2关");
    EXPECT_EQ(record().Result, GameResult::Unknown);
    const SettingsRecord saved = SavedSettings();
    EXPECT_EQ(saved.counters.stepLevelsUnlocked.Value(), 2);
    EXPECT_EQ(saved.counters.stepLevelsUnlocked.Stored(), 2 ^ CounterMask);

    // Replaying level 1 and passing it again moves on to level 2 without unlocking more.
    challenges().PreviousLevel();
    EXPECT_EQ(StartFen(), kMateInOne.fen);
    ASSERT_TRUE(session().PlayBoardMove(spinetest::M("a0a9")));
    RunResultSteps();
    EXPECT_EQ(challenges().levelsUnlocked(), 2);
    EXPECT_EQ(challenges().slider(), 2);

    // Passing the last level says so and loads it again; the level played counts even when the
    // slider was moved away from it meanwhile.
    challenges().SetSlider(1);
    ASSERT_TRUE(session().PlayBoardMove(spinetest::M("a5a9")));
    screen_.Clear();
    RunResultSteps();
    EXPECT_TRUE(HasTip(screen_, "你太厉害了全部过关!!", kChallengeNoticeRed));
    EXPECT_EQ(challenges().levelsUnlocked(), 2);
    EXPECT_EQ(challenges().slider(), 2);
    EXPECT_EQ(StartFen(), kMateOrBeMated.fen);
    EXPECT_EQ(record().lineEndIndex, 0);
}

TEST_F(ChallengeModes, ALevelTheEngineEscapesFromOrThePlayerResignsIsNotPassed) {
    // More levels unlocked than the ladder has (a smaller database): the ladder caps them.
    app_->settings().counters.stepLevelsUnlocked.Set(9);
    app_->EnterPlayMode(PlayMode::StepByStep);
    EXPECT_EQ(challenges().levelsUnlocked(), 2);
    ASSERT_EQ(challenges().slider(), 2);
    ASSERT_EQ(StartFen(), kMateOrBeMated.fen);

    // A move that does not mate, and the engine mates red.
    Script("i3i0");
    ASSERT_TRUE(session().PlayBoardMove(spinetest::M("a5a6")));
    ASSERT_TRUE(RunUntil([&] { return record().Result != GameResult::Unknown; }));
    EXPECT_EQ(record().Result, GameResult::BlackWins);
    EXPECT_EQ(record().lineEndIndex, 2);
    screen_.Clear();
    RunResultSteps();
    EXPECT_EQ(screen_.cues.front(), "失败");
    EXPECT_TRUE(HasTip(screen_, "闯关失败，请再来一次!!", kChallengeNoticeRed));
    EXPECT_EQ(challenges().levelsUnlocked(), 2);
    EXPECT_EQ(challenges().slider(), 2);
    EXPECT_EQ(StartFen(), kMateOrBeMated.fen);  // the same level again, from its start
    EXPECT_EQ(record().lineEndIndex, 0);

    // Resigning asks first; No changes nothing, Yes fails the level.
    challenges().Resign();
    EXPECT_EQ(record().Result, GameResult::Unknown);
    screen_.answers.push_back(Answer::Yes);
    challenges().Resign();
    EXPECT_EQ(record().Result, GameResult::BlackWins);
    screen_.Clear();
    RunResultSteps();
    EXPECT_EQ(screen_.cues.front(), "失败");
    EXPECT_EQ(challenges().levelsUnlocked(), 2);
    EXPECT_EQ(challenges().slider(), 2);
    EXPECT_EQ(StartFen(), kMateOrBeMated.fen);
}

TEST_F(ChallengeModes, TheLevelChallengeGoesOnToTheNextGeneralAndSteppingBackLosesNothing) {
    // General 1 (健身房教练) has two problems here, general 2 (紅茶店老板) one.
    app_->settings().counters.challengePosition.Set(ChallengePosition(1, 2));
    app_->EnterPlayMode(PlayMode::LevelChallenge);
    EXPECT_EQ(challenges().generalCaption(), "第1位将领:袁崇焕");
    EXPECT_EQ(challenges().biography(), GeneralOf(1)->biography);
    EXPECT_EQ(challenges().problemCaption(), "第2题，共2题");
    EXPECT_EQ(record().Event, "【袁崇焕】出题,第2题");
    EXPECT_EQ(StartFen(), kMateOrBeMated.fen);
    EXPECT_EQ(record().blackLevel, 32);
    EXPECT_FALSE(record().clockRunning);  // the clock starts with the player's first move
    EXPECT_FALSE(challenges().nextProblemEnabled());

    ASSERT_TRUE(session().PlayBoardMove(spinetest::M("a5a9")));
    screen_.Clear();
    RunResultSteps();
    EXPECT_EQ(screen_.cues.front(), "过关");
    EXPECT_TRUE(HasTip(screen_, "恭喜你过关!!", kChallengeNoticeRed));
    EXPECT_EQ(challenges().position(), 10000);
    EXPECT_EQ(challenges().generalCaption(), "第2位将领:诸葛亮");
    EXPECT_EQ(challenges().biography(), GeneralOf(2)->biography);
    EXPECT_EQ(challenges().problemCaption(), "第1题，共1题");
    EXPECT_EQ(StartFen(), kLongOne.fen);
    EXPECT_EQ(SavedSettings().counters.challengePosition.Value(), 10000);

    // Two problems back (across the general's boundary), then a third that is refused.
    challenges().PreviousProblem();
    EXPECT_EQ(challenges().position(), ChallengePosition(1, 2));
    EXPECT_EQ(challenges().generalCaption(), "第1位将领:袁崇焕");
    EXPECT_EQ(StartFen(), kMateOrBeMated.fen);
    challenges().PreviousProblem();
    EXPECT_EQ(challenges().position(), 0);
    EXPECT_EQ(challenges().backSteps(), 2);
    EXPECT_TRUE(challenges().nextProblemEnabled());
    EXPECT_FALSE(challenges().previousProblemEnabled());
    challenges().PreviousProblem();
    EXPECT_EQ(challenges().position(), 0);
    EXPECT_EQ(challenges().backSteps(), 2);
    EXPECT_EQ(challenges().PositionToSave(), 10000);

    // 下题 goes forward again; at the position reached it only reloads the problem.
    challenges().NextProblem();
    EXPECT_EQ(challenges().position(), ChallengePosition(1, 2));
    EXPECT_EQ(challenges().backSteps(), 1);

    // Closing the program while stepped back keeps the furthest position.
    app_->SaveSettingsAtExit();
    EXPECT_EQ(SavedSettings().counters.challengePosition.Value(), 10000);
    EXPECT_EQ(challenges().position(), 10000);
    EXPECT_EQ(challenges().backSteps(), 0);
}

TEST_F(ChallengeModes, TheHintOpensTheCurrentPuzzleUnderItsTitle) {
    std::int32_t hintId = -1;
    std::string hintTitle;
    challenges().showHint = [&](std::int32_t id, const std::string& title) {
        hintId = id;
        hintTitle = title;
    };
    app_->EnterPlayMode(PlayMode::StepByStep);
    challenges().Hint();
    EXPECT_EQ(hintId, 1);
    EXPECT_EQ(hintTitle, "【循序渐进】第1关");
    app_->settings().counters.challengePosition.Set(ChallengePosition(2, 1));
    app_->EnterPlayMode(PlayMode::LevelChallenge);
    challenges().Hint();
    EXPECT_EQ(hintId, 3);
    EXPECT_EQ(hintTitle, "【诸葛亮】出题,第1题");
}
