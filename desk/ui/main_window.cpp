#include "ui/main_window.h"

#include <unistd.h>

#include <cmath>
#include <random>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QProcess>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include "app/app_book.h"
#include "app/app_ecco.h"
#include "app/engine_bridge.h"
#include "book/book_lookup.h"
#include "booktable/booktable.h"
#include "records/pgn.h"
#include "records/record_files.h"
#include "ui/board_view.h"
#include "ui/fonts.h"
#include "ui/geometry.h"
#include "ui/paint_common.h"
#include "ui/analysis_panel.h"
#include "ui/comment_editor.h"
#include "ui/move_list_panel.h"
#include "ui/startup.h"
#include "ui/title_panel.h"

namespace desk::ui {

namespace fs = std::filesystem;

namespace {

struct StartTile {
    int x0, x1, y0, y1;
    const char* text;
};
constexpr StartTile kStartTiles[6] = {
    {25, 190, 36, 163, "与电脑对奕，从简到难，有成就排名"},
    {201, 367, 36, 163, "从简到难，调出残局给你破击，有成就排名"},
    {378, 538, 36, 163, "残局分类，分组，从简到难，有成就排名"},
    {25, 190, 209, 335, "轻松编辑棋谱，也可以和电脑对弈，打开棋谱后都进入此"},
    {201, 367, 209, 335, "欣赏残局(可以看到解法棋谱)、查找残局"},
    {378, 538, 209, 335, "加载与调试引擎，或者让2个引擎比赛。"},
};

constexpr const char* kStartTips[11] = {
    "在棋盘上用鼠标左键放下不放，可以拖动棋盘位置，就是可以任意移动棋盘。 ",
    "点击左上方显示时间的上面图标，能切换人类下棋还是机器人下棋",
    "在【编辑棋谱】功能下，在棋谱着法显示的上方，能直接修改当前着法的备注",
    "将棋谱文件从WIN中拖到棋盘上，就能直接打开这个棋谱，每次只能打开1个",
    "在鹤溪网站上注册会员，就能实现成就同步上网上，参加鹤溪网上的【成就排名】",
    "在人机大站、顺序渐进、过关斩将时，不能停止电脑思考，不能切换下棋方和电脑等级",
    "在软件文件夹里，有个【皮肤】可以将你喜欢的图片放入其中，在软件中就可以选则它当背景了",
    "在软件文件夹里，有个【图像】可以修改其内容，打造个性化十足的软件",
    "在软件文件夹里，有个【引擎】文件夹，可以加入不同的新引擎，增强机器人性能",
    "将棋谱发布到网上时，请使用【编辑】复制为：IFRAME 东萍动态棋盘(论坛发贴需要)",
    "每个引擎都有自己的配置文件，根据你的电脑配置来修改它，可以发挥更大的性能"};

// Where the help menu's web items lead.
constexpr const char* kOfficialAddress = kMakerWebAddress.data();
constexpr const char* kHelpAddress = "https://chessdesk.github.io/help/";
constexpr const char* kBookHelpAddress = "https://chessdesk.github.io/help/books.html";
constexpr const char* kEncyclopediaAddress = "https://www.xqbase.com/";
constexpr const char* kDpxqAddress = "http://www.dpxq.com/";
constexpr const char* kForumAddress = "https://chessdesk.github.io/forum/";

// The start page's layout: scale and origin of the 540 x 340 tile picture in the board picture.
struct StartLayout {
    double s = 1;
    int ox = 0, oy = 0, width = 0, height = 0;
};
StartLayout StartLayoutOf(QSize size) {
    StartLayout l;
    l.s = std::min((size.width() - 50) / 540.0, (size.height() - 50) / 340.0);
    if (l.s <= 0) l.s = 0.01;
    l.width = RoundPixel(540 * l.s);
    l.height = RoundPixel(340 * l.s);
    l.ox = RoundPixel((size.width() - l.width) / 2.0);
    l.oy = RoundPixel((size.height() - l.height) / 2.0);
    return l;
}

// Text drawn in `colour` over an outline of `outline` (the eight neighbouring offsets first).
void OutlinedText(QPainter& p, QPoint at, const QString& text, QColor colour, QColor outline) {
    p.setPen(outline);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx || dy) p.drawText(at + QPoint(dx, dy), text);
    p.setPen(colour);
    p.drawText(at, text);
}

// The book lines of the shown position. They take the place of the analysis entries, so the
// analysis panel lists every book move (best at the top) and scrolls through them.
class WindowBookSink : public AnalysisEntrySink {
public:
    void ReplaceEntries(const std::vector<std::string>& entries) override {
        this->entries = entries;
        if (replaced) replaced(entries);
    }
    std::vector<std::string> entries;
    std::function<void(const std::vector<std::string>&)> replaced;
};

}  // namespace

// Dialogs and the clipboard of the record commands.
class QtRecordFileUi : public RecordFileUi {
public:
    QtRecordFileUi(QWidget* parent, const SettingsRecord& settings) : parent_(parent), settings_(settings) {}

    static QString FilterText(const std::vector<FileFilter>& filters) {
        QStringList parts;
        for (const FileFilter& f : filters) {
            QString patterns = ToQString(f.pattern);
            patterns.replace(';', ' ');
            // Both spellings of an extension match on a case-sensitive file system.
            QStringList both;
            for (const QString& pattern : patterns.split(' ', Qt::SkipEmptyParts)) {
                both << pattern.toLower();
                if (pattern.toUpper() != pattern.toLower()) both << pattern.toUpper();
            }
            parts << ToQString(f.caption) + " (" + both.join(' ') + ")";
        }
        return parts.join(";;");
    }
    std::vector<std::string> ChooseOpenFiles(const std::vector<FileFilter>& filters,
                                             const std::string& initialFile) override {
        if (openOverride) return openOverride(filters);
        std::vector<std::string> files;
        for (const QString& f : QFileDialog::getOpenFileNames(parent_, QStringLiteral("打开棋谱文件"),
                                                              QString::fromStdString(initialFile), FilterText(filters)))
            files.push_back(f.toStdString());
        return files;
    }
    SaveChoice ChooseSaveFile(const std::vector<FileFilter>& filters, const std::string& folder,
                              const std::string& fileName) override {
        if (saveOverride) return saveOverride(filters, folder, fileName);
        SaveChoice choice;
        const QString all = FilterText(filters);
        const QStringList list = all.split(";;");
        QString selected = list.isEmpty() ? QString() : list.front();
        // The dialog does not ask about overwriting: the name it returns may still get its
        // extension, and the record commands ask about the file that is really written.
        const QString name = QFileDialog::getSaveFileName(
            parent_, QStringLiteral("保存棋谱文件"), QString::fromStdString((fs::path(folder) / fileName).string()), all,
            &selected, QFileDialog::DontConfirmOverwrite);
        if (name.isEmpty()) return choice;
        choice.accepted = true;
        choice.path = name.toStdString();
        choice.filterIndex = std::max(0, static_cast<int>(list.indexOf(selected)));
        return choice;
    }
    std::string ClipboardText() override { return QApplication::clipboard()->text().toStdString(); }
    void SetClipboardText(std::string_view text) override {
        QApplication::clipboard()->clear();
        QApplication::clipboard()->setText(ToQString(text));
    }
    void SetBusyCursor(bool busy) override {
        if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
    }
    void ProcessPendingEvents() override { QCoreApplication::processEvents(); }
    bool BoardFlipped() const override { return settings_.boardFlipped; }
    void SetCommentEditorText(std::string_view text) override {
        if (commentText) commentText(text);
    }
    std::function<void(std::string_view)> commentText;
    MainWindow::OpenDialog openOverride;
    MainWindow::SaveDialog saveOverride;

private:
    QWidget* parent_;
    const SettingsRecord& settings_;
};

// ---------------------------------------------------------------- layout

int TopPanelHeight(int playMode) {
    switch (playMode) {
    case 0: return 320;
    case 1: case 2: return 420;
    case 3: return 260;
    case 4: return 400;
    case 5: return 200;
    default: return 260;
    }
}

int CommentBoxHeight(int playMode) { return playMode == 5 ? 115 : 175; }

WindowLayout ComputeWindowLayout(QSize client, int playMode, bool startPage, bool webStripShown) {
    const int w = client.width(), h = client.height();
    WindowLayout l;
    if (startPage) {
        l.board = QRect(3, 25, w - 6, webStripShown ? h - 125 : h - 45);
        if (webStripShown) l.webStrip = QRect(20, h - 100, w - 40, 80);
        return l;
    }
    const bool debugging = playMode == 5;
    l.board = QRect(3, 50, w - 186, debugging ? h - 172 : h - 72);
    const int top = TopPanelHeight(playMode);
    l.topPanel = QRect(w - 183, 25, 180, top);
    l.moveList = QRect(w - 183, 25 + top, 180, h - 21 - (25 + top));
    if (debugging) l.analysis = QRect(3, h - 122, w - 185, 101);
    if (playMode == 3 || playMode == 5) l.commentBoxHeight = CommentBoxHeight(playMode);
    return l;
}

namespace {

// The client area: the skin under everything, and the place the panels are laid out in.
class ClientArea : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> resized;
    std::function<QImage(QRect)> background;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (resized) resized();
    }
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        const QImage skin = background ? background(event->rect()) : QImage();
        if (skin.isNull()) p.fillRect(event->rect(), QColor(236, 226, 204));
        else p.drawImage(event->rect().topLeft(), skin);
    }
};

}  // namespace

// A panel of a main function whose contents this window does not provide: the panel frame
// over the skin and a line saying so; a right click asks for the main menu like every panel.
class ModePanel : public PanelWidget {
public:
    ModePanel(QString caption, QWidget* parent) : PanelWidget(parent), caption_(std::move(caption)) {}

    void Repaint() {
        if (!isVisible()) return;
        QPainter p(&BeginPicture());
        p.setFont(FaceFont(FaceKind::Song, 9));
        p.setPen(QColor(0, 0, 160));
        p.drawText(QRect(0, 12, width(), 20), Qt::AlignHCenter | Qt::AlignTop, caption_);
        p.setPen(QColor(96, 96, 96));
        p.drawText(QRect(10, 40, width() - 20, height() - 50), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   QStringLiteral("这个功能的面板还没有开放。"));
        p.end();
        EndPicture();
    }

protected:
    void showEvent(QShowEvent* event) override {
        PanelWidget::showEvent(event);
        Repaint();
    }
    void resizeEvent(QResizeEvent* event) override {
        PanelWidget::resizeEvent(event);
        Repaint();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton) RequestMainMenu(event->globalPosition().toPoint());
    }

private:
    QString caption_;
};

MainWindow::MainWindow(fs::path programDir, bool startTimer, QWidget* parent)
    : SkinnedFrame(parent), programDir_(std::move(programDir)), sound_(programDir_), screen_(this, sound_) {
    InstallFontSubstitutes();
    SetTitle(ToQString(std::string(kProgramTitle) + " " + CHESSDESK_VERSION));
    // The load: size changes only redraw the frame until the window is built and sized.
    layoutSuspended_ = true;

    // The settings record sizes the window (first run: the default size), centred on the screen.
    QRect available(0, 0, 1024, 768);
    if (QScreen* s = QGuiApplication::primaryScreen()) available = s->availableGeometry();
    settings_ = LoadSettingsFile(SettingsPath(), available.width() * 15, available.height() * 15, &settingsCheck_);
    const QSize size(std::max(kMinimumWidth, settings_.windowWidth / 15),
                     std::max(kMinimumHeight, settings_.windowHeight / 15));

    classifier_ = std::make_unique<EccoClassifier>();
    // The engine link first, then the session that calls it, then the link to the session.
    bridge_ = std::make_unique<SessionEngineBridge>(screen_, clock_, scheduler_, programDir_ / "引擎");
    bridge_->pumpEvents = [] { QCoreApplication::processEvents(); };
    bridge_->startScreenShown = [this] { return startPageShown_; };
    bridge_->analysisChanged = [this] {
        if (analysisPanel_) analysisPanel_->Repaint();
    };
    session_ = std::make_unique<GameSession>(screen_, bridge_.get(), classifier_.get(), &clock_, &scheduler_);
    bridge_->Attach(*session_);
    // The opening book: book moves for engine sides, the book lines and the hint arrows. The
    // book option itself lives in the settings record.
    book_ = std::make_unique<OpeningBook>(programDir_);
    book_->SetActiveBook(settings_.openingBookFile);
    book_->ApplyStartupDefault();
    {
        auto sink = std::make_unique<WindowBookSink>();
        sink->replaced = [this](const std::vector<std::string>& lines) { bridge_->play().ReplaceAnalysisEntries(lines); };
        bookSink_ = std::move(sink);
    }
    ConnectOpeningBook(*bridge_, *book_, *bookSink_);
    bridge_->bookOption = [this] { return settings_.useBookMoves; };
    session_->hooks().refreshBook = [this] { RefreshBook(); };
    session_->hooks().playerName = [this] { return settings_.PlayerName; };
    session_->hooks().selectPlayMode = [this](int mode) {
        // A record command that switches to record editing from the start page leaves it (the
        // save question has been asked by the command).
        if (startPageShown_) LeaveStartPage();
        SelectPlayMode(mode);
    };
    recordUi_ = std::make_unique<QtRecordFileUi>(this, settings_);
    records_ = std::make_unique<RecordFiles>(*session_, screen_, *recordUi_, programDir_, bridge_.get(), classifier_.get());
    records_->mainEngineName = [this] {
        const EngineSlot& main = bridge_->play().Slot(0);
        return main.Loaded() ? main.displayName : std::string();
    };

    BuildWidgets();
    BuildMenus();
    WireBoard();
    WireFrame();
    LoadFrameImage(programDir_);

    resize(size);
    move(available.center() - QPoint(size.width() / 2, size.height() / 2));
    layoutSuspended_ = false;
    if (startTimer) startupTimer_ = scheduler_.Start(10, false, [this] { RunStartup(); });
}

MainWindow::~MainWindow() {
    if (bridge_) bridge_->Detach();
    scheduler_.StopAll();
}

fs::path MainWindow::SettingsPath() const { return programDir_ / std::string(SettingsFileName); }

QString MainWindow::tipBarText() const { return TipText(); }

QWidget* MainWindow::topPanel(int playMode) const {
    if (playMode == 3 || playMode == 5) return titlePanel_;
    if (playMode < 0 || playMode > 5) return nullptr;
    return modePanels_[static_cast<size_t>(playMode)];
}

void MainWindow::BuildWidgets() {
    auto* client = new ClientArea;
    client->background = [this](QRect rect) { return SkinUnder(rect); };
    client->resized = [this] { Layout(); };
    client_ = client;
    SetCentralWidget(client_);

    board_ = new BoardWidget(*session_, client_);
    board_->setAcceptDrops(true);
    board_->installEventFilter(this);

    BuildPanels();

    webStrip_ = new QTextBrowser(client_);
    webStrip_->setFrameShape(QFrame::NoFrame);
    webStrip_->setOpenExternalLinks(true);
    webStrip_->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{webStrip_, titlePanel_, moveListPanel_, analysisPanel_}) w->hide();
    for (QWidget* w : modePanels_)
        if (w) w->hide();

    screen_.SetBoard(board_);
    screen_.tipBar = [this](const QString& text, Rgb colour) { SetTipBar(text, colour); };
    screen_.moveListChanged = [this] { RefreshMoveListPanel(false); };
    screen_.titlePanelChanged = [this] { RefreshTitlePanel(); };
    screen_.titleChanged = [this] { UpdateWindowTitle(); };
    screen_.variationMenu = [this](const VariationMenu& menu) {
        QMenu popup(this);
        for (const VariationMenuItem& item : menu.items) {
            QAction* a = popup.addAction(ToQString(item.caption));
            a->setCheckable(true);
            a->setChecked(item.checked);
            a->setData(item.number);
        }
        if (QAction* chosen = popup.exec(QCursor::pos())) session_->ChooseVariation(chosen->data().toInt());
    };
}

void MainWindow::WireFrame() {
    // Every part of the window takes the focus when clicked, so a comment being typed is kept
    // (the comment box commits when it loses the focus) before the click does anything else.
    board_->setFocusPolicy(Qt::ClickFocus);
    for (QWidget* part : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (part != client_) part->setFocusPolicy(Qt::ClickFocus);
    for (QWidget* panel : std::initializer_list<QWidget*>{moveListPanel_, analysisPanel_, webStrip_})
        panel->setFocusPolicy(Qt::ClickFocus);
    for (QWidget* panel : modePanels_)
        if (panel) panel->setFocusPolicy(Qt::ClickFocus);
    connect(this, &SkinnedFrame::CommandTriggered, this, [this](int index) { ToolbarCommand(index + 1); });
    connect(this, &SkinnedFrame::MainMenuRequested, this, [this](const QPoint& global) { PopupMainMenu(global); });
}

void MainWindow::WireBoard() {
    // What the board asks of the window: the skin under it, the book's arrows, the engines.
    struct WindowQueries : BoardQueries {
        MainWindow& w;
        explicit WindowQueries(MainWindow& window) : w(window) {}
        QImage Background(QSize size) override { return w.SkinUnderBoard(size); }
        std::vector<Move> BookMoves() override { return w.ShownBookMoves(); }
        bool EngineLoading() override { return w.bridge_->play().Loading(); }
        bool SecondaryLoaded() override { return w.bridge_->play().Slot(1).Loaded(); }
        std::string EngineName(bool secondary) override { return w.bridge_->play().Slot(secondary ? 1 : 0).displayName; }
        int EngineLevel(bool secondary) override { return w.bridge_->play().Slot(secondary ? 1 : 0).level; }
        std::string PlayerName() override { return w.settings_.PlayerName; }
        std::optional<int32_t> NowTick() override { return static_cast<int32_t>(w.clock_.NowMs()); }
    };
    board_->SetQueries(std::make_unique<WindowQueries>(*this));
    connect(board_, &BoardWidget::cueRequested, this, [this](std::string_view name, bool common) { sound_.PlayCue(name, common); });
    connect(board_, &BoardWidget::tipChanged, this, [this](const std::string& text, Rgb colour) { SetTipBar(ToQString(text), colour); });
    connect(board_, &BoardWidget::windowEnabledRequested, this, [this](bool enabled) { setEnabled(enabled); });
    connect(board_, &BoardWidget::startPagePaintRequested, this, [this](QPainter& p, QSize size) { PaintStartPage(p, size); });
    connect(board_, &BoardWidget::startPageMouse, this,
            [this](int kind, QPoint position, Qt::MouseButton button) { StartPageMouse(kind, position, button); });
    connect(board_, &BoardWidget::playModeRequested, this, [this](int mode) { SelectPlayMode(mode); });
    // Only the clicked colour goes back to the player: the search stops, the other colour's
    // engine keeps playing.
    connect(board_, &BoardWidget::searchStopRequested, this, [this] { bridge_->StopForSideChange(); });
    connect(board_, &BoardWidget::contextMenuRequested, this, [this](QPoint global) { PopupMainMenu(global); });
    connect(board_, &BoardWidget::levelDialogRequested, this, [this](int) { NotAvailable("设置引擎水平"); });
    connect(board_, &BoardWidget::boardMoved, this, [this] { board_->显示(0); });
    // After every repaint the panels follow the record; repaints come in bursts (selection,
    // tip, markers), so the panels are redrawn once the burst is over.
    connect(board_, &BoardWidget::painted, this, [this](BoardLayer) {
        if (panelRefreshPending_ || startPageShown_) return;
        panelRefreshPending_ = true;
        QTimer::singleShot(0, this, [this] {
            panelRefreshPending_ = false;
            if (!startPageShown_ && !shutDown_) RefreshPanels();
        });
    });
}

const std::vector<std::string>& MainWindow::bookEntries() const {
    return static_cast<const WindowBookSink&>(*bookSink_).entries;
}

void MainWindow::RefreshBook() {
    const GameRecord& r = session_->record();
    book_->BookStats(r.board, r.notationFormat, *bookSink_);
    auto& sink = static_cast<WindowBookSink&>(*bookSink_);
    if (book_->Candidates().empty() && !sink.entries.empty()) {
        // A position the book does not know: the lines of the last one it knew are not shown
        // for it. An engine's analysis stays until its next search.
        if (bridge_->play().AnalysisEntries() == sink.entries) bridge_->play().ReplaceAnalysisEntries({});
        sink.entries.clear();
    }
    bookKey_ = booktable::PositionKey(r.board);
    bookKeyValid_ = true;
    if (analysisPanel_) analysisPanel_->Repaint();
}

std::vector<Move> MainWindow::ShownBookMoves() {
    // The candidates belong to the position BookStats last ran on; a position reached without
    // it (a repaint racing the refresh) is looked up here, so arrows never show another
    // position's moves. A missing or unreadable book simply has no candidates.
    if (!bookKeyValid_ || bookKey_ != booktable::PositionKey(session_->record().board)) RefreshBook();
    std::vector<Move> moves;
    for (const HintArrow& arrow : book_->HintArrows()) moves.push_back(arrow.move);
    return moves;
}

void MainWindow::LoadSkin() {
    // The skin is the first picture of the 皮肤 folder; without one the window paints a plain
    // backdrop.
    skin_ = QImage();
    scaledSkin_ = QImage();
    const fs::path folder = programDir_ / "皮肤";
    const std::string name = 查找文件(folder, "");
    if (name.empty()) return;
    QImage image(QString::fromStdString((folder / name).string()));
    if (!image.isNull()) skin_ = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage MainWindow::SkinUnder(QRect rect) {
    if (skin_.isNull() || rect.isEmpty() || !client_) return {};
    // The skin covers the whole client area; a part shows the piece under it.
    const QSize cover(std::max(client_->width(), rect.right() + 1), std::max(client_->height(), rect.bottom() + 1));
    if (scaledSkin_.size() != cover)
        scaledSkin_ = skin_.scaled(cover, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return scaledSkin_.copy(rect);
}

QImage MainWindow::SkinUnderBoard(QSize size) { return SkinUnder(QRect(board_->mapTo(client_, QPoint(0, 0)), size)); }

QImage MainWindow::PanelBackground(const QWidget* panel) {
    return SkinUnder(QRect(panel->mapTo(client_, QPoint(0, 0)), panel->size()));
}

void MainWindow::ApplyViewOptions() {
    BoardViewOptions& o = board_->options();
    o.showCoordinates = settings_.showCoordinates;
    o.hintMoves = settings_.hintMoves;
    o.moveSpeed = settings_.moveSpeed;
    o.readMovesAloud = settings_.readMovesAloud;
    o.soundOn = settings_.soundOn;
    o.fixedOneToOne = settings_.boardFixedOneToOne;
    o.flipped = settings_.boardFlipped;
    sound_.soundOn = settings_.soundOn;
    sound_.soundSet = settings_.voiceSet;
    session_->autoplayInterval = settings_.autoPlayIntervalMs > 0 ? settings_.autoPlayIntervalMs : 2000;
    bridge_->play().engineMoveDelay = settings_.engineMoveDelayMs > 0 ? settings_.engineMoveDelayMs : 1500;
    session_->clockWhileEditing = settings_.clockRunsDuringEditing;
}

void MainWindow::SetTipBar(const QString& text, Rgb colour) { SetTip(text, ToQColor(colour)); }

void MainWindow::UpdateWindowTitle() {
    if (records_) SetTitle(ToQString(records_->WindowTitle()));
}

void MainWindow::RefreshPanels() {
    RefreshMoveListPanel(true);
    RefreshTitlePanel();
    if (analysisPanel_) analysisPanel_->Repaint();
}

void MainWindow::Layout() {
    if (!client_ || isMinimized()) return;
    if (layoutSuspended_) {
        update();
        return;
    }
    // The smallest window is 8835 x 6645 twips; the resize below lays out again by itself.
    layoutSuspended_ = true;
    if (width() < kMinimumWidth || height() < kMinimumHeight)
        resize(std::max(width(), kMinimumWidth), std::max(height(), kMinimumHeight));
    layoutSuspended_ = false;

    const int mode = session_->playMode;
    layout_ = ComputeWindowLayout(client_->size(), mode, startPageShown_, !webStrip_->isHidden());
    board_->setGeometry(layout_.board);
    board_->startPageShown = startPageShown_;
    if (!layout_.webStrip.isEmpty()) webStrip_->setGeometry(layout_.webStrip);

    QWidget* top = startPageShown_ ? nullptr : topPanel(mode);
    for (QWidget* panel : modePanels_)
        if (panel) panel->setVisible(panel == top);
    titlePanel_->setVisible(top == titlePanel_);
    if (top) top->setGeometry(layout_.topPanel);
    moveListPanel_->setVisible(!startPageShown_ && mode >= 0);
    if (!startPageShown_) moveListPanel_->setGeometry(layout_.moveList);
    analysisPanel_->setVisible(!startPageShown_ && mode == 5);
    if (mode == 5) analysisPanel_->setGeometry(layout_.analysis);
    if (layout_.commentBoxHeight > 0) SetCommentBoxHeight(layout_.commentBoxHeight);

    if (!startPageShown_) {
        RefreshMoveListPanel(false);
        RefreshTitlePanel();
        if (mode == 5) analysisPanel_->Repaint();
        for (PanelWidget* panel : modePanels_)
            if (panel) static_cast<ModePanel*>(panel)->Repaint();
    }
    // The outer size in twips, as the settings record keeps it.
    if (!isMaximized() && !isFullScreen()) {
        settings_.windowWidth = width() * 15;
        settings_.windowHeight = height() * 15;
    }
    client_->update();
    update();
    board_->显示(0);
}

// ---------------------------------------------------------------- modes and the start page

void MainWindow::SelectPlayMode(int mode) {
    if (mode < 0 || mode > 5) return;
    session_->record().Result = 0;
    session_->playMode = mode;
    // The engine side of a main function: levels, side flags, hash and threads.
    bridge_->EnterPlayMode(mode);
    if (mode == 1 && settings_.boardFlipped) {
        settings_.boardFlipped = false;
        ApplyViewOptions();
    }
    Layout();
    screen_.Tip(kPlayModeCaptions[mode], 3000, kTipBlue);
}

void MainWindow::LeaveStartPage() {
    startPageShown_ = false;
    board_->startPageShown = false;
    startHover_ = 0;
    startPressed_ = false;
    SetToolbarVisible(true);
    SetTipBarVisible(true);
    StartGameTick();
}

void MainWindow::ChooseStartTile(int tile) {
    if (tile < 1 || tile > 6) return;
    if (records_ && records_->ConfirmDiscard()) {
        board_->显示(0);
        return;
    }
    LeaveStartPage();
    SelectPlayMode(tile - 1);
    GameTick();
}

void MainWindow::ShowStartPage() {
    if (startPageShown_) return;
    StopGameTick();
    startPageShown_ = true;
    board_->startPageShown = true;
    SetToolbarVisible(false);
    SetTipBarVisible(false);
    webRequests_ = 0;
    webShown_ = false;
    Layout();
}

int MainWindow::StartTileAt(QPoint p) const {
    const StartLayout l = StartLayoutOf(board_->size());
    for (int t = 0; t < 6; ++t) {
        const StartTile& tile = kStartTiles[t];
        const double x0 = l.ox + tile.x0 * l.s, x1 = l.ox + tile.x1 * l.s;
        const double y0 = l.oy + tile.y0 * l.s, y1 = l.oy + tile.y1 * l.s;
        if (x0 < p.x() && p.x() < x1 && y0 < p.y() && p.y() < y1) return t + 1;
    }
    return 0;
}

void MainWindow::PaintStartPage(QPainter& p, QSize size) {
    const StartLayout l = StartLayoutOf(size);
    // The window background under the picture, else a plain paper tone.
    const QImage under = SkinUnderBoard(size);
    if (!under.isNull()) {
        p.drawImage(0, 0, under);
    } else {
        QLinearGradient background(0, 0, 0, size.height());
        background.setColorAt(0, QColor(250, 244, 228));
        background.setColorAt(1, QColor(226, 210, 178));
        p.fillRect(QRect(QPoint(0, 0), size), background);
    }
    if (startHover_ > 0) {
        // The highlight, then the background blended back over it so that it shows faintly.
        QImage saved(size, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter copy(&saved);
            if (!under.isNull()) copy.drawImage(0, 0, under);
            else copy.fillRect(saved.rect(), QColor(238, 227, 203));
        }
        const StartTile& t = kStartTiles[startHover_ - 1];
        const QRectF box(l.ox + t.x0 * l.s, l.oy + t.y0 * l.s, RoundPixel(160 * l.s), RoundPixel(126 * l.s));
        const double corner = RoundPixel(30 * l.s) / 2.0;
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(startPressed_ ? QColor(200, 0, 0) : QColor(51, 153, 254), 1));
        p.setBrush(startPressed_ ? QColor(200, 100, 100) : QColor(199, 227, 255));
        p.drawRoundedRect(box, corner, corner);
        if (!under.isNull()) BlendOver(p, saved, QRect(QPoint(0, 0), size), 70);
    }
    const QImage& tiles = board_->fixedImages().functions;
    if (!tiles.isNull()) p.drawImage(QRect(l.ox, l.oy, l.width, l.height), tiles);
    if (startHover_ > 0) {
        p.setFont(FaceFont(FaceKind::Song, std::max(1, static_cast<int>(12 * l.s))));
        const int y = RoundPixel(l.oy + (startHover_ <= 3 ? 8 : 182) * l.s);
        OutlinedText(p, QPoint(RoundPixel(l.ox + 156 * l.s), y + p.fontMetrics().ascent()),
                     QString::fromUtf8(kStartTiles[startHover_ - 1].text), QColor(0, 0, 255), QColor(255, 255, 0));
    }
    // One of the tips, chosen anew at every repaint.
    startTipIndex_ = static_cast<int>(std::random_device{}() % 11);
    p.setFont(FaceFont(FaceKind::Song, std::max(1, static_cast<int>(10 * l.s))));
    OutlinedText(p, QPoint(l.ox, RoundPixel(l.oy + 336 * l.s) + p.fontMetrics().ascent()),
                 QStringLiteral("小提示：") + QString::fromUtf8(kStartTips[startTipIndex_]), QColor(0, 0, 0),
                 QColor(255, 255, 255));
}

void MainWindow::StartPageMouse(int kind, QPoint position, Qt::MouseButton button) {
    const int tile = StartTileAt(position);
    if (kind == 0) {  // move
        startPressed_ = button != Qt::NoButton;
        if (!startPressed_ && tile != startHover_) {
            startHover_ = tile;
            board_->显示(0);
        }
    } else if (kind == 1) {  // press
        if (tile == 0) return;
        startHover_ = tile;
        startPressed_ = true;
        board_->显示(0);
    } else {  // release
        startPressed_ = false;
        if (tile != 0 && tile == startHover_) ChooseStartTile(tile);
        else board_->显示(0);
    }
}

// The web strip: a page of news under the start page, from 帮助/首页.html of the program
// folder. It is asked for once a second; the seventh failed request gives up and hides the
// strip, and a shown page stays until the start page is left.
void MainWindow::CheckWebStrip() {
    if (shutDown_) return;
    if (!startPageShown_) {
        if (!webStrip_->isHidden()) {
            webStrip_->clear();
            webStrip_->hide();
            if (!startPageShown_) Layout();
        }
        scheduler_.Stop(webTimer_);
        webTimer_ = 0;
        return;
    }
    if (webShown_) return;
    ++webRequests_;
    const fs::path page = programDir_ / "帮助" / "首页.html";
    std::error_code error;
    if (fs::is_regular_file(page, error)) {
        webStrip_->setSource(QUrl::fromLocalFile(QString::fromStdString(page.string())));
        if (!webStrip_->toPlainText().isEmpty()) {
            webShown_ = true;
            if (!!webStrip_->isHidden()) {
                webStrip_->show();
                Layout();
            }
            return;
        }
    }
    if (webRequests_ >= 7) {
        webStrip_->clear();
        if (!webStrip_->isHidden()) {
            webStrip_->hide();
            Layout();
        }
        scheduler_.Stop(webTimer_);
        webTimer_ = 0;
    }
}

void MainWindow::StartWebStrip() {
    webRequests_ = 0;
    webShown_ = false;
    if (webTimer_ == 0) webTimer_ = scheduler_.Start(1000, true, [this] { CheckWebStrip(); });
    CheckWebStrip();
}

// ---------------------------------------------------------------- the game tick

void MainWindow::StartGameTick() {
    if (gameTick_ != 0) return;
    gameTick_ = scheduler_.Start(100, true, [this] { GameTick(); });
}

void MainWindow::StopGameTick() {
    if (gameTick_ == 0) return;
    scheduler_.Stop(gameTick_);
    gameTick_ = 0;
}

void MainWindow::GameTick() {
    if (startPageShown_ || shutDown_) return;
    if (board_->dragging()) return;
    board_->显示图标();
    // Autoplay, the thinking clocks (not in record editing while the clock stands) and the
    // engine's turn.
    session_->GameTick();
    board_->update();
}

// ---------------------------------------------------------------- toolbar and menus

void MainWindow::Popup(QMenu* menu, QPoint global) {
    if (!menu) return;
    if (popupOverride) {
        popupOverride(menu, global);
        return;
    }
    menu->exec(global);
}

void MainWindow::NotAvailable(const std::string& what) {
    screen_.Tip("抱歉，现在你不能使用" + what + "的功能（本版还没有提供）", 3000, kTipBlue);
}

void MainWindow::ToolbarCommand(int n) {
    if (startPageShown_ || shutDown_ || n < 1 || n > kCommandCount) return;
    const QPoint at = mapToGlobal(CommandRect(n - 1).bottomLeft());
    BoardGeometry& g = board_->geometry();
    const int imageHeight = board_->boardImage().height();
    using Command = ui::ToolbarCommand;
    switch (static_cast<Command>(n)) {
    case Command::NewGame: Popup(menu_->newGameMenu(), at); break;
    case Command::OpenRecord: OpenRecordCommand(); break;
    case Command::SaveRecord: SaveRecordCommand(); break;
    case Command::EditRecord: Popup(menu_->editMenu(), at); break;
    case Command::Undo: Undo(); break;
    case Command::Redo: Redo(); break;
    case Command::ZoomIn:  // 放大棋盘
        if (g.保留高 > -imageHeight) {
            g.保留高 -= 5;
            board_->显示(0);
            WriteBoardGeometry(board_->boardFolder(), board_->boardName(), g);
        }
        break;
    case Command::ZoomOut:  // 缩小棋盘
        if (g.保留高 < imageHeight) {
            g.保留高 += 5;
            board_->显示(0);
            WriteBoardGeometry(board_->boardFolder(), board_->boardName(), g);
        }
        break;
    case Command::FlipBoard: FlipBoard(); break;
    case Command::MirrorPieces:
        session_->MirrorCommand();
        board_->显示(0);
        break;
    case Command::MoveNow:
        if (session_->playMode >= 3 && session_->playMode <= 5) {
            // The engine is told to stop; the move it answers with is played as usual.
            bridge_->play().MoveNow();
            screen_.Tip("已经停止引擎思考，引擎会立即走棋", 3000, kTipBlue);
        } else {
            screen_.Tip("抱歉，现在你不能使用停止引擎思考的功能", 3000, kTipBlue);
        }
        break;
    case Command::ComputerMenu:
        LoadMenuLists();
        Popup(menu_->computerMenu(), at);
        break;
    case Command::More: ShowStartPage(); break;
    case Command::ViewMenu: Popup(menu_->viewMenu(), at); break;
    case Command::OptionsMenu:
        LoadMenuLists();
        Popup(menu_->optionsMenu(), at);
        break;
    case Command::Help: Popup(menu_->helpMenu(), at); break;
    }
}

void MainWindow::PopupMainMenu(QPoint global) {
    if (startPageShown_ || shutDown_) return;
    LoadMenuLists();
    Popup(menu_->root(), global);
}

// ---------------------------------------------------------------- commands

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == board_ && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
        auto* drag = static_cast<QDropEvent*>(event);
        if (drag->mimeData()->hasUrls()) {
            drag->acceptProposedAction();
            return true;
        }
    } else if (watched == board_ && event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        std::vector<std::string> files;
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
    if (shutDown_) return;
    records_->DropFiles(files);
    board_->显示(0);
    RefreshPanels();
}

void MainWindow::NewGame(int item) {
    if (startPageShown_) return;
    session_->NewGameMenu(item);
    board_->显示(0);
    RefreshPanels();
}

void MainWindow::OpenRecordCommand() {
    if (startPageShown_) return;
    records_->OpenCommand();
    board_->显示(0);
    RefreshPanels();
}

void MainWindow::SaveRecordCommand() {
    if (startPageShown_) return;
    records_->SaveCommand();
}

void MainWindow::FlipBoard() {
    if (startPageShown_) return;
    settings_.boardFlipped = !settings_.boardFlipped;
    ApplyViewOptions();
    board_->显示(0);
}

void MainWindow::Undo() {
    if (startPageShown_) return;
    session_->Undo();
    board_->显示(0);
    RefreshPanels();
}

void MainWindow::Redo() {
    if (startPageShown_) return;
    session_->Redo();
    board_->显示(0);
    RefreshPanels();
}


// ---------------------------------------------------------------- panels

void MainWindow::BuildPanels() {
    const ui::PanelBackground background = [this](QWidget* panel, QSize) { return PanelBackground(panel); };
    titlePanel_ = new TitlePanel(*session_, client_);
    moveListPanel_ = new MoveListPanel(*session_, client_);
    analysisPanel_ = new AnalysisPanel(client_);
    for (int mode : {0, 1, 2, 4})
        modePanels_[static_cast<size_t>(mode)] = new ModePanel(QString::fromUtf8(kPlayModeCaptions[mode]).mid(4), client_);
    for (PanelWidget* panel : Panels()) {
        panel->SetBackground(background);
        connect(panel, &PanelWidget::mainMenuRequested, this, [this](QPoint global) { PopupMainMenu(global); });
    }
    connect(titlePanel_, &TitlePanel::aboutToRepaint, this, [this] {
        if (records_) records_->RefreshCommentEditor();
    });
    analysisPanel_->entries = [this] { return bridge_->play().AnalysisEntries(); };
    analysisPanel_->bookText = [this] { return book_->BookStatsText(); };
    analysisPanel_->playMode = [this] { return session_->playMode; };
    commentEditor_ = new CommentEditorWindow(*records_, this);
    recordUi_->commentText = [this](std::string_view text) { commentEditor_->SetText(text); };
}

std::vector<PanelWidget*> MainWindow::Panels() const {
    std::vector<PanelWidget*> panels{titlePanel_, moveListPanel_, analysisPanel_};
    for (PanelWidget* panel : modePanels_)
        if (panel) panels.push_back(panel);
    return panels;
}

void MainWindow::RefreshMoveListPanel(bool keepScroll) {
    if (moveListPanel_->isVisible()) moveListPanel_->Repaint(keepScroll);
}

void MainWindow::RefreshTitlePanel() { titlePanel_->Repaint(); }

void MainWindow::SetCommentBoxHeight(int height) { titlePanel_->SetCommentBoxHeight(height); }

// ---------------------------------------------------------------- menus

QMenu* MainWindow::mainMenu() const { return menu_->root(); }

void MainWindow::ReplaceFileDialogs(OpenDialog open, SaveDialog save) {
    recordUi_->openOverride = std::move(open);
    recordUi_->saveOverride = std::move(save);
}

void MainWindow::BuildMenus() {
    menu_ = std::make_unique<MainMenu>(settings_, engineMenus_, bookMenu_, this);
    connect(menu_.get(), &MainMenu::cueRequested, this, [this](std::string_view name, bool common) {
        sound_.soundOn = settings_.soundOn;
        sound_.soundSet = settings_.voiceSet;
        sound_.PlayCue(name, common);
    });
    menu_->notationFormat = [this] { return session_->record().notationFormat; };
    connect(menu_.get(), &MainMenu::changed, this, [this](MenuCommand command) { MenuChanged(command); });
    connect(menu_.get(), &MainMenu::commandChosen, this,
            [this](MenuCommand command, int index) { MenuCommandChosen(command, index); });
}

void MainWindow::LoadMenuLists() {
    加载引擎菜单(engineMenus_, bridge_->play().EngineFolder(), settings_.mainEnginePath);
    加载开局菜单(bookMenu_, programDir_, book_->ActiveBook());
    menu_->LoadSoundMenu(sound_.SoundFolder());
}

void MainWindow::MenuChanged(MenuCommand command) {
    ApplyViewOptions();
    switch (command) {
    case MenuCommand::SoundOn:
    case MenuCommand::SoundSet:
    case MenuCommand::NoSound:
    case MenuCommand::ReadMovesAloud:
    case MenuCommand::MoveSpeed:
    case MenuCommand::AutoPlayInterval:
    case MenuCommand::EngineMoveDelay:
    case MenuCommand::ClockStopsWhileEditing:
        break;
    default:  // the view options
        board_->显示(0);
        break;
    }
}

void MainWindow::OpenWebPage(const char* address) {
    if (!QDesktopServices::openUrl(QUrl(QString::fromUtf8(address))))
        screen_.Tip(std::string("无法打开网页 ") + address, 3000, kTipBlue);
}

void MainWindow::MenuCommandChosen(MenuCommand command, int index) {
    if (startPageShown_ || shutDown_) return;
    switch (command) {
    case MenuCommand::OpenRecordFile: OpenRecordCommand(); break;
    case MenuCommand::SaveRecordFile: SaveRecordCommand(); break;
    case MenuCommand::NewGame: NewGame(index); break;
    case MenuCommand::EditPosition: NotAvailable("编辑棋局"); break;
    case MenuCommand::CopyFen: records_->CopyFen(); break;
    case MenuCommand::CopyHxc: records_->CopyCommand(RecordFiles::CopyKind::Hxc); break;
    case MenuCommand::CopyPgn: records_->CopyCommand(RecordFiles::CopyKind::Pgn); break;
    case MenuCommand::CopyUbb: records_->CopyCommand(RecordFiles::CopyKind::DhtmlXq); break;
    case MenuCommand::CopyIframe: records_->CopyIframe(); break;
    case MenuCommand::CopyTextBoard: records_->CopyTextBoard(); break;
    case MenuCommand::PasteFen: records_->PasteFen(); break;
    case MenuCommand::PasteHxc: records_->PasteCommand(RecordFiles::PasteKind::Hxc); break;
    case MenuCommand::PastePgn: records_->PasteCommand(RecordFiles::PasteKind::Pgn); break;
    case MenuCommand::PasteUbb: records_->PasteCommand(RecordFiles::PasteKind::Ubb); break;
    case MenuCommand::ChooseMainEngine:
        if (bridge_->play().ChooseMainEngine(engineMenus_, index))
            settings_.mainEnginePath = bridge_->play().rememberedMainEngine;
        board_->显示(0);
        break;
    case MenuCommand::ChooseSecondaryEngine:
        bridge_->play().ChooseSecondaryEngine(engineMenus_, index);
        board_->显示(0);
        break;
    case MenuCommand::EngineOptions: NotAvailable("引擎配置"); break;
    case MenuCommand::EngineLevel: NotAvailable("设置引擎水平"); break;
    case MenuCommand::RealTimeDebug: NotAvailable("实时调试"); break;
    case MenuCommand::ChooseBook:
        book_->ChooseBookItem(bookMenu_, static_cast<size_t>(std::max(0, index)));
        settings_.openingBookFile = book_->ActiveBook();
        RefreshBook();
        board_->显示(0);
        break;
    case MenuCommand::BuildBook: NotAvailable("开局库制作"); break;
    case MenuCommand::PlayMode:
        SelectPlayMode(index);
        break;
    case MenuCommand::MirrorPieces:
        session_->MirrorCommand();
        board_->显示(0);
        break;
    case MenuCommand::NotationFormat:
        session_->SetNotationFormat(index);
        board_->显示(0);
        RefreshPanels();
        break;
    case MenuCommand::BoardPicker: NotAvailable("棋盘、棋子的设置"); break;
    case MenuCommand::BoardCalibration: NotAvailable("棋盘坐标设置"); break;
    case MenuCommand::PieceOffset: NotAvailable("棋子偏移设置"); break;
    case MenuCommand::CommentEditor: commentEditor_->Open(); break;
    case MenuCommand::HelpText: {
        const fs::path page = programDir_ / "帮助" / "帮助说明.html";
        std::error_code error;
        if (fs::is_regular_file(page, error))
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page.string())));
        else
            OpenWebPage(kHelpAddress);
        break;
    }
    case MenuCommand::YunleiBookHelp: OpenWebPage(kBookHelpAddress); break;
    case MenuCommand::OfficialSite: OpenWebPage(kOfficialAddress); break;
    case MenuCommand::EncyclopediaSite: OpenWebPage(kEncyclopediaAddress); break;
    case MenuCommand::DpxqSite: OpenWebPage(kDpxqAddress); break;
    case MenuCommand::ForumSite: OpenWebPage(kForumAddress); break;
    case MenuCommand::CheckForUpdate: CheckForUpdate(); break;
    case MenuCommand::SyncAchievements: NotAvailable("与鹤溪网站同步成就"); break;
    case MenuCommand::About:
        screen_.MessageBox(std::string(kProgramTitle) + " " + CHESSDESK_VERSION +
                               "\n象棋棋谱编辑、引擎对弈与残局训练\n" + kOfficialAddress,
                           Buttons::Ok, Icon::Information, Answer::Ok);
        break;
    default: break;
    }
}

void MainWindow::CheckForUpdate() {
    // The updater of the program folder, when it is installed; it reports by itself.
    const fs::path updater = programDir_ / "自动更新";
    std::error_code error;
    if (fs::is_regular_file(updater, error) && access(updater.c_str(), X_OK) == 0 &&
        QProcess::startDetached(QString::fromStdString(updater.string()), {},
                                QString::fromStdString(programDir_.string())))
        return;
    OpenWebPage(kOfficialAddress);
}

}  // namespace desk::ui
