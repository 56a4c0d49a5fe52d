// Taking moves back in a game against an engine: the search start that waits half a second after
// the turn check is dropped by every command that changes the position or the sides, one undo
// takes back the player's move together with the engine's reply, and redo brings both back.
// Everything runs on a hand-driven clock with a scripted engine; nothing here is timed.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/engine_bridge.h"
#include "engine/fake_host.h"
#include "spine/fakes.h"

using namespace desk;
using spinetest::M;

namespace {

// A session wired to engine play as the window wires it, with a scripted main engine that
// answers every search with the first legal move of the position it was asked about.
class EngineGame {
public:
    EngineGame() {
        bridge.sleep = [this](int ms) { clock.now += ms; };
        bridge.Attach(session);
        EngineSlot& slot = bridge.play().Slot(0);
        slot.engineFile = "scripted\\scripted";
        slot.displayName = "scripted";
        slot.protocol = EngineProtocol::UCCI;
        slot.level = 20;  // a timed search, never a blind move
        slot.link = std::make_unique<enginetest::LinkRef>(link);
        link->onLine = [this](const std::string& line, enginetest::ScriptedLink& l) {
            if (line == "quit") l.Say("bye");
            if (line.rfind("go", 0) != 0) return;
            RulesBoard board = session.record().board;
            askedFor.push_back(board.side & 1);
            Move moves[kMaxLegalMoves];
            if (CchessGenMoves(board, moves) > 0) l.Say("bestmove " + MoveToIccs(moves[0]));
        };
        session.playMode = desk::PlayMode::RecordEditing;
        session.NewGameFromFen(kStandardStartFen);
        session.PushSnapshot();
    }
    ~EngineGame() { bridge.Detach(); }

    bool SearchStartPending() { return bridge.TimerActive(EngineTimer::SearchStart); }
    // Plays on until the engine has answered (its move waits 1.5 s after the search start).
    void LetTheEngineReply() { scheduler.Advance(5000); }

    spinetest::RecordingScreen screen;
    spinetest::FakeClock clock;
    spinetest::FakeScheduler scheduler{clock};
    SessionEngineBridge bridge{screen, clock, scheduler, "no-engine-folder"};
    GameSession session{screen, &bridge, nullptr, &clock, &scheduler};
    std::shared_ptr<enginetest::ScriptedLink> link = std::make_shared<enginetest::ScriptedLink>();
    std::vector<int> askedFor;  // the colour to move at each search request
};

TEST(UndoAgainstAnEngine, TwoQuickUndosNeverLetTheEngineMoveForThePlayer) {
    EngineGame g;
    g.bridge.ToggleSide(desk::Side::Black);  // the engine plays black
    ASSERT_TRUE(g.session.PlayBoardMove(M("h2e2")));
    g.LetTheEngineReply();
    ASSERT_EQ(g.session.record().lineEndIndex, 2);
    ASSERT_TRUE(g.session.PlayBoardMove(M("h0g2")));
    g.scheduler.Advance(200);  // the game tick has seen black to move: the search starts soon
    ASSERT_TRUE(g.SearchStartPending());

    // Two clicks on 撤消 a little apart; the first one lands before the search would start,
    // the second one after that moment.
    g.session.Undo();
    EXPECT_FALSE(g.SearchStartPending());
    g.scheduler.Advance(400);
    g.session.Undo();
    g.LetTheEngineReply();

    EXPECT_EQ(g.askedFor, std::vector<int>{1}) << "the engine was asked to move for red";
    EXPECT_EQ(g.bridge.engineMovesPlayed(), 1);
    // The first click took back the player's move, the second the player's first move together
    // with the engine's reply: the start position, red (the player) to move.
    EXPECT_EQ(g.session.record().lineEndIndex, 0);
    EXPECT_EQ(g.session.record().board.side & 1, 0);
    EXPECT_EQ(g.session.record().cursor, 0);
}

TEST(UndoAgainstAnEngine, OneUndoTakesBackTheMoveAndTheReplyAndRedoRestoresBoth) {
    EngineGame g;
    g.bridge.ToggleSide(desk::Side::Red);  // the engine plays red and moves first
    g.LetTheEngineReply();
    ASSERT_EQ(g.session.record().lineEndIndex, 1);
    const std::string firstMove = MoveToIccs(g.session.record().plies[1].move);
    ASSERT_TRUE(g.session.PlayBoardMove(M("h9g7")));
    g.LetTheEngineReply();
    ASSERT_EQ(g.session.record().lineEndIndex, 3);
    const GameRecord before = g.session.record();

    g.session.Undo();
    EXPECT_EQ(spinetest::Line(g.session.record()), spinetest::Strings{firstMove});
    EXPECT_EQ(g.session.record().cursor, 1);
    EXPECT_EQ(g.session.record().board.side & 1, 1) << "the player (black) is to move again";
    g.LetTheEngineReply();
    EXPECT_EQ(g.session.record().lineEndIndex, 1) << "nothing for the engine to answer";

    g.session.Redo();
    EXPECT_EQ(spinetest::Line(g.session.record()), spinetest::Line(before));
    EXPECT_EQ(g.session.record().cursor, before.cursor);
    EXPECT_EQ(CchessBoard2Fen(g.session.record().board), CchessBoard2Fen(before.board));
    g.session.Redo();
    EXPECT_EQ(g.screen.LastTip(), "没有可以重做的内容了");
    EXPECT_EQ(g.bridge.engineMovesPlayed(), 2);
}

// Every command that changes the position or the sides drops a search start still pending.
TEST(UndoAgainstAnEngine, APendingSearchStartIsDroppedByEveryChangeOfPositionOrSides) {
    struct Case {
        const char* what;
        std::function<void(EngineGame&)> before;  // the line is h2e2 h9g7 h0g2 with its snapshots
        std::function<void(EngineGame&)> command;
    };
    const std::vector<Case> cases = {
        {"redo", [](EngineGame& g) { g.session.Undo(); }, [](EngineGame& g) { g.session.Redo(); }},
        {"go to a ply", [](EngineGame&) {}, [](EngineGame& g) { g.session.GoToPly(1); }},
        {"step back", [](EngineGame&) {}, [](EngineGame& g) { g.session.StepBack(); }},
        {"step forward", [](EngineGame& g) { g.session.GoToPly(1); },
         [](EngineGame& g) { g.session.StepForward(false); }},
        {"a new record", [](EngineGame&) {}, [](EngineGame& g) { g.session.NewGameFromFen(kStandardStartFen); }},
        {"the other colour to an engine", [](EngineGame&) {},
         [](EngineGame& g) { g.bridge.ToggleSide(desk::Opponent(desk::SideToMove(g.session.record().board))); }},
        {"sides set anew", [](EngineGame&) {}, [](EngineGame& g) { g.bridge.SetSides(g.session.sides); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineGame g;
        for (const char* move : {"h2e2", "h9g7", "h0g2"}) ASSERT_TRUE(g.session.PlayBoardMove(M(move)));
        c.before(g);
        // The engine takes the colour to move; the turn check starts the half-second wait.
        g.bridge.ToggleSide(desk::SideToMove(g.session.record().board));
        g.bridge.TurnCheckNow();
        ASSERT_TRUE(g.SearchStartPending());
        c.command(g);
        EXPECT_FALSE(g.SearchStartPending());
    }
}

}  // namespace
