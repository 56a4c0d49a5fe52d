/*
 * Runs both puzzle modes against the main engine. Each load reads one level or problem from the
 * endgame database, sets it up with the player red, and keeps any failure in lastError_. Progress
 * lives in two settings counters, the unlocked step level and the challenge position; backSteps_
 * and furthest_ let 上题 revisit problems without losing the furthest. The game tick calls
 * ResultCheck, whose one-shot timer runs SoundStep to judge the result, which in turn times
 * CountingStep to unlock or load the next puzzle; loads and mode changes stop both timers first.
 */
#include "app/challenge.h"

#include <algorithm>

#include "app/endgame_collection.h"
#include "app/engine_bridge.h"
#include "app/game_session.h"
#include "app/interfaces.h"
#include "training/endgame_db.h"
#include "training/settings_record.h"

namespace desk {
namespace {

constexpr int kTipMs = 3000;
// One second from a detected result to the sound step, three from the sound step to the counting
// step.
constexpr int kSoundStepMs = 1000;
constexpr int kCountingStepMs = 3000;
constexpr std::string_view kPassed = "恭喜你过关!!";
constexpr std::string_view kAllPassed = "你太厉害了全部过关!!";
constexpr std::string_view kFailed = "闯关失败，请再来一次!!";
// The engine the puzzles prefer, by its folder name.

// The puzzle options in UCCI, the dialect they were made for; a UCI engine gets hash and threads
// in its own spelling and nothing for the options UCI does not have.
void SendPuzzleOptionsTo(EnginePlay& play, int processors) {
    // Slot 0 is the main engine, whose protocol picks the dialect.
    const EngineProtocol protocol = play.Slot(0).protocol;
    if (protocol == EngineProtocol::UCCI) {
        for (const char* line :
             {"setoption hashsize 512", "setoption idle none", "setoption style risky", "setoption randomness none"})
            play.SendCommand(line, 0);
        play.SendCommand("setoption threads " + std::to_string(processors), 0);
    } else {
        play.SendCommand(engine_cmd::Hash(protocol, kHashMegabytes), 0);
        play.SendCommand(engine_cmd::Threads(protocol, processors), 0);
    }
}

}  // namespace

Challenges::Challenges(GameSession& session, SessionEngineBridge& engines, SettingsRecord& settings, Screen& screen,
                       Scheduler& scheduler, std::filesystem::path databaseFile)
    : session_(session),
      engines_(engines),
      settings_(settings),
      screen_(screen),
      scheduler_(scheduler),
      databaseFile_(std::move(databaseFile)) {}

// Pending result timers capture this, so they are stopped before the object goes.
Challenges::~Challenges() { StopResultSteps(); }

void Challenges::StopResultSteps() {
    if (soundTimer_ != 0) scheduler_.Stop(soundTimer_);
    if (countTimer_ != 0) scheduler_.Stop(countTimer_);
    soundTimer_ = countTimer_ = 0;
}

void Challenges::Redraw(PlayMode panel) {
    if (panelChanged) panelChanged(panel);
}

// An empty error clears the message; otherwise the file decides the wording, present as damaged,
// absent as to reinstall. A failed exists() check reads as absent.
void Challenges::NoteDatabaseError(const std::string& error) {
    if (error.empty()) {
        lastError_.clear();
        return;
    }
    std::error_code ec;
    const std::string name = databaseFile_.filename().string();
    lastError_ = std::filesystem::exists(databaseFile_, ec) ? "残局库 " + name + " 已损坏，无法读取"
                                                            : "找不到残局库 " + name + "，请重装本软件";
}

// ---------------------------------------------------------------- the engine

bool Challenges::PreparePuzzleEngine() {
    EnginePlay& play = engines_.play();
    const EngineSlot& main = play.Slot(0);
    // A non-empty training-engine choice becomes the main engine path; the loaded check below runs
    // after it.
    if (const std::string chosen = ChooseTrainingEngine(play); !chosen.empty()) settings_.mainEnginePath = chosen;
    // Without an engine the options are not sent; callers set up the puzzle regardless.
    if (!main.Loaded()) {
        screen_.Tip(kNoEngineNotice, kTipMs, kTipBlue);
        return false;
    }
    SendPuzzleOptionsTo(play, engines_.LogicalProcessors());
    return true;
}

bool Challenges::SetUpPuzzle(const std::string& fen, const std::string& title, bool startClock) {
    GameSession& s = session_;
    EnginePlay& play = engines_.play();
    // Read once up front: without an engine black gets no name and a level of -1, and no side is
    // given to the engine.
    const bool engine = play.Slot(0).Loaded();
    s.record().filePath.clear();
    // The reset stops any search and tells the engines a new game begins.
    s.NewGameFromFen(fen);
    EngineSides sides;
    sides.mainBlack = engine;  // the player always has red
    engines_.SetSides(sides);
    GameRecord& r = s.record();
    r.Event = title;
    if (engine) r.Black = play.Slot(0).displayName;
    r.Result = GameResult::Unknown;
    r.notationFormat = 0;
    r.redLevel = -1;
    r.blackLevel = engine ? play.Slot(0).level : -1;
    r.clockRunning = false;
    s.pendingOffer = EngineOffer::None;
    s.recordModified = false;
    resultHandled_ = false;
    screen_.RefreshWindowTitle();
    screen_.Repaint(0);
    screen_.RepaintMoveList();
    screen_.RepaintTitlePanel();
    s.PushSnapshot();
    screen_.Tip(title, kTipMs, kTipBlue);
    // Only step-by-step levels start the clock; LoadProblem passes false.
    if (startClock) engines_.StartGameClock();
    return true;
}

// ---------------------------------------------------------------- step by step

int Challenges::levelsUnlocked() const { return settings_.counters.stepLevelsUnlocked.Value(); }

std::string Challenges::StepTitle() const { return "【循序渐进】第" + std::to_string(slider_) + "关"; }

std::string Challenges::LevelCaption() const {
    return "第" + std::to_string(slider_) + "关，共" + std::to_string(levels_.Count()) + "关";
}

// The ladder is read only while empty, so later entries reuse the first read; read stays true when
// nothing was read.
void Challenges::EnterStepByStep() {
    StopResultSteps();
    bool read = true;
    if (levels_.Empty()) {
        EndgameDatabase db(databaseFile_);
        if (busyPointer) busyPointer(true);
        read = levels_.EnsureRead(db);
        if (busyPointer) busyPointer(false);
        NoteDatabaseError(db.LastError());
    }
    MaskedCounter& unlocked = settings_.counters.stepLevelsUnlocked;
    if (unlocked.Value() < 1) unlocked.Set(1);
    sliderMax_ = slider_ = unlocked.Value();
    // A ladder shorter than what was unlocked (a smaller database) caps it; a ladder that could
    // not be read caps nothing, so no progress is lost to a missing file.
    if (read && levels_.Count() < sliderMax_) {
        // Example: 40 unlocked but a ladder of 30 lowers counter, slider and maximum to 30; a
        // failed read keeps all at 40.
        unlocked.Set(levels_.Count());
        sliderMax_ = slider_ = levels_.Count();
    }
    LoadStepLevel();
}

void Challenges::SetSlider(int value) {
    slider_ = std::clamp(value, 1, std::max(1, sliderMax_));
    Redraw(PlayMode::StepByStep);
}

void Challenges::PreviousLevel() {
    if (slider_ <= 1) return;
    SetSlider(slider_ - 1);
    LoadStepLevel();
}

void Challenges::NextLevel() {
    if (slider_ >= sliderMax_) return;
    SetSlider(slider_ + 1);
    LoadStepLevel();
}

void Challenges::LoadStepLevel() {
    // Stopped first, so a pending counting step cannot load another level over this one.
    StopResultSteps();
    title_ = StepTitle();
    session_.record().clockRunning = false;
    PreparePuzzleEngine();
    // An id of 0 means the slider has no level in the ladder; the database is then not queried and
    // the problem reads as not found.
    const std::int32_t id = levels_.IdOf(slider_);
    if (busyPointer) busyPointer(true);
    EndgameDatabase db(databaseFile_);
    const EndgameProblem problem = id != 0 ? db.Problem(id) : EndgameProblem{};
    if (busyPointer) busyPointer(false);
    NoteDatabaseError(db.LastError());
    sourceText_ = problem.found ? EndgameCollection::SourceBoxText(problem.source) : std::string();
    solveLength_ = problem.found ? SolveLengthText(problem.plies) : std::string();
    Redraw(PlayMode::StepByStep);
    if (!problem.found) {
        screen_.Tip(lastError_.empty() ? "残局库里没有这一关的棋局" : lastError_, kTipMs, kTipBlue);
        return;
    }
    // Set only on a successful load, so SoundStep credits the level actually on the board.
    loadedLevel_ = slider_;
    SetUpPuzzle(problem.fen, title_, true);
}

// ---------------------------------------------------------------- the level challenge

std::int32_t Challenges::position() const { return settings_.counters.challengePosition.Value(); }

void Challenges::SetPosition(std::int32_t position) { settings_.counters.challengePosition.Set(position); }

std::string Challenges::ProblemTitle() const {
    const auto colon = generalCaption_.find(':');
    // The part after the first colon, the general's name; with no colon, the whole caption.
    const std::string who = colon == std::string::npos ? generalCaption_ : generalCaption_.substr(colon + 1);
    return "【" + who + "】出题,第" + std::to_string(problem()) + "题";
}

void Challenges::EnterLevelChallenge() {
    StopResultSteps();
    // A stored position from a damaged file reads as the first problem.
    if (position() < 0) SetPosition(0);
    ReadGeneral();
    LoadProblem();
}

void Challenges::ReadGeneral() {
    const int g = general();
    // A general outside the roster keeps the name and biography of the last one read.
    if (const GeneralRow* row = GeneralOf(g)) {
        generalName_ = std::string(row->name);
        biography_ = std::string(row->biography);
    }
    generalCaption_ = "第" + std::to_string(g) + "位将领:" + generalName_;
    EndgameDatabase db(databaseFile_);
    if (busyPointer) busyPointer(true);
    problems_.Read(db, g);
    if (busyPointer) busyPointer(false);
    NoteDatabaseError(db.LastError());
    Redraw(PlayMode::LevelChallenge);
}

void Challenges::LoadProblem() {
    StopResultSteps();
    const int p = problem();
    title_ = ProblemTitle();
    PreparePuzzleEngine();
    problemCaption_ = "第" + std::to_string(p) + "题，共" + std::to_string(problems_.Count()) + "题";
    if (busyPointer) busyPointer(true);
    session_.record().clockRunning = false;
    const std::int32_t id = problems_.IdOf(p);
    EndgameDatabase db(databaseFile_);
    const EndgameProblem problem = id != 0 ? db.Problem(id) : EndgameProblem{};
    if (busyPointer) busyPointer(false);
    NoteDatabaseError(db.LastError());
    previousProblemEnabled_ = position() > 0;
    if (problem.found) {
        SetUpPuzzle(problem.fen, title_, false);
    } else {
        screen_.Tip(lastError_.empty() ? "残局库里没有这一题" : lastError_, kTipMs, kTipBlue);
    }
    Redraw(PlayMode::LevelChallenge);
}

void Challenges::PreviousProblem() {
    const int g = general(), p = problem();
    if (g <= 1 && p <= 1) {
        previousProblemEnabled_ = false;
        Redraw(PlayMode::LevelChallenge);
        return;
    }
    // furthest_ is taken only on the first step back, so repeated 上题 keep the furthest position.
    if (backSteps_ == 0) furthest_ = position();
    if (p > 1) {
        SetPosition(ChallengePosition(g, p - 1));
    } else {
        // Problem 1 of a general: back to the last problem of the general before.
        SetPosition(ChallengePosition(g - 1, 1));
        // The general before is read first so its problem count is known; example: at general 3
        // problem 1 with 12 problems in general 2, the position becomes general 2 problem 12.
        ReadGeneral();
        SetPosition(ChallengePosition(g - 1, std::max(1, problems_.Count())));
    }
    ++backSteps_;
    LoadProblem();
}

void Challenges::NextProblem() {
    if (backSteps_ == 0) {
        LoadProblem();
        return;
    }
    const int g = general(), p = problem();
    std::int32_t target = ChallengePosition(g, p + 1);
    // Past the general's last problem: the next general's first, or furthest_ after the last
    // general.
    if (p >= problems_.Count()) target = g < kGenerals ? ChallengePosition(g + 1, 1) : furthest_;
    --backSteps_;
    // Example: stepped back twice from general 5 problem 3 to problem 1, two 下题 give problem 2,
    // then furthest_ itself.
    if (backSteps_ == 0) target = furthest_;  // back where the player had got to
    SetPosition(target);
    if (general() != g) ReadGeneral();
    LoadProblem();
}

void Challenges::RestoreFurthest() {
    if (backSteps_ == 0) return;
    SetPosition(furthest_);
    backSteps_ = 0;
}

// ---------------------------------------------------------------- both

void Challenges::Leave() { StopResultSteps(); }

void Challenges::Hint() {
    std::int32_t id = 0;
    std::string title;
    // The id comes from the slider or the stored position, which may differ from the puzzle on the
    // board.
    if (session_.playMode == PlayMode::StepByStep) {
        id = levels_.IdOf(slider_);
        title = StepTitle();
    } else if (session_.playMode == PlayMode::LevelChallenge) {
        id = problems_.IdOf(problem());
        title = ProblemTitle();
    } else {
        return;
    }
    // Pending result steps are dropped, so the counting step will not load another puzzle behind
    // the hint.
    StopResultSteps();
    if (showHint) showHint(id, title);
}

void Challenges::Resign() {
    GameRecord& r = session_.record();
    // Only an unfinished challenge puzzle whose result was not yet handled can be resigned.
    if (!IsChallengeMode(session_.playMode) || r.Result != GameResult::Unknown || resultHandled_) return;
    if (screen_.MessageBox("是否真的要认输？", Buttons::YesNo, Icon::Warning, Answer::No) != Answer::Yes) return;
    r.Result = GameResult::BlackWins;  // the player has red
    screen_.RepaintTitlePanel();
    session_.GameOver("失败", "红方认输");
}

void Challenges::ResultCheck() {
    const PlayMode mode = session_.playMode;
    // Called every tick; a pending step or a handled result keeps the timer from being started
    // twice for one result.
    if (!IsChallengeMode(mode) || resultStepPending() || resultHandled_) return;
    if (session_.record().Result == GameResult::Unknown) return;
    resultMode_ = mode;
    // One-shot, unlike the game tick's repeating timer; the id is zeroed before the step runs, so
    // resultStepPending() is false during it.
    soundTimer_ = scheduler_.Start(kSoundStepMs, false, [this] {
        soundTimer_ = 0;
        SoundStep();
    });
}

void Challenges::SoundStep() {
    if (session_.playMode != resultMode_ || !IsChallengeMode(resultMode_)) return;
    const GameResult result = session_.record().Result;
    if (result == GameResult::Unknown) return;
    // Marked handled here, so ResultCheck does nothing more until SetUpPuzzle clears it.
    resultHandled_ = true;
    passed_ = result == GameResult::RedWins;
    std::string_view notice = kFailed;
    if (passed_) {
        screen_.PlayCue("过关", true);
        notice = kPassed;
        if (resultMode_ == PlayMode::StepByStep) {
            // The level played counts, wherever the slider was moved meanwhile.
            if (loadedLevel_ > 0) slider_ = loadedLevel_;
            // Passing the last level of the ladder, or any beyond its count, shows the all-passed
            // notice.
            if (slider_ >= levels_.Count()) notice = kAllPassed;
        } else {
            // Level-challenge progress moves here, one step before CountingStep, whose LoadProblem
            // then loads the new position.
            const ChallengeAdvance next = AdvanceAfterPass(position(), problems_.Count());
            if (next.allPassed) notice = kAllPassed;
            SetPosition(next.next);
            if (next.generalChanged) ReadGeneral();
            // Passing a problem reached by stepping back uses up one back step; at zero furthest_
            // follows the new position.
            backSteps_ = std::max(backSteps_ - 1, 0);
            if (backSteps_ == 0) furthest_ = position();
            if (progressChanged) progressChanged();
        }
    } else {
        screen_.PlayCue("失败", true);
    }
    screen_.Tip(notice, kTipMs, kChallengeNoticeRed);
    countTimer_ = scheduler_.Start(kCountingStepMs, false, [this] {
        countTimer_ = 0;
        CountingStep();
    });
}

void Challenges::CountingStep() {
    if (session_.playMode != resultMode_) return;
    if (resultMode_ == PlayMode::StepByStep) {
        if (passed_) {
            // At the maximum one more level is unlocked, capped at the ladder length: 5 unlocked
            // of 30 gives 6, and the slider moves to 6; at 30 of 30 the slider stays and the level
            // reloads.
            if (slider_ < sliderMax_) {
                ++slider_;
            } else {
                // The highest unlocked level was passed: the next one is unlocked.
                const int unlocked = std::min(levelsUnlocked() + 1, levels_.Count());
                settings_.counters.stepLevelsUnlocked.Set(unlocked);
                if (sliderMax_ < unlocked) sliderMax_ = unlocked;
                if (slider_ < sliderMax_) ++slider_;
                if (progressChanged) progressChanged();
            }
        }
        LoadStepLevel();
    } else if (resultMode_ == PlayMode::LevelChallenge) {
        // The position was already moved in SoundStep on a pass; after a failure the same problem
        // reloads.
        LoadProblem();
    }
}

}  // namespace desk
