// Engine play wired into the game session: every engine move goes through the session's
// ApplyMove, the session's commands stop a running search, and an engine's offer reaches the
// session's 和局 button. Against Debian's fairy-stockfish (skipped when it is not installed) and
// the fake engines of tests/engine/fakes/fake_engine.py.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_book.h"
#include "app/app_console.h"
#include "book/book_fixture.h"
#include "engine/engine_test_util.h"
#include "engine/fake_host.h"
#include "records/ecco.h"
#include "spine/fakes.h"

using namespace desk;

namespace {

constexpr const char* kFairyStockfish = "/usr/games/fairy-stockfish";
constexpr int64_t kLongWaitMs = 300000;  // a safety net only; nothing here is timed

bool HaveFairyStockfish() { return GetAppType(kFairyStockfish) == kConsoleProgram; }

int PidOf(EnginePlay& play) {
    auto* pipe = dynamic_cast<EnginePipe*>(play.Slot(0).link.get());
    return pipe ? pipe->ProcessId() : -1;
}

// An engine folder holding Debian's engine behind a launcher, as the program folder does.
std::string InstallFairyStockfish(const std::filesystem::path& folder) {
    enginetest::WriteExecutable(folder / "fairy-stockfish" / "fairy-stockfish",
                                std::string("#!/bin/sh\nexec ") + kFairyStockfish + " \"$@\"\n");
    return "fairy-stockfish\\fairy-stockfish";
}

// The fake engine under a behaviour's name: a link to the script in the source tree.
std::string LinkFakeEngine(const std::filesystem::path& folder, const std::string& behaviour) {
    std::filesystem::create_directories(folder / behaviour);
    std::filesystem::create_symlink(CHESSDESK_FAKE_ENGINE, folder / behaviour / (behaviour + ".py"));
    return behaviour + "\\" + behaviour + ".py";
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// ---- a whole game, engine against engine, through the session ----

TEST(SessionEngine, FairyStockfishPlaysItselfToAResultThroughTheSession) {
    if (!HaveFairyStockfish()) GTEST_SKIP() << "fairy-stockfish is not installed";
    testsupport::ScratchDir dir;
    const std::string file = InstallFairyStockfish(dir.path());
    int pid = -1;
    GameRecord record;
    {
        ConsoleApp console(dir.path());
        SessionEngineBridge& bridge = console.engine();
        GameSession& session = console.session();
        bridge.hurry = true;
        console.play().engineMoveDelay = 1;
        session.playMode = desk::PlayMode::EngineDebugging;
        ASSERT_TRUE(console.play().LoadEngine(file, 0, false));
        pid = PidOf(console.play());
        ASSERT_TRUE(enginetest::ProcessExists(pid));
        console.play().Slot(0).level = 100;  // depth 1: quick, and weak enough to end a game
        session.NewGameFromFen(kStandardStartFen);
        bridge.ToggleSide(desk::Side::Red);
        bridge.ToggleSide(desk::Side::Black);
        EXPECT_TRUE(session.sides.mainRed && session.sides.mainBlack);
        EXPECT_EQ(session.record().Red, "fairy-stockfish");
        EXPECT_EQ(session.record().blackLevel, 100);

        const bool ended = console.RunUntil(
            [&] {
                return session.record().Result != desk::GameResult::Unknown || session.record().lineEndIndex >= 400;
            },
            kLongWaitMs);
        ASSERT_TRUE(ended);
        record = session.record();
        RecordProperty("plies", record.lineEndIndex);
        RecordProperty("ruling", session.lastRuling());
        // A result by mate, a repetition ruling or a natural draw, as the session rules them.
        ASSERT_NE(record.Result, desk::GameResult::Unknown) << "no result after " << record.lineEndIndex << " plies";
        const std::vector<std::string> rulings = {"红胜",         "黑胜",         "自然作和", "黑方长打作负",
                                                  "双方不变作和", "红方长打作负", "红方认输", "黑方认输"};
        EXPECT_NE(std::find(rulings.begin(), rulings.end(), session.lastRuling()), rulings.end())
            << session.lastRuling();
        EXPECT_FALSE(record.clockRunning);
        EXPECT_FALSE(session.sides.AnyPlays(desk::Side::Red) || session.sides.AnyPlays(desk::Side::Black));
        EXPECT_FALSE(console.play().Sides().mainRed || console.play().Sides().mainBlack);
        // Every move the engine chose was legal and recorded, nothing was dropped.
        EXPECT_EQ(bridge.engineMovesRefused(), 0);
        EXPECT_EQ(bridge.staleMovesDropped(), 0);
        EXPECT_EQ(bridge.engineMovesPlayed(), record.lineEndIndex);
        // The opening was classified on the way (the ECCO classifier is wired in).
        EXPECT_EQ(record.ECCO.size(), 3u);
    }
    // The engine is gone with the session.
    EXPECT_FALSE(enginetest::ProcessExists(pid));

    // The recorded line replays from the start position, ply by ply.
    RulesBoard board{};
    CchessFen2Board(board, kStandardStartFen);
    for (int i = 1; i <= record.lineEndIndex; ++i) {
        uint32_t status = 0;
        ASSERT_NE(CchessTryMove(board, status, record.plies[i].move), 0) << "ply " << i;
        EXPECT_FALSE(record.plies[i].chinese.empty()) << "ply " << i;
    }
}

// ---- the session stops a running search ----

class StopFromSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveFairyStockfish()) GTEST_SKIP() << "fairy-stockfish is not installed";
        console = std::make_unique<ConsoleApp>(dir.path());
        console->engine().hurry = true;
        console->play().engineMoveDelay = 1;
        console->play().SetConsoleOpen(true);
        session().playMode = desk::PlayMode::RecordEditing;
        ASSERT_TRUE(console->play().LoadEngine(InstallFairyStockfish(dir.path()), 0, false));
        session().NewGameFromFen(kStandardStartFen);
    }
    GameSession& session() { return console->session(); }
    SessionEngineBridge& bridge() { return console->engine(); }
    EnginePlay& play() { return console->play(); }
    // Red to the engine with a search too deep to end on its own; returns once it reports.
    void StartLongSearchForRed() {
        play().Slot(0).level = 129;  // depth 30
        bridge().ToggleSide(desk::Side::Red);
        ASSERT_TRUE(console->RunUntil([&] { return play().ThinkingSlot() == 1 && !play().AnalysisEntries().empty(); },
                                      kLongWaitMs));
    }
    size_t StopsSent() const {
        size_t n = 0;
        const std::string& log = console->play().DialogueLog();
        for (size_t at = log.find("主<<stop"); at != std::string::npos; at = log.find("主<<stop", at + 1)) ++n;
        return n;
    }

    testsupport::ScratchDir dir;
    std::unique_ptr<ConsoleApp> console;
};

TEST_F(StopFromSession, AMoveDuringTheSearchStopsItAndItsAnswerIsNotPlayed) {
    StartLongSearchForRed();
    ASSERT_EQ(StopsSent(), 0u);
    ASSERT_TRUE(session().PlayBoardMove(spinetest::M("h2e2")));  // the player moves red meanwhile
    EXPECT_EQ(StopsSent(), 1u);
    ASSERT_TRUE(console->RunUntil([&] { return !bridge().Busy(); }, kLongWaitMs));
    EXPECT_EQ(session().record().lineEndIndex, 1);
    EXPECT_EQ(bridge().engineMovesPlayed(), 0);
    EXPECT_EQ(bridge().staleMovesDropped(), 1);  // the answer came, for a position that is gone

    // The engine still plays red afterwards.
    play().Slot(0).level = 100;
    ASSERT_TRUE(session().PlayBoardMove(spinetest::M("h9g7")));
    ASSERT_TRUE(
        console->RunUntil([&] { return session().record().lineEndIndex == 3 && !bridge().Busy(); }, kLongWaitMs));
    EXPECT_EQ(bridge().engineMovesPlayed(), 1);
    EXPECT_EQ(session().record().plies[3].sideToMove, desk::Side::Red);
}

TEST_F(StopFromSession, ANewGameDuringTheSearchGetsNoMoveFromTheOldOne) {
    StartLongSearchForRed();
    session().NewGameFromFen(kStandardStartFen);  // as opening a record file does
    EXPECT_EQ(StopsSent(), 1u);
    ASSERT_TRUE(console->RunUntil([&] { return !bridge().Busy(); }, kLongWaitMs));
    // The old search's move would be legal here too; it must not enter the new game.
    EXPECT_EQ(session().record().lineEndIndex, 0);
    EXPECT_EQ(bridge().engineMovesPlayed(), 0);
    EXPECT_EQ(bridge().staleMovesDropped(), 1);
}

TEST_F(StopFromSession, AMoveFoundBeforeThePlayerNavigatedAwayIsNotPlayed) {
    ASSERT_TRUE(spinetest::Play(session(), {"h2e2", "h9g7"}));
    bridge().hurry = false;
    play().engineMoveDelay = 3600000;  // the move waits for its delay; the test fires it itself
    play().Slot(0).level = 100;
    bridge().ToggleSide(desk::Side::Red);
    ASSERT_TRUE(console->RunUntil([&] { return bridge().TimerActive(EngineTimer::EngineMove); }, kLongWaitMs));
    ASSERT_TRUE(session().GoToPly(0));  // red to move again, in another position
    play().OnTimer(EngineTimer::EngineMove);
    EXPECT_FALSE(bridge().Busy());
    EXPECT_EQ(bridge().engineMovesPlayed(), 0);
    EXPECT_EQ(bridge().staleMovesDropped(), 1);
    EXPECT_EQ(session().record().cursor, 0);
    EXPECT_EQ(spinetest::Line(session().record()), (spinetest::Strings{"h2e2", "h9g7"}));
    EXPECT_EQ(session().record().plies[1].nextAlternative, 0);  // no variation either
}

// ---- an engine's offer reaches the 和局 button ----

struct OfferCase {
    const char* behaviour;
    int humanSide;
    const char* fen;  // the engine has the side to move and h2e2 is its legal move
    int offer;
    const char* caption;
    int result;
    const char* ruling;
};

class EngineOffer : public ::testing::TestWithParam<OfferCase> {};

TEST_P(EngineOffer, ReachesTheSessionButtonAndAcceptingItEndsTheGame) {
    const OfferCase& c = GetParam();
    testsupport::ScratchDir dir;
    const std::string file = LinkFakeEngine(dir.path(), c.behaviour);
    spinetest::RecordingScreen screen;
    ConsoleApp console(dir.path(), &screen);
    GameSession& session = console.session();
    SessionEngineBridge& bridge = console.engine();
    bridge.hurry = true;
    console.play().engineMoveDelay = 1;
    session.playMode = desk::PlayMode::HumanVsComputer;  // human against computer
    session.humanSide = desk::SideOfCode(c.humanSide);
    ASSERT_TRUE(console.play().LoadEngine(file, 0, false)) << (screen.tips.empty() ? "" : screen.LastTip());
    console.play().Slot(0).level = 20;  // a timed search and never a blind move
    session.NewGameFromFen(c.fen);
    EngineSides sides;
    (c.humanSide == 0 ? sides.mainBlack : sides.mainRed) = true;
    bridge.SetSides(sides);
    bridge.StartGameClock();
    ASSERT_TRUE(console.RunUntil([&] { return bridge.engineMovesPlayed() == 1 && !bridge.Busy(); }, kLongWaitMs));

    EXPECT_EQ(MoveToIccs(session.record().plies[1].move), "h2e2");
    EXPECT_EQ(static_cast<int>(session.pendingOffer), c.offer);
    EXPECT_TRUE(screen.offerEnabled);
    EXPECT_EQ(screen.offerCaption, c.caption);
    const auto& texts = c.offer == 1 ? kDrawOfferTexts : kResignTexts;
    EXPECT_TRUE(std::any_of(screen.tips.begin(), screen.tips.end(), [&](const spinetest::TipEntry& t) {
        return std::find(texts.begin(), texts.end(), t.text) != texts.end();
    }));
    ASSERT_FALSE(screen.status.empty());
    EXPECT_EQ(screen.status.back(), c.offer == 1 ? kDrawOfferStatus : kResignStatus);

    session.OfferButton();
    EXPECT_FALSE(screen.offerEnabled);
    EXPECT_EQ(session.record().Result, desk::GameResultOfCode(c.result));
    EXPECT_EQ(session.lastRuling(), c.ruling);
    EXPECT_EQ(screen.LastTip(), std::string(c.ruling) + "！");
    EXPECT_FALSE(session.record().clockRunning);
    EXPECT_FALSE(console.play().Sides().mainRed || console.play().Sides().mainBlack);
    EXPECT_FALSE(bridge.Busy());
}

// Black to move, a black cannon on h2 and the kings apart.
constexpr const char* kBlackCannonH2 = "5k3/9/9/9/9/9/9/7c1/9/3K5 b - - 0 1";

INSTANTIATE_TEST_SUITE_P(
    Offers, EngineOffer,
    ::testing::Values(OfferCase{"offers_draw", 1,
                                "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1", 1, "和局", 2,
                                "黑方接受提和。"},
                      OfferCase{"offers_draw", 0, kBlackCannonH2, 1, "和局", 2, "红方接受提和"},
                      OfferCase{"offers_resign", 1,
                                "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1", 2, "胜利", 3,
                                "红方认输"},
                      OfferCase{"offers_resign", 0, kBlackCannonH2, 2, "胜利", 1, "黑方认输"}),
    [](const auto& info) {
        return std::string(info.param.behaviour) + "_human" + (info.param.humanSide == 0 ? "Red" : "Black");
    });

// ---- book moves through the bridge's book hooks, from a real book file ----

class RecordingSink : public AnalysisEntrySink {
public:
    void ReplaceEntries(const std::vector<std::string>& e) override { entries = e; }
    void Redraw() override { ++redraws; }
    std::vector<std::string> entries;
    int redraws = 0;
};

TEST(SessionEngine, ABookMoveIsPlayedThroughTheSessionWithoutAskingTheEngine) {
    // After 炮二平五 马８进７ (a position that is not its own mirror image).
    const std::string fen = "rnbakab1r/9/1c4nc1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR w - - 0 2";
    testsupport::ScratchDir dir;
    {
        bookfix::BookMaker maker((dir / "test.obk").string(), booktable::Layout::TenColumn);
        RulesBoard position{};
        CchessFen2Board(position, fen);
        maker.Add(booktable::PositionKey(position), {spinetest::M("h0g2"), 10, 5, 3, 2, ""});
    }
    const std::string file = LinkFakeEngine(dir.path(), "offers_draw");
    ConsoleApp console(dir.path());
    GameSession& session = console.session();
    SessionEngineBridge& bridge = console.engine();
    bridge.hurry = true;
    console.play().engineMoveDelay = 1;
    OpeningBook book(dir.path());
    book.SetActiveBook("test.obk");
    RecordingSink sink;
    ConnectOpeningBook(bridge, book, sink);
    session.playMode = desk::PlayMode::RecordEditing;
    ASSERT_TRUE(console.play().LoadEngine(file, 0, false));
    console.play().Slot(0).level = 20;
    session.NewGameFromFen(fen);
    bridge.ToggleSide(desk::Side::Red);
    ASSERT_TRUE(console.RunUntil([&] { return bridge.engineMovesPlayed() == 1 && !bridge.Busy(); }, kLongWaitMs));
    EXPECT_EQ(console.play().AllowanceText(), "开局库着法");
    EXPECT_EQ(MoveToIccs(session.record().plies[1].move), "h0g2");
    ASSERT_EQ(sink.entries.size(), 1u);  // BookStats ran for the position
    EXPECT_TRUE(Contains(sink.entries[0], "马二进三")) << sink.entries[0];
    EXPECT_EQ(bridge.staleMovesDropped(), 0);                  // the stop ApplyMove sends first is not the session's
    EXPECT_EQ(session.pendingOffer, desk::EngineOffer::None);  // the engine's " draw" never came into it
    const std::string received = testsupport::ReadFileBytes(dir / "offers_draw" / "received.txt");
    EXPECT_FALSE(Contains(received, "go ")) << received;
}

// ---- the opening classifier in the session ----

TEST(SessionEngine, PlayedOpeningsAreNamedByTheEccoClassifier) {
    ConsoleApp console(std::filesystem::path("no-engines-here"));
    GameSession& session = console.session();
    session.playMode = desk::PlayMode::RecordEditing;
    session.NewGameFromFen(kStandardStartFen);
    ASSERT_TRUE(spinetest::Play(session, {"h2e2", "h9g7", "h0g2", "i9h9"}));
    std::string wxf;
    for (int i = 1; i <= session.record().lineEndIndex; ++i) wxf += session.record().plies[i].wxf.view();
    const EccoResult expected = ClassifyWxf(wxf);
    ASSERT_FALSE(expected.opening.empty()) << wxf;
    EXPECT_EQ(session.record().ECCO, expected.code);
    EXPECT_EQ(session.record().Opening, expected.opening);  // UTF-8 again after the GBK calls
    EXPECT_EQ(session.record().Variation, expected.variation);
}

}  // namespace

// A colour handed to an engine after the game has ended does not set the clocks going again:
// nothing would stop them, as no engine moves in a finished game.
TEST(SidesAfterTheEnd, HandingAColourToAnEngineKeepsAFinishedGamesClockStill) {
    testsupport::ScratchDir dir;
    ConsoleApp console(dir.path());
    GameSession& session = console.session();
    session.playMode = desk::PlayMode::EngineDebugging;
    session.NewGameFromFen(kStandardStartFen);
    session.record().Result = desk::GameResult::BlackWins;
    console.engine().ToggleSide(desk::Side::Red);
    EXPECT_TRUE(session.sides.mainRed);
    EXPECT_FALSE(session.record().clockRunning);
    session.record().Result = desk::GameResult::Unknown;
    console.engine().ToggleSide(desk::Side::Black);
    EXPECT_TRUE(session.record().clockRunning);
}

// ---- engine against engine on a board that takes its time to show each move ----

namespace {

constexpr int kShowMs = 2000;  // long enough for game ticks and a search start to come due

// Timers on a hand-driven clock that may also be run from inside a timer callback, as a nested
// event loop runs them; the clock never goes back.
class NestableScheduler : public Scheduler {
public:
    explicit NestableScheduler(spinetest::FakeClock& clock) : clock_(clock) {}
    int Start(int intervalMs, bool repeat, std::function<void()> callback) override {
        timers_[++last_] = {intervalMs, repeat, clock_.now + intervalMs,
                            std::make_shared<std::function<void()>>(std::move(callback))};
        return last_;
    }
    void Stop(int id) override { timers_.erase(id); }
    void Advance(int64_t ms) {
        const int64_t end = clock_.now + ms;
        for (;;) {
            auto due = std::min_element(timers_.begin(), timers_.end(),
                                        [](auto& a, auto& b) { return a.second.due < b.second.due; });
            if (due == timers_.end() || due->second.due > end) break;
            clock_.now = std::max(clock_.now, due->second.due);
            auto callback = due->second.callback;
            if (due->second.repeat) due->second.due = clock_.now + due->second.interval;
            else timers_.erase(due);
            (*callback)();
        }
        clock_.now = std::max(clock_.now, end);
    }

private:
    struct Timer {
        int interval;
        bool repeat;
        int64_t due;
        std::shared_ptr<std::function<void()>> callback;
    };
    spinetest::FakeClock& clock_;
    std::map<int, Timer> timers_;
    int last_ = 0;
};

// Shows each move for kShowMs. `nested`: the way the board used to, running the program's
// timers inside the call until the move is over; otherwise on a timer of its own, reporting
// the end through the completion. Counts what happens while a move is on its way.
class ShowingScreen : public spinetest::RecordingScreen {
public:
    ShowingScreen(NestableScheduler& scheduler, bool nested) : scheduler_(scheduler), nested_(nested) {}
    std::function<int()> searchesAsked;
    int shows = 0, searchesWhileShowing = 0, cuesWhileShowing = 0;

    void AnimateMove(Move, bool, std::string_view) override {
        Begin();
        scheduler_.Advance(kShowMs);
        End();
    }
    void AnimateMoveThen(Move move, bool backward, std::string_view spoken, std::function<void()> done) override {
        if (nested_) {
            Screen::AnimateMoveThen(move, backward, spoken, std::move(done));
            return;
        }
        Begin();
        done_ = std::move(done);
        timer_ = scheduler_.Start(kShowMs, false, [this] { Finish(); });
    }
    void FinishAnimation() override {
        if (!done_) return;
        scheduler_.Stop(timer_);
        Finish();
    }

private:
    void Begin() {
        ++shows;
        searchesAtBegin_ = searchesAsked();
        cuesAtBegin_ = cues.size();
    }
    void End() {
        searchesWhileShowing += searchesAsked() - searchesAtBegin_;
        cuesWhileShowing += static_cast<int>(cues.size() - cuesAtBegin_);
    }
    void Finish() {
        End();
        auto done = std::move(done_);
        done_ = nullptr;
        done();
    }
    NestableScheduler& scheduler_;
    bool nested_;
    std::function<void()> done_;
    int timer_ = 0;
    int searchesAtBegin_ = 0;
    size_t cuesAtBegin_ = 0;
};

size_t CountStartingWith(const std::vector<std::string>& lines, const std::string& head) {
    return static_cast<size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; }));
}

}  // namespace

class OneSearchPerPosition : public ::testing::TestWithParam<bool> {};

TEST_P(OneSearchPerPosition, EngineAgainstEngineAsksOnceForEachPositionAndNeverWhileAMoveIsShown) {
    testsupport::ScratchDir dir;
    spinetest::FakeClock clock;
    NestableScheduler scheduler(clock);
    ShowingScreen screen(scheduler, GetParam());
    SessionEngineBridge bridge(screen, clock, scheduler, dir.path());
    bridge.sleep = [&](int ms) { clock.now += ms; };
    GameSession session(screen, &bridge, nullptr, &clock, &scheduler);
    bridge.Attach(session);

    // One engine plays both colours; each search is answered with the next move of this line
    // for the position it was asked about (no capture: the moves follow " moves"); after the
    // line it thinks on without an answer.
    const std::vector<std::string> line = {"h2e2", "h9g7", "h0g2", "i9h9", "i0h0",
                                           "b9c7", "b0c2", "a9b9", "a0b0", "c6c5"};
    auto engine = std::make_shared<enginetest::ScriptedLink>();
    engine->onLine = [&](const std::string& text, enginetest::ScriptedLink& e) {
        if (text == "quit") e.Say("bye");
        if (text.rfind("position ", 0) == 0) {
            const size_t at = text.find(" moves ");
            size_t played = 0;
            if (at != std::string::npos) played = 1 + std::count(text.begin() + at + 7, text.end(), ' ');
            if (played < line.size()) e.Say("bestmove " + line[played]);  // past the line: it thinks on
        }
    };
    EngineSlot& slot = bridge.play().Slot(0);
    slot.engineFile = "scripted\\engine";
    slot.displayName = "scripted";
    slot.protocol = EngineProtocol::UCCI;
    slot.level = 20;
    slot.link = std::make_unique<enginetest::LinkRef>(engine);
    bridge.play().engineMoveDelay = 1;
    screen.searchesAsked = [&] { return static_cast<int>(CountStartingWith(engine->received, "go")); };

    session.playMode = desk::PlayMode::EngineDebugging;
    session.NewGameFromFen(kStandardStartFen);
    bridge.SetSides({true, true, false, false});
    bridge.StartGameClock();
    for (int i = 0; i < 100000 && session.record().lineEndIndex < static_cast<int>(line.size()); ++i)
        scheduler.Advance(10);
    scheduler.Advance(kShowMs);  // the last move shown to its end

    ASSERT_EQ(session.record().lineEndIndex, static_cast<int>(line.size()));
    EXPECT_EQ(spinetest::Line(session.record()), line);
    EXPECT_EQ(screen.shows, static_cast<int>(line.size()));
    EXPECT_EQ(screen.searchesWhileShowing, 0) << "a search started while a move was being shown";
    EXPECT_EQ(screen.cuesWhileShowing, 0) << "the move's announcement came before its animation ended";
    // Each position was asked about once, with one "go".
    std::vector<std::string> positions;
    for (const auto& text : engine->received)
        if (text.rfind("position ", 0) == 0) positions.push_back(text);
    const size_t asked = positions.size();
    EXPECT_EQ(CountStartingWith(engine->received, "go"), asked);
    std::sort(positions.begin(), positions.end());
    EXPECT_EQ(std::unique(positions.begin(), positions.end()), positions.end()) << "a position was searched twice";
    EXPECT_GE(asked, line.size());
    EXPECT_LE(asked, line.size() + 1);  // the position after the last move may be asked already
    EXPECT_EQ(bridge.engineMovesPlayed(), static_cast<int>(line.size()));
    EXPECT_EQ(bridge.staleMovesDropped(), 0);
    // Every move's undo snapshot holds the finished move.
    EXPECT_EQ(session.undoHistory().size(), static_cast<int>(line.size()));
    bridge.Detach();
}

INSTANTIATE_TEST_SUITE_P(Board, OneSearchPerPosition, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "NestedLoopAnimation" : "TimerAnimation");
                         });
