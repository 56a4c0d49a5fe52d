#pragma once
// 人机大战: the endless series of games between the player and the main engine. The player's
// colour alternates after every finished game, the engine's strength follows the player's record
// (wins minus losses), the game in progress is kept in the settings record as ResumePosition, and
// every finished game is counted into the achievement counters.
//
// After a game ends (a ruling on the board, an accepted offer, a resignation) two timed steps
// follow: the sound step one second later, then the counting step three seconds after that, which
// counts the game, keeps the counters in the settings file and starts the next game.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "app/interfaces.h"
#include "core/game_result.h"
#include "engine/protocol.h"

namespace desk {

class GameSession;
class SessionEngineBridge;
struct SettingsRecord;

inline constexpr std::string_view kHumanGameEvent = "鹤溪象棋之人机大站";
inline constexpr std::string_view kResignQuestion = "是否真的要认输？";
inline constexpr int kSoundStepDelayMs = 1000;
inline constexpr int kCountingStepDelayMs = 3000;

// The five option commands (hash size, idle, style, randomness, threads) sent to the main engine
// before a game, by the tier of the engine level (9 or less, 10..19, 20..29, 30 or more).
// UCCI lines are the engine's own spelling; a UCI engine gets the same options as "setoption
// name ... value ...".
std::array<std::string, 5> HumanEngineOptionLines(int level, EngineProtocol protocol);

class HumanGame {
public:
    // All references must outlive the game; the scheduler runs the two result steps.
    HumanGame(SettingsRecord& settings, GameSession& session, SessionEngineBridge& bridge, Screen& screen,
              Scheduler& scheduler);
    ~HumanGame();
    HumanGame(const HumanGame&) = delete;
    HumanGame& operator=(const HumanGame&) = delete;

    // 人机开始: the game kept in ResumePosition is set up, the engine chosen and given its level
    // and options, the header filled, the colours handed out and, when the computer is to move,
    // its clock started.
    void Start();

    // The 100 ms check of the game tick and of the end of an engine move: a finished game of
    // 人机大战 gets its sound step, unless a result step is already on its way.
    void CheckResult();
    // 认输: asks first; a Yes ends the game as the computer's win and the counting step follows
    // (without the sound step).
    void Resign();
    // 和局 / 胜利: takes the engine's pending offer.
    void AcceptOffer();
    // The session renews the kept position after each move (plain text, enciphered here).
    void KeepPosition(const std::string& plainFen);

    bool soundStepPending() const { return soundTimer_ != 0; }
    bool countingStepPending() const { return countingTimer_ != 0; }

    // The colour the player has (0 red, 1 black) and the computer's.
    Side playerColour() const;
    Side computerColour() const { return Opponent(playerColour()); }
    // The level the engine plays at in this game (wins - losses, halved; never below 0).
    int engineLevel() const { return engineLevel_; }

    // ---- links to the rest of the program, each optional ----
    // 显示人机大战: the panel shows the counters.
    std::function<void()> panelChanged;
    // The board's orientation changed (the player's colour decides it).
    std::function<void()> viewChanged;
    // A finished game was counted: the settings record is to be written now.
    std::function<void()> countersChanged;
    // The main engine was chosen here (its file, below the engine folder).
    std::function<void(const std::string& engineFile)> mainEngineChosen;
    // The present date and time for the record header; the system's local time by default.
    std::function<std::string()> now;

private:
    void ChooseEngine();
    void SendEngineOptions(int level);
    void FillHeader();
    void SoundStep();
    void ScheduleCounting(GameResult result);
    void CountingStep();
    void StopTimers();

    SettingsRecord& settings_;
    GameSession& session_;
    SessionEngineBridge& bridge_;
    Screen& screen_;
    Scheduler& scheduler_;
    int engineLevel_ = 0;
    int soundTimer_ = 0;
    int countingTimer_ = 0;
    // The result the steps are about, taken when the first step was scheduled: a change of the
    // main function resets the record's result, not the finished game.
    GameResult finished_ = GameResult::Unknown;
};

}  // namespace desk
