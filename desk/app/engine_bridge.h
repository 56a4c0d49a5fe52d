#pragma once
// The wiring between the game session and engine play. One object is both sides of the link:
// the EngineHost that EnginePlay borrows (the session's record, its moves and rulings, the
// screen, the session's clock and scheduler as the engine timers) and the EngineHooks the
// session calls (busy, searching, stop, new-game commands, levels, the game tick's engine step).
//
// Construction order: the bridge first (it needs no session yet), then the GameSession with the
// bridge as its EngineHooks, then Attach. Nothing reaches the session before Attach.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/game_session.h"
#include "app/interfaces.h"
#include "engine/engine.h"

namespace desk {

class SessionEngineBridge final : public EngineHost, public EngineHooks {
public:
    // screen, clock and scheduler must outlive the bridge. engineFolder is the folder "引擎".
    SessionEngineBridge(Screen& screen, Clock& clock, Scheduler& scheduler, std::filesystem::path engineFolder);
    ~SessionEngineBridge() override;
    SessionEngineBridge(const SessionEngineBridge&) = delete;
    SessionEngineBridge& operator=(const SessionEngineBridge&) = delete;

    void Attach(GameSession& session);
    // Stops the engine timers, closes the engines and lets go of the session. Call it before
    // the session dies when the bridge outlives it; the destructor does it too.
    void Detach();
    EnginePlay& play() { return *play_; }
    const EnginePlay& play() const { return *play_; }

    // ---- links to other subsystems, each optional ----
    // The book option and the book probe (BookStats on the shown position, then the statistics
    // text and the candidates best first). Without them no book move is played.
    std::function<bool()> bookOption;
    std::function<BookProbe()> probeBook;
    // 显示分析: the analysis panel is to be redrawn from play().AnalysisEntries().
    std::function<void()> analysisChanged;
    // The engine console's log box.
    std::function<void(const std::string& log)> dialogueLogChanged;
    // After an engine move ended the game: the result-handling timer of the training modes.
    std::function<void()> startResultTimer;
    // Lets window events run during the long waits (handshake, "bye").
    std::function<void()> pumpEvents;
    // A pause during the long waits. By default a real sleep; a test on a hand-driven clock
    // advances its clock here.
    std::function<void(int ms)> sleep;
    // True while the start screen is shown (engine notices are held back then).
    std::function<bool()> startScreenShown;

    // With hurry set the one-shot engine timers (search start, engine move) fire at once and the
    // output poll every millisecond: for programs where nobody watches the board.
    bool hurry = false;

    // ---- what was played, for callers without a window ----
    int engineMovesPlayed() const { return movesPlayed_; }
    int engineMovesRefused() const { return movesRefused_; }
    int staleMovesDropped() const { return staleDropped_; }
    Move lastEngineMove() const { return lastMove_; }

    // ---- commands that change who plays (the session's side flags, which engine play uses) ----
    void ToggleSide(Side colour);
    // Gives the colours to engines directly (a new human-versus-computer game, a puzzle).
    void SetSides(const EngineSides& sides);
    // The engine part of entering a main function: the session's PlayMode, then EnterPlayMode.
    void EnterPlayMode(PlayMode playMode);
    // The engine turn check now, outside the game tick (used by hurried console loops).
    void TurnCheckNow();
    // A colour was handed back to the player on the board: the search is stopped and a pending
    // search start dropped. Only that colour's flags changed (the board set them in the
    // session); the other colour stays with its engine.
    void StopForSideChange();

    // ---- EngineHooks ----
    bool Busy() const override;
    bool Searching() const override;
    bool MainLoaded() const override;
    void StopSearch() override;
    void SendNewGameCommands() override;
    void ClearBusyCount() override;
    void CancelSearchStart() override;
    int MainLevel() const override;
    int SecondaryLevel() const override;
    void ClockTick() override;

    // ---- EngineHost ----
    int64_t TickMs() override;
    void SleepMs(int ms) override;
    void PumpEvents() override;
    TimeOfDay Now() override;
    void Notice(const std::string& text) override;
    void WarningBox(const std::string& text) override;
    bool StartScreenShown() override;
    void RefreshWindowTitle() override;
    void RepaintSideIcons() override;
    void RepaintBoardAndSides() override;
    void DialogueLogChanged(const std::string& log) override;
    void SetStatusLine(const std::string& text) override;
    void AnalysisChanged() override;
    void EnableOfferButton(EngineOffer offer, const std::string& caption) override;
    void StartResultTimer() override;
    void StartTimer(EngineTimer timer, int intervalMs) override;
    void StopTimer(EngineTimer timer) override;
    bool TimerActive(EngineTimer timer) override;
    bool ClockRunning() override;
    PlayMode CurrentPlayMode() override;
    int Notation() override;
    const RulesBoard& Board() override;
    std::vector<PlyInfo> PliesToCursor() override;
    int RoundCounter() override;
    GameResult Result() override;
    void SetResult(GameResult result) override;
    void RefreshTitleComment() override;
    bool ApplyEngineMove(Move move) override;
    bool MoveShowing() override;
    void WhenMoveShown(std::function<void()> then) override;
    void PushSnapshot() override;
    void GameOver(const std::string& cue, const std::string& text) override;
    bool BookOption() override;
    BookProbe ProbeBook() override;
    void SetSideLevels(int redLevel, int blackLevel) override;
    void SetSidePlayer(Side colour, const std::string& name, int level) override;
    std::string PlayerName() override;
    void StartGameClock() override;
    EngineSides* SideFlags() override;

private:
    static constexpr int kTimerCount = 3;
    static int TimerIndex(EngineTimer timer) { return static_cast<int>(timer); }
    void FireTimer(EngineTimer timer);
    const GameRecord& Record() const;
    GameRecord& Record();
    std::string PositionShown() const;  // board, cursor and line end

    Screen& screen_;
    Clock& clock_;
    Scheduler& scheduler_;
    GameSession* session_ = nullptr;
    GameRecord emptyRecord_;  // read before Attach
    std::unique_ptr<EnginePlay> play_;
    int timerIds_[kTimerCount] = {0, 0, 0};
    bool timerActive_[kTimerCount] = {false, false, false};

    // A search whose position the session changed under it (a move made, a new game, a
    // deleted tail) or that the player navigated away from answers for a position that is no
    // longer shown: its move is dropped.
    bool staleSearch_ = false;
    std::string searchPosition_;  // PositionShown when the search started; empty: unknown
    bool applyingEngineMove_ = false;
    int movesPlayed_ = 0;
    int movesRefused_ = 0;
    int staleDropped_ = 0;
    Move lastMove_ = 0;
};

// The engine the training modes prefer, and what they say when no engine can play.
inline constexpr std::string_view kTrainingEngine = "象眼3.1";
inline constexpr std::string_view kNoEngineNotice = "找不到可以使用的引擎，请重装本软件";

// The main engine of a training mode: an engine of the folder whose menu caption or folder name
// holds kTrainingEngine is loaded unless the main slot already holds one; without such an
// engine the loaded one plays on, and only an empty slot takes the folder's first engine.
// Nothing is loaded while an engine is busy. Returns the file of a newly chosen engine, empty
// when none was chosen.
std::string ChooseTrainingEngine(EnginePlay& play);

}  // namespace desk
