#include "app/engine_bridge.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "base/system.h"

namespace desk {

namespace {

constexpr int kNoticeMs = 3000;
constexpr int kSideIconLayer = 5;  // the player panel of the board picture
constexpr int kPiecesLayer = 1;

}  // namespace

SessionEngineBridge::SessionEngineBridge(Screen& screen, Clock& clock, Scheduler& scheduler,
                                         std::filesystem::path engineFolder)
    : screen_(screen), clock_(clock), scheduler_(scheduler) {
    ResetRecordFields(emptyRecord_, true, RecordDefaults{});
    play_ = std::make_unique<EnginePlay>(*this, std::move(engineFolder));
}

SessionEngineBridge::~SessionEngineBridge() { Detach(); }

void SessionEngineBridge::Attach(GameSession& session) {
    // A colour an engine took before the session came keeps its engine; from here on the
    // session's flags are the only ones.
    const EngineSides before = play_->Sides();
    session_ = &session;
    EngineSides& sides = session.sides;
    for (int slot : {0, 1})
        for (Side colour : {Side::Red, Side::Black})
            if (before.Plays(slot, colour)) sides.Flag(slot, colour) = true;
}

void SessionEngineBridge::Detach() {
    for (EngineTimer timer : {EngineTimer::SearchStart, EngineTimer::OutputPoll, EngineTimer::EngineMove})
        StopTimer(timer);
    // Closing says "quit" (and waits for "bye" at most a second); the secondary goes first.
    if (play_) {
        play_->CloseEngine(0);
        play_->CloseEngine(1);
    }
    // Engine play keeps the flags as they stand.
    const EngineSides sides = session_ ? session_->sides : play_->Sides();
    session_ = nullptr;
    if (play_) play_->Sides() = sides;
}

const GameRecord& SessionEngineBridge::Record() const { return session_ ? session_->record() : emptyRecord_; }
GameRecord& SessionEngineBridge::Record() { return session_ ? session_->record() : emptyRecord_; }

// ---------------------------------------------------------------- side flags

EngineSides* SessionEngineBridge::SideFlags() { return session_ ? &session_->sides : nullptr; }

void SessionEngineBridge::ToggleSide(Side colour) { play_->ToggleSide(colour); }

void SessionEngineBridge::SetSides(const EngineSides& sides) {
    if (!session_) return;
    play_->CancelSearchStart();
    session_->sides = sides;
    play_->RecomputeSideLevels();
}

void SessionEngineBridge::EnterPlayMode(PlayMode playMode) {
    if (!session_) return;
    session_->playMode = playMode;
    play_->CancelSearchStart();
    play_->EnterPlayMode(playMode);
}

void SessionEngineBridge::TurnCheckNow() { play_->EngineTurnCheck(); }

// ---------------------------------------------------------------- EngineHooks

bool SessionEngineBridge::Busy() const { return play_->EngineBusy(); }
bool SessionEngineBridge::Searching() const { return play_->ThinkingSlot() != 0; }
bool SessionEngineBridge::MainLoaded() const { return play_->Slot(0).Loaded(); }

void SessionEngineBridge::StopSearch() {
    play_->StopThinking();
    // The session changes the game under the search (a move, a new game, a cut line): whatever
    // the engine answers now is about a position that is gone. An engine move of our own
    // (PlayEngineMove's ApplyMove also stops the search first) is not such a change.
    if (!applyingEngineMove_) staleSearch_ = true;
}

void SessionEngineBridge::SendNewGameCommands() { play_->SendNewGameCommands(); }

void SessionEngineBridge::ClearBusyCount() { play_->OnGameOver(); }

void SessionEngineBridge::CancelSearchStart() { play_->CancelSearchStart(); }

void SessionEngineBridge::StopForSideChange() {
    StopSearch();
    play_->ClearThinkingSlot();
    play_->CancelSearchStart();
}

int SessionEngineBridge::MainLevel() const { return play_->Slot(0).Loaded() ? play_->Slot(0).level : -1; }
int SessionEngineBridge::SecondaryLevel() const { return play_->Slot(1).Loaded() ? play_->Slot(1).level : -1; }

void SessionEngineBridge::ClockTick() { play_->EngineTurnCheck(); }

// ---------------------------------------------------------------- time

int64_t SessionEngineBridge::TickMs() { return clock_.NowMs(); }

void SessionEngineBridge::SleepMs(int ms) {
    if (sleep) sleep(ms);
    else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SessionEngineBridge::PumpEvents() {
    if (pumpEvents) pumpEvents();
}

TimeOfDay SessionEngineBridge::Now() { return LocalTimeOfDay(); }

// ---------------------------------------------------------------- screen

void SessionEngineBridge::Notice(const std::string& text) { screen_.Tip(text, kNoticeMs, kTipBlue); }

void SessionEngineBridge::WarningBox(const std::string& text) {
    screen_.MessageBox(text, Buttons::Ok, Icon::Warning, Answer::Ok);
}

bool SessionEngineBridge::StartScreenShown() { return startScreenShown && startScreenShown(); }
void SessionEngineBridge::RefreshWindowTitle() { screen_.RefreshWindowTitle(); }

void SessionEngineBridge::RepaintSideIcons() { screen_.Repaint(kSideIconLayer); }

void SessionEngineBridge::RepaintBoardAndSides() { screen_.Repaint(kPiecesLayer); }

void SessionEngineBridge::DialogueLogChanged(const std::string& log) {
    if (dialogueLogChanged) dialogueLogChanged(log);
}

void SessionEngineBridge::SetStatusLine(const std::string& text) { screen_.StatusText(text); }

void SessionEngineBridge::AnalysisChanged() {
    if (analysisChanged) analysisChanged();
}

void SessionEngineBridge::EnableOfferButton(EngineOffer offer, const std::string& /*caption*/) {
    // The session owns the button and the PendingOffer its press reads.
    if (session_) session_->SetPendingOffer(offer);
}

void SessionEngineBridge::StartResultTimer() {
    if (startResultTimer) startResultTimer();
}

// ---------------------------------------------------------------- timers

void SessionEngineBridge::StartTimer(EngineTimer timer, int intervalMs) {
    const int i = TimerIndex(timer);
    if (timerActive_[i]) return;  // a running timer keeps its start
    const bool repeat = timer == EngineTimer::OutputPoll;
    if (hurry) intervalMs = repeat ? 1 : 0;
    timerActive_[i] = true;
    timerIds_[i] = scheduler_.Start(intervalMs, repeat, [this, timer] { FireTimer(timer); });
}

void SessionEngineBridge::StopTimer(EngineTimer timer) {
    const int i = TimerIndex(timer);
    if (!timerActive_[i]) return;
    timerActive_[i] = false;
    scheduler_.Stop(timerIds_[i]);
}

bool SessionEngineBridge::TimerActive(EngineTimer timer) { return timerActive_[TimerIndex(timer)]; }

void SessionEngineBridge::FireTimer(EngineTimer timer) {
    // The scheduler has already dropped a one-shot timer.
    if (timer != EngineTimer::OutputPoll) timerActive_[TimerIndex(timer)] = false;
    // A new search begins only when the last one is over, stale answer and all.
    if (timer == EngineTimer::SearchStart) {
        if (!play_->EngineBusy()) staleSearch_ = false;
        searchPosition_ = PositionShown();  // the position the search is about to be asked for
    }
    play_->OnTimer(timer);
}

// ---------------------------------------------------------------- the game

bool SessionEngineBridge::ClockRunning() { return Record().clockRunning; }
PlayMode SessionEngineBridge::CurrentPlayMode() { return session_ ? session_->playMode : PlayMode::None; }
int SessionEngineBridge::Notation() { return Record().notationFormat; }
const RulesBoard& SessionEngineBridge::Board() { return Record().board; }

std::vector<PlyInfo> SessionEngineBridge::PliesToCursor() {
    const GameRecord& r = Record();
    std::vector<PlyInfo> plies;
    plies.reserve(static_cast<size_t>(r.cursor) + 1);
    for (int i = 0; i <= r.cursor; ++i) {
        const PlyRecord& ply = r.plies[i];
        plies.push_back({ply.move, i == 0 || ply.capture != 0, ply.fen.str()});
    }
    return plies;
}

int SessionEngineBridge::RoundCounter() { return Record().roundCounter; }
GameResult SessionEngineBridge::Result() { return Record().Result; }
void SessionEngineBridge::SetResult(GameResult result) { Record().Result = result; }
void SessionEngineBridge::RefreshTitleComment() { screen_.RepaintTitlePanel(); }

std::string SessionEngineBridge::PositionShown() const {
    const GameRecord& r = Record();
    return CchessBoard2Fen(r.board) + " " + std::to_string(r.cursor) + " " + std::to_string(r.lineEndIndex);
}

bool SessionEngineBridge::ApplyEngineMove(Move move) {
    if (!session_) return false;
    // A move found for another position than the one shown now (the player navigated, moved or
    // started a new game meanwhile) is dropped like a refused one; the turn check asks again.
    const bool moved = !searchPosition_.empty() && searchPosition_ != PositionShown();
    searchPosition_.clear();
    if (staleSearch_ || moved) {
        staleSearch_ = false;
        ++staleDropped_;
        return false;
    }
    applyingEngineMove_ = true;
    const bool made = session_->ApplyMove(move, true, true);
    applyingEngineMove_ = false;
    if (made) {
        ++movesPlayed_;
        lastMove_ = move;
    } else {
        ++movesRefused_;
    }
    return made;
}

bool SessionEngineBridge::MoveShowing() { return session_ && session_->moveShowing(); }

void SessionEngineBridge::WhenMoveShown(std::function<void()> then) {
    if (session_) session_->AfterMoveShown(std::move(then));
    else then();
}

void SessionEngineBridge::PushSnapshot() {
    if (session_) session_->PushSnapshot();
}

void SessionEngineBridge::GameOver(const std::string& cue, const std::string& text) {
    // The session's GameOver clears the side flags and calls ClearBusyCount, which ends engine
    // play for the game; it is called here too in case the session was given other hooks.
    if (session_) session_->GameOver(cue, text);
    play_->OnGameOver();
}

bool SessionEngineBridge::BookOption() { return bookOption && bookOption(); }
BookProbe SessionEngineBridge::ProbeBook() { return probeBook ? probeBook() : BookProbe{}; }

// ---------------------------------------------------------------- sides

void SessionEngineBridge::SetSideLevels(int redLevel, int blackLevel) {
    GameRecord& r = Record();
    r.redLevel = redLevel;
    r.blackLevel = blackLevel;
    screen_.Repaint(kSideIconLayer);
}

void SessionEngineBridge::SetSidePlayer(Side colour, const std::string& name, int level) {
    GameRecord& r = Record();
    (colour == Side::Red ? r.Red : r.Black) = name;
    (colour == Side::Red ? r.redLevel : r.blackLevel) = level;
}

std::string SessionEngineBridge::PlayerName() {
    std::string name = session_ && session_->hooks().playerName ? session_->hooks().playerName() : std::string();
    if (!name.empty()) return name;
    return base::OsUserName();
}

void SessionEngineBridge::StartGameClock() {
    GameRecord& r = Record();
    r.turnStartTick = static_cast<int32_t>(clock_.NowMs());
    // A finished game keeps its clocks still: no engine moves in it, so nothing would stop them.
    if (r.Result != GameResult::Unknown) return;
    r.clockRunning = true;
    if (session_) session_->StartGameTick();
}

// ---------------------------------------------------------------- the training modes' engine

std::string ChooseTrainingEngine(EnginePlay& play) {
    const EngineSlot& main = play.Slot(0);
    if (main.Loaded() && main.displayName.find(kTrainingEngine) != std::string::npos) return {};
    if (play.EngineBusy()) return {};
    EngineMenus menus;
    加载引擎菜单(menus, play.EngineFolder(), play.rememberedMainEngine);
    int item = 0;
    for (size_t i = 1; i < menus.main.size() && item == 0; ++i)
        if (menus.main[i].caption.find(kTrainingEngine) != std::string::npos ||
            menus.main[i].folder.find(kTrainingEngine) != std::string::npos)
            item = static_cast<int>(i);
    if (item == 0 && main.Loaded()) return {};
    if (item == 0 && menus.main.size() > 1) item = 1;
    if (item == 0 || !play.ChooseMainEngine(menus, item)) return {};
    return play.rememberedMainEngine;
}

}  // namespace desk
