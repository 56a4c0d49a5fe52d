#pragma once
// Test doubles for engine play: a scripted engine link and a host with a fake clock, fake
// timers, and a record of everything shown to the user.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace enginetest {

// An engine that answers from a script instead of a process.
class ScriptedLink : public desk::EngineLink {
public:
    // Called with every line the program writes; may queue answers with Say.
    std::function<void(const std::string&, ScriptedLink&)> onLine;

    void Say(const std::string& line) { pending.push_back(line); }
    bool WriteLine(std::string_view line) override {
        received.emplace_back(line);
        if (onLine) onLine(received.back(), *this);
        return alive;
    }
    std::optional<std::string> ReadLine() override {
        if (pending.empty()) return std::nullopt;
        std::string line = pending.front();
        pending.pop_front();
        return line;
    }
    bool Alive() override { return alive || !pending.empty(); }
    void Close() override {
        closed = true;
        alive = false;
    }

    std::deque<std::string> pending;
    std::vector<std::string> received;
    bool alive = true;
    bool closed = false;
};

// What an engine slot holds of a scripted link: the link itself stays with the test, so it can
// still be inspected after the slot has let go of it.
class LinkRef : public desk::EngineLink {
public:
    explicit LinkRef(std::shared_ptr<ScriptedLink> link) : link_(std::move(link)) {}
    bool WriteLine(std::string_view line) override { return link_->WriteLine(line); }
    std::optional<std::string> ReadLine() override { return link_->ReadLine(); }
    bool Alive() override { return link_->Alive(); }
    void Close() override { link_->Close(); }

private:
    std::shared_ptr<ScriptedLink> link_;
};

// Scripted engines of both dialects: identity lines, two options, the handshake answer, "bye"
// to "quit" (UCCI), and a fixed best move to every "go".
inline std::shared_ptr<ScriptedLink> ScriptedEngine(desk::EngineProtocol dialect, std::string best = "bestmove h2e2") {
    auto link = std::make_shared<ScriptedLink>();
    const bool ucci = dialect == desk::EngineProtocol::UCCI;
    link->onLine = [ucci, best](const std::string& line, ScriptedLink& l) {
        if (line == (ucci ? "ucci" : "uci")) {
            l.Say("id name Scripted");
            l.Say("id author 测试者");
            l.Say(ucci ? "option hashsize type spin min 1 max 1024 default 16"
                       : "option name Hash type spin min 1 max 1024 default 16");
            l.Say(ucci ? "ucciok" : "uciok");
        } else if (line == "quit" && ucci) {
            l.Say("bye");
        } else if (line.rfind("go", 0) == 0 && !best.empty()) {
            l.Say(best);
        }
    };
    return link;
}

class FakeHost : public desk::EngineHost {
public:
    // ---- time: only moves when someone sleeps or a test advances it ----
    int64_t now = 1000000;
    int64_t TickMs() override { return now; }
    void SleepMs(int ms) override {
        now += ms;
        if (onSleep) onSleep();
    }
    void PumpEvents() override { ++pumps; }
    desk::TimeOfDay Now() override {
        const int64_t ms = now % 86400000;
        return {int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms / 10 % 100)};
    }
    std::deque<double> randoms;  // served in order; 0.5 when empty
    double Random() override {
        if (randoms.empty()) return 0.5;
        const double r = randoms.front();
        randoms.pop_front();
        return r;
    }
    std::function<void()> onSleep;
    int pumps = 0;

    // ---- screen ----
    std::vector<std::string> notices, boxes, statusLines, offerButtons;
    bool startScreen = false;
    int titleRefreshes = 0, analysisRedraws = 0, resultTimers = 0;
    void Notice(const std::string& text) override { notices.push_back(text); }
    void WarningBox(const std::string& text) override { boxes.push_back(text); }
    bool StartScreenShown() override { return startScreen; }
    void RefreshWindowTitle() override { ++titleRefreshes; }
    void SetStatusLine(const std::string& text) override { statusLines.push_back(text); }
    void AnalysisChanged() override { ++analysisRedraws; }
    std::vector<desk::EngineOffer> offers;
    void EnableOfferButton(desk::EngineOffer offer, const std::string& caption) override {
        offers.push_back(offer);
        offerButtons.push_back(caption);
    }
    void StartResultTimer() override { ++resultTimers; }

    // ---- timers: due times on the fake clock ----
    std::map<desk::EngineTimer, std::pair<int64_t, int>> timers;  // due, interval
    void StartTimer(desk::EngineTimer t, int interval) override {
        if (!timers.count(t)) timers[t] = {TickMs() + interval, interval};
    }
    // Lets the clock reach `t`: the fake clock jumps, a real one waits.
    virtual void AdvanceTo(int64_t t) { now = std::max(now, t); }
    void StopTimer(desk::EngineTimer t) override { timers.erase(t); }
    bool TimerActive(desk::EngineTimer t) override { return timers.count(t) != 0; }
    // Advances the clock to the next due timer and fires it; false when none runs.
    bool FireNext(desk::EnginePlay& play) {
        if (timers.empty()) return false;
        auto next = timers.begin();
        for (auto it = timers.begin(); it != timers.end(); ++it)
            if (it->second.first < next->second.first) next = it;
        const desk::EngineTimer t = next->first;
        AdvanceTo(next->second.first);
        next->second.first = TickMs() + next->second.second;  // periodic until stopped
        play.OnTimer(t);
        return true;
    }

    // ---- the game ----
    bool clockRunning = true;
    desk::PlayMode playMode = desk::PlayMode::EngineDebugging;
    int notation = desk::kNotationChinese;
    desk::RulesBoard board{};
    std::vector<desk::PlyInfo> plies;
    int roundCounter = 1;
    desk::GameResult result = desk::GameResult::Unknown;
    std::vector<desk::Move> applied;
    bool refuseMoves = false;
    std::vector<std::pair<std::string, std::string>> gameOvers;
    int snapshots = 0;
    bool bookOption = false;
    desk::BookProbe book;
    desk::EnginePlay* play = nullptr;

    bool ClockRunning() override { return clockRunning; }
    desk::PlayMode CurrentPlayMode() override { return playMode; }
    int Notation() override { return notation; }
    const desk::RulesBoard& Board() override { return board; }
    std::vector<desk::PlyInfo> PliesToCursor() override { return plies; }
    int RoundCounter() override { return roundCounter; }
    desk::GameResult Result() override { return result; }
    void SetResult(desk::GameResult r) override { result = r; }
    bool ApplyEngineMove(desk::Move m) override {
        if (play) play->StopThinking();
        applied.push_back(m);
        return !refuseMoves && m != 0;
    }
    void PushSnapshot() override { ++snapshots; }
    void GameOver(const std::string& cue, const std::string& text) override {
        gameOvers.emplace_back(cue, text);
        if (play) play->OnGameOver();
    }
    bool BookOption() override { return bookOption; }
    desk::BookProbe ProbeBook() override { return book; }

    // ---- sides ----
    int redLevel = -1, blackLevel = -1;
    std::map<desk::Side, std::pair<std::string, int>> sidePlayers;
    int clockStarts = 0;
    void SetSideLevels(int red, int black) override {
        redLevel = red;
        blackLevel = black;
    }
    void SetSidePlayer(desk::Side colour, const std::string& name, int level) override {
        sidePlayers[colour] = {name, level};
    }
    std::string PlayerName() override { return "棋手"; }
    void StartGameClock() override { ++clockStarts; }
    int LogicalProcessorsOverride = 4;
    int LogicalProcessors() override { return LogicalProcessorsOverride; }

    // ---- engines: scripted links handed out in order, else real processes ----
    std::deque<std::shared_ptr<ScriptedLink>> scripted;
    std::vector<std::shared_ptr<ScriptedLink>> opened;
    std::vector<std::filesystem::path> openedPaths;
    std::unique_ptr<desk::EngineLink> OpenEngine(const std::filesystem::path& path) override {
        openedPaths.push_back(path);
        if (scripted.empty()) return desk::EngineHost::OpenEngine(path);
        auto link = scripted.front();
        scripted.pop_front();
        opened.push_back(link);
        return std::make_unique<LinkRef>(link);
    }
};

}  // namespace enginetest
