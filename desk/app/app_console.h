#pragma once
// The application core for programs without a window (the command line, tests): a screen that
// shows nothing, a scheduler that runs its timers on the real clock when asked, and the core on
// them.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/desk_app.h"
#include "app/engine_bridge.h"
#include "app/game_session.h"
#include "app/interfaces.h"

namespace desk {

// A screen nobody looks at. It keeps the latest tips and boxes, so a caller can say why
// something did not happen.
class SilentScreen : public Screen {
public:
    void Tip(std::string_view text, int, Rgb) override { Keep(text); }
    void StatusText(std::string_view) override {}
    void ClearTip() override {}
    Answer MessageBox(std::string_view text, Buttons, Icon, Answer defaultAnswer) override {
        Keep(text);
        return defaultAnswer;
    }
    void PlayCue(std::string_view, bool) override {}
    void Repaint(int) override {}
    void RepaintMoveList() override {}
    void RepaintTitlePanel() override {}
    void RefreshWindowTitle() override {}
    void AnimateMove(Move, bool, std::string_view) override {}

    // The last tips and message box texts, oldest first (at most kKept).
    const std::vector<std::string>& messages() const { return messages_; }
    static constexpr size_t kKept = 64;

private:
    void Keep(std::string_view text);
    std::vector<std::string> messages_;
};

// Timers on a clock, run by whoever calls RunDue or RunUntil (one thread, no signals).
class RealTimeScheduler : public Scheduler {
public:
    explicit RealTimeScheduler(Clock& clock) : clock_(clock) {}
    int Start(int intervalMs, bool repeat, std::function<void()> callback) override;
    void Stop(int id) override;

    // Fires the timers that are due, earliest first; a repeating timer is due again one
    // interval after it fired. Returns the milliseconds until the next one is due (-1: none).
    int64_t RunDue();
    size_t running() const { return timers_.size(); }

private:
    struct Timer {
        int interval;
        bool repeat;
        int64_t due;
        std::shared_ptr<std::function<void()>> callback;
    };
    Clock& clock_;
    std::map<int, Timer> timers_;
    int last_ = 0;
};

// The application core for programs without a window: the system clock, a real-time scheduler
// and a silent screen (or the one given), with the core's session, engine bridge and classifier.
class ConsoleApp {
public:
    // engineFolder: the folder "引擎" (or any folder whose sub-folders hold engines). Without a
    // screen the core gets a silent one.
    explicit ConsoleApp(std::filesystem::path engineFolder, Screen* screen = nullptr);
    ~ConsoleApp();
    ConsoleApp(const ConsoleApp&) = delete;
    ConsoleApp& operator=(const ConsoleApp&) = delete;

    DeskApp& app() { return *app_; }
    GameSession& session();
    SessionEngineBridge& engine();
    EnginePlay& play();
    RealTimeScheduler& scheduler() { return scheduler_; }
    SilentScreen& silentScreen() { return silent_; }
    SystemClock& clock() { return clock_; }

    // Runs the timers until `done` holds; false when limitMs passed first. With the bridge in
    // hurry the engine turn check also runs whenever the engines are idle, not only on the
    // 100 ms game tick.
    bool RunUntil(const std::function<bool()>& done, int64_t limitMs);

private:
    SystemClock clock_;
    RealTimeScheduler scheduler_{clock_};
    SilentScreen silent_;
    std::unique_ptr<DeskApp> app_;
};

// How long a search may take before the engine is given up: the level's allowance and
// marginMs more for a timed search, kDepthSearchLimitMs for a depth search (levels 100 on).
inline constexpr int64_t kSearchMarginMs = 30000;
inline constexpr int64_t kDepthSearchLimitMs = 3600000;
int64_t SearchLimitMs(int level, int64_t marginMs = kSearchMarginMs);

// One game of an engine match as it ended.
struct MatchGame {
    GameResult result = GameResult::Unknown;  // Unknown when the game could not go on
    std::string ruling;  // the ruling that ended it ("红胜", "红方超时作负", ...); "" for none
    int plies = 0;
    bool lostOnTime = false;
    // Why the game could not go on, or why the side to move lost on time; "" otherwise.
    std::string cause;
};
inline constexpr int kMatchRefusalsInARow = 3;

// Plays the game that is set up in the console (the engines given their colours, the clock
// running) to its end. Each move gets moveLimitMs from the moment it is the engine's turn: an
// engine that does not play its move in time (no answer to "go", only "nobestmove", or output
// that never stops after its "bestmove") loses the game on time. gameLimitMs bounds the game.
MatchGame PlayMatchGame(ConsoleApp& console, int64_t moveLimitMs, int64_t gameLimitMs);

// The program folder: the folder of the running executable.
std::filesystem::path ProgramFolder();

// An engine program as EnginePlay loads it: an engine folder and "sub\file" below it.
struct EngineLocation {
    std::filesystem::path folder;
    std::string file;  // empty when there is none
};
// With a path: that program, as "its folder\its name" below the folder above it. Without: the
// engine `查找引擎` finds in the program folder's "引擎".
EngineLocation LocateEngine(const std::string& path);

}  // namespace desk
