#pragma once
// The main window of chessdesk: a drawn frame (caption, toolbar strip, tip bar) around the
// client area, which holds the board picture at the left and, by main function (PlayMode), a
// panel at the top of a right-hand column, the move list below it and, when debugging engines,
// the analysis panel under the board. Start-up (the load and the start-up timer) and shutdown
// (the close) run in their fixed order (startup.cpp).
//
// Every menu is a pop-up: the main menu comes from the caption's menu button and from right
// clicks; the toolbar's sixteen commands pop up parts of it or run their command.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QRect>
#include <QSize>

#include "app/game_session.h"
#include "app/interfaces.h"
#include "training/achievements.h"
#include "training/settings_record.h"
#include "book/book_lookup.h"
#include "engine/engine.h"
#include "records/record_files.h"
#include "ui/frame.h"
#include "ui/main_menu.h"
#include "ui/qt_scheduler.h"
#include "ui/qt_screen.h"
#include "ui/sound.h"

class QMenu;
class QTextBrowser;

namespace desk {
class AnalysisEntrySink;
class OpeningBook;
class RecordFiles;
class SessionEngineBridge;
}

namespace desk::ui {

class AnalysisPanel;
class BoardWidget;
class CommentEditorWindow;
class MainMenu;
class MoveListPanel;
class PanelWidget;
class QtRecordFileUi;
class TitlePanel;

// Where the parts of the client area lie for a client size W x H (pixels).
struct WindowLayout {
    QRect board;      // the board picture
    QRect topPanel;   // the mode's panel at the top of the right column (empty on the start page)
    QRect moveList;   // the move list panel (empty on the start page)
    QRect analysis;   // the analysis panel (mode 5 only)
    QRect webStrip;   // the web strip of the start page (when shown)
    int commentBoxHeight = 0;  // the comment box of the title and comment panel (modes 3 and 5)
};
// The height of the top panel of the right column for a PlayMode, and of its comment box.
int TopPanelHeight(int playMode);
int CommentBoxHeight(int playMode);
WindowLayout ComputeWindowLayout(QSize client, int playMode, bool startPage, bool webStripShown);

// How a start-up ended.
enum class StartupOutcome { NotRun, Running, MissingBoard, MissingPieces };

class MainWindow : public SkinnedFrame {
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
    BoardWidget& board() { return *board_; }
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
    // A start page tile chosen (1..6): the save question, then the main function.
    void ChooseStartTile(int tile);
    // 更多功能: back to the start page.
    void ShowStartPage();
    void StartGameTick();
    void StopGameTick();
    // One run of the 100 ms game tick.
    void GameTick();
    // Toolbar command n (1..16), as the frame raises it.
    void ToolbarCommand(int n);
    // The main pop-up menu at a global position (nothing on the start page).
    void PopupMainMenu(QPoint global);
    void NewGame(int item);
    void OpenRecordCommand();
    void SaveRecordCommand();
    void FlipBoard();
    void Undo();
    void Redo();
    // Files dropped on the board picture: the first supported one opens.
    void DropFiles(const std::vector<std::string>& files);
    // The start page's tile under a point of the board picture (0 none, 1..6).
    int StartTileAt(QPoint p) const;
    // Lays the client area out again (runs on every size change and mode change).
    void Layout();
    WindowLayout currentLayout() const { return layout_; }

    // ---- Panels and menus, for tests ----
    QWidget* client() const { return client_; }
    QWidget* topPanel(int playMode) const;
    MoveListPanel* moveListPanel() const { return moveListPanel_; }
    TitlePanel* titlePanel() const { return titlePanel_; }
    AnalysisPanel* analysisPanel() const { return analysisPanel_; }
    CommentEditorWindow* commentEditor() const { return commentEditor_; }
    MainMenu& menus() { return *menu_; }
    QTextBrowser* webStrip() const { return webStrip_; }
    QMenu* mainMenu() const;
    // Tests stand in for the file dialogs (an empty function keeps the real dialog).
    using OpenDialog = std::function<std::vector<std::string>(const std::vector<FileFilter>& filters)>;
    using SaveDialog = std::function<RecordFileUi::SaveChoice(const std::vector<FileFilter>& filters,
                                                              const std::string& folder, const std::string& fileName)>;
    void ReplaceFileDialogs(OpenDialog open, SaveDialog save);
    // A test stands in for the pop-up of a menu (the menu and where it would pop up).
    std::function<void(QMenu* menu, QPoint global)> popupOverride;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWidgets();
    void BuildMenus();
    void BuildPanels();
    // Every panel of the client area (right column, analysis, the mode placeholders).
    std::vector<PanelWidget*> Panels() const;
    // 加载引擎菜单, 加载开局菜单 and 加载音效菜单, run before a menu that shows their lists pops up.
    void LoadMenuLists();
    // The menu items: settings the menu changed, and commands.
    void MenuChanged(MenuCommand command);
    void MenuCommandChosen(MenuCommand command, int index);
    void OpenWebPage(const char* address);
    void CheckForUpdate();
    void RefreshMoveListPanel(bool keepScroll);
    void RefreshTitlePanel();
    void SetCommentBoxHeight(int height);
    void StartWebStrip();
    void WireBoard();
    void WireFrame();
    void ApplyViewOptions();
    void UpdateWindowTitle();
    void RefreshPanels();
    // BookStats on the shown position (the refreshBook hook); ShownBookMoves the moves of the
    // first eight candidates for the hint arrows, looked up again when the position changed.
    void RefreshBook();
    std::vector<Move> ShownBookMoves();
    // The window background (skin) under a rectangle of the client area; null without a skin.
    QImage SkinUnder(QRect rect);
    QImage SkinUnderBoard(QSize size);
    // The skin under a panel of the client area; null without a skin.
    QImage PanelBackground(const QWidget* panel);
    void LoadSkin();
    void LeaveStartPage();
    void PaintStartPage(QPainter& painter, QSize size);
    void StartPageMouse(int kind, QPoint position, Qt::MouseButton button);
    void CheckWebStrip();
    void SetTipBar(const QString& text, Rgb colour);
    void Popup(QMenu* menu, QPoint global);
    // A menu item whose function this window does not offer (yet): says so.
    void NotAvailable(const std::string& what);
    bool AskToKeepRecord();  // true: stop (keep running)

    std::filesystem::path programDir_;
    SettingsRecord settings_;
    SettingsFileCheck settingsCheck_;  // what the load found in the settings file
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
    QWidget* client_ = nullptr;
    BoardWidget* board_ = nullptr;
    std::array<PanelWidget*, 6> modePanels_{};  // modes 0, 1, 2 and 4 (3 and 5 use the title panel)
    TitlePanel* titlePanel_ = nullptr;
    MoveListPanel* moveListPanel_ = nullptr;
    AnalysisPanel* analysisPanel_ = nullptr;
    CommentEditorWindow* commentEditor_ = nullptr;
    QTextBrowser* webStrip_ = nullptr;
    EngineMenus engineMenus_;
    BookMenu bookMenu_;
    std::unique_ptr<MainMenu> menu_;
    std::array<RankingSet, 2> rankings_{};
    AchievementCounters countersAtStart_{};
    StartupOutcome outcome_ = StartupOutcome::NotRun;
    WindowLayout layout_;
    bool startPageShown_ = false;
    bool layoutSuspended_ = false;
    int startHover_ = 0;
    bool startPressed_ = false;
    int startTipIndex_ = 0;
    int gameTick_ = 0;
    int startupTimer_ = 0;
    int webTimer_ = 0;
    int webRequests_ = 0;
    bool webShown_ = false;
    bool shutDown_ = false;
    bool panelRefreshPending_ = false;
};

}  // namespace desk::ui
