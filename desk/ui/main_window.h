#pragma once
// The main window of chessdesk: a view of the application core (DeskApp). A drawn frame
// (caption, toolbar strip, tip bar) around the client area, which holds the board picture at the
// left and, by main function (PlayMode), a panel at the top of a right-hand column, the move list
// below it and, when debugging engines, the analysis panel under the board. Start-up (the load
// and the start-up timer) and shutdown (the close) run in their fixed order (startup.cpp).
//
// Every menu is a pop-up: the main menu comes from the caption's menu button and from right
// clicks; the toolbar's sixteen commands pop up parts of it or run their command
// (menu_dispatch.cpp). The start page is start_page.cpp, the layout of the client area
// window_layout.cpp, the file dialogs file_dialogs.cpp.
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QRect>
#include <QSize>

#include "app/interfaces.h"
#include "ui/file_dialogs.h"
#include "ui/frame.h"
#include "ui/qt_scheduler.h"
#include "ui/qt_screen.h"
#include "ui/sound.h"
#include "ui/window_layout.h"

class QMenu;
class QTextBrowser;

namespace desk {
class DeskApp;
class EndgameCollection;
class GameSession;
class OpeningBook;
class RecordFiles;
class SessionEngineBridge;
struct SettingsRecord;
}  // namespace desk

namespace desk::ui {

class AnalysisPanel;
class BoardWidget;
class LevelChallengePanel;
class StepByStepPanel;
class CommentEditorWindow;
class EndgameBrowser;
class HumanPanel;
class MainMenu;
class MenuDispatch;
class MoveListPanel;
class PanelWidget;
class StartPage;
class TitlePanel;

// How a start-up ended.
enum class StartupOutcome { NotRun, Running, MissingBoard, MissingPieces };

class MainWindow : public SkinnedFrame {
    Q_OBJECT
public:
    // The main window load: reads the settings record from the program folder and sizes the
    // window. With startTimer the start-up timer fires 10 ms later; tests run RunStartup
    // themselves.
    // The settings file is read from settingsFolder (empty: the program folder).
    explicit MainWindow(std::filesystem::path programDir, bool startTimer = true, QWidget* parent = nullptr,
                        std::filesystem::path settingsFolder = {});
    ~MainWindow() override;

    // The start-up timer's steps. Returns how it ended; a missing image has already shown its
    // message and closed the window (through Shutdown).
    StartupOutcome RunStartup();
    // The shutdown; false when the user kept the program running (the save question was
    // cancelled). Runs once; later calls return true.
    bool Shutdown();
    bool shutDown() const { return shutDown_; }
    // A record named on the command line: opened at the end of the start-up, as if it had been
    // dropped on the board (an absolute path: the start-up changes the working folder).
    void OpenAtStartup(std::string path) { startupFile_ = std::move(path); }

    // ---- The parts, for the front end and for tests ----
    const std::filesystem::path& programDir() const { return programDir_; }
    DeskApp& app() { return *app_; }
    SettingsRecord& settings();
    GameSession& session();
    BoardWidget& board() { return *board_; }
    SoundPlayer& sound() { return sound_; }
    QtScreen& screen() { return screen_; }
    QtScheduler& scheduler() { return scheduler_; }
    RecordFiles* records();
    // The panel of 主功能：残局大全 and the collection behind it.
    EndgameBrowser& endgameBrowser() { return *endgameBrowser_; }
    EndgameCollection& endgameCollection() { return *endgameCollection_; }
    // The panel of 主功能：人机大战.
    HumanPanel& humanPanel() { return *humanPanel_; }
    // The panels of 主功能：循序渐进 and 主功能：过关斩将.
    StepByStepPanel& stepByStepPanel() { return *stepPanel_; }
    LevelChallengePanel& levelChallengePanel() { return *levelChallengePanel_; }
    SessionEngineBridge& engines();
    OpeningBook& book();
    // The book lines of the shown position (best last), as BookStats left them.
    const std::vector<std::string>& bookEntries() const;
    StartupOutcome startupOutcome() const { return outcome_; }
    bool startPageShown() const;
    bool gameTickRunning() const;
    QString tipBarText() const;
    std::filesystem::path SettingsPath() const;

    // ---- Commands ----
    // The main window's own widgets enabled or not (a move animation); its tool windows keep
    // their state.
    void SetFrameEnabled(bool enabled);
    bool FrameEnabled() const;
    // SelectPlayMode(mode); None is ignored.
    void SelectPlayMode(PlayMode mode);
    // The hint of the challenge modes: 主功能：残局大全 with the problem of that row opened under
    // the title, its position searched for.
    void ShowEndgameHint(std::int32_t id, const std::string& title);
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
    QWidget* topPanel(PlayMode playMode) const;
    MoveListPanel* moveListPanel() const { return moveListPanel_; }
    TitlePanel* titlePanel() const { return titlePanel_; }
    AnalysisPanel* analysisPanel() const { return analysisPanel_; }
    CommentEditorWindow* commentEditor() const { return commentEditor_; }
    MainMenu& menus();
    QTextBrowser* webStrip() const { return webStrip_; }
    QMenu* mainMenu() const;
    // Tests stand in for the file dialogs (an empty function keeps the real dialog).
    using OpenDialog = ui::OpenDialog;
    using SaveDialog = ui::SaveDialog;
    void ReplaceFileDialogs(OpenDialog open, SaveDialog save);
    // A test stands in for the pop-up of a menu (the menu and where it would pop up).
    std::function<void(QMenu* menu, QPoint global)> popupOverride;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class MenuDispatch;

    void BuildWidgets();
    void BuildPanels();
    // The panels' hooks into the application core (人机大战's buttons, the analysis panel).
    void WirePanels();
    // The two challenge panels in their places among the mode panels (challenge_wiring.cpp).
    void BuildChallengePanels();
    // Every panel of the client area (right column, analysis, the mode placeholders).
    std::vector<PanelWidget*> Panels() const;
    void RefreshMoveListPanel(bool keepScroll);
    void RefreshTitlePanel();
    void WireBoard();
    void WireFrame();
    void ApplyViewOptions();
    void UpdateWindowTitle();
    void RefreshPanels();
    // The window background (skin) under a rectangle of the client area; null without a skin.
    QImage SkinUnder(QRect rect);
    QImage SkinUnderBoard(QSize size);
    void LeaveStartPage();
    void SetTipBar(const QString& text, Rgb colour);
    void Popup(QMenu* menu, QPoint global);
    // A menu item whose function this window does not offer (yet): says so.
    void NotAvailable(const std::string& what);
    bool AskToKeepRecord();  // true: stop (keep running)

    std::filesystem::path programDir_;
    std::string startupFile_;
    SoundPlayer sound_;
    QtScheduler scheduler_;
    SystemClock clock_;
    QtScreen screen_;
    QtRecordFileUi recordUi_;
    std::unique_ptr<DeskApp> app_;
    WindowSkin skin_;
    QWidget* client_ = nullptr;
    BoardWidget* board_ = nullptr;
    std::array<PanelWidget*, 6> modePanels_{};  // modes 0, 1, 2 and 4 (3 and 5 use the title panel)
    TitlePanel* titlePanel_ = nullptr;
    std::unique_ptr<EndgameCollection> endgameCollection_;
    EndgameBrowser* endgameBrowser_ = nullptr;
    HumanPanel* humanPanel_ = nullptr;
    StepByStepPanel* stepPanel_ = nullptr;
    LevelChallengePanel* levelChallengePanel_ = nullptr;
    MoveListPanel* moveListPanel_ = nullptr;
    AnalysisPanel* analysisPanel_ = nullptr;
    CommentEditorWindow* commentEditor_ = nullptr;
    QTextBrowser* webStrip_ = nullptr;
    std::unique_ptr<StartPage> startPage_;
    std::unique_ptr<MenuDispatch> dispatch_;
    StartupOutcome outcome_ = StartupOutcome::NotRun;
    WindowLayout layout_;
    bool layoutSuspended_ = false;
    int startupTimer_ = 0;
    bool shutDown_ = false;
    bool panelRefreshPending_ = false;
};

}  // namespace desk::ui
