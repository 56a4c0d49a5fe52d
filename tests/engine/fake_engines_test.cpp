// Engine play against real processes: the fake engines of fakes/fake_engine.py, each showing
// one behaviour, and Debian's fairy-stockfish when it is installed.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "app/app_console.h"
#include "engine/engine.h"
#include "engine/options.h"
#include "engine_test_util.h"
#include "fake_host.h"

using namespace desk;
using enginetest::FakeHost;

namespace {

// The standard xiangqi start with red to move; the UCI test below expects the position line the
// engine gets to end in "0 0" rather than the "0 1" written here.
const std::string kStart = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";
// Every test that uses this path first checks it with GetAppType and skips when it is not a
// console program.
constexpr const char* kFairyStockfish = "/usr/games/fairy-stockfish";

// The host on the real clock, for engines that need real time to answer.
class RealTimeHost : public FakeHost {
public:
    // steady_clock is monotonic, so due times computed by StartTimer on this clock cannot move
    // backwards between firings.
    int64_t TickMs() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void SleepMs(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    // Sleeps only for what is left; a due time already passed returns at once, so a late timer
    // fires immediately instead of waiting a full interval.
    void AdvanceTo(int64_t t) override {
        const int64_t wait = t - TickMs();
        if (wait > 0) SleepMs(static_cast<int>(wait));
    }
};

// The fake clock, with a real pause in every wait so that a process keeps up a little.
class HurriedHost : public FakeHost {
public:
    // Only waits the program makes through SleepMs get the real half millisecond; the jumps
    // FireNext makes through AdvanceTo stay instant on this host.
    void SleepMs(int ms) override {
        FakeHost::SleepMs(ms);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
};

// Gives -1 when the slot holds no link or a link that is not an EnginePipe, and ProcessExists then
// reports false for it.
int PidOf(EnginePlay& play, int slot) {
    auto* pipe = dynamic_cast<EnginePipe*>(play.Slot(slot).link.get());
    return pipe ? pipe->ProcessId() : -1;
}

// Splits received.txt from the engine's folder on '\n'; a final newline adds no empty line, and an
// empty file gives an empty vector.
std::vector<std::string> ReceivedLines(const std::filesystem::path& folder) {
    std::vector<std::string> lines;
    std::string all = testsupport::ReadFileBytes(folder / "received.txt");
    for (size_t start = 0; start < all.size();) {
        size_t eol = all.find('\n', start);
        if (eol == std::string::npos) eol = all.size();
        lines.push_back(all.substr(start, eol - start));
        start = eol + 1;
    }
    return lines;
}

// The same fixture runs on either clock: RealTimeHost waits for real, while HurriedHost keeps the
// fake clock and adds short real pauses.
template <class Host>
class FakeEngines : public ::testing::Test {
protected:
    // host.play must be set so that the host's ApplyEngineMove can call StopThinking and its
    // GameOver can call OnGameOver.
    void SetUp() override {
        host.play = &play;
        play.engineMoveDelay = 1;  // the delay itself is tested on the fake clock
        host.board = RulesBoard{};
        CchessFen2Board(host.board, kStart);
        host.plies = {{0, true, kStart}};
    }
    std::string Install(const std::string& behaviour) {
        // The behaviour is used as both the subfolder and the file name, so "analyst" becomes
        // "analyst\analyst.py", and ReceivedLines(dir / "analyst") reads that engine's log.
        return enginetest::InstallFakeEngine(dir.path(), behaviour, behaviour);
    }
    // Runs the search cycle until the engine move is played or the search ended without one.
    void RunSearch(int slot) {
        play.SearchRequest(slot);
        // Stops after 3000 firings, once a move has been applied, or when FireNext finds no timer
        // left, which is how a search that ended without a move shows.
        for (int i = 0; i < 3000 && host.applied.empty() && host.FireNext(play); ++i) {}
    }

    // Members are built in declaration order, so dir exists before play takes dir.path(); they are
    // destroyed in reverse, so play goes before the folder.
    testsupport::ScratchDir dir;
    Host host;
    EnginePlay play{host, dir.path()};
};

using RealEngines = FakeEngines<RealTimeHost>;
using HurriedEngines = FakeEngines<HurriedHost>;

// The handshake tries "ucci" first and then "uci", and this engine answers only the second. Level
// 20 is a 1000 ms allowance, which reaches the engine as btime 1000 wtime 1000 movestogo 1.
TEST_F(RealEngines, UciOnlyEngineGetsThePositionAndTheUciSearchLine) {
    const std::string file = Install("uci_only");
    ASSERT_TRUE(play.LoadEngine(file, 0, true));
    EngineSlot& s = play.Slot(0);
    EXPECT_EQ(s.protocol, EngineProtocol::UCI);
    EXPECT_EQ(s.name, "Fake uci_only");
    EXPECT_EQ(s.author, "测试");
    EXPECT_EQ(
        s.optionLines,
        "option name Hash type spin min 1 max 1024 default 16|option name Threads type spin min 1 max 64 default 1|");
    const int pid = PidOf(play, 0);
    s.level = 20;
    host.playMode = desk::PlayMode::RecordEditing;
    RunSearch(0);
    EXPECT_EQ(host.applied, (std::vector<Move>{IccsToMove("h2e2")}));
    play.CloseEngine(0);
    // ProcessExists also counts zombies, so false here means the process has ended and been
    // reaped.
    EXPECT_FALSE(enginetest::ProcessExists(pid));
    const auto received = ReceivedLines(dir.path() / "uci_only");
    EXPECT_EQ(received,
              (std::vector<std::string>{
                  "ucci", "uci", "position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 0",
                  "go btime 1000 wtime 1000 movestogo 1", "quit"}));
}

TEST_F(RealEngines, UcciOnlyEngineWithBannerBlankLinesAndBye) {
    const std::string file = Install("ucci_only");
    // The console is opened before loading so that the dialogue log holds the "bye" checked below.
    play.SetConsoleOpen(true);
    ASSERT_TRUE(play.LoadEngine(file, 0, false));
    EXPECT_EQ(play.Slot(0).protocol, EngineProtocol::UCCI);
    EXPECT_EQ(play.Slot(0).optionLines,
              "option usemillisec type check default false|option hashsize type spin min 1 max 1024 default 16|");
    const int pid = PidOf(play, 0);
    play.CloseEngine(0);
    EXPECT_FALSE(enginetest::ProcessExists(pid));
    EXPECT_NE(play.DialogueLog().find("主>>bye"), std::string::npos);
    const auto received = ReceivedLines(dir.path() / "ucci_only");
    ASSERT_GE(received.size(), 3u);
    EXPECT_EQ(received.front(), "ucci");
    EXPECT_EQ(received.back(), "quit");
    // usemillisec is switched on because this engine listed it among its options.
    EXPECT_NE(std::find(received.begin(), received.end(), "setoption usemillisec true"), received.end());
}

// Engines that start so slowly that "uci" has come behind "ucci" before they read either.
// The one that speaks both dialects takes the dialect of the last handshake line it reads and
// then answers a search with a western chess move under UCI; it must be left in UCCI.
TEST_F(RealEngines, SlowStartersEndInTheDialectTheyAnsweredFirst) {
    // Each case lists the lines expected before the search: the second "ucci" and the setoption
    // appear only when the engine is left in UCCI.
    const struct {
        const char* behaviour;
        EngineProtocol protocol;
        std::vector<std::string> handshake;  // the lines the engine received before the search
    } cases[] = {
        {"slow_dual", EngineProtocol::UCCI, {"ucci", "uci", "ucci", "setoption usemillisec true"}},
        {"slow_ucci_only", EngineProtocol::UCCI, {"ucci", "uci", "ucci", "setoption usemillisec true"}},
        {"uci_refuses", EngineProtocol::UCI, {"ucci", "uci"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behaviour);
        host.applied.clear();
        ASSERT_TRUE(play.LoadEngine(Install(c.behaviour), 0, false));
        EXPECT_EQ(play.Slot(0).protocol, c.protocol);
        play.Slot(0).level = 20;
        host.playMode = desk::PlayMode::RecordEditing;
        RunSearch(0);
        EXPECT_EQ(host.applied, (std::vector<Move>{IccsToMove("h2e2")}));
        play.CloseEngine(0);
        auto received = ReceivedLines(dir.path() / c.behaviour);
        ASSERT_GE(received.size(), c.handshake.size());
        // Truncating to the handshake length compares only what came before the search; position,
        // go and quit lines are not checked.
        received.resize(c.handshake.size());
        EXPECT_EQ(received, c.handshake);
    }
}

// On the fake clock the load timeout passes through SleepMs without a real wait, while the
// half-millisecond pauses let the child process run.
TEST_F(HurriedEngines, AnEngineThatNeverAnswersTimesOutAndIsGone) {
    const std::string file = Install("silent");
    EXPECT_FALSE(play.LoadEngine(file, 0, true));
    EXPECT_EQ(host.notices.back(), "加载【silent】引擎.....失败");
    EXPECT_EQ(host.boxes, std::vector<std::string>{LoadFailureText(file)});
    EXPECT_FALSE(play.Slot(0).Loaded());
    // A failed load leaves the slot with no link as well as not loaded.
    EXPECT_EQ(play.Slot(0).link, nullptr);
}

TEST_F(HurriedEngines, AnEngineThatTalksWithoutAnsweringIsGivenUp) {
    const std::string file = Install("chatter");
    EXPECT_FALSE(play.LoadEngine(file, 0, true));
    EXPECT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(play.Slot(0).link, nullptr);
}

// The engine sends one info line and then exits, so one analysis entry remains and no move is
// applied.
TEST_F(RealEngines, AnEngineThatDiesMidSearchIsClosedWithANotice) {
    const std::string file = Install("dies_in_search");
    ASSERT_TRUE(play.LoadEngine(file, 0, false));
    play.Slot(0).level = 20;
    play.Sides().mainRed = true;
    RunSearch(0);
    EXPECT_TRUE(host.applied.empty());
    // The same call reads 1 while a search is running in the stopped-search test below.
    EXPECT_EQ(play.ThinkingSlot(), 0);
    EXPECT_FALSE(play.Slot(0).Loaded());
    EXPECT_FALSE(play.Sides().mainRed);
    EXPECT_EQ(host.notices.back(), "引擎【dies_in_search】已经退出");
    EXPECT_EQ(play.AnalysisEntries(), std::vector<std::string>{"  1   (+10) 炮二平五"});
}

// Each behaviour sends its offer along with the best move; the offer shows here in HumanVsComputer
// mode.
TEST_F(RealEngines, DrawAndResignOffers) {
    for (const char* behaviour : {"offers_draw", "offers_resign"}) {
        SCOPED_TRACE(behaviour);
        host.applied.clear();
        host.offerButtons.clear();
        host.offers.clear();
        ASSERT_TRUE(play.LoadEngine(Install(behaviour), 0, false));
        play.Slot(0).level = 20;
        host.playMode = desk::PlayMode::HumanVsComputer;
        RunSearch(0);
        EXPECT_EQ(host.applied, (std::vector<Move>{IccsToMove("h2e2")}));
        // The expected offer and button caption are chosen from the behaviour's name.
        const bool draw = std::string(behaviour) == "offers_draw";
        EXPECT_EQ(host.offers, std::vector<EngineOffer>{draw ? EngineOffer::Draw : EngineOffer::Resign});
        EXPECT_EQ(host.offerButtons, std::vector<std::string>{draw ? "和局" : "胜利"});
    }
    play.CloseEngine(0);
}

// Info lines become entries in order; the depth line in the middle reports the move being
// searched, and large scores print as +9997 and -9998.
TEST_F(RealEngines, InfoLinesBecomeEntriesAndSpeed) {
    ASSERT_TRUE(play.LoadEngine(Install("analyst"), 0, false));
    play.Slot(0).level = 20;
    RunSearch(0);
    EXPECT_EQ(host.applied, (std::vector<Move>{IccsToMove("h2e2")}));
    EXPECT_EQ(play.AnalysisEntries(), (std::vector<std::string>{
                                          " 11   (+20) 炮二平五",
                                          " 12   (+35) 炮二平五 马８进７",
                                          "思考的深度:12 (1/44) 马二进三",
                                          " 13 (+9997) 炮二平五 马８进７",
                                          " 13 (-9998) 炮二平五",
                                      }));
    EXPECT_EQ(play.SpeedText(), " 速度:1K");
}

// ---- Debian's fairy-stockfish through a launcher, as the program folder holds it ----

class FairyStockfish : public RealEngines {
protected:
    // The skip comes before the base SetUp, so no launcher is written when the engine is missing.
    void SetUp() override {
        if (GetAppType(kFairyStockfish) != kConsoleProgram) GTEST_SKIP() << "fairy-stockfish is not installed";
        RealEngines::SetUp();
        enginetest::WriteExecutable(dir / "fairy-stockfish" / "fairy-stockfish",
                                    std::string("#!/bin/sh\nexec ") + kFairyStockfish + " \"$@\"\n");
        // The launcher uses exec, so the process id of the link is that of fairy-stockfish itself
        // and ProcessExists follows the engine.
        host.LogicalProcessorsOverride = 1;
    }
};

TEST_F(FairyStockfish, LoadsIdentifiesSearchesStopsAndCloses) {
    play.SetConsoleOpen(true);
    // The engine is loaded from the path that 查找引擎 returns for the scratch folder with an empty
    // second argument.
    ASSERT_TRUE(play.LoadEngine(查找引擎(dir.path(), ""), 0, true));
    EngineSlot& s = play.Slot(0);
    // fairy-stockfish answers the "ucci" that is sent first, so the slot is expected in UCCI and
    // not UCI.
    EXPECT_EQ(s.protocol, EngineProtocol::UCCI);
    EXPECT_EQ(s.displayName, "fairy-stockfish");
    // rfind with position 0 can only match at the start, so this is a prefix check.
    EXPECT_EQ(s.name.rfind("Fairy-Stockfish", 0), 0u) << s.name;
    const auto options = OptionEntries(s.optionLines, s.protocol);
    EXPECT_NE(std::find_if(options.begin(), options.end(), [](const auto& o) { return o.name == "Hash"; }),
              options.end())
        << s.optionLines;
    const int pid = PidOf(play, 0);
    ASSERT_TRUE(enginetest::ProcessExists(pid));

    // One search from the start position at a fixed small depth.
    play.SendNewGameCommands();
    // Levels from 100 up search by depth, level minus 99, so 103 is depth 4.
    s.level = 103;
    RunSearch(0);
    ASSERT_EQ(host.applied.size(), 1u);
    Move legal[kMaxLegalMoves];
    // The host never updates its board in ApplyEngineMove, so the move is checked against the
    // start position it was searched from.
    const int count = CchessGenMoves(host.board, legal);
    EXPECT_NE(std::find(legal, legal + count, host.applied[0]), legal + count)
        << "bestmove " << MoveToIccs(host.applied[0]) << " must be legal";
    EXPECT_FALSE(play.AnalysisEntries().empty());
    EXPECT_NE(play.AnalysisEntries().back().find("(+"), std::string::npos) << "cp scores are read";

    // A long search is stopped; the engine still answers with a move.
    host.applied.clear();
    // Level 129 is depth 30, long enough to still be searching after the 20 firings below.
    s.level = 129;
    play.SearchRequest(0);
    for (int i = 0; i < 20; ++i) host.FireNext(play);
    ASSERT_EQ(play.ThinkingSlot(), 1);
    play.StopThinking();
    // After StopThinking the engine must still answer with a bestmove, which this loop waits for.
    for (int i = 0; i < 3000 && host.applied.empty() && host.FireNext(play); ++i) {}
    ASSERT_EQ(host.applied.size(), 1u);

    play.CloseEngine(0);
    EXPECT_FALSE(enginetest::ProcessExists(pid));
    EXPECT_EQ(play.Slot(0).link, nullptr);
}

// Slow to start, as on a busy machine: "uci" has come behind "ucci" before the engine reads
// either. It must still be left in UCCI, and so play xiangqi.
TEST_F(FairyStockfish, SlowToStartItStillPlaysXiangqi) {
    // This overwrites the launcher SetUp wrote; the 1.5 s sleep makes the engine start after "uci"
    // is already waiting behind "ucci".
    enginetest::WriteExecutable(dir / "fairy-stockfish" / "fairy-stockfish",
                                std::string("#!/bin/sh\nsleep 1.5\nexec ") + kFairyStockfish + " \"$@\"\n");
    // The path is relative to the engine folder and uses a backslash, the same form
    // InstallFakeEngine returns.
    ASSERT_TRUE(play.LoadEngine("fairy-stockfish\\fairy-stockfish", 0, false));
    EXPECT_EQ(play.Slot(0).protocol, EngineProtocol::UCCI);
    play.SendNewGameCommands();
    play.Slot(0).level = 103;
    RunSearch(0);
    ASSERT_EQ(host.applied.size(), 1u);
    Move legal[kMaxLegalMoves];
    const int count = CchessGenMoves(host.board, legal);
    EXPECT_NE(std::find(legal, legal + count, host.applied[0]), legal + count)
        << play.BestmoveLine() << " must be a xiangqi move";
    play.CloseEngine(0);
}

}  // namespace

namespace {

TEST(FairyStockfishGame, PlaysItselfToAResultWithLegalMovesOnly) {
    if (GetAppType(kFairyStockfish) != kConsoleProgram) GTEST_SKIP() << "fairy-stockfish is not installed";
    testsupport::ScratchDir dir;
    enginetest::WriteExecutable(dir / "fairy-stockfish" / "fairy-stockfish",
                                std::string("#!/bin/sh\nexec ") + kFairyStockfish + " \"$@\"\n");
    ConsoleApp console(dir.path());
    SessionEngineBridge& bridge = console.engine();
    GameSession& session = console.session();
    EnginePlay& play = console.play();
    bridge.hurry = true;
    play.engineMoveDelay = 1;
    session.playMode = desk::PlayMode::EngineDebugging;
    ASSERT_TRUE(play.LoadEngine("fairy-stockfish\\fairy-stockfish", 0, false));
    play.Slot(0).level = 100;  // depth 1: quick, and weak enough to end a game
    session.NewGameFromFen(kStart);
    bridge.ToggleSide(desk::Side::Red);
    bridge.ToggleSide(desk::Side::Black);
    const GameRecord& record = session.record();
    // The run ends on a result or at 400 plies, whichever comes first; 300000 limits how long
    // RunUntil goes on.
    const bool ended = console.RunUntil(
        [&] { return record.Result != desk::GameResult::Unknown || record.lineEndIndex >= 400; }, 300000);
    EXPECT_TRUE(ended);
    RecordProperty("plies", record.lineEndIndex);
    RecordProperty("result", session.lastRuling());
    EXPECT_EQ(bridge.engineMovesRefused(), 0);
    EXPECT_GT(record.lineEndIndex, 10);
    if (record.Result != desk::GameResult::Unknown) {
        EXPECT_FALSE(session.lastRuling().empty());
    }
    // Replaying the whole line from the start confirms every move.
    RulesBoard board{};
    CchessFen2Board(board, kStart);
    // The replay starts at index 1 and includes lineEndIndex, and the board carries each move into
    // the next check.
    for (int i = 1; i <= record.lineEndIndex; ++i) {
        uint32_t status = 0;
        ASSERT_NE(CchessTryMove(board, status, record.plies[i].move), 0) << "ply " << i;
    }
    const int pid = dynamic_cast<EnginePipe*>(play.Slot(0).link.get())->ProcessId();
    play.CloseEngine(0);
    EXPECT_FALSE(enginetest::ProcessExists(pid));
}

}  // namespace
