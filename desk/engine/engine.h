#pragma once
// Engine play: the two engine slots, loading and closing engines, the UCCI/UCI dialogue, the
// search cycle (turn check, search request, output poll, engine move), strength levels and
// the engine-against-engine side assignment.
//
// Everything runs on the window thread. The application owns the game, the screen and the
// timers, and lends them through EngineHost; this module owns the engine state.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/game_result.h"
#include "core/rules.h"
#include "engine/analysis.h"
#include "engine/engine_sides.h"
#include "engine/levels.h"
#include "engine/pipe.h"
#include "engine/play_mode.h"
#include "engine/position.h"
#include "engine/protocol.h"

namespace desk {

// What the output poll of a search has read: nothing final yet, a "bestmove" (its move is played
// once the engine falls silent), or "nobestmove" / "readyok" (the search ends without a move).
enum class EnginePollState { Reading, MoveGiven, NoMove };

// The program's event timers this module uses. The host runs them and calls
// EnginePlay::OnTimer when one fires.
enum class EngineTimer {
    SearchStart,  // one shot, 500 ms: a turn check becomes a search request
    OutputPoll,   // every 10 ms while a search runs: one engine line per tick
    EngineMove,   // one shot, variable: the chosen move is played
};

struct TimeOfDay {
    int hour = 0, minute = 0, second = 0, centisecond = 0;
};
// The local time of day now, to the hundredth of a second.
TimeOfDay LocalTimeOfDay();

// What the book offers for the current position.
struct BookProbe {
    std::string statistics;        // the book panel's text; empty when the book knows nothing
    std::vector<Move> candidates;  // best first
};

// What engine play needs from the rest of the program. The application implements it over
// the game record, the main window and its timers; tests implement it with fakes.
class EngineHost {
public:
    virtual ~EngineHost() = default;

    // ---- time ----
    virtual int64_t TickMs() = 0;      // a millisecond counter
    virtual void SleepMs(int ms) = 0;  // a pause inside the long waits (handshake, "bye")
    virtual void PumpEvents() = 0;     // lets pending window events run during long waits
    virtual TimeOfDay Now() = 0;       // for the time stamps of the dialogue log
    // A random number in [0, 1). By default drawn from a generator reseeded from the clock.
    virtual double Random();

    // ---- screen ----
    virtual void Notice(const std::string& text) = 0;      // a tip: 3000 ms, blue
    virtual void WarningBox(const std::string& text) = 0;  // warning icon, OK button
    virtual bool StartScreenShown() { return false; }      // notices are held back then
    virtual void RefreshWindowTitle() {}
    virtual void RepaintSideIcons() {}
    virtual void RepaintBoardAndSides() {}
    virtual void DialogueLogChanged(const std::string& /*log*/) {}  // the console's log box
    virtual void SetStatusLine(const std::string& /*text*/) {}
    virtual void AnalysisChanged() {}  // redraw the analysis panel (显示分析)
    // The engine offered a draw or resigned with its move: the 和局 button is enabled with
    // "和局" or "胜利". The host keeps the offer its press answers.
    virtual void EnableOfferButton(EngineOffer /*offer*/, const std::string& /*caption*/) {}
    virtual void StartResultTimer() {}  // after an engine move ended the game, unless running

    // ---- timers ----
    virtual void StartTimer(EngineTimer timer, int intervalMs) = 0;  // a running timer keeps its start
    virtual void StopTimer(EngineTimer timer) = 0;
    virtual bool TimerActive(EngineTimer timer) = 0;

    // ---- the game ----
    virtual bool ClockRunning() = 0;
    virtual PlayMode CurrentPlayMode() = 0;
    virtual int Notation() { return kNotationChinese; }  // 记谱格式
    virtual const RulesBoard& Board() = 0;               // the shown position
    virtual std::vector<PlyInfo> PliesToCursor() = 0;    // entries 0..cursor of the current line
    virtual int RoundCounter() = 0;
    virtual GameResult Result() = 0;
    virtual void SetResult(GameResult result) = 0;
    virtual void RefreshTitleComment() {}  // 显示标题评注
    // ApplyMove(move, announce, byEngine); true when the move was legal and recorded.
    virtual bool ApplyEngineMove(Move move) = 0;
    // True while a move is being animated or spoken: no search starts meanwhile.
    virtual bool MoveShowing() { return false; }
    // Runs `then` once the move being shown has finished (its announcements and rulings
    // included), or at once when none is.
    virtual void WhenMoveShown(std::function<void()> then) { then(); }
    virtual void PushSnapshot() = 0;
    // GameOver(cue, text). It must call EnginePlay::OnGameOver.
    virtual void GameOver(const std::string& cue, const std::string& text) = 0;
    virtual bool BookOption() { return false; }
    virtual BookProbe ProbeBook() { return {}; }

    // ---- sides ----
    virtual void SetSideLevels(int redLevel, int blackLevel) = 0;  // redLevel / blackLevel of the record
    // A colour changes hands: its player name and level in the record.
    virtual void SetSidePlayer(Side colour, const std::string& name, int level) = 0;
    virtual std::string PlayerName() { return {}; }
    virtual void StartGameClock() {}  // turnStartTick = now, clockRunning = true
    // Which engine plays which colour. A host that keeps the flags with its game (the game
    // session) gives them here; without (null) engine play keeps its own.
    virtual EngineSides* SideFlags() { return nullptr; }
    virtual int LogicalProcessors();

    // ---- engine programs ----
    // Starts the engine program at `path` (working folder: its own folder); nothing when it
    // cannot be started. By default an EnginePipe.
    virtual std::unique_ptr<EngineLink> OpenEngine(const std::filesystem::path& path);
};

struct EngineSlot {
    std::string engineFile;   // "folder\file" below the engine folder; empty = no engine
    std::string displayName;  // the folder part; kept after the engine is closed
    EngineProtocol protocol = EngineProtocol::UCI;
    std::unique_ptr<EngineLink> link;
    std::string name, version, copyright, author, user;  // from the "id ..." lines
    std::string optionLines;                             // every "option..." line followed by "|"
    int level = 0;

    bool Loaded() const { return !engineFile.empty(); }
};

// One item of the engine menus of the 电脑 menu. Item 0 of each list is "没有引擎".
struct EngineMenuItem {
    std::string caption;  // the folder name in upper case
    std::string folder;   // the folder name as it is on disk
    bool enabled = true;
    bool checked = false;
};
struct EngineMenus {
    std::vector<EngineMenuItem> main{{"没有引擎", "", true, false}};       // 选则电脑引擎(下棋机器人)
    std::vector<EngineMenuItem> secondary{{"没有引擎", "", true, false}};  // 选则2号电脑引擎(用于2引擎PK)
};

inline constexpr const char* kEngineBusyNotice = "引擎正在思考下棋中，请先停止它";
inline constexpr const char* kDefaultRememberedEngine = "旋风6.2版\\cyclone.exe";
inline constexpr int kHandshakeSilenceMs = 15000;    // no answer and no line for this long: give up
inline constexpr int kUciFallbackMs = 1000;          // "uci" follows "ucci" after this without "ucciok"
inline constexpr int kHandshakeHardLimitMs = 60000;  // even an engine that never stops talking
inline constexpr int kByeWaitMs = 1000;

// The engine file of `folder`/`remembered` when that exists; otherwise "sub\file" for the first
// sub-folder (sorted by name) holding an executable, its first executable (sorted by name);
// otherwise empty text.
std::string 查找引擎(const std::filesystem::path& folder, const std::string& remembered);
// The first executable (GetAppType 3) in a folder, sorted by name; empty when none.
std::string FirstEngineFile(const std::filesystem::path& folder);
// Fills both engine lists once (while the main list holds only "没有引擎").
void 加载引擎菜单(EngineMenus& menus, const std::filesystem::path& engineFolder, const std::string& remembered);

// The full path of an engine file ("folder\file") below the engine folder.
std::filesystem::path EnginePath(const std::filesystem::path& engineFolder, const std::string& engineFile);

// True for an engine file that names a file below the engine folder (no absolute path, no
// ".." step): a settings file cannot make the program start something elsewhere.
bool EngineFileInsideFolder(const std::string& engineFile);

// The warning box text for an engine file that could not be loaded.
std::string LoadFailureText(const std::string& engineFile);

class EnginePlay {
public:
    EnginePlay(EngineHost& host, std::filesystem::path engineFolder);
    ~EnginePlay();
    EnginePlay(const EnginePlay&) = delete;
    EnginePlay& operator=(const EnginePlay&) = delete;

    EngineSlot& Slot(int index) { return slots_.at(static_cast<size_t>(index)); }
    // Which engine plays which colour (the host's flags, else engine play's own).
    EngineSides& Sides();
    const EngineSides& Sides() const;
    bool SlotPlays(int slot, Side colour) const { return Sides().Plays(slot, colour); }
    const EngineSlot& Slot(int index) const { return slots_.at(static_cast<size_t>(index)); }
    const std::filesystem::path& EngineFolder() const { return engineFolder_; }

    // ---- processes and protocol ----
    bool LoadEngine(const std::string& engineFile, int slot, bool verbose);
    void CloseEngine(int slot);
    void StopThinking();
    void SendCommand(const std::string& line, int slot);
    void LogEngineLine(const std::string& line, int slot);
    void SendNewGameCommands();
    // Hash table and threads commands in the slot's dialect.
    void SendHashAndThreads(int slot);
    bool Loading() const { return loading_; }
    // A search runs, its output is being read, or an engine move waits for its delay or is
    // being shown.
    bool EngineBusy();
    // A search's output is being read (by PollTick): no one else may read the engines' lines now.
    bool ReadingSearchOutput() { return host_.TimerActive(EngineTimer::OutputPoll); }

    // Menu choices. False (with the busy notice) while an engine is busy.
    bool ChooseMainEngine(EngineMenus& menus, int item);
    bool ChooseSecondaryEngine(EngineMenus& menus, int item);
    // Start-up: find and load the main engine when the main slot is empty.
    void LoadStartupEngine();

    // The engine console's dialogue log; kept only while the console is open.
    void SetConsoleOpen(bool open);
    bool ConsoleOpen() const { return consoleOpen_; }
    const std::string& DialogueLog() const { return log_; }

    // ---- the search cycle ----
    // The game tick (every 100 ms while the game clock runs).
    void EngineTurnCheck();
    void OnTimer(EngineTimer timer);
    void SearchRequest(int slot);
    // 走 (move now): a running search is told to stop; the move it answers with is played as
    // usual. Nothing happens when no search runs.
    void MoveNow();
    // A search start that has not fired yet is dropped (the position or the sides changed);
    // the next turn check starts a new one if an engine is to move.
    void CancelSearchStart();
    // GameOver: no search, no engine plays any colour.
    void OnGameOver();

    const std::vector<std::string>& AnalysisEntries() const { return analysis_.Entries(); }
    // The position the entries of the last engine search were read against.
    const RulesBoard& AnalysisBoard() const { return analysis_.Board(); }
    // BookStats: the book lines of the shown position replace the entries (best last).
    void ReplaceAnalysisEntries(std::vector<std::string> entries) { analysis_.ReplaceEntries(std::move(entries)); }
    const std::string& SpeedText() const { return analysis_.SpeedText(); }
    const std::string& AllowanceText() const { return allowanceText_; }
    const std::string& BestmoveLine() const { return bestmoveLine_; }
    Move ChosenMove() const { return chosenMove_; }
    EnginePollState PollState() const { return pollState_; }
    int ThinkingSlot() const { return thinkingSlot_; }
    void ClearThinkingSlot() { thinkingSlot_ = 0; }

    int engineMoveDelay = kDefaultMoveDelayMs;  // 引擎走子延迟
    std::string rememberedMainEngine = kDefaultRememberedEngine;

    // ---- levels and sides ----
    void RecomputeSideLevels();
    // The engine effects of entering a main function.
    void EnterPlayMode(PlayMode playMode);
    // 确定 of the level dialog.
    void ApplyLevelDialog(const LevelDialogModel& dialog);
    // A click on a side icon: hands the colour to an engine or back to the human.
    void ToggleSide(Side colour);

private:
    void Notice(const std::string& text);
    void AddLog(const std::string& line, int slot, bool sent);
    void ScheduleEngineMove();
    void PollTick();
    void PlayEngineMove();
    void ReadRepeatedUcciAnswer(int slot, int64_t t0);  // the handshake's tail after a second "ucci"
    std::optional<std::string> ReadHandshakeLine(EngineSlot& s, int& burst);
    // An engine is loading, or a move waits for its delay or is being shown: no search starts.
    bool MoveUnderWay();
    void EngineMoveDone(bool made);  // after ApplyMove (and the showing of the move)
    void ReleaseSlot(int slot);      // closes the pipe and empties the slot, without a dialogue
    void EngineGone(int slot);       // the engine died: its slot is closed with a notice

    EngineHost& host_;
    std::filesystem::path engineFolder_;
    std::array<EngineSlot, 2> slots_;
    EngineSides ownSides_;  // used while the host keeps none
    int thinkingSlot_ = 0;
    bool loading_ = false;

    bool consoleOpen_ = false;
    std::string log_;
    bool lastLogSent_ = false;

    int searchStartSlot_ = 0;
    int64_t searchStart_ = 0;
    Move chosenMove_ = 0;
    std::string bestmoveLine_;
    std::string allowanceText_;
    EnginePollState pollState_ = EnginePollState::Reading;
    bool moveShowing_ = false;  // an engine move is being shown; its last steps follow
    SearchAnalysis analysis_;
};

// The five draw-offer and resignation texts, by the draw mode 0..4.
extern const std::array<const char*, 5> kDrawOfferTexts;
extern const std::array<const char*, 5> kResignTexts;
inline constexpr const char* kDrawOfferStatus =
    "电脑提议【和局】，如果在【人机大站】请点[和局]按钮就会立即和局。如拒绝，则不予理睬";
inline constexpr const char* kResignStatus =
    "电脑认输了，如果在【人机大站】，你接受电脑认输，请点[胜利]按钮。如拒绝，则不予理睬";

// The analysis panel's rows (显示分析): the newest five entries newest first, or, without
// entries, the book statistics line by line; with the scroll bar's value and maximum.
struct AnalysisPanelView {
    std::vector<std::string> rows;
    int scrollValue = 1;
    int scrollMax = 0;
};
AnalysisPanelView AnalysisPanelRows(const std::vector<std::string>& entries, const std::string& bookStatistics);
// The rows shown after the scroll bar moved to `value`.
std::vector<std::string> AnalysisPanelScrolled(const std::vector<std::string>& entries, int value);

}  // namespace desk
