// 人机大战 through the application core, against the scripted fake engine of
// tests/engine/fakes/fake_engine.py (one reply line per search, from replies.txt) on a hand-driven
// clock: the player's colour alternates, the engine's level and options follow the record, the
// result steps count every finished game into the settings file, and the game in progress
// survives closing and reopening the core.
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/desk_app.h"
#include "app/engine_bridge.h"
#include "app/game_session.h"
#include "app/human_game.h"
#include "engine/engine.h"
#include "spine/fakes.h"
#include "testdata.h"
#include "training/achievements.h"
#include "training/settings_record.h"

using namespace desk;
namespace fs = std::filesystem;

namespace {

constexpr const char* kPlayer = "测试棋手";

class HumanGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        cwd_ = fs::current_path();
        fs::create_directories(EngineDir());
        fs::create_symlink(CHESSDESK_FAKE_ENGINE, EngineDir() / "scripted.py");
    }
    void TearDown() override {
        if (app) Close();
        fs::current_path(cwd_);  // the core makes the program folder the working folder
    }

    fs::path EngineDir() const { return dir.path() / "引擎" / "scripted"; }
    void Replies(const std::string& lines) { testsupport::WriteFileBytes(EngineDir() / "replies.txt", lines); }
    std::vector<std::string> Received() const {
        std::vector<std::string> lines;
        std::istringstream in(testsupport::ReadFileBytes(EngineDir() / "received.txt"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The hash-size line of every set of five game options the engine was sent.
    std::vector<std::string> OptionTiers() const {
        const std::vector<std::string> lines = Received();
        std::vector<std::string> tiers;
        for (size_t i = 0; i + 4 < lines.size(); ++i)
            if (lines[i].rfind("setoption hashsize ", 0) == 0 && lines[i + 1].rfind("setoption idle ", 0) == 0)
                tiers.push_back(lines[i]);
        return tiers;
    }

    // The core as the window starts it, on the program folder of the test.
    void Open() {
        DeskAppSetup setup;
        setup.programDir = dir.path();
        setup.engineFolder = dir.path() / "引擎";
        setup.settingsFile = true;
        setup.screenWidthTwips = setup.screenHeightTwips = 1000000;
        app = std::make_unique<DeskApp>(setup, screen, clock, scheduler);
        // The engine's handshake waits in real time, which the hand-driven clock follows.
        app->engines().sleep = [this](int ms) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            clock.now += ms;
        };
        app->BeginStartup();
        app->settings().PlayerName = kPlayer;
        app->StartEmptyGame();
        app->FinishStartup();
        app->ApplySettings();
        app->play().engineMoveDelay = 1;
        ASSERT_TRUE(app->play().Slot(0).Loaded());
        app->StartGameTick();
    }
    void Close() {
        app->SaveSettingsAtExit();
        app->CloseEngines();
        app.reset();
    }
    // A settings file with a record behind the player. From level 20 on the engine never plays a
    // blind random move, so its moves are the scripted ones.
    void SeedRecord(int wins, int losses, desk::Side humanSide = desk::Side::Red) {
        SettingsRecord seeded;
        ApplyFirstRunDefaults(seeded, kPlayer);
        seeded.counters.wins.Set(wins);
        seeded.counters.losses.Set(losses);
        seeded.HumanSide = humanSide;
        ASSERT_TRUE(SaveSettingsFile(dir.path() / std::string(SettingsFileName), seeded));
    }
    SettingsRecord ReadSettingsFile() const {
        return ParseSettingsRecord(testsupport::ReadFileBytes(dir.path() / std::string(SettingsFileName)));
    }

    GameSession& session() { return app->session(); }
    HumanGame& human() { return app->human(); }
    // Runs the timers in 10 ms steps, giving the engine process time to answer, until `done`.
    bool RunUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 100000; ++i) {  // a safety net only
            if (done()) return true;
            scheduler.Advance(10);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }
    bool EngineMoved(int plies) {
        return RunUntil([&] { return session().record().lineEndIndex == plies && !app->engines().Busy(); });
    }
    std::string BoardFen() { return CchessBoard2Fen(session().record().board); }
    std::string KeptFen() { return DecodeResumePosition(app->settings().ResumePosition); }

    testsupport::ScratchDir dir;
    spinetest::FakeClock clock;
    spinetest::FakeScheduler scheduler{clock};
    spinetest::RecordingScreen screen;
    std::unique_ptr<DeskApp> app;

private:
    fs::path cwd_;
};

TEST(HumanEngineOptions, TheTierFollowsTheRoundedLevel) {
    struct Case {
        int level;
        std::array<const char*, 5> lines;
    };
    const Case cases[] = {
        {-4,
         {"setoption hashsize 16", "setoption idle large ", "setoption style solid", "setoption randomness large",
          "setoption threads 1"}},
        {9,
         {"setoption hashsize 16", "setoption idle large ", "setoption style solid", "setoption randomness large",
          "setoption threads 1"}},
        {10,
         {"setoption hashsize 32", "setoption idle medium ", "setoption style normal", "setoption randomness medium",
          "setoption threads 1"}},
        {29,
         {"setoption hashsize 128", "setoption idle small ", "setoption style normal", "setoption randomness small",
          "setoption threads 2"}},
        {30,
         {"setoption hashsize 512", "setoption idle none", "setoption style risky", "setoption randomness none",
          "setoption threads 2"}},
    };
    for (const Case& c : cases) {
        const auto lines = HumanEngineOptionLines(c.level, EngineProtocol::UCCI);
        for (size_t i = 0; i < 5; ++i) EXPECT_EQ(lines[i], c.lines[i]) << "level " << c.level;
    }
    // A UCI engine gets the same options in its own spelling.
    EXPECT_EQ(HumanEngineOptionLines(30, EngineProtocol::UCI)[0], "setoption name Hash value 512");
    EXPECT_EQ(HumanEngineOptionLines(30, EngineProtocol::UCI)[2], "setoption name style value risky");
}

TEST_F(HumanGameTest, ColoursAlternateTheLevelFollowsTheRecordAndEveryGameIsCountedInTheFile) {
    Replies("bestmove h9g7\nbestmove h2e2\nbestmove h0g2 resign\n");
    // (59 - 0) / 2 = 29.5 plays at level 30.
    SeedRecord(59, 0);
    Open();
    app->EnterPlayMode(PlayMode::HumanVsComputer);

    // Game 1: the player has red and is to move; the engine plays black at level 30.
    EXPECT_EQ(human().playerColour(), desk::Side::Red);
    EXPECT_FALSE(app->settings().boardFlipped);
    EXPECT_EQ(app->play().Slot(0).level, 30);
    EXPECT_TRUE(session().sides.mainBlack && !session().sides.mainRed);
    const GameRecord& r = session().record();
    EXPECT_EQ(r.Event, "鹤溪象棋之人机大站");
    EXPECT_EQ(r.Red, kPlayer);
    EXPECT_EQ(r.Black, "scripted");
    EXPECT_EQ(r.redLevel, -1);
    EXPECT_EQ(r.blackLevel, 30);
    EXPECT_EQ(BoardFen(), "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w");
    EXPECT_FALSE(app->engines().Busy());  // the engine waits for the player's move
    ASSERT_TRUE(session().PlayBoardMove(spinetest::M("h2e2")));
    ASSERT_TRUE(EngineMoved(2));
    EXPECT_EQ(spinetest::Line(r), (spinetest::Strings{"h2e2", "h9g7"}));
    // The kept position follows every move.
    EXPECT_EQ(KeptFen(), "rnbakab1r/9/1c4nc1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR w - - 0 2");

    // Resigning asks first; No changes nothing.
    screen.answers = {Answer::No};
    human().Resign();
    ASSERT_EQ(screen.boxes.back(), "是否真的要认输？");
    EXPECT_EQ(r.Result, GameResult::Unknown);
    EXPECT_FALSE(human().countingStepPending());
    screen.answers = {Answer::Yes};
    human().Resign();
    EXPECT_EQ(r.Result, GameResult::BlackWins);
    EXPECT_EQ(screen.LastTip(), "红方认输！");
    // A resignation goes straight to the counting step, three seconds later.
    EXPECT_TRUE(human().countingStepPending());
    EXPECT_FALSE(human().soundStepPending());
    scheduler.Advance(2990);
    EXPECT_EQ(app->settings().counters.losses.Value(), 0);
    scheduler.Advance(20);

    // Counted as a loss and written at once, masked.
    EXPECT_EQ(app->settings().counters.losses.Value(), 1);
    SettingsRecord onDisk = ReadSettingsFile();
    EXPECT_EQ(onDisk.counters.losses.Value(), 1);
    EXPECT_EQ(onDisk.counters.losses.Stored(), 1 ^ CounterMask);
    EXPECT_EQ(onDisk.counters.wins.Value(), 59);
    EXPECT_EQ(onDisk.HumanSide, desk::Side::Black);

    // Game 2: the colours are exchanged, the board turned, and (59 - 1) / 2 = 29 plays red.
    EXPECT_EQ(human().playerColour(), desk::Side::Black);
    EXPECT_TRUE(app->settings().boardFlipped);
    EXPECT_EQ(app->play().Slot(0).level, 29);
    EXPECT_EQ(r.Red, "scripted");
    EXPECT_EQ(r.Black, kPlayer);
    EXPECT_EQ(r.redLevel, 29);
    EXPECT_EQ(r.blackLevel, -1);
    ASSERT_TRUE(EngineMoved(1));  // the computer has red and moves first
    EXPECT_EQ(spinetest::Line(r), (spinetest::Strings{"h2e2"}));
    ASSERT_TRUE(session().PlayBoardMove(spinetest::M("h9g7")));
    ASSERT_TRUE(EngineMoved(3));
    // The engine resigned with its move: the button turns into 胜利 and taking it wins.
    EXPECT_EQ(session().pendingOffer, EngineOffer::Resign);
    EXPECT_TRUE(screen.offerEnabled);
    EXPECT_EQ(screen.offerCaption, "胜利");
    human().AcceptOffer();
    EXPECT_EQ(r.Result, GameResult::BlackWins);
    EXPECT_FALSE(screen.offerEnabled);
    // The sound step after a second, the counting step three seconds after that.
    EXPECT_TRUE(human().soundStepPending());
    screen.cues.clear();
    scheduler.Advance(1000);
    EXPECT_EQ(screen.cues, (spinetest::Strings{"过关"}));
    EXPECT_TRUE(human().countingStepPending());
    scheduler.Advance(3000);

    EXPECT_EQ(app->settings().counters.wins.Value(), 60);
    onDisk = ReadSettingsFile();
    EXPECT_EQ(onDisk.counters.wins.Stored(), 60 ^ CounterMask);
    EXPECT_EQ(onDisk.counters.losses.Value(), 1);
    EXPECT_EQ(onDisk.HumanSide, desk::Side::Red);
    EXPECT_EQ(DecodeResumePosition(onDisk.ResumePosition), ResumeStartFen);

    // Game 3: red again, at (60 - 1) / 2 = 29.5, level 30.
    EXPECT_EQ(human().playerColour(), desk::Side::Red);
    EXPECT_FALSE(app->settings().boardFlipped);
    EXPECT_EQ(app->play().Slot(0).level, 30);
    EXPECT_EQ(BoardFen(), "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w");
    // Before each game the engine got the options of its tier (once it has read them).
    EXPECT_TRUE(RunUntil([&] { return OptionTiers().size() >= 3; }));
    EXPECT_EQ(OptionTiers(),
              (spinetest::Strings{"setoption hashsize 512", "setoption hashsize 128", "setoption hashsize 512"}));
}

TEST_F(HumanGameTest, AMateOnTheBoardIsCountedAfterTheSoundStep) {
    Replies("");
    Open();
    // The kept game: red mates with i0i9.
    app->settings().ResumePosition = EncodeResumePosition("3k5/R8/9/9/9/9/9/9/9/4K3R w - - 0 1");
    app->EnterPlayMode(PlayMode::HumanVsComputer);
    // A first run: the record is empty, the engine gets the options of the first tier.
    ASSERT_TRUE(RunUntil([&] { return !OptionTiers().empty(); }));
    EXPECT_EQ(OptionTiers()[0], "setoption hashsize 16");
    ASSERT_TRUE(session().PlayBoardMove(spinetest::M("i0i9")));
    EXPECT_EQ(session().record().Result, GameResult::RedWins);
    scheduler.Advance(100);  // the game tick sees the result
    EXPECT_TRUE(human().soundStepPending());
    screen.cues.clear();
    scheduler.Advance(1000);
    EXPECT_EQ(screen.cues, (spinetest::Strings{"过关"}));
    scheduler.Advance(3000);
    EXPECT_EQ(app->settings().counters.wins.Value(), 1);
    EXPECT_EQ(app->settings().counters.losses.Value(), 0);
    EXPECT_EQ(ReadSettingsFile().counters.wins.Stored(), 1 ^ CounterMask);
    // The next game: the player has black, from the start position.
    EXPECT_EQ(human().playerColour(), desk::Side::Black);
    EXPECT_EQ(BoardFen(), "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w");
}

TEST_F(HumanGameTest, TheGameInProgressIsBackAfterARestart) {
    Replies("bestmove h9g7\nbestmove b7e7\n");
    SeedRecord(40, 0);
    Open();
    app->EnterPlayMode(PlayMode::HumanVsComputer);
    ASSERT_TRUE(session().PlayBoardMove(spinetest::M("h2e2")));
    ASSERT_TRUE(EngineMoved(2));
    const std::string position = BoardFen();
    Close();

    Open();
    app->EnterPlayMode(PlayMode::HumanVsComputer);
    EXPECT_EQ(BoardFen(), position);
    EXPECT_EQ(human().playerColour(), desk::Side::Red);
    EXPECT_EQ(session().record().roundCounter, 2);
    // The game goes on from there.
    ASSERT_TRUE(session().PlayBoardMove(spinetest::M("h0g2")));
    ASSERT_TRUE(EngineMoved(2));
    EXPECT_EQ(KeptFen(), "rnbakab1r/9/4c1nc1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C1N2/9/RNBAKAB1R w - - 0 3");
}

TEST_F(HumanGameTest, AResignationWhileTheEngineThinksStopsItsSearchAndItsAnswerIsNotPlayedLater) {
    Replies("bestmove h2e2\nbestmove h9g7\n");
    SeedRecord(40, 0, desk::Side::Black);  // the player has black: the engine moves first
    Open();
    app->EnterPlayMode(PlayMode::HumanVsComputer);
    ASSERT_TRUE(RunUntil([&] { return app->engines().TimerActive(EngineTimer::OutputPoll); }));
    screen.answers = {Answer::Yes};
    human().Resign();
    EXPECT_EQ(session().record().Result, GameResult::RedWins);
    EXPECT_TRUE(RunUntil([&] { return Received().back() == "stop"; }));
    scheduler.Advance(3000);

    // The next game: the player has red. The engine's answer to the stopped search (a move for
    // red) is not taken for its first move as black.
    ASSERT_EQ(human().playerColour(), desk::Side::Red);
    ASSERT_TRUE(session().PlayBoardMove(spinetest::M("h2e2")));
    ASSERT_TRUE(EngineMoved(2));
    EXPECT_EQ(spinetest::Line(session().record()), (spinetest::Strings{"h2e2", "h9g7"}));
    EXPECT_EQ(app->engines().engineMovesRefused(), 0);
}

TEST_F(HumanGameTest, AKeptPositionWithoutBothKingsStartsFromTheStartPosition) {
    Replies("");
    Open();
    app->settings().ResumePosition = "garbage that is no position";
    app->EnterPlayMode(PlayMode::HumanVsComputer);
    EXPECT_EQ(BoardFen(), "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w");
}

}  // namespace
