/*
 * The doubles stand in for the screen, clock, scheduler, engine hooks and opening classifier of a
 * GameSession. Each records what the session asks of it in public fields, which tests read back or
 * set beforehand. FakeScheduler shares its FakeClock's time, so advancing the scheduler moves the
 * clock and fires due timers in time order. The free helpers apply ICCS moves to a session and
 * read a record's main line, or one variation block's line, back as ICCS texts.
 */
#pragma once
// Test doubles for the game session: a screen that records every request, a hand-driven clock
// and scheduler, a scripted engine and a classifier.
#include <algorithm>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "core/rules.h"

namespace spinetest {

struct TipEntry {
    std::string text;
    int ms;
    desk::Rgb colour;
};

class RecordingScreen : public desk::Screen {
public:
    std::vector<TipEntry> tips;
    std::vector<std::string> status;
    std::vector<std::string> boxes;
    std::vector<std::string> cues;
    std::vector<int> repaints;
    std::vector<desk::VariationMenu> popups;
    std::deque<desk::Answer> answers;  // next answers of message boxes (default: the default)
    int moveListRepaints = 0, titleRepaints = 0, titleRefreshes = 0, tipClears = 0, animations = 0;
    std::string offerCaption;
    bool offerEnabled = false;

    void Tip(std::string_view text, int ms, desk::Rgb colour) override {
        tips.push_back({std::string(text), ms, colour});
    }
    void StatusText(std::string_view text) override { status.emplace_back(text); }
    void ClearTip() override { ++tipClears; }
    // The buttons and icon are ignored. Queued answers are used front first, one per box, and the
    // caller's default is returned once the queue is empty.
    desk::Answer MessageBox(std::string_view text, desk::Buttons, desk::Icon, desk::Answer def) override {
        boxes.emplace_back(text);
        if (answers.empty()) return def;
        desk::Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    void PlayCue(std::string_view name, bool) override { cues.emplace_back(name); }
    void Repaint(int layer) override { repaints.push_back(layer); }
    void RepaintMoveList() override { ++moveListRepaints; }
    void RepaintTitlePanel() override { ++titleRepaints; }
    void RefreshWindowTitle() override { ++titleRefreshes; }
    void AnimateMove(desk::Move, bool, std::string_view) override { ++animations; }
    void PopupVariationMenu(const desk::VariationMenu& menu) override { popups.push_back(menu); }
    void SetOfferButton(bool enabled, std::string_view caption) override {
        offerEnabled = enabled;
        offerCaption = caption;
    }

    std::string LastTip() const { return tips.empty() ? "" : tips.back().text; }
    std::string LastCue() const { return cues.empty() ? "" : cues.back(); }
    // Assigning a default-constructed screen resets every record, counter and queued answer at
    // once.
    void Clear() { *this = RecordingScreen{}; }
};

class FakeClock : public desk::Clock {
public:
    // NowMs reports this value. Tests and FakeScheduler::Advance change it directly.
    int64_t now = 1000000;
    int64_t NowMs() override { return now; }
    std::string Today() override { return "2026-12-13"; }
};

// Timers fire when the test advances the time.
class FakeScheduler : public desk::Scheduler {
public:
    explicit FakeScheduler(FakeClock& clock) : clock_(clock) {}
    // Ids count up from 1 and are never reused. The first due time is the clock's now plus the
    // interval: with now at 1000000 and an interval of 500, the timer is due at 1000500.
    int Start(int intervalMs, bool repeat, std::function<void()> callback) override {
        timers_[++last_] = {intervalMs, repeat, clock_.now + intervalMs, std::move(callback)};
        return last_;
    }
    void Stop(int id) override { timers_.erase(id); }
    // Fires every timer due at or before now + ms in due order, and ties go to the lowest id.
    // Before each callback the clock is set to that timer's due time, so the callback sees the
    // time it fires at. A timer started inside a callback also fires if it falls due before the
    // end.
    void Advance(int64_t ms) {
        const int64_t end = clock_.now + ms;
        for (;;) {
            auto due = std::min_element(timers_.begin(), timers_.end(),
                                        [](auto& a, auto& b) { return a.second.due < b.second.due; });
            if (due == timers_.end() || due->second.due > end) break;
            clock_.now = due->second.due;
            // The callback is copied before the timer may be erased, because erasing destroys the
            // stored function. A repeating timer is rescheduled before its callback runs, so the
            // callback can Stop it.
            auto callback = due->second.callback;
            if (due->second.repeat) due->second.due += due->second.interval;
            else timers_.erase(due);
            callback();
        }
        // The clock ends at now + ms even when no timer fired.
        clock_.now = end;
    }
    size_t running() const { return timers_.size(); }

private:
    struct Timer {
        int interval;
        bool repeat;
        int64_t due;
        std::function<void()> callback;
    };
    FakeClock& clock_;
    std::map<int, Timer> timers_;
    int last_ = 0;
};

class FakeEngine : public desk::EngineHooks {
public:
    bool busy = false, searching = false, loaded = false;
    int stops = 0, newGames = 0, busyClears = 0, clockTicks = 0;
    int mainLevel = 7, secondaryLevel = 3;
    bool Busy() const override { return busy; }
    bool Searching() const override { return searching; }
    bool MainLoaded() const override { return loaded; }
    // Counts the stop and clears searching, so Searching reports false afterwards.
    void StopSearch() override {
        ++stops;
        searching = false;
    }
    void SendNewGameCommands() override { ++newGames; }
    void ClearBusyCount() override { ++busyClears; }
    int MainLevel() const override { return mainLevel; }
    int SecondaryLevel() const override { return secondaryLevel; }
    void ClockTick() override { ++clockTicks; }
};

class FakeClassifier : public desk::OpeningClassifier {
public:
    std::vector<std::string> asked;
    uint32_t EccoIndex(std::string_view moves) override {
        asked.emplace_back(moves);
        // Returns a fixed value whatever the moves are: the bytes 'C', '4', '5' and 'x', lowest
        // byte first. Each query's move text is kept in asked.
        return 'C' | ('4' << 8) | ('5' << 16) | (uint32_t{'x'} << 24);
    }
    std::string EccoOpening(uint32_t) override { return "中炮"; }
    std::string EccoVariation(uint32_t) override { return "屏风马"; }
};

inline desk::Move M(const char* iccs) { return desk::IccsToMove(iccs); }

// Applies ICCS moves as a player on the board would (announce, not by engine); false at the
// first refused move.
inline bool Play(desk::GameSession& session, std::initializer_list<const char*> moves, bool announce = true) {
    // Moves applied before a refused move stay applied.
    for (const char* m : moves)
        if (!session.ApplyMove(M(m), announce, false)) return false;
    return true;
}

// The ICCS texts of the current line.
inline std::vector<std::string> Line(const desk::GameRecord& r) {
    std::vector<std::string> out;
    // The main line fills entries 1 to lineEndIndex, and entry 0 holds the start position.
    for (int i = 1; i <= r.lineEndIndex; ++i) out.push_back(desk::MoveToIccs(r.plies[i].move));
    return out;
}

// The moves (ICCS) of a variation block's line.
inline std::vector<std::string> BlockLine(const desk::GameRecord& r, int block) {
    std::vector<std::string> out;
    // A block's line runs from its first entry to where LineEnd finds it ending. Block 1, for
    // example, starts at entry 1001.
    int first = desk::FirstEntryOfBlock(block);
    int last = desk::LineEnd(r, first);
    for (int i = first; i <= last; ++i) out.push_back(desk::MoveToIccs(r.plies[i].move));
    return out;
}

using Strings = std::vector<std::string>;

}  // namespace spinetest
