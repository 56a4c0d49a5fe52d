#pragma once
// The main window of chessdesk: the board picture in the middle, the move list at the right, the
// tip bar at the bottom and the menus; start-up (the load and the start-up timer) and shutdown
// (the close) in their fixed order.
//
// The frame (caption, menu bar, status bar) is a plain QMainWindow for now; everything the
// studio does lives in the central widget and in the actions, so a drawn frame can replace the
// QMainWindow decorations without touching them.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QMainWindow>

#include "app/game_session.h"
#include "app/interfaces.h"
#include "training/achievements.h"
#include "training/settings_record.h"
#include "ui/qt_scheduler.h"
#include "ui/qt_screen.h"
#include "ui/sound.h"

class QLabel;
class QListWidget;
class QMenu;
class QToolBar;

namespace desk {
class AnalysisEntrySink;
class OpeningBook;
class RecordFiles;
class SessionEngineBridge;
}

namespace desk::ui {

class BoardView;
class QtRecordFileUi;

// How a start-up ended.
enum class StartupOutcome { NotRun, Running, MissingBoard, MissingPieces };

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The main window load: reads the settings record from the program folder and sizes the
    // window. With startTimer the start-up timer fires 10 ms later; tests run RunStartup
    // themselves.
    explicit MainWindow(std::filesystem::path programDir, bool startTimer = true, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up timer's steps. Returns how it ended; a missing image has already shown its
    // message and closed the window (through Shutdown).
    StartupOutcome RunStartup();
    // The shutdown; false when the user kept the program running (the save question was
    // cancelled). Runs once; later calls return true.
    bool Shutdown();
    bool shutDown() const { return shutDown_; }

    // ---- The parts, for the front end and for tests ----
    const std::filesystem::path& programDir() const { return programDir_; }
    SettingsRecord& settings() { return settings_; }
    GameSession& session() { return *session_; }
    BoardView& board() { return *board_; }
    SoundPlayer& sound() { return sound_; }
    QtScreen& screen() { return screen_; }
    QtScheduler& scheduler() { return scheduler_; }
    RecordFiles* records() { return records_.get(); }
    SessionEngineBridge& engines() { return *bridge_; }
    OpeningBook& book() { return *book_; }
    // The book lines of the shown position (best last), as BookStats left them.
    const std::vector<std::string>& bookEntries() const;
    StartupOutcome startupOutcome() const { return outcome_; }
    bool startPageShown() const { return startPageShown_; }
    bool gameTickRunning() const { return gameTick_ != 0; }
    QString tipBarText() const;
    std::filesystem::path SettingsPath() const;

    // ---- Commands ----
    // SelectPlayMode(mode 0..5).
    void SelectPlayMode(int mode);
    // Leaves the start page for a main function (a tile was chosen).
    void ChooseStartTile(int tile);
    // 更多功能: back to the start page.
    void ShowStartPage();
    void StartGameTick();
    void StopGameTick();
    void NewGame(int item);
    void OpenRecordCommand();
    void SaveRecordCommand();
    void FlipBoard();
    void Undo();
    void Redo();
    // The start page's tile under a point of the board picture (0 none, 1..6).
    int StartTileAt(QPoint p) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildWidgets();
    void BuildMenus();
    void BuildToolBar();
    void WireBoard();
    void ApplyViewOptions();
    void UpdateWindowTitle();
    void RefreshMoveList();
    // BookStats on the shown position (the refreshBook hook); ShownBookMoves the moves of the
    // first eight candidates for the hint arrows, looked up again when the position changed.
    void RefreshBook();
    std::vector<Move> ShownBookMoves();
    // The window background (skin) under the board picture; null without a skin.
    QImage SkinUnderBoard(QSize size);
    void LoadSkin();
    void Layout();
    void GameTick();
    void PaintStartPage(QPainter& painter, QSize size);
    void StartPageMouse(int kind, QPoint position, Qt::MouseButton button);
    void SetTipBar(const QString& text, Rgb colour);
    bool AskToKeepRecord();  // true: stop (keep running)

    std::filesystem::path programDir_;
    SettingsRecord settings_;
    SoundPlayer sound_;
    QtScheduler scheduler_;
    SystemClock clock_;
    QtScreen screen_;
    std::unique_ptr<OpeningClassifier> classifier_;
    std::unique_ptr<SessionEngineBridge> bridge_;
    std::unique_ptr<OpeningBook> book_;
    std::unique_ptr<AnalysisEntrySink> bookSink_;
    uint64_t bookKey_ = 0;     // the position BookStats last ran on
    bool bookKeyValid_ = false;
    QImage skin_;              // the skin as loaded
    QImage scaledSkin_;        // the skin at the window size
    std::unique_ptr<GameSession> session_;
    std::unique_ptr<QtRecordFileUi> recordUi_;
    std::unique_ptr<RecordFiles> records_;
    BoardView* board_ = nullptr;
    QListWidget* moveList_ = nullptr;
    QWidget* rightColumn_ = nullptr;
    QLabel* tipBar_ = nullptr;
    QLabel* recordTitle_ = nullptr;
    QMenu* newGameMenu_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    std::array<RankingSet, 2> rankings_{};
    AchievementCounters countersAtStart_{};
    StartupOutcome outcome_ = StartupOutcome::NotRun;
    bool startPageShown_ = false;
    int startHover_ = 0;
    bool startPressed_ = false;
    int startTipIndex_ = 0;
    int gameTick_ = 0;
    int startupTimer_ = 0;
    bool shutDown_ = false;
    bool refreshingList_ = false;
    bool listRefreshPending_ = false;
};

}  // namespace desk::ui
