// Search requests and the engine's output: position text, search commands per level, the
// book, forced and blind moves, the output poll, the engine move and its offers, the
// analysis entries, sides and levels.
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine_test_util.h"
#include "fake_host.h"

using namespace desk;
using enginetest::FakeHost;
using enginetest::ScriptedEngine;
using enginetest::ScriptedLink;

namespace {

// Standard opening FEN with red to move at move 1; the fixture starts every search from it, and
// the position commands expected below show it with its counters rewritten to "0 0".
const std::string kStart = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

// Value-initialises the board before CchessFen2Board fills it, so no member is left indeterminate.
RulesBoard BoardOf(const std::string& fen) {
    RulesBoard board{};
    CchessFen2Board(board, fen);
    return board;
}

// The current line after playing `moves` from `fen`, as the record would hold it.
struct Line {
    std::vector<PlyInfo> plies;
    RulesBoard board{};
};
Line Play(const std::string& fen, const std::vector<std::string>& moves) {
    Line line;
    line.board = BoardOf(fen);
    // The first entry carries no move, the flag true and the start FEN; the expectations below
    // treat it as the point the position text counts from when no capture was played.
    line.plies.push_back({0, true, fen});
    int number = 1;
    for (const auto& text : moves) {
        PlyInfo ply;
        ply.move = IccsToMove(text);
        // Each ply stores the position before its move, with " - - 0 n" appended, where n is the
        // full-move number at that point.
        ply.fen = CchessBoard2Fen(line.board) + " - - 0 " + std::to_string(number);
        uint32_t status = 0;
        // CchessTryMove plays the move on line.board and sets status bits; a zero return means the
        // move was refused, so a mistyped move fails here instead of skewing later expectations.
        EXPECT_NE(CchessTryMove(line.board, status, ply.move), 0) << text;
        ply.capture = (status & kStatusCapture) != 0;
        line.plies.push_back(ply);
        // The number grows once red is to move again, that is after each black move: h2e2 h9g7
        // ends at 2, and h2e2 h9g7 e2e6 b9c7 h0g2 ends at 3, the values passed to PositionText
        // below.
        number += line.board.side == 0;
    }
    return line;
}

// The third argument is the move number Play ended at; red-to-move texts come out with counters "0
// 0", while a black-to-move capture point keeps its own number.
TEST(PositionText, FromTheLastCaptureWithTheMovesSince) {
    {
        const Line line = Play(kStart, {});
        EXPECT_EQ(PositionText(line.plies, line.board, 1),
                  "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 0");
    }
    {
        const Line line = Play(kStart, {"h2e2", "h9g7"});
        EXPECT_EQ(PositionText(line.plies, line.board, 2),
                  "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 0 moves h2e2 h9g7");
    }
    // The board right after e2e6 took the pawn, black to move; it is the whole expected text when
    // the capture is the last move, and the part before "moves" once b9c7 and h0g2 follow.
    const std::string afterCapture = "rnbakab1r/9/1c4nc1/p1p1C1p1p/9/9/P1P1P1P1P/1C7/9/RNBAKABNR b - - 0 2";
    {
        const Line line = Play(kStart, {"h2e2", "h9g7", "e2e6"});
        ASSERT_TRUE(line.plies[3].capture);
        EXPECT_EQ(PositionText(line.plies, line.board, 2), afterCapture) << "no moves part right after a capture";
    }
    {
        const Line line = Play(kStart, {"h2e2", "h9g7", "e2e6", "b9c7", "h0g2"});
        EXPECT_EQ(PositionText(line.plies, line.board, 3), afterCapture + " moves b9c7 h0g2");
    }
    {
        // A record that starts with black to move, before any move: the move number itself.
        const Line line = Play("4k4/9/9/9/9/9/9/9/9/3K5 b - - 0 7", {});
        EXPECT_EQ(PositionText(line.plies, line.board, 7), "4k4/9/9/9/9/9/9/9/9/3K5 b - - 0 7");
    }
}

// ParseInfoLine picks the known keywords out of one engine line; here pv keeps the rest of the
// line as one string.
TEST(InfoLines, ParsedFacts) {
    InfoFacts f = ParseInfoLine("info depth 12 seldepth 20 score cp -35 nodes 50000 nps 1999 time 25 pv h2e2 h9g7");
    EXPECT_EQ(f.depth, 12);
    EXPECT_EQ(f.score, -35);
    EXPECT_EQ(f.nodes, 50000);
    EXPECT_EQ(f.time, 25);
    EXPECT_EQ(f.pv, "h2e2 h9g7");
    // nps 1999 shows as 1K, so the speed is in thousands per second with the remainder dropped.
    EXPECT_EQ(SpeedTextOf(f), " 速度:1K") << "nps wins over nodes and time";

    // Score: mate n maps to 10000 − n with the sign of n (mate 3 → 9997, mate -2 → -9998, mate 0 →
    // 10000), plain numbers are clamped to ±32767, a non-number reads as 0 and a missing value
    // leaves the score unset. Speed: nullopt when neither nps nor nodes appears, empty when nps is
    // 0 or nodes come without time, and nodes over time in ms gives thousands per second, 50000 /
    // 25 = 2000K.
    struct Case {
        const char* line;
        std::optional<int> score;
        std::optional<std::string> speed;
    } cases[] = {
        {"info depth 5 score mate 3", 9997, std::nullopt},
        {"info depth 5 score mate -2", -9998, std::nullopt},
        {"info depth 5 score mate 0", 10000, std::nullopt},
        {"info depth 5 score 35 nodes 50000 time 25", 35, " 速度:2000K"},
        {"info depth 5 score 1 nodes 50000", 1, ""},
        {"info depth 5 score 99999999 nps 0", 32767, ""},
        {"info depth 5 score -99999999 nps 500", -32767, " 速度:0K"},
        {"info depth 5 score abc", 0, std::nullopt},
        {"info depth 5 score", std::nullopt, std::nullopt},
        {"info nps 123456789012", std::nullopt, " 速度:123456789K"},
    };
    // Each case checks the score and speed of a fresh parse, so nothing carries from one line to
    // the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const InfoFacts facts = ParseInfoLine(c.line);
        EXPECT_EQ(facts.score, c.score);
        EXPECT_EQ(SpeedTextOf(facts), c.speed);
    }
    // Depth is clamped to ±999 even when the digits overflow an int.
    EXPECT_EQ(ParseInfoLine("info depth 99999999999999999999999").depth, 999);
    EXPECT_EQ(ParseInfoLine("info depth -5000").depth, -999);
}

// DepthColumn right-aligns the depth in three characters and ScoreColumn right-aligns the
// bracketed score in eight, with a plus on positives and none on 0: "(+35)" gets three leading
// blanks, "(+32767)" fills all eight.
TEST(InfoLines, Columns) {
    EXPECT_EQ(DepthColumn(12) + ScoreColumn(35), " 12   (+35)");
    EXPECT_EQ(DepthColumn(5) + ScoreColumn(-120), "  5  (-120)");
    EXPECT_EQ(DepthColumn(3) + ScoreColumn(0), "  3     (0)");
    EXPECT_EQ(ScoreColumn(9997), " (+9997)");
    EXPECT_EQ(ScoreColumn(-9998), " (-9998)");
    EXPECT_EQ(ScoreColumn(32767), "(+32767)");
    EXPECT_EQ(DepthColumn(999), "999");
}

// SearchAnalysis turns info lines into panel text for the board given to Start, converting pv
// moves into the chosen notation; AddInfoLine's result tells whether an entry was added.
TEST(InfoLines, EntriesOfTheAnalysisPanel) {
    SearchAnalysis a;
    a.Start(BoardOf(kStart), kNotationChinese);
    // The xiangqi start position has 44 legal moves, the denominator of the currmove entries
    // below.
    EXPECT_EQ(a.LegalMoveCount(), 44);
    EXPECT_TRUE(a.AddInfoLine("info depth 11 score 20 pv h2e2"));
    EXPECT_TRUE(a.AddInfoLine("info depth 12 score 35 pv h2e2 h9g7"));
    EXPECT_EQ(a.Entries().back(), " 12   (+35) 炮二平五 马８进７");
    EXPECT_TRUE(a.AddInfoLine("info currmove h0g2 currmovenumber 2"));
    // The first currmove line shows (1/44) though it says currmovenumber 2, and the next, with no
    // number, shows (2/44); the depth shown is the last one read, 12.
    EXPECT_EQ(a.Entries().back(), "思考的深度:12 (1/44) 马二进三");
    EXPECT_TRUE(a.AddInfoLine("info depth 12 currmove b0c2 score -7 pv b0c2"));
    // A line with both currmove and pv yields both parts in one entry, joined by "|".
    EXPECT_EQ(a.Entries().back(), "思考的深度:12 (2/44) 马八进七| 12    (-7) 马八进七");
    // A depth without score or pv adds no entry but still raises SearchDepth.
    EXPECT_FALSE(a.AddInfoLine("info depth 13 nodes 10 time 0"));
    EXPECT_EQ(a.SearchDepth(), 13);
    EXPECT_TRUE(a.AddInfoLine("info depth 13 score mate 3 pv h2e2 h9g7 bmc 0.25"));
    EXPECT_EQ(a.Entries().back(), " 13 (+9997) 炮二平五 马８进７") << "reading stops at words that are no moves";
    // The second h2e2 is not legal for black after the first, so conversion stops there and one
    // move is shown.
    EXPECT_TRUE(a.AddInfoLine("info depth 13 score 1 pv h2e2 h2e2"));
    EXPECT_EQ(a.Entries().back(), " 13    (+1) 炮二平五") << "an illegal move ends the line";
    EXPECT_TRUE(a.AddInfoLine("info message 正在搜索"));
    EXPECT_EQ(a.Entries().back(), "info message 正在搜索");
    // nps alone updates SpeedText without adding an entry.
    EXPECT_FALSE(a.AddInfoLine("info nps 1999"));
    EXPECT_EQ(a.SpeedText(), " 速度:1K");
    EXPECT_FALSE(a.AddInfoLine("info"));
    // Damaged move texts are shown as nothing rather than made up.
    EXPECT_FALSE(a.AddInfoLine("info currmove"));  // no blank after the keyword: no currmove
    // Each of these still adds an entry with the bad move text left blank; the last shows depth
    // and score with no moves, since a0a0 is not legal and ends the line before h2e2.
    for (const char* line : {"info currmove ", "info currmove zz", "info currmove i9a0", "info depth 14 score 3 pv",
                             "info depth 14 score 3 pv a0a0 h2e2"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(a.AddInfoLine(line));
    }
    EXPECT_EQ(a.Entries().back(), " 14    (+3)");

    // Start switches notation and clears the speed; WXF prints C2.5 H8+7 and ICCS prints upper
    // case with a dash for the same pv.
    a.Start(BoardOf(kStart), kNotationWxf);
    a.AddInfoLine("info depth 1 score 0 pv h2e2 h9g7");
    EXPECT_EQ(a.Entries().back(), "  1     (0) C2.5 H8+7");
    a.Start(BoardOf(kStart), kNotationIccs);
    a.AddInfoLine("info depth 1 score 0 pv h2e2 h9g7");
    EXPECT_EQ(a.Entries().back(), "  1     (0) H2-E2 H9-G7");
    EXPECT_EQ(a.SpeedText(), "") << "a new search starts without speed";
}

// ParseBestmove reads the move after "bestmove" and an offer word after it; ponder is no offer,
// and a move text that cannot be read gives move 0.
TEST(Bestmove, MoveAndOffer) {
    EXPECT_EQ(ParseBestmove("bestmove h2e2").move, IccsToMove("h2e2"));
    EXPECT_EQ(ParseBestmove("bestmove h2e2 draw").offer, EngineOffer::Draw);
    EXPECT_EQ(ParseBestmove("bestmove h2e2 resign").offer, EngineOffer::Resign);
    EXPECT_EQ(ParseBestmove("bestmove h2e2 ponder h9g7").offer, EngineOffer::None);
    EXPECT_EQ(ParseBestmove("bestmove zz").move, 0);
    EXPECT_EQ(ParseBestmove("bestmove ").move, 0);
}

// AnalysisPanelRows shows at most five entries, newest first, with scrollMax set to the entry
// count, 7 here; the book text passed alongside is not shown while there are entries.
TEST(AnalysisPanel, NewestFiveEntriesOrTheBookStatistics) {
    const std::vector<std::string> entries = {"1", "2", "3", "4", "5", "6", "7"};
    const AnalysisPanelView view = AnalysisPanelRows(entries, "ignored");
    EXPECT_EQ(view.rows, (std::vector<std::string>{"7", "6", "5", "4", "3"}));
    EXPECT_EQ(view.scrollMax, 7);
    // A scroll of k starts at entries[size − k] and walks back toward the oldest: k = 3 starts at
    // "5", k = 7 leaves only "1".
    EXPECT_EQ(AnalysisPanelScrolled(entries, 3), (std::vector<std::string>{"5", "4", "3", "2", "1"}));
    EXPECT_EQ(AnalysisPanelScrolled(entries, 7), (std::vector<std::string>{"1"}));
    // With no entries the book statistics become rows: split at each line end with the CR dropped,
    // the text after the last newline kept as an empty row, and scrollMax 2 for the three rows.
    const AnalysisPanelView book = AnalysisPanelRows({}, "炮二平五 60%\r\n马二进三 30%\n");
    EXPECT_EQ(book.rows, (std::vector<std::string>{"炮二平五 60%", "马二进三 30%", ""}));
    EXPECT_EQ(book.scrollMax, 2);
    // Empty entries and empty statistics give no rows at all.
    EXPECT_TRUE(AnalysisPanelRows({}, "").rows.empty());
}

// A main engine (UCCI) and, when asked, a secondary one (UCI), at the start position.
class Search : public ::testing::Test {
protected:
    // Each slot gets an empty script in its own folder so LoadEngine finds a file, and host.play
    // is pointed at the fixture's EnginePlay before the start position is set.
    void SetUp() override {
        enginetest::WriteExecutable(dir / "eng" / "run.sh", "#!/bin/sh\n");
        enginetest::WriteExecutable(dir / "two" / "run.sh", "#!/bin/sh\n");
        host.play = &play;
        SetPosition(kStart);
    }
    // Queues a scripted link answering go with best, loads slot 0 from eng or slot 1 from two, and
    // clears what loading sent so each test sees only its own commands; with an empty best the
    // tests make the link speak through onLine or Say.
    std::shared_ptr<ScriptedLink> Load(int slot, EngineProtocol p, std::string best = "bestmove h2e2") {
        auto link = ScriptedEngine(p, std::move(best));
        host.scripted.push_back(link);
        EXPECT_TRUE(play.LoadEngine(slot == 0 ? "eng\\run.sh" : "two\\run.sh", slot, false));
        link->received.clear();
        return link;
    }
    // Replaces the board and reduces the record to one start ply, so a later search sees this FEN
    // with no moves.
    void SetPosition(const std::string& fen) {
        host.board = BoardOf(fen);
        host.plies = {{0, true, fen}};
    }
    // Fires timers until the engine move is played or nothing runs; the bound only stops a
    // broken test.
    void RunUntilMove() {
        // Stops at the first applied move, when FireNext finds nothing to fire, or after 1000
        // timers.
        for (int i = 0; i < 1000 && host.applied.empty() && host.FireNext(play); ++i) {}
    }

    // Declaration order matters: dir and host are built before play, whose initialiser takes host
    // and dir.path().
    testsupport::ScratchDir dir;
    FakeHost host;
    EnginePlay play{host, dir.path()};
};

// Levels below 100 are timed: 20 gives 1000 ms and 47 gives 102000 ms, sent as time/opptime to
// UCCI and btime/wtime to UCI; levels 100 and 129 ask depth 1 and 30, both fitting depth = level −
// 99.
TEST_F(Search, TimedAndDepthSearchesInEachDialect) {
    auto ucci = Load(0, EngineProtocol::UCCI, "");
    auto uci = Load(1, EngineProtocol::UCI, "");
    const std::string position = "position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 0";
    struct Case {
        int slot;
        int level;
        const char* go;
        const char* allowance;
    } cases[] = {
        {0, 20, "go time 1000 movestogo 1 opptime 1000 oppmovestogo 1", "1秒"},
        {1, 20, "go btime 1000 wtime 1000 movestogo 1", "1秒"},
        {0, 47, "go time 102000 movestogo 1 opptime 102000 oppmovestogo 1", "1分42秒"},
        {0, 100, "go depth 1", "不限制时间"},
        {1, 129, "go depth 30", "不限制时间"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.go);
        auto& link = c.slot == 0 ? ucci : uci;
        link->received.clear();
        play.Slot(c.slot).level = c.level;
        play.SearchRequest(c.slot);
        EXPECT_EQ(link->received, (std::vector<std::string>{position, c.go}));
        EXPECT_EQ(play.AllowanceText(), c.allowance);
        // ThinkingSlot is the slot number plus one, so 0 means nothing is thinking.
        EXPECT_EQ(play.ThinkingSlot(), c.slot + 1);
        EXPECT_TRUE(host.TimerActive(EngineTimer::OutputPoll));
        play.ClearThinkingSlot();
        host.FireNext(play);  // the poll stops itself once no search runs
        EXPECT_FALSE(host.TimerActive(EngineTimer::OutputPoll));
    }
}

// One engine turn: the turn check schedules the start, the start sends position and go, the poll
// reads one line per tick, and the move is played after a minimum delay.
TEST_F(Search, TheWholeTurnFromTurnCheckToEngineMove) {
    auto link = Load(0, EngineProtocol::UCCI, "");
    play.Slot(0).level = 20;
    play.Sides().mainRed = true;
    link->onLine = [&](const std::string& line, ScriptedLink& l) {
        if (line.rfind("go", 0) != 0) return;
        l.Say("info depth 1 score 10 nps 3000 pv h2e2");
        l.Say("info string ignored");
        l.Say("bestmove h2e2");
    };
    play.EngineTurnCheck();
    EXPECT_TRUE(host.TimerActive(EngineTimer::SearchStart));
    const int64_t t0 = host.now;
    ASSERT_TRUE(host.FireNext(play));  // 500 ms later: the search request
    EXPECT_EQ(host.now - t0, 500);
    EXPECT_EQ(play.ThinkingSlot(), 1);
    EXPECT_TRUE(play.EngineBusy());

    // One line per 10 ms tick; the move waits until the pipe has been found empty.
    for (int i = 0; i < 3; ++i) host.FireNext(play);
    // Three ticks read the info line, the ignored info string and bestmove; only the first made an
    // entry.
    EXPECT_EQ(play.PollState(), EnginePollState::MoveGiven);
    EXPECT_EQ(play.AnalysisEntries(), (std::vector<std::string>{"  1   (+10) 炮二平五"}));
    EXPECT_EQ(host.analysisRedraws, 1);
    play.EngineTurnCheck();
    // The speed from nps 3000 shows as 3K in the status line.
    EXPECT_EQ(host.statusLines.back(), "引擎思考时间：00:00:00.0 允许思考时间:1秒 速度:3K");
    host.FireNext(play);  // empty pipe: the move is scheduled after the remaining delay
    EXPECT_EQ(play.ThinkingSlot(), 0);
    EXPECT_EQ(play.PollState(), EnginePollState::Reading);
    ASSERT_TRUE(host.TimerActive(EngineTimer::EngineMove));
    // The move delay is 1500 ms counted from the search request; four 10 ms ticks have passed
    // (three lines and the empty read), so 1500 − 40 = 1460 remain.
    EXPECT_EQ(host.timers[EngineTimer::EngineMove].second, 1500 - 40);
    EXPECT_TRUE(play.EngineBusy()) << "a move waiting for its delay keeps the engine busy";
    play.EngineTurnCheck();
    EXPECT_FALSE(host.TimerActive(EngineTimer::SearchStart)) << "no new search while the move waits";

    RunUntilMove();
    EXPECT_EQ(host.applied, (std::vector<Move>{IccsToMove("h2e2")}));
    // The played move adds one snapshot on the host, and a bestmove without offer shows no offer
    // button.
    EXPECT_EQ(host.snapshots, 1);
    EXPECT_FALSE(play.EngineBusy());
    EXPECT_TRUE(host.offerButtons.empty());
}

// The search start fires half a second after the turn check. By then the position may have
// been taken back or the colour handed to the player: the engine is asked only when it still
// plays the colour to move, and a cancelled start asks nothing.
TEST_F(Search, ASearchStartAsksOnlyAnEngineStillToMove) {
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        bool asked;
    };
    // Each case changes one thing between the turn check and the start; only the unchanged one
    // reaches the engine.
    const std::vector<Case> cases = {
        {"nothing changed", [] {}, true},
        {"black to move after an undo",
         [&] { host.board = BoardOf("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b - - 0 1"); }, false},
        {"red handed to the player", [&] { play.Sides().mainRed = false; }, false},
        {"the start cancelled", [&] { play.CancelSearchStart(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto link = Load(0, EngineProtocol::UCCI, "");
        play.Slot(0).level = 20;
        play.Sides().mainRed = true;
        SetPosition(kStart);
        play.EngineTurnCheck();
        ASSERT_TRUE(host.TimerActive(EngineTimer::SearchStart));
        c.meanwhile();
        while (host.TimerActive(EngineTimer::SearchStart)) host.FireNext(play);
        // Asked means any line reached the engine, and the thinking slot must agree.
        EXPECT_EQ(!link->received.empty(), c.asked);
        EXPECT_EQ(play.ThinkingSlot(), c.asked ? 1 : 0);
        // Closing the engine, clearing the slot and dropping the host timers give the next case a
        // clean start, where Load brings a fresh link.
        play.CloseEngine(0);
        play.ClearThinkingSlot();
        host.timers.clear();
    }
}

// Level 30 with 2000 ms already spent: one tick reads bestmove, the next finds the pipe empty, and
// as the 1500 ms delay has run out the move timer is set to 1 ms.
TEST_F(Search, ASlowSearchPlaysItsMoveOnTheNextTick) {
    auto link = Load(0, EngineProtocol::UCCI, "");
    play.Slot(0).level = 30;
    play.SearchRequest(0);
    host.now += 2000;
    link->Say("bestmove h2e2");
    host.FireNext(play);
    host.FireNext(play);
    ASSERT_TRUE(host.TimerActive(EngineTimer::EngineMove));
    EXPECT_EQ(host.timers[EngineTimer::EngineMove].second, 1);
}

TEST_F(Search, OffersFollowTheModeAndTheDrawMode) {
    struct Case {
        PlayMode playMode;
        const char* bestmove;
        double drawRandom;
        const char* notice;
        int offer;
        const char* button;
    } cases[] = {
        {PlayMode::RecordEditing, "bestmove h2e2 draw", 0.65, kDrawOfferTexts[3], 1, "和局"},
        {PlayMode::HumanVsComputer, "bestmove h2e2 resign", 0.0, kResignTexts[0], 2, "胜利"},
        {PlayMode::EngineDebugging, "bestmove h2e2 resign", 0.99, kResignTexts[4], 2, "胜利"},
        {PlayMode::EndgameCollection, "bestmove h2e2 draw", 0.5, nullptr, 0, nullptr},
        {PlayMode::StepByStep, "bestmove h2e2 resign", 0.5, nullptr, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bestmove + std::string(" in mode ") + std::to_string(PlayModeIndex(c.playMode)));
        auto link = Load(0, EngineProtocol::UCCI, c.bestmove);
        play.Slot(0).level = 20;
        host.playMode = c.playMode;
        host.applied.clear();
        host.notices.clear();
        host.offerButtons.clear();
        host.offers.clear();
        play.SearchRequest(0);
        // The random is queued after the request, so it is there when the move is handled and
        // picks the offer text; the expected indexes fit floor(x × 5): 0.65 → 3, 0.0 → 0, 0.99 →
        // 4.
        host.randoms = {c.drawRandom};
        RunUntilMove();
        ASSERT_EQ(host.applied.size(), 1u);
        // EngineOffer cast to int is 1 for a draw and 2 for a resignation in these cases, 0 when
        // none was recorded.
        EXPECT_EQ(host.offers.empty() ? 0 : static_cast<int>(host.offers.back()), c.offer);
        // Record editing, human vs computer and engine debugging show the offer here; the endgame
        // and step-by-step cases drop it.
        if (c.notice) {
            EXPECT_EQ(host.notices, std::vector<std::string>{c.notice});
            EXPECT_EQ(host.offerButtons, std::vector<std::string>{c.button});
            EXPECT_EQ(host.statusLines.back(), c.offer == 1 ? kDrawOfferStatus : kResignStatus);
        } else {
            EXPECT_TRUE(host.notices.empty());
            EXPECT_TRUE(host.offerButtons.empty());
        }
    }
}

// The host still records the attempted move, but the refused move leaves no offer, no snapshot and
// no thinking slot.
TEST_F(Search, ARefusedMoveIsDroppedWithoutOffer) {
    Load(0, EngineProtocol::UCCI, "bestmove h2e3 draw");
    host.refuseMoves = true;  // the record refuses the move
    play.Slot(0).level = 20;
    host.playMode = desk::PlayMode::RecordEditing;
    play.SearchRequest(0);
    RunUntilMove();
    ASSERT_EQ(host.applied.size(), 1u);
    EXPECT_TRUE(host.offers.empty());
    EXPECT_EQ(host.snapshots, 0);
    EXPECT_EQ(play.ThinkingSlot(), 0);
}

// Either answer ends the search with no move: the first tick marks NoMove, the second stops the
// poll and frees the slot, and the colour stays the engine's so the next turn check asks again.
TEST_F(Search, NobestmoveOrReadyokEndsTheSearchWithoutAMove) {
    for (const char* answer : {"nobestmove", "readyok"}) {
        SCOPED_TRACE(answer);
        Load(0, EngineProtocol::UCCI, answer);
        play.Slot(0).level = 20;
        play.Sides().mainRed = true;
        play.SearchRequest(0);
        host.FireNext(play);
        EXPECT_EQ(play.PollState(), EnginePollState::NoMove);
        host.FireNext(play);
        EXPECT_EQ(play.ThinkingSlot(), 0);
        EXPECT_FALSE(host.TimerActive(EngineTimer::OutputPoll));
        EXPECT_FALSE(host.TimerActive(EngineTimer::EngineMove));
        EXPECT_TRUE(host.applied.empty());
        play.EngineTurnCheck();
        EXPECT_TRUE(host.TimerActive(EngineTimer::SearchStart)) << "the same colour is asked again";
        // Stopping the start timer keeps the next answer's loop from running a search scheduled
        // here.
        host.StopTimer(EngineTimer::SearchStart);
    }
}

// The link falls silent after one info line; within five ticks the poll closes it, empties the
// slot and hands red back to the player, with a notice naming the engine folder.
TEST_F(Search, AnEngineThatDiesMidSearchEndsItAndLosesItsSlot) {
    auto link = Load(0, EngineProtocol::UCCI, "");
    play.Slot(0).level = 20;
    play.Sides().mainRed = true;
    link->onLine = [](const std::string& line, ScriptedLink& l) {
        if (line.rfind("go", 0) != 0) return;
        l.Say("info depth 1 score 10 pv h2e2");
        l.alive = false;
    };
    play.SearchRequest(0);
    for (int i = 0; i < 5; ++i) host.FireNext(play);
    EXPECT_EQ(play.ThinkingSlot(), 0);
    EXPECT_FALSE(host.TimerActive(EngineTimer::OutputPoll));
    EXPECT_FALSE(play.Slot(0).Loaded());
    EXPECT_FALSE(play.Sides().mainRed);
    EXPECT_TRUE(link->closed);
    EXPECT_EQ(host.notices.back(), "引擎【eng】已经退出");
    EXPECT_EQ(play.AnalysisEntries().size(), 1u);
    EXPECT_TRUE(host.applied.empty());
    play.SearchRequest(0);  // an empty slot asks nothing
    EXPECT_EQ(play.ThinkingSlot(), 0);
}

// The late b0c2 belongs to the stopped search; only h2e2, the new search's answer, may be played.
TEST_F(Search, TheAnswerToAStoppedSearchIsNotTakenForTheNextOne) {
    auto link = Load(0, EngineProtocol::UCCI, "");
    play.Slot(0).level = 20;
    play.SearchRequest(0);
    play.StopThinking();
    play.ClearThinkingSlot();  // the side went back to the human
    host.FireNext(play);
    EXPECT_FALSE(host.TimerActive(EngineTimer::OutputPoll));
    link->Say("bestmove b0c2");  // the stopped search's answer arrives late
    link->onLine = [](const std::string& line, ScriptedLink& l) {
        if (line.rfind("go", 0) == 0) l.Say("bestmove h2e2");
    };
    play.SearchRequest(0);
    RunUntilMove();
    EXPECT_EQ(host.applied, (std::vector<Move>{IccsToMove("h2e2")}));
}

TEST_F(Search, MoveNowStopsTheSearchAndPlaysTheAnswerItGets) {
    // An engine that searches until told to stop, then answers with its best move so far.
    auto link = Load(0, EngineProtocol::UCCI, "");
    // The link answers go with an info line and gives bestmove only on stop, so the move can only
    // come from MoveNow.
    link->onLine = [](const std::string& line, ScriptedLink& l) {
        if (line.rfind("go", 0) == 0) l.Say("info depth 5 score 12 pv b0c2");
        else if (line == "stop") l.Say("bestmove b0c2");
    };
    play.Slot(0).level = 49;  // 200 s: the move can only come from the stop
    play.Sides().mainRed = true;
    play.MoveNow();  // nothing runs yet: nothing is sent
    EXPECT_TRUE(link->received.empty());
    play.SearchRequest(0);
    for (int i = 0; i < 3; ++i) host.FireNext(play);  // the info line read, the pipe empty
    ASSERT_EQ(play.ThinkingSlot(), 1);
    // MoveNow now sends stop; the loop keeps calling EngineTurnCheck to show that the waiting
    // answer starts no second search.
    play.MoveNow();
    for (int i = 0; i < 1000 && host.applied.empty() && host.FireNext(play); ++i) {
        play.EngineTurnCheck();  // the game ticks go on meanwhile
    }
    EXPECT_EQ(host.applied, (std::vector<Move>{IccsToMove("b0c2")}));
    const auto go = std::count_if(link->received.begin(), link->received.end(),
                                  [](const std::string& l) { return l.rfind("go", 0) == 0; });
    EXPECT_EQ(go, 1) << "the move comes from the stopped search, not from a new one";
    EXPECT_EQ(std::count(link->received.begin(), link->received.end(), "stop"), 1);
}

// Close sends stop then quit after the position and go; the next tick ends the search, and unlike
// an engine that quits by itself no exit notice is shown.
TEST_F(Search, ClosingTheEngineDuringItsSearchEndsTheSearchQuietly) {
    auto link = Load(0, EngineProtocol::UCCI, "");
    play.Slot(0).level = 20;
    play.SearchRequest(0);
    host.notices.clear();
    play.CloseEngine(0);
    EXPECT_EQ(link->received.front(),
              "position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 0");
    EXPECT_EQ(std::vector<std::string>(link->received.end() - 2, link->received.end()),
              (std::vector<std::string>{"stop", "quit"}));
    host.FireNext(play);
    EXPECT_EQ(play.ThinkingSlot(), 0);
    EXPECT_FALSE(host.TimerActive(EngineTimer::OutputPoll));
    EXPECT_TRUE(host.notices.empty());
}

// Red to move has no legal move here; the engine is not asked, black wins with red shown as
// resigning, and red is taken from the engine.
TEST_F(Search, NoLegalMoveLosesWithoutAskingTheEngine) {
    auto link = Load(0, EngineProtocol::UCCI);
    SetPosition("5k3/9/9/9/3rr4/9/9/9/9/3K5 w - - 0 1");
    play.Sides().mainRed = true;
    play.SearchRequest(0);
    EXPECT_TRUE(link->received.empty());
    EXPECT_EQ(host.result, GameResult::BlackWins);
    EXPECT_EQ(host.gameOvers, (std::vector<std::pair<std::string, std::string>>{{"胜利", "红方认输"}}));
    EXPECT_EQ(play.ThinkingSlot(), 0);
    EXPECT_FALSE(play.Sides().mainRed);
}

// The red rook faces the black king on an open file, so e5e9 is chosen as a forced move with no
// engine line sent.
TEST_F(Search, AKingThatCanBeTakenIsTakenWithoutAskingTheEngine) {
    auto link = Load(0, EngineProtocol::UCCI);
    SetPosition("4k4/9/9/9/4R4/9/9/9/9/3K5 w - - 0 1");
    play.SearchRequest(0);
    EXPECT_TRUE(link->received.empty());
    EXPECT_EQ(play.AllowanceText(), "必然着法");
    EXPECT_EQ(play.ChosenMove(), IccsToMove("e5e9"));
    EXPECT_EQ(play.ThinkingSlot(), 1) << "held until the move is played";
    RunUntilMove();
    EXPECT_EQ(host.applied, (std::vector<Move>{IccsToMove("e5e9")}));
    EXPECT_EQ(play.ThinkingSlot(), 0);
}

TEST_F(Search, BlindMovesOnlyBelowLevelTwenty) {
    auto link = Load(0, EngineProtocol::UCCI);
    // Level 19: a draw of r = floor(x * 24) == 1 plays a random legal move.
    play.Slot(0).level = 19;
    // 1/24 plus a tiny offset keeps x × 24 at or above 1 under rounding, so r = 1 and this request
    // is blind.
    host.randoms = {1.0 / 24 + 1e-9, 0.0};
    play.SearchRequest(0);
    EXPECT_EQ(play.AllowanceText(), "无思考瞎走一下");
    EXPECT_TRUE(link->received.empty());
    EXPECT_NE(play.ChosenMove(), 0);
    play.ClearThinkingSlot();
    host.timers.clear();
    // Any other draw asks the engine.
    for (double x : {0.0, 2.0 / 24, 0.99}) {
        // Draws 0 → r 0, 2/24 → 2 and 0.99 → 23: none is 1, so each sends position and go.
        host.randoms = {x};
        link->received.clear();
        play.SearchRequest(0);
        EXPECT_EQ(link->received.size(), 2u) << x;
        play.ClearThinkingSlot();
        host.timers.clear();
    }
    // Exactly one of every 24 evenly spread draws is blind at level 19.
    int blind = 0;
    // (i + 0.5) / 240 × 24 = (i + 0.5) / 10, whose floor is 1 for exactly i = 10..19: ten blind
    // draws out of 240.
    for (int i = 0; i < 240; ++i) {
        host.randoms = {(i + 0.5) / 240, 0.3};
        play.SearchRequest(0);
        blind += play.AllowanceText() == "无思考瞎走一下";
        play.ClearThinkingSlot();
        host.timers.clear();
    }
    EXPECT_EQ(blind, 10);
    // Level 20 never draws.
    play.Slot(0).level = 20;
    // At level 20 the queued random stays unread, as the size check shows.
    host.randoms = {1.0 / 24 + 1e-9};
    play.SearchRequest(0);
    EXPECT_EQ(host.randoms.size(), 1u);
    EXPECT_NE(play.AllowanceText(), "无思考瞎走一下");
}

// With the book option on, 0.999 × 10 floors to 9 and candidates[9] = 1009 is chosen; the 12
// candidates include two beyond that first-ten range.
TEST_F(Search, BookMovesComeFromTheFirstTenCandidates) {
    auto link = Load(0, EngineProtocol::UCCI);
    play.Slot(0).level = 40;
    host.bookOption = true;
    for (int i = 0; i < 12; ++i) host.book.candidates.push_back(1000 + i);
    host.book.statistics = "炮二平五 50%";
    host.randoms = {0.999};
    play.SearchRequest(0);
    EXPECT_EQ(play.ChosenMove(), 1009);
    EXPECT_EQ(play.AllowanceText(), "开局库着法");
    EXPECT_TRUE(link->received.empty());
    play.ClearThinkingSlot();
    host.timers.clear();

    host.book.statistics.clear();  // no statistics: the book is not used
    play.SearchRequest(0);
    // Without statistics the engine gets position and go.
    EXPECT_EQ(link->received.size(), 2u);
}

// Slot 0 has nothing loaded and slot 7 is no slot the fixture loads; neither request starts a
// search or any timer.
TEST_F(Search, NothingIsAskedOfAnEmptySlotOrWhileLoading) {
    play.SearchRequest(0);
    play.SearchRequest(7);
    EXPECT_EQ(play.ThinkingSlot(), 0);
    EXPECT_TRUE(host.timers.empty());
}

TEST_F(Search, SidesFollowTheSideIcons) {
    Load(0, EngineProtocol::UCCI);
    play.Slot(0).level = 36;
    host.playMode = desk::PlayMode::RecordEditing;
    // In record editing each icon toggles its colour; with only the main engine loaded it takes
    // both colours, each change starting the clock once.
    play.ToggleSide(desk::Side::Red);
    play.ToggleSide(desk::Side::Black);  // no secondary engine: the main engine takes black too
    EXPECT_TRUE(play.Sides().mainRed);
    EXPECT_TRUE(play.Sides().mainBlack);
    EXPECT_EQ(host.sidePlayers[desk::Side::Black], (std::pair<std::string, int>{"eng", 36}));
    EXPECT_EQ(host.clockStarts, 2);

    Load(1, EngineProtocol::UCI);  // loading frees the secondary's sides only
    play.Slot(1).level = 12;
    play.ToggleSide(desk::Side::Black);  // back to the human
    EXPECT_FALSE(play.Sides().mainBlack);
    EXPECT_EQ(host.sidePlayers[desk::Side::Black], (std::pair<std::string, int>{"棋手", -1}));
    play.ToggleSide(desk::Side::Black);  // main plays red, so the secondary takes black
    EXPECT_TRUE(play.Sides().secondBlack);
    EXPECT_FALSE(play.Sides().mainBlack);
    EXPECT_EQ(host.sidePlayers[desk::Side::Black], (std::pair<std::string, int>{"two", 12}));

    // RecomputeSideLevels pushes each colour's engine level to the host: main's 36 for red, the
    // secondary's 12 for black.
    play.RecomputeSideLevels();
    EXPECT_EQ(host.redLevel, 36);
    EXPECT_EQ(host.blackLevel, 12);

    // Step-by-step mode refuses side changes with a notice and leaves the sides as they were.
    host.playMode = desk::PlayMode::StepByStep;
    play.ToggleSide(desk::Side::Red);
    EXPECT_EQ(host.notices.back(), "抱歉，现在你不能更改下棋方");
    EXPECT_TRUE(play.Sides().mainRed);
}

// Taking the side back mid-search sends only stop and frees the thinking slot.
TEST_F(Search, TakingASideBackStopsItsSearch) {
    auto link = Load(0, EngineProtocol::UCCI, "");
    host.playMode = desk::PlayMode::EngineDebugging;
    play.Slot(0).level = 20;
    play.ToggleSide(desk::Side::Red);
    play.SearchRequest(0);
    link->received.clear();
    play.ToggleSide(desk::Side::Red);
    EXPECT_EQ(link->received, std::vector<std::string>{"stop"});
    EXPECT_EQ(play.ThinkingSlot(), 0);
    EXPECT_FALSE(play.Sides().mainRed);
}

// Record editing sets both slots to level 29, frees both main sides so each colour shows as human
// (−1), and sends the loaded engine its hash size and thread count.
TEST_F(Search, EnteringAModeSetsLevelsAndFreesTheSides) {
    auto link = Load(0, EngineProtocol::UCCI);
    play.Sides().mainRed = true;
    play.Sides().mainBlack = true;
    play.Slot(1).level = 7;
    play.EnterPlayMode(desk::PlayMode::RecordEditing);
    EXPECT_EQ(play.Slot(0).level, 29);
    EXPECT_EQ(play.Slot(1).level, 29);
    EXPECT_FALSE(play.Sides().mainRed || play.Sides().mainBlack);
    EXPECT_EQ(host.redLevel, -1);
    EXPECT_EQ(host.blackLevel, -1);
    EXPECT_EQ(LevelName(host.redLevel), "==人类智慧==");
    EXPECT_EQ(link->received, (std::vector<std::string>{"setoption hashsize 512", "setoption threads 4"}));

    play.Sides().mainRed = true;
    // Step-by-step sets level 32 but keeps mainRed; human vs computer then leaves the level at 32.
    play.EnterPlayMode(desk::PlayMode::StepByStep);
    EXPECT_EQ(play.Slot(0).level, 32);
    EXPECT_TRUE(play.Sides().mainRed) << "the training modes set their own sides";
    play.EnterPlayMode(desk::PlayMode::HumanVsComputer);
    EXPECT_EQ(play.Slot(0).level, 32);
}

// The dialog sets only the checked engines: with the secondary unchecked slot 1 stays 0, and red's
// level follows the main engine because it plays red.
TEST_F(Search, TheLevelDialogSetsTheCheckedEngines) {
    play.Sides().mainRed = true;
    LevelDialogModel dialog(play.Slot(0).level);
    dialog.SetSlider(44);
    dialog.setSecondary = false;
    play.ApplyLevelDialog(dialog);
    EXPECT_EQ(play.Slot(0).level, 44);
    EXPECT_EQ(play.Slot(1).level, 0);
    EXPECT_EQ(host.redLevel, 44);

    // With both boxes unchecked no level changes, yet red's 99 is recomputed back to 44.
    dialog.setMain = false;
    dialog.SetSlider(3);
    host.redLevel = 99;
    play.ApplyLevelDialog(dialog);
    EXPECT_EQ(play.Slot(0).level, 44);
    EXPECT_EQ(host.redLevel, 44) << "both boxes cleared: levels stay, sides are still recomputed";
}

}  // namespace
