#pragma once
// The application core: the settings record, the game session, the engine bridge, the opening
// book with the book lines of the shown position, the record commands, the achievements read at
// start-up and the 100 ms game tick. This is the one place that puts them together (in this
// order: classifier, bridge, session, Attach, book, record commands) and sets the hooks between
// them. It reaches the screen only through Screen, Scheduler, Clock and RecordFileUi, so the
// window, the command line and tests run the same core.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/interfaces.h"
#include "training/achievements.h"
#include "training/settings_record.h"

namespace desk {

class AnalysisEntrySink;
class Challenges;
class EnginePlay;
class GameSession;
class HumanGame;
class OpeningBook;
class RecordFileUi;
class RecordFiles;
class SessionEngineBridge;
struct BookMenu;
struct EngineMenus;

struct DeskAppSetup {
    // The program folder: the settings file, the record folder 棋谱, the books.
    std::filesystem::path programDir;
    // The folder of the settings file; empty: the program folder.
    std::filesystem::path settingsFolder;
    // The engines' folder (the program folder's "引擎" for the window).
    std::filesystem::path engineFolder;
    // The settings file of the program folder is read (the window); without it the settings
    // record keeps its defaults and nothing is written back.
    bool settingsFile = false;
    // The screen size (twips) the loaded window size is clamped to.
    int32_t screenWidthTwips = 0, screenHeightTwips = 0;
    // The opening book: book moves for engine sides, the book lines and the hint arrows.
    bool openingBook = false;
};

class DeskApp {
public:
    // screen, clock and scheduler must outlive the core; without recordUi there are no record
    // commands (records() is null).
    DeskApp(DeskAppSetup setup, Screen& screen, Clock& clock, Scheduler& scheduler, RecordFileUi* recordUi = nullptr);
    ~DeskApp();
    DeskApp(const DeskApp&) = delete;
    DeskApp& operator=(const DeskApp&) = delete;

    const std::filesystem::path& programDir() const { return setup_.programDir; }
    SettingsRecord& settings() { return settings_; }
    GameSession& session() { return *session_; }
    SessionEngineBridge& engines() { return *bridge_; }
    EnginePlay& play();
    OpeningClassifier& classifier() { return *classifier_; }
    // Null without the book.
    OpeningBook* book() { return book_.get(); }
    // Null without a RecordFileUi.
    RecordFiles* records() { return records_.get(); }
    // 人机大战: the series of games against the main engine.
    HumanGame& human() { return *human_; }
    // The two challenge modes (循序渐进, 过关斩将).
    Challenges& challenges() { return *challenges_; }
    Screen& screen() { return screen_; }
    Clock& clock() { return clock_; }

    // ---- Settings ----
    std::filesystem::path SettingsPath() const;
    // The options that live in the session and the engines: the autoplay interval, the engine's
    // move delay and whether the clock runs in record editing.
    void ApplySettings();
    // The save at program exit (the active book first); a failure is said in a box.
    void SaveSettingsAtExit();
    // The record written now, as it stands, with the furthest level-challenge position: a counted
    // game or the challenges' progress is not lost when the program does not end normally. A
    // failure is said in a tip. Nothing is written without the settings file.
    void SaveSettingsNow();

    // ---- Start-up, in this order around the window's own steps ----
    // First-run defaults, the damaged-settings notice, the active book, the rankings.
    void BeginStartup();
    // The program folder as the working folder, the rule and classifier tables, the empty game
    // and its first undo entry.
    void StartEmptyGame();
    // The main engine (the remembered one, else the first of the engine folder) and the
    // achievement counters the run starts from.
    void FinishStartup();
    // The engines last (the secondary one first).
    void CloseEngines();

    const std::array<RankingSet, 2>& rankings() const { return rankings_; }
    // The board of a kind as it stands (downloads and merges change it) and as it was read at
    // start-up (it marks the movements).
    const RankingBoard& ranking(RankingKind kind) const;
    const RankingBoard& rankingAtStart(RankingKind kind) const;
    // The player's score put into the board of a kind; the ranking file is rewritten when the
    // board changed.
    void MergeRankingScore(RankingKind kind, std::int32_t score);
    // 获取排名 / 更新: a ranking of the kind is asked for. The download belongs to the
    // achievement sync; without it (or when it brings none) the player is told how to get one.
    void RequestRanking(RankingKind kind);
    // The download of the achievement sync for a ranking kind; true when it ran.
    std::function<bool(RankingKind kind)> syncRanking;
    const AchievementCounters& countersAtStart() const { return countersAtStart_; }

    // ---- Main functions ----
    // The record and engine part of SelectPlayMode(mode). True when the board was turned
    // back (human-versus-computer starts unflipped): the view options are to be applied again.
    bool EnterPlayMode(PlayMode mode);
    // 停止引擎思考 (toolbar): the engine plays the move it has (modes 3..5), else a tip says no.
    void MoveNow();
    // The engine and book lists of the menu: a choice from them.
    void ChooseMainEngine(EngineMenus& menus, int index);
    void ChooseSecondaryEngine(EngineMenus& menus, int index);
    void ChooseBook(BookMenu& menu, int index);
    // The display name of the main engine ("" when none is loaded).
    std::string MainEngineName() const;

    // ---- The opening book of the shown position ----
    // BookStats on the shown position (the session's refreshBook hook).
    void RefreshBook();
    // The moves of the first eight candidates for the hint arrows, looked up again when the
    // position changed since the last BookStats.
    std::vector<Move> ShownBookMoves();
    // The book lines of the shown position (best last), as BookStats left them.
    const std::vector<std::string>& bookEntries() const;
    // The book lines changed (the analysis panel shows them).
    std::function<void()> bookChanged;

    // ---- The game tick (every 100 ms while a main function is shown) ----
    void StartGameTick();
    void StopGameTick();
    bool gameTickRunning() const { return gameTick_ != 0; }
    // One run: autoplay, the thinking clocks and the engine's turn, unless tickHeld says the
    // tick is to be skipped now (the start page, a piece being dragged). beforeTick and
    // afterTick run around the session's part (the side icons, the board repaint).
    void GameTick();
    std::function<bool()> tickHeld;
    std::function<void()> beforeTick;
    std::function<void()> afterTick;

private:
    class BookLines;

    DeskAppSetup setup_;
    Screen& screen_;
    Clock& clock_;
    Scheduler& scheduler_;
    SettingsRecord settings_;
    SettingsFileCheck settingsCheck_;
    std::unique_ptr<OpeningClassifier> classifier_;
    std::unique_ptr<SessionEngineBridge> bridge_;
    std::unique_ptr<GameSession> session_;
    std::unique_ptr<OpeningBook> book_;
    std::unique_ptr<BookLines> bookLines_;
    uint64_t bookKey_ = 0;  // the position BookStats last ran on
    bool bookKeyValid_ = false;
    std::unique_ptr<RecordFiles> records_;
    std::unique_ptr<HumanGame> human_;
    std::unique_ptr<Challenges> challenges_;
    std::array<RankingSet, 2> rankings_{};
    AchievementCounters countersAtStart_{};
    int gameTick_ = 0;
};

}  // namespace desk
