/*
 * Runs the application core without a window. SilentScreen keeps a bounded list of recent texts,
 * RealTimeScheduler fires map-held timers only when RunDue is called, and ConsoleApp builds the
 * core over its own clock, scheduler and screen and drives it through RunUntil. PlayMatchGame
 * plays one engine game inside RunUntil, timing each turn from the bridge's move counters, and
 * turns an unfinished game into a cause text.
 */
#include "app/app_console.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

#include "base/system.h"

namespace desk {

// ---------------------------------------------------------------- silent screen

void SilentScreen::Keep(std::string_view text) {
    // At kKept entries the oldest goes first, so the 65th message drops the first and the list
    // stays at 64.
    if (messages_.size() >= kKept) messages_.erase(messages_.begin());
    messages_.emplace_back(text);
}

// ---------------------------------------------------------------- scheduler

int RealTimeScheduler::Start(int intervalMs, bool repeat, std::function<void()> callback) {
    // A negative interval counts as zero, and the first firing is one interval from now; a
    // repeating timer re-arms with at least 1 ms, so Start(0, true, f) stores interval 1 and is
    // due at once. Ids start at 1 and are not reused.
    const int interval = std::max(intervalMs, 0);
    timers_[++last_] = {repeat ? std::max(interval, 1) : interval, repeat, clock_.NowMs() + interval,
                        std::make_shared<std::function<void()>>(std::move(callback))};
    return last_;
}

// An unknown or already removed id is ignored.
void RealTimeScheduler::Stop(int id) { timers_.erase(id); }

int64_t RealTimeScheduler::RunDue() {
    // A bounded number of firings per call, so timers that keep re-arming themselves at zero
    // delay cannot hold the caller here.
    for (int fired = 0; fired < 1000; ++fired) {
        const int64_t now = clock_.NowMs();
        // A linear search; on a tie min_element keeps the first, so the lowest id fires first.
        auto due = std::min_element(timers_.begin(), timers_.end(),
                                    [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
        if (due == timers_.end()) return -1;
        if (due->second.due > now) return due->second.due - now;
        // The callback may stop or start timers, this one included: keep it alive meanwhile.
        const auto callback = due->second.callback;
        // Re-armed from now, not from the old due time: interval 100, due 1000, fired at 1030
        // gives next due 1130, so late firings do not pile up. This happens before the call, so a
        // Stop from inside the callback wins.
        if (due->second.repeat) due->second.due = now + due->second.interval;
        else timers_.erase(due);
        (*callback)();
    }
    // Returning 0 after the cap means more may be due, so RunUntil calls again without sleeping.
    return 0;
}

// ---------------------------------------------------------------- console core

ConsoleApp::ConsoleApp(std::filesystem::path engineFolder, Screen* screen) {
    DeskAppSetup setup;
    setup.engineFolder = std::move(engineFolder);
    app_ = std::make_unique<DeskApp>(setup, screen ? *screen : silent_, clock_, scheduler_);
    // The long waits (an engine's handshake, its "bye") pause between their passes to let
    // window events run. There is no window here, so each pass pauses only a millisecond: an
    // engine's identity and option lines are read as fast as it writes them, and the time
    // limits, which are measured on the clock, stay as they are.
    engine().sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 1))); };
}

// The engines close while the core is whole, and the core goes before the clock, scheduler and
// screen it uses.
ConsoleApp::~ConsoleApp() {
    app_->CloseEngines();
    app_.reset();
}

GameSession& ConsoleApp::session() { return app_->session(); }
SessionEngineBridge& ConsoleApp::engine() { return app_->engines(); }
EnginePlay& ConsoleApp::play() { return app_->play(); }

// The deadline is checked only after done fails, so a done that holds returns true even past
// limitMs.
bool ConsoleApp::RunUntil(const std::function<bool()>& done, int64_t limitMs) {
    const int64_t deadline = clock_.NowMs() + limitMs;
    while (!done()) {
        if (clock_.NowMs() > deadline) return false;
        int64_t wait = scheduler_.RunDue();
        if (done()) break;
        SessionEngineBridge& bridge = engine();
        // If this check arms a search start, the loop returns straight to RunDue so the search
        // begins without a sleep.
        if (bridge.hurry && session().record().clockRunning && !bridge.Busy() &&
            !bridge.TimerActive(EngineTimer::SearchStart)) {
            bridge.TurnCheckNow();
            if (bridge.TimerActive(EngineTimer::SearchStart)) continue;
        }
        // Sleeps at most 5 ms: no timer (-1) or a far one (say 40) gives 5, a due one (0) none.
        if (wait < 0 || wait > 5) wait = 5;
        if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
    return true;
}

// ---------------------------------------------------------------- engine match

int64_t SearchLimitMs(int level, int64_t marginMs) {
    const Allowance allowance = ThinkingAllowance(level);
    // For example a 10000 ms allowance gives 40000 with the default margin.
    return allowance.byDepth ? kDepthSearchLimitMs : allowance.ms + marginMs;
}

MatchGame PlayMatchGame(ConsoleApp& console, int64_t moveLimitMs, int64_t gameLimitMs) {
    SessionEngineBridge& bridge = console.engine();
    EnginePlay& play = console.play();
    GameSession& session = console.session();
    GameRecord& record = session.record();
    Clock& clock = console.clock();

    // Each new engine move resets these baselines and the turn start, so refusals and the move
    // limit count per turn.
    int refusedBefore = bridge.engineMovesRefused();
    int playedBefore = bridge.engineMovesPlayed();
    int64_t turnStart = clock.NowMs();
    int searchesWithoutMove = 0;  // searches of this turn that ended without a move
    bool searching = false;
    bool stuck = false, late = false;
    console.RunUntil(
        [&] {
            if (record.Result != GameResult::Unknown) return true;
            const bool moved = bridge.engineMovesPlayed() != playedBefore;
            if (moved) {
                playedBefore = bridge.engineMovesPlayed();
                refusedBefore = bridge.engineMovesRefused();
                turnStart = clock.NowMs();
                searchesWithoutMove = 0;
            }
            const bool nowSearching = play.ThinkingSlot() != 0;
            // A search that ended without a move counts, unless a pending EngineMove timer shows
            // its move is about to be played.
            if (searching && !nowSearching && !moved && !bridge.TimerActive(EngineTimer::EngineMove))
                ++searchesWithoutMove;
            searching = nowSearching;
            stuck = !play.Slot(0).Loaded() || bridge.engineMovesRefused() - refusedBefore >= kMatchRefusalsInARow ||
                    (!session.sides.AnyPlays(Side::Red) && !session.sides.AnyPlays(Side::Black));
            late = !stuck && clock.NowMs() - turnStart > moveLimitMs;
            return stuck || late;
        },
        gameLimitMs);

    MatchGame game;
    if (late && record.Result == GameResult::Unknown) {
        const Side side = SideToMove(record.board);
        // ThinkingSlot is one-based with 0 for none, so nothing thinking means slot 0.
        const int slot = play.ThinkingSlot() != 0 ? play.ThinkingSlot() - 1 : 0;
        const std::string engine = "引擎【" + play.Slot(slot).displayName + "】";
        const std::string limit = std::to_string(moveLimitMs) + "毫秒";
        if (play.PollState() == EnginePollState::MoveGiven)
            game.cause = engine + "给出着法（" + play.BestmoveLine() + "）之后输出不停，" + limit + "内着法没有走出";
        else if (searchesWithoutMove > 0)
            game.cause = engine + limit + "内" + std::to_string(searchesWithoutMove) +
                         "次回答没有着法（nobestmove），没有给出着法";
        else game.cause = engine + limit + "内没有给出着法（bestmove）";
        // The move number comes from the plies: lineEndIndex 5 gives move 3.
        game.cause = std::string(SideName(side)) + "第" + std::to_string(record.lineEndIndex / 2 + 1) + "回合超时：" +
                     game.cause;
        play.StopThinking();
        record.Result = WinFor(Opponent(side));
        game.lostOnTime = true;
        session.GameOver("胜利", side == Side::Red ? "红方超时作负" : "黑方超时作负");
    }
    game.result = record.Result;
    game.plies = record.lineEndIndex;
    if (game.result != GameResult::Unknown) {
        game.ruling = session.lastRuling();
    } else {
        // Only a console built without its own screen collects messages; otherwise this list stays
        // empty.
        const auto& messages = console.silentScreen().messages();
        if (bridge.engineMovesRefused() - refusedBefore >= kMatchRefusalsInARow)
            game.cause = "引擎着法不合法：" + play.BestmoveLine();
        else if (!messages.empty()) game.cause = messages.back();
        else game.cause = "对局超过" + std::to_string(gameLimitMs) + "毫秒没有结束";
    }
    return game;
}

std::filesystem::path ProgramFolder() {
    // Installed, the engines are those of the shipped data folder (the console writes nothing there).
    if (std::filesystem::path folder = base::ExecutableFolder(); !folder.empty())
        return base::FindProgramFolders(folder).shipped;
    std::error_code ec;
    return std::filesystem::current_path(ec);
}

EngineLocation LocateEngine(const std::string& path) {
    EngineLocation where;
    if (path.empty()) {
        where.folder = ProgramFolder() / "引擎";
        where.file = 查找引擎(where.folder, "");
        return where;
    }
    std::error_code ec;
    // Normalised so "." and ".." cannot pose as folder names; if that fails the path is used as
    // typed.
    std::filesystem::path full = std::filesystem::absolute(path, ec).lexically_normal();
    if (ec) full = path;
    const std::filesystem::path sub = full.parent_path();
    where.folder = sub.parent_path();
    // A program directly in the root folder has no folder above its own, so it gets the folder but
    // an empty file.
    if (!sub.has_filename() || !full.has_filename() || sub == where.folder) return where;
    where.file = sub.filename().string() + "\\" + full.filename().string();
    return where;
}

}  // namespace desk
