// The game session: move rulings with their tips and cues, limits, result buttons, opening
// classification, navigation messages, autoplay, undo and redo, the move list panel.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "core/apply_rulings.h"
#include "fakes.h"

using namespace desk;
using namespace spinetest;

namespace {

// Each test gets a fresh session wired to recording fakes. The members are declared in the order
// they are built: the scheduler reads the clock, the session takes the screen by reference and the
// other fakes by pointer, and r binds to the session's record after the session exists.
struct SessionTest : ::testing::Test {
    RecordingScreen screen;
    FakeClock clock;
    FakeScheduler scheduler{clock};
    FakeEngine engine;
    FakeClassifier classifier;
    GameSession session{screen, &engine, &classifier, &clock, &scheduler};
    // r is a reference, so every assertion on r sees the session's current record rather than a
    // copy.
    GameRecord& r = session.record();
    void SetUp() override {
        session.playMode = desk::PlayMode::RecordEditing;
        session.NewGameFromFen("");
        // SetUp's snapshot is the first undo entry, which is why the undo history index reads 1
        // before any test edits anything.
        session.PushSnapshot();
        // Clearing here keeps SetUp's own output out of each test's LastTip and LastCue checks.
        screen.Clear();
    }
};

// Black checks with the rook on every move while the red king steps up and down.
constexpr const char* kRookChecks = "5k3/9/9/9/r8/9/9/9/9/3K5 b";

TEST_F(SessionTest, PerpetualCheckByBlackLosesForBlack) {
    session.NewGameFromFen(kRookChecks);
    // Eight plies bring the rook and king back to the starting squares twice, which still gives no
    // result. The cue is the ordinary human-move cue.
    ASSERT_TRUE(Play(session, {"a5a0", "d0d1", "a0a1", "d1d0", "a1a0", "d0d1", "a0a1", "d1d0"}));
    EXPECT_EQ(r.Result, desk::GameResult::Unknown);
    EXPECT_EQ(screen.LastCue(), "人走");
    // The ninth ply repeats the cycle again, and the ruling now fires on this move.
    ASSERT_TRUE(Play(session, {"a1a0"}));
    // The status is masked to the two bits so that other status bits set on this move do not
    // affect the check.
    EXPECT_EQ(session.lastStatus() & (kStatusRepetition | kStatusMoverAttacking),
              kStatusRepetition | kStatusMoverAttacking);
    EXPECT_EQ(r.Result, desk::GameResult::RedWins);
    EXPECT_EQ(screen.LastTip(), "黑方长打作负！");
    // The perpetual-check tip stays up for 5000 ms, and the game-over path stops the clock.
    EXPECT_EQ(screen.tips.back().ms, 5000);
    EXPECT_EQ(screen.LastCue(), "胜利");
    EXPECT_FALSE(r.clockRunning);
}

// The status bits come from the comments: 8 marks a repetition, 32 means the side that just moved
// attacked throughout, and 16 means the side now to move did. Side codes are 0 for red and 1 for
// black; result codes are 1 red wins, 2 draw, 3 black wins. Example: 8|16 with side 1 means black,
// to move, attacked throughout, so red wins with code 1.
TEST(Rulings, RepetitionQualifiers) {
    struct Case {
        uint32_t status;
        int sideToMove;
        int result;
        const char* text;
    } cases[] = {
        {8, 0, 2, "双方不变作和"},      {8 | 32, 0, 1, "黑方长打作负"},  // black just moved and attacked throughout
        {8 | 32, 1, 3, "红方长打作负"}, {8 | 16, 0, 3, "红方长打作负"},  // red, now to move, attacked throughout
        {8 | 16, 1, 1, "黑方长打作负"}, {8 | 16 | 32, 0, 2, "双方不变作和"}, {8 | 16 | 32, 1, 2, "双方不变作和"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " side " + std::to_string(c.sideToMove));
        // The second check maps each result back to its ruling text. When both sides attacked, or
        // neither did, the result is the draw text.
        EXPECT_EQ(RepetitionResult(c.status, desk::SideOfCode(c.sideToMove)), desk::GameResultOfCode(c.result));
        EXPECT_EQ(RepetitionText(desk::GameResultOfCode(c.result)), c.text);
    }
}

// Red's rook on b8 covers the eighth rank, so a0a9 mates the king on e9. The third ApplyMove
// argument marks the move as the engine's, which is why the human playing black hears the losing
// cue.
TEST_F(SessionTest, EngineMateAgainstHumanPlaysTheLosingCue) {
    session.NewGameFromFen("4k4/1R7/9/9/9/9/9/9/9/R2K5 w");
    session.sides.mainRed = true;
    session.humanSide = desk::Side::Black;
    ASSERT_TRUE(session.ApplyMove(M("a0a9"), true, true));
    EXPECT_EQ(r.Result, desk::GameResult::RedWins);
    EXPECT_EQ(screen.LastTip(), "红胜！");
    EXPECT_EQ(screen.LastCue(), "输棋");
    // After a mate the record marks the mated king's square, which the board draws as a marker.
    EXPECT_EQ(r.matedKing, KingSquare(r.board, desk::Side::Black));
    EXPECT_FALSE(session.sides.mainRed);  // GameOver clears the engine sides
    // Game over also clears the engine's busy state, and it does so exactly once.
    EXPECT_EQ(engine.busyClears, 1);

    // the same mate by a human plays the winning cue
    session.NewGameFromFen("4k4/1R7/9/9/9/9/9/9/9/R2K5 w");
    // Here the third argument is false, so the same mating move counts as the human's and plays
    // the winning cue.
    ASSERT_TRUE(session.ApplyMove(M("a0a9"), true, false));
    EXPECT_EQ(screen.LastCue(), "胜利");
}

// The cue depends on who moved and what the move did: a human move, an engine move, a human check
// and an engine capture each have their own cue.
TEST_F(SessionTest, MoveCuesAndTheRefusalForCheck) {
    ASSERT_TRUE(Play(session, {"h2e2"}));
    EXPECT_EQ(screen.LastCue(), "人走");
    ASSERT_TRUE(session.ApplyMove(M("h7e7"), true, true));
    EXPECT_EQ(screen.LastCue(), "机走");
    ASSERT_TRUE(Play(session, {"e2e6"}));  // takes the pawn with check
    EXPECT_EQ(screen.LastCue(), "人将");
    EXPECT_EQ(screen.LastTip(), "将军！");
    EXPECT_EQ(r.checkedKing, KingSquare(r.board, desk::Side::Black));
    // plies[3] is the third move played, so the ply index counts moves from 1. The capture flag is
    // stored on the ply itself.
    EXPECT_EQ(r.plies[3].capture, 1);
    screen.Clear();
    // black may not leave the check: the knight's move is refused with its own tip and cue
    EXPECT_FALSE(session.ApplyMove(M("b9c7"), true, false));
    EXPECT_EQ(screen.LastTip(), "有将军！");
    EXPECT_EQ(screen.LastCue(), "禁止");
    EXPECT_EQ(r.checkedKing, KingSquare(r.board, desk::Side::Black));
    EXPECT_EQ(r.lineEndIndex, 3);
    ASSERT_TRUE(session.ApplyMove(M("e7e3"), true, true));  // the cannon jumps away, taking a pawn
    EXPECT_EQ(screen.LastCue(), "机吃");
    // a plainly illegal move is refused silently
    screen.Clear();
    // The pawn on a3 blocks the rook, so this move fails before any check ruling. That failure
    // makes no sound and shows no tip.
    EXPECT_FALSE(session.ApplyMove(M("a0a5"), true, false));
    EXPECT_TRUE(screen.cues.empty());
    EXPECT_TRUE(screen.tips.empty());
}

// The four knight moves only shuffle pieces and capture nothing. The loop stops on the first ply
// whose status carries the natural-draw bit; the cap of 130 only bounds the loop if the bit never
// appears.
TEST_F(SessionTest, NaturalDrawAfterPliesWithoutCapture) {
    const char* cycle[] = {"h0g2", "h9g7", "g2h0", "g7h9"};
    int drawnAt = 0;
    for (int i = 0; i < 130 && drawnAt == 0; ++i) {
        ASSERT_TRUE(session.ApplyMove(M(cycle[i % 4]), true, false));
        if (session.lastStatus() & kStatusNaturalDraw) drawnAt = i + 1;
    }
    EXPECT_EQ(drawnAt, kNaturalDrawPlies);
    EXPECT_EQ(r.Result, desk::GameResult::Draw);
    EXPECT_EQ(screen.LastTip(), "自然作和！");
    EXPECT_EQ(screen.LastCue(), "和棋");
}

TEST_F(SessionTest, MoveNumberAndLineLimits) {
    // The game starts at move number 999. After one red and one black ply the round counter
    // reaches 1000, so the third ply is refused with a message box and the line end stays 2.
    session.NewGameFromFen("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 999");
    ASSERT_TRUE(Play(session, {"h2e2", "h9g7"}));
    EXPECT_EQ(r.roundCounter, 1000);
    EXPECT_FALSE(session.ApplyMove(M("h0g2"), true, false));
    EXPECT_EQ(screen.boxes.back(), "超过最大回合数限制！");
    EXPECT_EQ(r.lineEndIndex, 2);

    // The current line holds 1000 plies: the next move is refused the same way.
    session.NewGameFromFen("");
    const char* cycle[] = {"h0g2", "h9g7", "g2h0", "g7h9"};
    // These moves are played with no announcements so that 1000 plies produce no cues. The line
    // then holds exactly 1000 plies, which is the ply store's upper bound.
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(session.ApplyMove(M(cycle[i % 4]), false, false)) << i;
    EXPECT_EQ(r.lineEndIndex, 1000);
    screen.Clear();
    EXPECT_FALSE(session.ApplyMove(M("h0g2"), true, false));
    EXPECT_EQ(screen.boxes.back(), "超过最大回合数限制！");
    EXPECT_EQ(r.lineEndIndex, 1000);
    EXPECT_EQ(r.plies.upperBound(), 1000);
    // a branch inside the line still works
    ASSERT_TRUE(session.GoToPly(10));
    EXPECT_TRUE(session.ApplyMove(M("c3c4"), true, false));
    EXPECT_EQ(r.lineEndIndex, 11);
}

TEST_F(SessionTest, SilentReplayRecordsButDoesNotAnnounce) {
    session.playMode = desk::PlayMode::HumanVsComputer;
    int renewed = 0;
    session.hooks().renewResumePosition = [&](const std::string&) { ++renewed; };
    // With false, Play records the moves without announcing them. No cues or tips appear, the
    // classifier is not asked and the resume hook is not called, yet each ply keeps its capture
    // flag and FEN.
    ASSERT_TRUE(Play(session, {"h2e2", "h9g7", "e2e6"}, false));
    EXPECT_TRUE(screen.cues.empty());
    EXPECT_TRUE(screen.tips.empty());
    EXPECT_TRUE(classifier.asked.empty());
    EXPECT_EQ(renewed, 0);
    EXPECT_EQ(r.plies[3].capture, 1);
    // A ply's stored FEN is the position before that ply. Here it is the position after two plies,
    // red to move, with the cannon still on e2 before e2e6 is played.
    EXPECT_EQ(r.plies[3].fen.view(), "rnbakab1r/9/1c4nc1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR w - - 0 1");
}

TEST_F(SessionTest, OpeningClassificationAndResumePosition) {
    std::string plain;
    session.hooks().renewResumePosition = [&](const std::string& text) { plain = text; };
    ASSERT_TRUE(Play(session, {"h2e2", "h9g7"}));
    // The classifier receives the moves as text, and the record keeps the code and opening name it
    // returns. The status line joins them together.
    EXPECT_EQ(classifier.asked.back(), "C2.5H8+7");
    EXPECT_EQ(r.ECCO, "C45");
    EXPECT_EQ(r.Opening, "中炮");
    EXPECT_EQ(screen.status.back(), "开局名称：中炮——屏风马(C45)");
    EXPECT_TRUE(plain.empty());  // only in the human-versus-computer game

    session.playMode = desk::PlayMode::HumanVsComputer;
    ASSERT_TRUE(Play(session, {"h0g2"}));
    // In the human-versus-computer game the resume hook gets the FEN after each move: here black
    // is to move on move 2.
    EXPECT_EQ(plain, "rnbakab1r/9/1c4nc1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C1N2/9/RNBAKAB1R b - - 0 2");

    // not beyond twenty plies, nor from a non-standard start
    const char* cycle[] = {"i9h9", "i0h0", "h9i9", "h0i0"};
    // These 18 rook shuffles bring the line to 21 plies. The classifier was asked 20 times, once
    // after each of the first 20 plies and not after the 21st.
    for (int i = 0; i < 18; ++i) ASSERT_TRUE(session.ApplyMove(M(cycle[i % 4]), true, false));
    size_t asked = classifier.asked.size();
    EXPECT_EQ(r.lineEndIndex, 21);
    EXPECT_EQ(asked, 20u);
    // The red knight from h0 is missing from this start, so the position is non-standard and no
    // classification is requested.
    session.NewGameFromFen("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKAB1R w - - 0 1");
    ASSERT_TRUE(Play(session, {"h2e2"}));
    EXPECT_EQ(classifier.asked.size(), asked);
}

TEST_F(SessionTest, ResignAndOfferButtons) {
    session.playMode = desk::PlayMode::HumanVsComputer;
    bool postGame = false;
    session.hooks().startPostGameTimer = [&] { postGame = true; };
    // Each queued answer replies to the next confirmation box. A No keeps the game going, and the
    // resignation only takes effect after a Yes.
    screen.answers.push_back(Answer::No);
    session.ResignButton();
    EXPECT_EQ(r.Result, desk::GameResult::Unknown);
    EXPECT_EQ(screen.boxes.back(), "是否真的要认输？");
    screen.answers.push_back(Answer::Yes);
    session.ResignButton();
    // The resigning side shown here is red, and the post-game timer hook runs once the result is
    // set.
    EXPECT_EQ(r.Result, desk::GameResult::BlackWins);
    EXPECT_EQ(screen.LastTip(), "红方认输！");
    EXPECT_EQ(screen.LastCue(), "失败");
    EXPECT_TRUE(postGame);

    // Offer code 1 is a draw offer that the human accepts, giving a draw. Code 2 is an engine
    // resignation, giving a win to the human's side. Example: offer 2 with the human playing black
    // resolves to code 3, black wins.
    struct Case {
        int offer, humanSide, result;
        const char* tip;
        const char* cue;
    } cases[] = {
        {1, 0, 2, "红方接受提和！", "和棋"},
        {1, 1, 2, "黑方接受提和。！", "和棋"},
        {2, 0, 1, "黑方认输！", "胜利"},
        {2, 1, 3, "红方认输！", "胜利"},
        {0, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offer * 10 + c.humanSide);
        session.NewGameFromFen("");
        screen.Clear();
        session.humanSide = desk::SideOfCode(c.humanSide);
        // A pending offer enables the offer button with its caption. Pressing the button resolves
        // the offer and disables the button again, even when no offer was pending.
        session.SetPendingOffer(static_cast<EngineOffer>(c.offer));
        if (c.offer != 0) {
            EXPECT_TRUE(screen.offerEnabled);
            EXPECT_EQ(screen.offerCaption, c.offer == 1 ? "和局" : "胜利");
        }
        session.OfferButton();
        EXPECT_FALSE(screen.offerEnabled);
        EXPECT_EQ(r.Result, desk::GameResultOfCode(c.result));
        EXPECT_EQ(screen.LastTip(), c.tip);
        EXPECT_EQ(screen.LastCue(), c.cue);
    }

    session.NewGameFromFen("4k4/9/9/9/9/9/9/9/9/3K5 b");
    // With black to move and no legal move, the session rules it as black's resignation, so red
    // wins.
    session.NoLegalMove();
    EXPECT_EQ(r.Result, desk::GameResult::RedWins);
    EXPECT_EQ(screen.LastTip(), "黑方认输！");
}

TEST_F(SessionTest, NavigationMessagesAndMarkers) {
    EXPECT_FALSE(session.StepBack());
    EXPECT_EQ(screen.LastTip(), "棋谱已经到最前面了");
    EXPECT_FALSE(session.StepForward(false));
    EXPECT_EQ(screen.LastTip(), "棋谱已经到最后了");
    ASSERT_TRUE(Play(session, {"h2e2", "h7e7", "e2e6", "e7e3"}));
    // The line holds 4 plies, so ply 5 is out of range and shows the error tip. A negative ply is
    // also refused.
    EXPECT_FALSE(session.GoToPly(5));
    EXPECT_EQ(screen.LastTip(), "棋谱错误");
    EXPECT_FALSE(session.GoToPly(-1));

    ASSERT_TRUE(session.GoToPly(1));
    // The round counter follows the position that the cursor shows, not the line end.
    EXPECT_EQ(r.roundCounter, 1);
    screen.Clear();
    // Stepping forward with announcing on replays the ply's cue as if it were played: a human
    // move, then a human check.
    ASSERT_TRUE(session.StepForward(true));
    EXPECT_EQ(screen.LastCue(), "人走");
    ASSERT_TRUE(session.StepForward(true));
    EXPECT_EQ(screen.LastCue(), "人将");
    session.sides.mainRed = true;  // red is now to move and played by the engine
    // Once an engine side is set, the stepped capture plays the engine's capture cue. The round
    // counter and the last-move source both follow the stepped ply.
    ASSERT_TRUE(session.StepForward(true));
    EXPECT_EQ(screen.LastCue(), "机吃");
    EXPECT_EQ(r.roundCounter, 3);
    EXPECT_EQ(r.lastFrom, MoveSource(M("e7e3")));
    ASSERT_TRUE(session.StepBack());
    EXPECT_EQ(r.cursor, 3);
    // Stepping back clears the check marker, even though the position reached had black in check.
    EXPECT_EQ(r.checkedKing, 0);
    EXPECT_EQ(CchessBoard2Fen(r.board), "rnbakabnr/9/1c2c4/p1p1C1p1p/9/9/P1P1P1P1P/1C7/9/RNBAKABNR b");

    // mate found while stepping marks the king and plays the winning cue
    session.NewGameFromFen("4k4/1R7/9/9/9/9/9/9/9/R2K5 w");
    ASSERT_TRUE(Play(session, {"a0a9"}));
    // Going back to the start clears the mate marker. Stepping forward onto the mating ply sets it
    // again and plays the winning cue.
    ASSERT_TRUE(session.GoToPly(0));
    EXPECT_EQ(r.matedKing, 0);
    ASSERT_TRUE(session.StepForward(true));
    EXPECT_EQ(r.matedKing, KingSquare(r.board, desk::Side::Black));
    EXPECT_EQ(screen.LastCue(), "胜利");
}

// A move played after navigating is ruled as after playing the line through: each line is
// played up to its last move, the cursor reaches that point by each way, then the last move is
// played (or played again over the line's own last ply).
TEST_F(SessionTest, RulingsDoNotDependOnHowTheCursorGotThere) {
    // Two captures, then 120 plies of knight moves: the last one is the 120th since a capture.
    std::vector<const char*> quiet = {"h2h9", "i9h9"};
    // The first two moves are a capture and a recapture on h9. The knight cycle then adds
    // kNaturalDrawPlies quiet plies, so the last one lands exactly on the natural-draw count.
    const char* cycle[] = {"h0g2", "b9c7", "g2h0", "c7b9"};
    for (int i = 0; i < kNaturalDrawPlies; ++i) quiet.push_back(cycle[i % 4]);
    struct Line {
        const char* name;
        const char* fen;
        std::vector<const char*> moves;
        int result;
        const char* ruling;
    } lines[] = {
        {"perpetual check",
         kRookChecks,
         {"a5a0", "d0d1", "a0a1", "d1d0", "a1a0", "d0d1", "a0a1", "d1d0", "a1a0"},
         1,
         "黑方长打作负"},
        {"natural draw", "", quiet, 2, "自然作和"},
    };
    struct Way {
        const char* name;
        bool lastPlyPlayed;  // the line already ends with the last move; the cursor goes before it
        // Each way must leave the cursor at n, the ply before the line's last move. Only the last
        // way keeps the last ply in the line, so the final move is played over it.
        std::function<void(GameSession&, int)> go;  // n: the ply before the last move
    } ways[] = {
        {"played through", false, [](GameSession&, int) {}},
        {"one step back and forward", false,
         [](GameSession& s, int) {
             ASSERT_TRUE(s.StepBack());
             ASSERT_TRUE(s.StepForward(false));
         }},
        {"to the start, then a jump back", false,
         [](GameSession& s, int n) {
             ASSERT_TRUE(s.GoToPly(0));
             ASSERT_TRUE(s.GoToPly(n));
         }},
        {"a jump into the line, then steps", false,
         [](GameSession& s, int n) {
             ASSERT_TRUE(s.GoToPly(n - 3));
             // For the perpetual-check line n is 8: the jump lands on ply 5, and three announced
             // steps return to 8.
             for (int i = 0; i < 3; ++i) ASSERT_TRUE(s.StepForward(true));
         }},
        {"stepped back to the start and forward again", false,
         [](GameSession& s, int n) {
             for (int i = 0; i < n; ++i) ASSERT_TRUE(s.StepBack());
             for (int i = 0; i < n; ++i) ASSERT_TRUE(s.StepForward(false));
         }},
        {"a jump to the ply before the line's last", true, [](GameSession& s, int n) { ASSERT_TRUE(s.GoToPly(n)); }},
    };
    for (const Line& line : lines) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(line.name) + ", " + way.name);
            session.NewGameFromFen(line.fen);
            const int n = static_cast<int>(line.moves.size()) - 1;
            for (int i = 0; i < n + (way.lastPlyPlayed ? 1 : 0); ++i)
                ASSERT_TRUE(session.ApplyMove(M(line.moves[static_cast<size_t>(i)]), false, false)) << i;
            // The result is reset so that the checked result can only come from the final
            // ApplyMove, and not from playing the line earlier.
            r.Result = desk::GameResult::Unknown;
            way.go(session, n);
            ASSERT_EQ(r.cursor, n);
            ASSERT_TRUE(session.ApplyMove(M(line.moves.back()), true, false));
            // The final move must move the cursor one ply past n, whichever way the cursor reached
            // n.
            EXPECT_EQ(r.cursor, n + 1);
            EXPECT_EQ(r.Result, desk::GameResultOfCode(line.result));
            EXPECT_EQ(session.lastRuling(), line.ruling);
        }
    }
}

// A recorded move leaves the rules board byte for byte as trying it, taking it back, marking the
// irreversible point and trying it again does: the held moves behind the repetition and
// natural-draw rulings, through captures and checks.
TEST_F(SessionTest, ARecordedMoveLeavesTheBoardAsTheRulesLibraryTriesIt) {
    // The list includes captures on e6 and e3 and a check, so the repetition and natural-draw data
    // held in the board change along the way.
    const char* moves[] = {"h2e2", "h9g7", "e2e6", "g7e6", "h0g2", "b7e7", "b2e2", "e7e3", "e2d2", "c9e7", "g2e3"};
    RulesBoard plain{};
    CchessFen2Board(plain, kStandardStartFen);
    // The start is marked irreversible on the plain board as well, so that both boards begin with
    // the same held data.
    CchessSetIrrev(plain);
    for (const char* move : moves) {
        SCOPED_TRACE(move);
        ASSERT_TRUE(session.ApplyMove(M(move), false, false));
        uint32_t status = 0;
        // The status from trying the move is ignored. Only the board's bytes, after the try, undo,
        // irreversible mark and second try, are compared with the session's board.
        ASSERT_NE(CchessTryMove(plain, status, M(move)), 0);
        CchessUndoMove(plain);
        CchessSetIrrev(plain);
        ASSERT_NE(CchessTryMove(plain, status, M(move)), 0);
        EXPECT_EQ(0, std::memcmp(&plain, &r.board, sizeof plain));
    }
}

// A line whose stored positions and moves disagree (made by hand) still shows each ply's own
// position, reached by a step or by a jump.
TEST_F(SessionTest, NavigationShowsThePlyPositionOfADisagreeingLine) {
    ASSERT_TRUE(Play(session, {"h2e2", "h9g7", "h0g2"}));
    // Before ply 2 red's a-pawn is missing.
    r.plies.Edit(2).fen = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/2P1P1P1P/1C2C4/9/RNBAKABNR b - - 0 1";
    const std::string afterPly2 = "rnbakab1r/9/1c4nc1/p1p1p1p1p/9/9/2P1P1P1P/1C2C4/9/RNBAKABNR w";
    // Stepping back from ply 3 to ply 2 and jumping to ply 2 from the start must both show the
    // edited position plus ply 2's move. Neither may replay the line from the start.
    ASSERT_TRUE(session.StepBack());
    EXPECT_EQ(CchessBoard2Fen(r.board), afterPly2);
    ASSERT_TRUE(session.GoToPly(0));
    ASSERT_TRUE(session.GoToPly(2));
    EXPECT_EQ(CchessBoard2Fen(r.board), afterPly2);
}

TEST_F(SessionTest, AutoplayStepsAndSwitchesItselfOffAtTheEnd) {
    ASSERT_TRUE(Play(session, {"h2e2", "h9g7", "h0g2"}));
    ASSERT_TRUE(session.GoToPly(0));
    // Autoplay steps come from the game tick's scheduled work, so the tick is started before
    // autoplay is switched on.
    session.StartGameTick();
    session.ToggleAutoplay();
    EXPECT_EQ(screen.LastTip(), "启动自动播放棋谱，播放间隔时间：2秒");
    // With the default 2-second interval, nothing happens at 1900 ms and the first step comes by
    // 2200 ms. By 6400 ms two more steps reach the last ply, and the next tick finds no ply left
    // and switches autoplay off.
    scheduler.Advance(1900);
    EXPECT_EQ(r.cursor, 0);
    scheduler.Advance(300);
    EXPECT_EQ(r.cursor, 1);
    scheduler.Advance(4200);
    EXPECT_EQ(r.cursor, 3);
    EXPECT_TRUE(session.autoplay);
    scheduler.Advance(2100);
    EXPECT_FALSE(session.autoplay);
    EXPECT_EQ(screen.LastTip(), "棋谱已经到最后，自动关闭播放棋谱");

    // Interval item 0 is 500 ms. The caption shows seconds with one decimal, so item 7 reads 4.0.
    session.SetAutoplayIntervalItem(0);
    EXPECT_EQ(session.autoplayInterval, 500);
    EXPECT_EQ(AutoplayIntervalCaption(0), "0.5秒");
    EXPECT_EQ(AutoplayIntervalCaption(7), "4.0秒");
    ASSERT_TRUE(session.GoToPly(0));
    session.ToggleAutoplay();
    EXPECT_EQ(screen.LastTip(), "启动自动播放棋谱，播放间隔时间：0.5秒");
    session.ToggleAutoplay();
    EXPECT_EQ(screen.LastTip(), "关闭自动播放棋谱");
    session.StopGameTick();
    // Stopping the tick must leave the scheduler with no running task.
    EXPECT_EQ(scheduler.running(), 0u);
}

TEST_F(SessionTest, ThinkingClocksRunExceptWhileEditing) {
    session.playMode = desk::PlayMode::HumanVsComputer;
    session.StartGameTick();
    // After red's move black is on the clock, so thinkingTime[1], black's slot, takes the 1000 ms
    // while red's slot stays 0. The engine also receives clock ticks.
    ASSERT_TRUE(Play(session, {"h2e2"}));
    scheduler.Advance(1000);
    EXPECT_EQ(r.thinkingTime[1], 1000);
    EXPECT_EQ(r.thinkingTime[0], 0);
    EXPECT_GT(engine.clockTicks, 0);
    session.playMode = desk::PlayMode::RecordEditing;
    // In record editing the clock pauses unless clockWhileEditing is set. That is why 1000 ms plus
    // the later 500 ms give 1500.
    scheduler.Advance(1000);
    EXPECT_EQ(r.thinkingTime[1], 1000);
    session.clockWhileEditing = true;
    scheduler.Advance(500);
    EXPECT_EQ(r.thinkingTime[1], 1500);
}

TEST_F(SessionTest, UndoAndRedoRefusals) {
    session.Undo();
    EXPECT_EQ(screen.LastTip(), "没有可以恢复的内容了");
    session.Redo();
    EXPECT_EQ(screen.LastTip(), "没有可以重做的内容了");
    // Each of these play modes refuses undo and redo with its own tips, checked before anything
    // else.
    for (desk::PlayMode mode :
         {desk::PlayMode::HumanVsComputer, desk::PlayMode::StepByStep, desk::PlayMode::LevelChallenge}) {
        session.playMode = mode;
        session.Undo();
        EXPECT_EQ(screen.LastTip(), "抱歉，现在你不能使用恢复功能");
        session.Redo();
        EXPECT_EQ(screen.LastTip(), "抱歉，现在你不能使用重做功能");
    }
    session.playMode = desk::PlayMode::EngineDebugging;
    // In engine debugging, a busy engine blocks undo and redo.
    engine.busy = true;
    session.Undo();
    EXPECT_EQ(screen.LastTip(), "引擎正在思考下棋中，请先停止它");
    session.Redo();
    EXPECT_EQ(screen.LastTip(), "引擎正在思考下棋中，请先停止它");
    engine.busy = false;

    ASSERT_TRUE(Play(session, {"h2e2"}));
    // The snapshot taken after the move is what Redo returns to. Undo goes back to SetUp's
    // snapshot with an empty line and clears the tip bar once.
    session.PushSnapshot();
    session.Undo();
    EXPECT_EQ(r.lineEndIndex, 0);
    EXPECT_EQ(screen.tipClears, 1);
    session.Redo();
    EXPECT_EQ(r.lineEndIndex, 1);
    // a new snapshot after an undo drops the redo entries
    session.Undo();
    // The comment edit pushes a new snapshot after the undo, which drops the redo entry. The
    // comment lands on ply 0 because the undo left the cursor at the start.
    session.SetPlyComment("新");
    session.Redo();
    EXPECT_EQ(screen.LastTip(), "没有可以重做的内容了");
    EXPECT_EQ(r.plies[0].comment, "新");
}

TEST_F(SessionTest, CommentEditsOnlyCountWhenChanged) {
    // Setting the same empty comment the ply already has neither marks the record as modified nor
    // pushes a snapshot. The title is still repainted once.
    session.SetPlyComment("");
    EXPECT_FALSE(session.recordModified);
    EXPECT_EQ(session.undoHistory().index(), 1);
    EXPECT_EQ(screen.titleRepaints, 1);
    session.SetPlyComment("注");
    EXPECT_TRUE(session.recordModified);
    EXPECT_EQ(session.undoHistory().index(), 2);
}

// The panel is 300 pixels high. The button row sits in the bottom 28 pixels: back at x 6 to 30,
// forward at 31 to 55, then first, last, autoplay and delete, with a gap at x 58. List rows are 16
// pixels high, starting near y 7.
TEST(MoveListPanel, HitTesting) {
    const int h = 300;
    struct Case {
        int x, y, scroll, lineEnd, item;
    } cases[] = {
        {6, h - 10, 0, 10, kListBack},      {30, h - 28, 0, 10, kListBack},
        {31, h - 3, 0, 10, kListForward},   {55, h - 10, 0, 10, kListForward},
        {58, h - 10, 0, 10, kListNothing},  {61, h - 10, 0, 10, kListFirst},
        {90, h - 10, 0, 10, kListLast},     {120, h - 10, 0, 10, kListAutoplay},
        {160, h - 10, 0, 10, kListDelete},  {160, h - 29, 0, 10, kListNothing},
        {50, 10, 0, 10, kListStartLine},    {50, 10, 2, 10, 100 + 3},
        {30, 23, 0, 10, 100 + 1},           {100, 23, 0, 10, 100 + 2},
        {100, 7 + 16 * 5, 0, 10, 100 + 10}, {30, 7 + 16 * 6, 0, 10, kListNothing},
        {85, 23, 0, 10, kListNothing},      {30, 23, 3, 10, 100 + 7},
        {30, h - 35, 0, 1000, 100 + 31},
    };
    // In the list, row 0 with no scroll is the start line. Otherwise the left column is ply
    // 2*(row+scroll)-1 and the right column is the ply after it. Example: y 23 is row 1, so with
    // scroll 3 a left click is ply 7, reported as 107. Plies past the line end, and the gap
    // between the columns, hit nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " s" + std::to_string(c.scroll));
        EXPECT_EQ(MoveListHitTest(c.x, c.y, h, c.scroll, c.lineEnd), c.item);
    }
    EXPECT_EQ(MoveListButtonTip(kListDelete), "删除当前选中的和之后着法");
}

TEST_F(SessionTest, MoveListClicksRunCommandsOnRelease) {
    const int h = 300;
    ASSERT_TRUE(Play(session, {"h2e2", "h9g7", "h0g2"}));
    ASSERT_TRUE(session.GoToPly(1));
    session.SetPlyComment("第一着");
    ASSERT_TRUE(session.GoToPly(3));
    // pressed on one ply, released on another: nothing
    session.MoveListMouseDown(30, 23, h, 0);
    EXPECT_TRUE(session.moveListPressed());
    session.MoveListMouseUp(100, 23, h, 0, false);
    EXPECT_EQ(r.cursor, 3);
    // a click on ply 1 goes there and shows its comment in the tip bar
    EXPECT_EQ(session.MoveListMouseMove(30, 23, h, 0), "第一着");
    session.MoveListMouseDown(30, 23, h, 0);
    session.MoveListMouseUp(30, 23, h, 0, false);
    EXPECT_EQ(r.cursor, 1);
    EXPECT_EQ(screen.status.back(), "第一着");
    // the start line acts like the to-first button; the last button goes to the end
    session.MoveListMouseDown(160, h - 10, h, 0);
    session.MoveListMouseUp(90, h - 10, h, 0, false);
    EXPECT_EQ(r.cursor, 1);
    session.MoveListMouseDown(90, h - 10, h, 0);
    session.MoveListMouseUp(90, h - 10, h, 0, false);
    EXPECT_EQ(r.cursor, 3);
    session.MoveListMouseDown(50, 10, h, 0);
    session.MoveListMouseUp(50, 10, h, 0, false);
    EXPECT_EQ(r.cursor, 0);
    // a ply with alternatives pops up the variation menu
    ASSERT_TRUE(session.GoToPly(1));
    // Playing a different black move at ply 2 adds an alternative there. Clicking ply 2 then
    // offers both moves in a popup.
    ASSERT_TRUE(Play(session, {"b9c7"}));
    session.MoveListMouseDown(100, 23, h, 0);
    session.MoveListMouseUp(100, 23, h, 0, false);
    ASSERT_EQ(screen.popups.size(), 1u);
    EXPECT_EQ(screen.popups[0].items.size(), 2u);
    // the panel does nothing in the human-versus-computer game
    session.playMode = desk::PlayMode::HumanVsComputer;
    // In the human-versus-computer game the panel's left clicks do nothing, so the cursor stays on
    // ply 2 after the branch. A right-button release returns true.
    session.MoveListMouseDown(90, h - 10, h, 0);
    session.MoveListMouseUp(90, h - 10, h, 0, false);
    EXPECT_EQ(r.cursor, 2);
    EXPECT_TRUE(session.MoveListMouseUp(10, 10, h, 0, true));  // right button: main menu
}

TEST_F(SessionTest, ResetRecordTalksToTheEngines) {
    engine.searching = true;
    session.sides.mainRed = true;
    session.sides.secondBlack = true;
    // Resetting stops the engine that is searching and starts a new engine game. It also sets the
    // levels, event, names and a title refresh.
    session.ResetRecord(true, false);
    EXPECT_EQ(engine.stops, 1);
    EXPECT_EQ(engine.newGames, 2);  // SetUp's new game and this one
    EXPECT_EQ(r.redLevel, 7);
    EXPECT_EQ(r.blackLevel, 3);
    EXPECT_EQ(r.Event, "人机大战");
    EXPECT_EQ(r.Date, "2026-12-13");
    EXPECT_FALSE(r.Red.empty());
    EXPECT_EQ(screen.titleRefreshes, 1);
    session.hooks().playerName = [] { return std::string("棋手"); };
    // With the second argument true no new engine game is started. Both the red player and the
    // producer come from the player-name hook.
    session.ResetRecord(true, true);
    EXPECT_EQ(engine.newGames, 2);
    EXPECT_EQ(r.Red, "棋手");
    EXPECT_EQ(r.Producer, "棋手");
}

}  // namespace
