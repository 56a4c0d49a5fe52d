#pragma once
// The two challenge modes, 循序渐进 (step by step) and 过关斩将 (the level challenge): the player
// has red and must win a position of the endgame database against the main engine, which defends
// with black. This owns entering both main functions, loading a level or a problem, the panels'
// navigation buttons, the pass and fail handling after a result (the sound step one second after
// it, the counting step three seconds later), the hint, and the progress in the achievement
// counters of the settings record. The panels draw what it holds.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/play_mode.h"
#include "training/challenge_tables.h"

namespace desk {

class GameSession;
class Scheduler;
class Screen;
class SessionEngineBridge;
struct SettingsRecord;

// The colour of the pass and fail notices.
inline constexpr std::uint32_t kChallengeNoticeRed = 0xFF0010;

constexpr bool IsChallengeMode(PlayMode mode) {
    return mode == PlayMode::StepByStep || mode == PlayMode::LevelChallenge;
}

class Challenges {
public:
    // Everything passed in must outlive this object.
    Challenges(GameSession& session, SessionEngineBridge& engines, SettingsRecord& settings, Screen& screen,
               Scheduler& scheduler, std::filesystem::path databaseFile);
    ~Challenges();
    Challenges(const Challenges&) = delete;
    Challenges& operator=(const Challenges&) = delete;

    // ---- links, each optional ----
    // The hint: 主功能：残局大全 with the problem of that row opened under the title.
    std::function<void(std::int32_t id, const std::string& title)> showHint;
    // The panel of a challenge mode is to be redrawn (显示循序渐进 / 显示过关斩将).
    std::function<void(PlayMode panel)> panelChanged;
    // The progress in the counters changed: the settings record is to be written.
    std::function<void()> progressChanged;
    // The busy mouse pointer while the database is read.
    std::function<void(bool busy)> busyPointer;

    // ---- entering a main function (after the engine levels were set) ----
    void EnterStepByStep();
    void EnterLevelChallenge();
    // Another main function was chosen: a pending result step is dropped.
    void Leave();

    // ---- step by step ----
    // 重做: the level on the slider.
    void LoadStepLevel();
    // 上关 and 下关: the slider one level back or on, and that level loaded.
    void PreviousLevel();
    void NextLevel();
    // The slider moved (by the player): the panel follows, no level is loaded.
    void SetSlider(int value);
    int slider() const { return slider_; }
    int sliderMaximum() const { return sliderMax_; }
    int levelCount() const { return levels_.Count(); }
    bool previousLevelEnabled() const { return slider_ > 1; }
    bool nextLevelEnabled() const { return slider_ < sliderMax_; }
    int levelsUnlocked() const;
    // The source box ("棋局出处：" and one source entry a line, CR LF between) and the solve length
    // text of the level loaded last.
    const std::string& sourceText() const { return sourceText_; }
    const std::string& solveLengthText() const { return solveLength_; }
    // "第" N "关，共" M "关".
    std::string LevelCaption() const;

    // ---- the level challenge ----
    // 读题目: the current general's caption, biography and problems.
    void ReadGeneral();
    // 重做: the problem at the challenge position.
    void LoadProblem();
    // 上题 and 下题.
    void PreviousProblem();
    void NextProblem();
    std::int32_t position() const;
    int general() const { return ChallengeGeneral(position()); }
    int problem() const { return ChallengeProblem(position()); }
    int problemCount() const { return problems_.Count(); }
    // "第" g "位将领:" and the general's name; the biography of the general.
    const std::string& generalCaption() const { return generalCaption_; }
    const std::string& biography() const { return biography_; }
    // "第" p "题，共" M "题".
    const std::string& problemCaption() const { return problemCaption_; }
    bool previousProblemEnabled() const { return previousProblemEnabled_; }
    bool nextProblemEnabled() const { return backSteps_ != 0; }
    // ChallengeBackSteps and ChallengeFurthest: how many problems the player stepped back with
    // 上题, and the position before the first of those steps.
    int backSteps() const { return backSteps_; }
    std::int32_t furthest() const { return furthest_; }
    // The challenge position the settings file is to keep: the furthest one reached, not the
    // one stepped back to.
    std::int32_t PositionToSave() const { return backSteps_ != 0 ? furthest_ : position(); }
    // Program exit: the furthest position goes back into the counters.
    void RestoreFurthest();

    // ---- both ----
    // 提示: the current level or problem with its solution, in the endgame collection.
    void Hint();
    // 认输: asks first; a resigned puzzle has failed.
    void Resign();
    // The game tick: a result schedules the sound step (1 s), unless a step is pending.
    void ResultCheck();
    bool resultStepPending() const { return soundTimer_ != 0 || countTimer_ != 0; }
    // The result steps, as their timers run them.
    void SoundStep();
    void CountingStep();

    // The title of the level or problem loaded last ("【循序渐进】第3关").
    const std::string& title() const { return title_; }
    // Empty while the database reads; else what went wrong, in the words the notices use.
    const std::string& lastError() const { return lastError_; }

private:
    void StopResultSteps();
    std::string StepTitle() const;
    std::string ProblemTitle() const;
    // The main engine made usable and told the puzzle options; false when there is none.
    bool PreparePuzzleEngine();
    void SendPuzzleOptions();
    // The puzzle set up on the board: the player red, the engine black.
    bool SetUpPuzzle(const std::string& fen, const std::string& title, bool startClock);
    void SetPosition(std::int32_t position);
    void Redraw(PlayMode panel);
    void NoteDatabaseError(const std::string& error);

    GameSession& session_;
    SessionEngineBridge& engines_;
    SettingsRecord& settings_;
    Screen& screen_;
    Scheduler& scheduler_;
    std::filesystem::path databaseFile_;

    StepLevelList levels_;
    int slider_ = 1;
    int sliderMax_ = 1;
    int loadedLevel_ = 0;  // the level on the board (the slider may have been moved since)
    std::string sourceText_;
    std::string solveLength_;

    ChallengeProblemList problems_;
    std::string generalName_;  // the general's caption, kept for a number outside the roster
    std::string generalCaption_;
    std::string biography_;
    std::string problemCaption_;
    bool previousProblemEnabled_ = true;
    int backSteps_ = 0;
    std::int32_t furthest_ = 0;

    std::string title_;
    std::string lastError_;
    PlayMode resultMode_ = PlayMode::None;  // the main function whose puzzle ended
    bool passed_ = false;
    bool resultHandled_ = false;  // the puzzle's result went through the sound step
    int soundTimer_ = 0;
    int countTimer_ = 0;
};

}  // namespace desk
