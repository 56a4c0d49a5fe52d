#pragma once
// An EngineHost for programs without a window (command-line tools, tests): the real clock,
// its own timer queue, and a bare game made of a board and the plies played from a start
// position. The windowed program implements EngineHost over its game record instead.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/record.h"
#include "engine/engine.h"

namespace desk {


class ConsoleEngineHost : public EngineHost {
public:
    ConsoleEngineHost();

    // A new game from `fen`; false when the text holds no king of either side.
    bool NewGame(const std::string& fen);
    // Plays a move for the side to move; false when it is not legal. Mate, natural draw and
    // repetition rulings set the result.
    bool PlayMove(Move move);
    const std::vector<PlyInfo>& Plies() const { return plies_; }
    const std::string& ResultText() const { return resultText_; }

    // Runs the engine timers until `done` holds; false when `limitMs` passed first.
    bool RunUntil(EnginePlay& play, const std::function<bool()>& done, int64_t limitMs);

    // With hurry set the one-shot timers (search start, engine move) fire at once and the
    // output poll every millisecond: nobody watches the board.
    bool hurry = false;
    int playMode = 5;
    int notation = kNotationIccs;
    std::vector<std::string> notices;  // notices and message boxes, in order
    int refusedMoves = 0;              // engine moves that were not legal
    std::function<void(const std::string&)> onNotice;
    EnginePlay* play = nullptr;  // told about game ends

    int64_t TickMs() override;
    void SleepMs(int ms) override;
    void PumpEvents() override {}
    TimeOfDay Now() override;
    void Notice(const std::string& text) override;
    void WarningBox(const std::string& text) override { Notice(text); }
    void StartTimer(EngineTimer timer, int intervalMs) override;
    void StopTimer(EngineTimer timer) override { timers_.erase(timer); }
    bool TimerActive(EngineTimer timer) override { return timers_.count(timer) != 0; }
    bool ClockRunning() override { return result_ == 0; }
    int PlayMode() override { return playMode; }
    int Notation() override { return notation; }
    const RulesBoard& Board() override { return board_; }
    std::vector<PlyInfo> PliesToCursor() override { return plies_; }
    int RoundCounter() override { return roundCounter_; }
    int Result() override { return result_; }
    void SetResult(int result) override { result_ = result; }
    bool ApplyEngineMove(Move move) override;
    void PushSnapshot() override {}
    void GameOver(const std::string& cue, const std::string& text) override;
    void SetSideLevels(int, int) override {}
    void SetSidePlayer(int, const std::string&, int) override {}

private:
    struct Due {
        int64_t at;
        int interval;
    };
    std::map<EngineTimer, Due> timers_;
    RulesBoard board_{};
    std::vector<PlyInfo> plies_;
    int startRound_ = 1;
    int roundCounter_ = 1;
    int result_ = 0;
    std::string resultText_;
};

}  // namespace desk
