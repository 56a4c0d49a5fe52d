#include "app/app_console.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

namespace desk {

// ---------------------------------------------------------------- silent screen

void SilentScreen::Keep(std::string_view text) {
    if (messages_.size() >= kKept) messages_.erase(messages_.begin());
    messages_.emplace_back(text);
}

// ---------------------------------------------------------------- scheduler

int RealTimeScheduler::Start(int intervalMs, bool repeat, std::function<void()> callback) {
    const int interval = std::max(intervalMs, 0);
    timers_[++last_] = {repeat ? std::max(interval, 1) : interval, repeat, clock_.NowMs() + interval,
                        std::make_shared<std::function<void()>>(std::move(callback))};
    return last_;
}

void RealTimeScheduler::Stop(int id) { timers_.erase(id); }

int64_t RealTimeScheduler::RunDue() {
    // A bounded number of firings per call, so timers that keep re-arming themselves at zero
    // delay cannot hold the caller here.
    for (int fired = 0; fired < 1000; ++fired) {
        const int64_t now = clock_.NowMs();
        auto due = std::min_element(timers_.begin(), timers_.end(),
                                    [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
        if (due == timers_.end()) return -1;
        if (due->second.due > now) return due->second.due - now;
        // The callback may stop or start timers, this one included: keep it alive meanwhile.
        const auto callback = due->second.callback;
        if (due->second.repeat) due->second.due = now + due->second.interval;
        else timers_.erase(due);
        (*callback)();
    }
    return 0;
}

// ---------------------------------------------------------------- console session

ConsoleSession::ConsoleSession(std::filesystem::path engineFolder, Screen* screen)
    : screen_(screen ? *screen : silent_), bridge_(screen_, clock_, scheduler_, std::move(engineFolder)) {
    session_ = std::make_unique<GameSession>(screen_, &bridge_, &classifier_, &clock_, &scheduler_);
    bridge_.Attach(*session_);
    // The long waits (an engine's handshake, its "bye") pause between their passes to let
    // window events run. There is no window here, so each pass pauses only a millisecond: an
    // engine's identity and option lines are read as fast as it writes them, and the time
    // limits, which are measured on the clock, stay as they are.
    bridge_.sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 1))); };
}

ConsoleSession::~ConsoleSession() {
    bridge_.Detach();
    session_.reset();
}

bool ConsoleSession::RunUntil(const std::function<bool()>& done, int64_t limitMs) {
    const int64_t deadline = clock_.NowMs() + limitMs;
    while (!done()) {
        if (clock_.NowMs() > deadline) return false;
        int64_t wait = scheduler_.RunDue();
        if (done()) break;
        if (bridge_.hurry && session_->record().clockRunning && !bridge_.Busy() &&
            !bridge_.TimerActive(EngineTimer::SearchStart)) {
            bridge_.TurnCheckNow();
            if (bridge_.TimerActive(EngineTimer::SearchStart)) continue;
        }
        if (wait < 0 || wait > 5) wait = 5;
        if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
    return true;
}

std::filesystem::path ProgramFolder() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && !self.empty()) return self.parent_path();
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
    std::filesystem::path full = std::filesystem::absolute(path, ec).lexically_normal();
    if (ec) full = path;
    const std::filesystem::path sub = full.parent_path();
    where.folder = sub.parent_path();
    if (!sub.has_filename() || !full.has_filename() || sub == where.folder) return where;
    where.file = sub.filename().string() + "\\" + full.filename().string();
    return where;
}

}  // namespace desk
