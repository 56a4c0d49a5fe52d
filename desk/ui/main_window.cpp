/*
 * Builds the main window around the skinned frame and connects the desk application to Qt. The
 * constructor sizes the window from the settings record, creates DeskApp over the screen, clock,
 * scheduler and record UI, and installs the hooks only the window can answer. It then builds the
 * widgets, panels, menu dispatch, board and frame links. Toolbar and menu input goes through
 * MenuDispatch, while board signals reach the sound player, tip bar, start page and engines.
 * Showing the start page stops the game tick and leaving it restarts it; most commands do nothing
 * while it is shown, and otherwise act on the session or records, repaint with 显示(0) and refresh
 * the panels.
 */
#include "ui/main_window.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include "app/desk_app.h"
#include "app/endgame_collection.h"
#include "app/engine_bridge.h"
#include "app/game_session.h"
#include "app/record_commands.h"
#include "book/book_lookup.h"
#include "ui/analysis_panel.h"
#include "ui/board_view.h"
#include "ui/comment_editor.h"
#include "ui/endgame_browser.h"
#include "ui/fonts.h"
#include "ui/main_menu.h"
#include "ui/menu_dispatch.h"
#include "ui/move_list_panel.h"
#include "ui/start_page.h"
#include "ui/title_panel.h"

namespace desk::ui {

namespace fs = std::filesystem;

MainWindow::MainWindow(fs::path programDir, bool startTimer, QWidget* parent, fs::path settingsFolder)
    : SkinnedFrame(parent),
      programDir_(std::move(programDir)),
      sound_(programDir_),
      screen_(this, sound_),
      recordUi_(this) {
    InstallFontSubstitutes();
    SetTitle(ToQString(std::string(kProgramTitle) + " " + CHESSDESK_VERSION));
    // The load: size changes only redraw the frame until the window is built and sized.
    layoutSuspended_ = true;

    // The settings record sizes the window (first run: the default size), centred on the screen.
    QRect available(0, 0, 1024, 768);
    // Without a primary screen the 1024×768 rectangle stands in as the available area.
    if (QScreen* s = QGuiApplication::primaryScreen()) available = s->availableGeometry();
    DeskAppSetup setup;
    setup.programDir = programDir_;
    setup.settingsFolder = std::move(settingsFolder);
    setup.engineFolder = programDir_ / "引擎";
    setup.settingsFile = true;
    // Pixels are converted to twips at 15 per pixel, so a 1920-pixel-wide screen is passed as
    // 28800 twips.
    setup.screenWidthTwips = available.width() * 15;
    setup.screenHeightTwips = available.height() * 15;
    setup.openingBook = true;
    // settings(), session() and the other accessors dereference app_, so nothing below may use
    // them before this line.
    app_ = std::make_unique<DeskApp>(setup, screen_, clock_, scheduler_, &recordUi_);
    // The stored size is in twips and is divided by 15 and floored at the minimums. For example, a
    // windowWidth of 15000 gives 1000 pixels, unless kMinimumWidth is larger.
    const QSize size(std::max(kMinimumWidth, settings().windowWidth / 15),
                     std::max(kMinimumHeight, settings().windowHeight / 15));

    // What only the window knows: its events, the start page, the panels, the board.
    SessionEngineBridge& bridge = engines();
    // Lets the engine bridge keep Qt events flowing while it waits.
    bridge.pumpEvents = [] { QCoreApplication::processEvents(); };
    bridge.startScreenShown = [this] { return startPageShown(); };
    session().hooks().selectPlayMode = [this](PlayMode mode) {
        // A record command that switches to record editing from the start page leaves it (the
        // save question has been asked by the command).
        if (startPageShown()) LeaveStartPage();
        SelectPlayMode(mode);
    };
    recordUi_.boardFlipped = [this] { return settings().boardFlipped; };
    // The game tick is held while the start page shows, after shutdown begins, or while a piece is
    // being dragged on the board.
    app_->tickHeld = [this] { return startPageShown() || shutDown_ || board_->dragging(); };
    app_->beforeTick = [this] { board_->显示图标(); };
    app_->afterTick = [this] { board_->update(); };

    // The order matters. The board and panels must exist before they are wired, dispatch_ must
    // exist before menus() or the board's level-dialog link can be used, and WireFrame walks the
    // children that already exist.
    BuildWidgets();
    WirePanels();
    dispatch_ = std::make_unique<MenuDispatch>(*this);
    WireBoard();
    WireFrame();
    LoadFrameImage(programDir_);

    resize(size);
    // Centres the window by subtracting half its size from the centre of the available area.
    move(available.center() - QPoint(size.width() / 2, size.height() / 2));
    layoutSuspended_ = false;
    // Startup runs from the scheduler 10 ms after construction, and only when startTimer is set.
    if (startTimer) startupTimer_ = scheduler_.Start(10, false, [this] { RunStartup(); });
}

MainWindow::~MainWindow() {
    // Engines are closed before the scheduled timers are stopped. The null check covers a
    // constructor that threw before app_ was set.
    if (app_) app_->CloseEngines();
    scheduler_.StopAll();
}

SettingsRecord& MainWindow::settings() { return app_->settings(); }
GameSession& MainWindow::session() { return app_->session(); }
RecordFiles* MainWindow::records() { return app_->records(); }
SessionEngineBridge& MainWindow::engines() { return app_->engines(); }
OpeningBook& MainWindow::book() { return *app_->book(); }
const std::vector<std::string>& MainWindow::bookEntries() const { return app_->bookEntries(); }
// This is false until BuildWidgets has created the start page, so early hooks see the game view.
bool MainWindow::startPageShown() const { return startPage_ && startPage_->shown(); }
bool MainWindow::gameTickRunning() const { return app_->gameTickRunning(); }
MainMenu& MainWindow::menus() { return dispatch_->menu(); }
QMenu* MainWindow::mainMenu() const { return dispatch_->menu().root(); }

fs::path MainWindow::SettingsPath() const { return app_->SettingsPath(); }

QString MainWindow::tipBarText() const { return TipText(); }

void MainWindow::ReplaceFileDialogs(OpenDialog open, SaveDialog save) {
    // Stored dialogs take the place of the record UI's own open and save dialogs.
    recordUi_.openOverride = std::move(open);
    recordUi_.saveOverride = std::move(save);
}

void MainWindow::BuildWidgets() {
    auto* client = new ClientArea;
    client->background = [this](QRect rect) { return SkinUnder(rect); };
    client->resized = [this] { Layout(); };
    client_ = client;
    SetCentralWidget(client_);

    board_ = new BoardWidget(session(), client_);
    board_->setAcceptDrops(true);
    // The window filters the board's drag-and-drop events (see eventFilter).
    board_->installEventFilter(this);

    BuildPanels();

    webStrip_ = new QTextBrowser(client_);
    webStrip_->setFrameShape(QFrame::NoFrame);
    webStrip_->setOpenExternalLinks(true);
    webStrip_->hide();
    // The start page draws on the board itself and uses the web strip for its page. Both must
    // exist before this line.
    startPage_ = std::make_unique<StartPage>(*board_, *webStrip_, scheduler_, programDir_);
    startPage_->background = [this](QSize size) { return SkinUnderBoard(size); };
    startPage_->tileChosen = [this](int tile) { ChooseStartTile(tile); };
    startPage_->layoutChanged = [this] { Layout(); };
    startPage_->closing = [this] { return shutDown_; };
    for (QWidget* w : std::initializer_list<QWidget*>{webStrip_, titlePanel_, moveListPanel_, analysisPanel_})
        w->hide();
    for (QWidget* w : modePanels_)
        if (w) w->hide();

    screen_.SetBoard(board_);
    screen_.tipBar = [this](const QString& text, Rgb colour) { SetTipBar(text, colour); };
    screen_.moveListChanged = [this] { RefreshMoveListPanel(false); };
    screen_.titlePanelChanged = [this] { RefreshTitlePanel(); };
    screen_.titleChanged = [this] { UpdateWindowTitle(); };
    // Builds a modal pop-up of checkable variation captions, with each action holding its
    // variation number. Picking one passes that number to the session, and dismissing the pop-up
    // changes nothing.
    screen_.variationMenu = [this](const VariationMenu& menu) {
        QMenu popup(this);
        for (const VariationMenuItem& item : menu.items) {
            QAction* a = popup.addAction(ToQString(item.caption));
            a->setCheckable(true);
            a->setChecked(item.checked);
            a->setData(item.number);
        }
        if (QAction* chosen = popup.exec(QCursor::pos())) session().ChooseVariation(chosen->data().toInt());
    };
}

void MainWindow::WireFrame() {
    // Every part of the window takes the focus when clicked, so a comment being typed is kept
    // (the comment box commits when it loses the focus) before the click does anything else.
    board_->setFocusPolicy(Qt::ClickFocus);
    // Only direct children are reached here, and the client area is skipped. The panels inside it
    // are set one by one below.
    for (QWidget* part : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (part != client_) part->setFocusPolicy(Qt::ClickFocus);
    for (QWidget* panel : std::initializer_list<QWidget*>{moveListPanel_, analysisPanel_, webStrip_})
        panel->setFocusPolicy(Qt::ClickFocus);
    for (QWidget* panel : modePanels_)
        if (panel) panel->setFocusPolicy(Qt::ClickFocus);
    // The frame reports toolbar buttons from 0, while the dispatch numbers them from 1. Button 0
    // becomes ToolbarCommand(1).
    connect(this, &SkinnedFrame::CommandTriggered, this, [this](int index) { ToolbarCommand(index + 1); });
    connect(this, &SkinnedFrame::MainMenuRequested, this, [this](const QPoint& global) { PopupMainMenu(global); });
}

void MainWindow::WireBoard() {
    // What the board asks of the window: the skin under it, the book's arrows, the engines.
    struct WindowQueries : BoardQueries {
        MainWindow& w;
        explicit WindowQueries(MainWindow& window) : w(window) {}
        QImage Background(QSize size) override { return w.SkinUnderBoard(size); }
        std::vector<Move> BookMoves() override { return w.app_->ShownBookMoves(); }
        bool EngineLoading() override { return w.engines().play().Loading(); }
        bool SecondaryLoaded() override { return w.engines().play().Slot(1).Loaded(); }
        std::string EngineName(bool secondary) override {
            return w.engines().play().Slot(secondary ? 1 : 0).displayName;
        }
        int EngineLevel(bool secondary) override { return w.engines().play().Slot(secondary ? 1 : 0).level; }
        std::string PlayerName() override { return w.settings().PlayerName; }
        // The clock's milliseconds are truncated to 32 bits for the board.
        std::optional<int32_t> NowTick() override { return static_cast<int32_t>(w.clock_.NowMs()); }
    };
    // The board owns the query object, which keeps a reference back to this window.
    board_->SetQueries(std::make_unique<WindowQueries>(*this));
    connect(board_, &BoardWidget::cueRequested, this,
            [this](std::string_view name, bool common) { sound_.PlayCue(name, common); });
    connect(board_, &BoardWidget::tipChanged, this,
            [this](const std::string& text, Rgb colour) { SetTipBar(ToQString(text), colour); });
    connect(board_, &BoardWidget::windowEnabledRequested, this, [this](bool enabled) { SetFrameEnabled(enabled); });
    connect(board_, &BoardWidget::startPagePaintRequested, this,
            [this](QPainter& p, QSize size) { startPage_->Paint(p, size); });
    connect(board_, &BoardWidget::startPageMouse, this,
            [this](int kind, QPoint position, Qt::MouseButton button) { startPage_->Mouse(kind, position, button); });
    connect(board_, &BoardWidget::playModeRequested, this, [this](PlayMode mode) { SelectPlayMode(mode); });
    // Only the clicked colour goes back to the player: the search stops, the other colour's
    // engine keeps playing.
    connect(board_, &BoardWidget::searchStopRequested, this, [this] { engines().StopForSideChange(); });
    connect(board_, &BoardWidget::contextMenuRequested, this, [this](QPoint global) { PopupMainMenu(global); });
    connect(board_, &BoardWidget::levelDialogRequested, this, [this](Side) { dispatch_->OpenLevelDialog(); });
    connect(board_, &BoardWidget::boardMoved, this, [this] { board_->显示(0); });
    // After every repaint the panels follow the record; repaints come in bursts (selection,
    // tip, markers), so the panels are redrawn once the burst is over.
    connect(board_, &BoardWidget::painted, this, [this](BoardLayer) {
        if (panelRefreshPending_ || startPageShown()) return;
        panelRefreshPending_ = true;
        QTimer::singleShot(0, this, [this] {
            panelRefreshPending_ = false;
            if (!startPageShown() && !shutDown_) RefreshPanels();
        });
    });
}

// Copies the view and sound fields of the settings record into the board options and the sound
// player, then lets the application apply the rest. Call it after any change to these settings.
void MainWindow::ApplyViewOptions() {
    const SettingsRecord& s = settings();
    BoardViewOptions& o = board_->options();
    o.showCoordinates = s.showCoordinates;
    o.hintMoves = s.hintMoves;
    o.moveSpeed = s.moveSpeed;
    o.readMovesAloud = s.readMovesAloud;
    o.soundOn = s.soundOn;
    o.fixedOneToOne = s.boardFixedOneToOne;
    o.flipped = s.boardFlipped;
    sound_.soundOn = s.soundOn;
    sound_.soundSet = s.voiceSet;
    app_->ApplySettings();
}

void MainWindow::SetTipBar(const QString& text, Rgb colour) { SetTip(text, ToQColor(colour)); }

void MainWindow::UpdateWindowTitle() {
    // The title is left as it is while there are no record files.
    if (records()) SetTitle(ToQString(records()->WindowTitle()));
}

void MainWindow::RefreshPanels() {
    RefreshMoveListPanel(true);
    RefreshTitlePanel();
    if (analysisPanel_) analysisPanel_->Repaint();
}

// ---------------------------------------------------------------- modes and the start page

void MainWindow::SelectPlayMode(PlayMode mode) {
    // A mode of None is ignored.
    if (mode == PlayMode::None) return;
    // 人机大战 puts its own game on the board: a changed record is offered for saving first.
    if (mode == PlayMode::HumanVsComputer && session().playMode != mode && records() && records()->ConfirmDiscard())
        return;
    // View options are re-applied only when the application reports that the mode was entered, but
    // the layout is redone either way.
    if (app_->EnterPlayMode(mode)) ApplyViewOptions();
    Layout();
    if (mode == PlayMode::EndgameCollection && endgameBrowser_) endgameBrowser_->Enter();
    // The tip shows the mode's caption for 3000 ms, using the PlayModeIndex of the mode as the
    // index into kPlayModeCaptions.
    screen_.Tip(kPlayModeCaptions[PlayModeIndex(mode)], 3000, kTipBlue);
}

void MainWindow::ShowEndgameHint(std::int32_t id, const std::string& title) {
    // The mode switch comes first so that the browser is in its mode when the hint opens.
    SelectPlayMode(PlayMode::EndgameCollection);
    if (endgameBrowser_) endgameBrowser_->OpenHint(id, QString::fromStdString(title));
}

void MainWindow::LeaveStartPage() {
    startPage_->Hide();
    SetToolbarVisible(true);
    SetTipBarVisible(true);
    StartGameTick();
}

void MainWindow::ChooseStartTile(int tile) {
    // Tiles are numbered 1..6 and any other number is ignored. Tile n selects PlayModeOfIndex(n −
    // 1), so tile 1 is mode index 0.
    if (tile < 1 || tile > 6) return;
    // If the save question cancels, the start page stays and is repainted.
    if (records() && records()->ConfirmDiscard()) {
        board_->显示(0);
        return;
    }
    LeaveStartPage();
    SelectPlayMode(PlayModeOfIndex(tile - 1));
    // Runs one tick at once instead of waiting for the timer.
    GameTick();
}

void MainWindow::ShowStartPage() {
    if (startPageShown()) return;
    // The tick is stopped before the page is shown. This mirrors LeaveStartPage, which restarts
    // it.
    StopGameTick();
    startPage_->Show();
    SetToolbarVisible(false);
    SetTipBarVisible(false);
    Layout();
}

int MainWindow::StartTileAt(QPoint p) const { return startPage_->TileAt(p); }

// ---------------------------------------------------------------- the game tick

void MainWindow::StartGameTick() { app_->StartGameTick(); }

void MainWindow::StopGameTick() { app_->StopGameTick(); }

void MainWindow::GameTick() { app_->GameTick(); }

// ---------------------------------------------------------------- toolbar and menus

void MainWindow::ToolbarCommand(int n) { dispatch_->ToolbarCommand(n); }

void MainWindow::PopupMainMenu(QPoint global) { dispatch_->PopupMainMenu(global); }

void MainWindow::Popup(QMenu* menu, QPoint global) {
    if (!menu) return;
    // A set popupOverride receives the menu instead of it being executed modally. A null menu is
    // ignored in both cases.
    if (popupOverride) {
        popupOverride(menu, global);
        return;
    }
    menu->exec(global);
}

void MainWindow::SetFrameEnabled(bool enabled) {
    // The frame and all it holds take no input while a move is animated; the windows of their
    // own (the engine console, the comment editor, the dialogs) stay usable, so that keys typed
    // there while the engines play are not lost.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow()) child->setEnabled(enabled);
}

// Reads the board's enabled state as the state of the whole frame.
bool MainWindow::FrameEnabled() const { return board_->isEnabled(); }

void MainWindow::NotAvailable(const std::string& what) {
    screen_.Tip("抱歉，现在你不能使用" + what + "的功能（本版还没有提供）", 3000, kTipBlue);
}

// ---------------------------------------------------------------- commands

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Drags that carry URLs are accepted on the board. All other events, including drags without
    // URLs, go to the frame.
    if (watched == board_ && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
        auto* drag = static_cast<QDropEvent*>(event);
        if (drag->mimeData()->hasUrls()) {
            drag->acceptProposedAction();
            return true;
        }
    } else if (watched == board_ && event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        std::vector<std::string> files;
        // Only local files are kept. The list is copied into the deferred call by value.
        for (const QUrl& url : drop->mimeData()->urls())
            if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
        drop->acceptProposedAction();
        // The files open once the drag has finished, so the source is not kept waiting on a
        // question box.
        QTimer::singleShot(0, this, [this, files] { DropFiles(files); });
        return true;
    }
    return SkinnedFrame::eventFilter(watched, event);
}

void MainWindow::DropFiles(const std::vector<std::string>& files) {
    // The check is needed because the call is deferred and may arrive after shutdown began.
    if (shutDown_) return;
    records()->DropFiles(files);
    board_->显示(0);
    RefreshPanels();
}

void MainWindow::NewGame(int item) {
    if (startPageShown()) return;
    // The item number is that of the 新开局 menu with separators counted, and is passed on unchanged.
    session().NewGameMenu(item);
    board_->显示(0);
    RefreshPanels();
}

void MainWindow::OpenRecordCommand() {
    if (startPageShown()) return;
    records()->OpenCommand();
    board_->显示(0);
    RefreshPanels();
}

void MainWindow::SaveRecordCommand() {
    if (startPageShown()) return;
    // Saving leaves the position alone, so there is no repaint or panel refresh.
    records()->SaveCommand();
}

void MainWindow::FlipBoard() {
    if (startPageShown()) return;
    // The setting is toggled first, so that ApplyViewOptions passes the new value to the board.
    settings().boardFlipped = !settings().boardFlipped;
    ApplyViewOptions();
    board_->显示(0);
}

void MainWindow::Undo() {
    if (startPageShown()) return;
    // Like Redo below, this steps the session and then repaints the board and panels to match.
    session().Undo();
    board_->显示(0);
    RefreshPanels();
}

void MainWindow::Redo() {
    if (startPageShown()) return;
    session().Redo();
    board_->显示(0);
    RefreshPanels();
}

}  // namespace desk::ui
