#include "ui/main_window.h"

#include <cmath>
#include <random>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/app_book.h"
#include "app/app_ecco.h"
#include "app/engine_bridge.h"
#include "book/book_lookup.h"
#include "booktable/booktable.h"
#include "records/record_files.h"
#include "ui/board_view.h"
#include "ui/fonts.h"
#include "ui/paint_common.h"
#include "ui/startup.h"

namespace desk::ui {

namespace fs = std::filesystem;

namespace {

constexpr const char* kModeCaptions[6] = {"主功能：人机大战", "主功能：循序渐进", "主功能：过关斩将",
                                          "主功能：棋谱编辑", "主功能：残局大全", "主功能：调试引擎"};

// Items of the 新开局 menu; an empty caption is a separator (the item numbers count it).
constexpr const char* kNewGameItems[22] = {
    "常规开局", "", "让单马", "让双马", "让九子", "", "屏风马", "顺炮", "列炮", "反功马", "左单提马", "右单提马",
    "飞象局-右象对左中炮", "飞象局-右象对左炮过宫", "飞象局-右象对右士角炮", "仙人指路之对兵局",
    "仙人指路之对卒底炮", "仙人指路之对中炮", "仙人指路之对过宫炮", "仙人指路之金钩炮", "仙人指路之飞象",
    "仙人指路之起马"};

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

// The book lines of the shown position. The window has no analysis panel of its own yet, so
// the lines are kept for whoever shows them.
class WindowBookSink : public AnalysisEntrySink {
public:
    void ReplaceEntries(const std::vector<std::string>& entries) override { this->entries = entries; }
    std::vector<std::string> entries;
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
        std::vector<std::string> files;
        for (const QString& f : QFileDialog::getOpenFileNames(parent_, QStringLiteral("打开棋谱文件"),
                                                              QString::fromStdString(initialFile), FilterText(filters)))
            files.push_back(f.toStdString());
        return files;
    }
    SaveChoice ChooseSaveFile(const std::vector<FileFilter>& filters, const std::string& folder,
                              const std::string& fileName) override {
        SaveChoice choice;
        const QString all = FilterText(filters);
        const QStringList list = all.split(";;");
        QString selected = list.isEmpty() ? QString() : list.front();
        const QString name = QFileDialog::getSaveFileName(
            parent_, QStringLiteral("保存棋谱文件"), QString::fromStdString((fs::path(folder) / fileName).string()), all,
            &selected);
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

private:
    QWidget* parent_;
    const SettingsRecord& settings_;
};

MainWindow::MainWindow(fs::path programDir, bool startTimer, QWidget* parent)
    : QMainWindow(parent), programDir_(std::move(programDir)), sound_(programDir_), screen_(this, sound_) {
    InstallFontSubstitutes();
    setWindowTitle(ToQString(std::string(kProgramTitle) + " " + CHESSDESK_VERSION));

    // The settings record sizes the window (first run: the default size), centred on the screen.
    QRect available(0, 0, 1024, 768);
    if (QScreen* s = QGuiApplication::primaryScreen()) available = s->availableGeometry();
    settings_ = LoadSettingsFile(SettingsPath(), available.width() * 15, available.height() * 15);
    const QSize size(settings_.windowWidth / 15, settings_.windowHeight / 15);

    classifier_ = std::make_unique<EccoClassifier>();
    // The engine link first, then the session that calls it, then the link to the session.
    bridge_ = std::make_unique<SessionEngineBridge>(screen_, clock_, scheduler_, programDir_ / "引擎");
    bridge_->pumpEvents = [] { QCoreApplication::processEvents(); };
    bridge_->startScreenShown = [this] { return startPageShown_; };
    session_ = std::make_unique<GameSession>(screen_, bridge_.get(), classifier_.get(), &clock_, &scheduler_);
    bridge_->Attach(*session_);
    // The opening book: book moves for engine sides, the book lines and the hint arrows. The
    // book option itself lives in the settings record.
    book_ = std::make_unique<OpeningBook>(programDir_);
    book_->SetActiveBook(settings_.openingBookFile);
    book_->ApplyStartupDefault();
    bookSink_ = std::make_unique<WindowBookSink>();
    ConnectOpeningBook(*bridge_, *book_, *bookSink_);
    bridge_->bookOption = [this] { return settings_.useBookMoves; };
    session_->hooks().refreshBook = [this] { RefreshBook(); };
    session_->hooks().playerName = [this] { return settings_.PlayerName; };
    session_->hooks().selectPlayMode = [this](int mode) { SelectPlayMode(mode); };
    recordUi_ = std::make_unique<QtRecordFileUi>(this, settings_);
    records_ = std::make_unique<RecordFiles>(*session_, screen_, *recordUi_, programDir_, bridge_.get(), classifier_.get());
    records_->mainEngineName = [this] {
        const EngineSlot& main = bridge_->play().Slot(0);
        return main.Loaded() ? main.displayName : std::string();
    };

    BuildWidgets();
    BuildMenus();
    BuildToolBar();
    WireBoard();

    setMinimumSize(8835 / 15, 6645 / 15);
    resize(size);
    move(available.center() - QPoint(size.width() / 2, size.height() / 2));
    if (startTimer) startupTimer_ = scheduler_.Start(10, false, [this] { RunStartup(); });
}

MainWindow::~MainWindow() {
    if (bridge_) bridge_->Detach();
    scheduler_.StopAll();
}

fs::path MainWindow::SettingsPath() const { return programDir_ / std::string(SettingsFileName); }

QString MainWindow::tipBarText() const { return tipBar_ ? tipBar_->text() : QString(); }

void MainWindow::BuildWidgets() {
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(3);

    board_ = new BoardView(*session_, central);
    board_->setMinimumSize(400, 360);
    row->addWidget(board_, 1);

    rightColumn_ = new QWidget(central);
    rightColumn_->setFixedWidth(180);
    auto* column = new QVBoxLayout(rightColumn_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    recordTitle_ = new QLabel(rightColumn_);
    recordTitle_->setWordWrap(true);
    recordTitle_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    recordTitle_->setMinimumHeight(60);
    recordTitle_->setFrameShape(QFrame::StyledPanel);
    column->addWidget(recordTitle_);
    moveList_ = new QListWidget(rightColumn_);
    moveList_->setFont(FaceFont(FaceKind::Song, 11));
    column->addWidget(moveList_, 1);
    row->addWidget(rightColumn_);
    setCentralWidget(central);

    // The tip bar: the latest tip or status text.
    tipBar_ = new QLabel(this);
    tipBar_->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(tipBar_, 1);
    statusBar()->setSizeGripEnabled(true);

    screen_.SetBoard(board_);
    screen_.tipBar = [this](const QString& text, Rgb colour) { SetTipBar(text, colour); };
    screen_.moveListChanged = [this] { RefreshMoveList(); };
    screen_.titlePanelChanged = [this] { RefreshMoveList(); };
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

    connect(moveList_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (refreshingList_ || row < 0) return;
        // Row 0 is the start position, row k the k-th ply of the line.
        if (row != session_->record().cursor) {
            session_->GoToPly(row);
            board_->显示(1);
        }
    });
}

void MainWindow::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("棋谱"));
    newGameMenu_ = file->addMenu(QStringLiteral("新开局"));
    for (int i = 0; i < 22; ++i) {
        if (!*kNewGameItems[i]) {
            newGameMenu_->addSeparator();
            continue;
        }
        newGameMenu_->addAction(QString::fromUtf8(kNewGameItems[i]), this, [this, i] { NewGame(i); });
    }
    file->addAction(QStringLiteral("打开棋谱文件"), QKeySequence::Open, this, [this] { OpenRecordCommand(); });
    file->addAction(QStringLiteral("保存棋谱文件"), QKeySequence::Save, this, [this] { SaveRecordCommand(); });
    file->addSeparator();
    file->addAction(QStringLiteral("更多功能"), this, [this] { ShowStartPage(); });
    file->addAction(QStringLiteral("退出"), QKeySequence::Quit, this, [this] { close(); });

    QMenu* edit = menuBar()->addMenu(QStringLiteral("编辑"));
    edit->addAction(QStringLiteral("撤消"), QKeySequence::Undo, this, [this] { Undo(); });
    edit->addAction(QStringLiteral("重做"), QKeySequence::Redo, this, [this] { Redo(); });
    edit->addSeparator();
    edit->addAction(QStringLiteral("复制当前棋局的FEN串"), this, [this] {
        if (!startPageShown_) records_->CopyFen();
    });
    edit->addAction(QStringLiteral("粘贴：棋局FEN串"), this, [this] {
        if (!startPageShown_) records_->PasteFen();
    });

    QMenu* modes = menuBar()->addMenu(QStringLiteral("功能区"));
    for (int m = 0; m < 6; ++m)
        modes->addAction(QString::fromUtf8(kModeCaptions[m]), this, [this, m] { ChooseStartTile(m + 1); });

    QMenu* view = menuBar()->addMenu(QStringLiteral("视图选项"));
    view->addAction(QStringLiteral("翻转棋盘(红黑倒转)"), this, [this] { FlipBoard(); });
    view->addAction(QStringLiteral("左右互换棋子"), this, [this] {
        if (!startPageShown_) session_->MirrorCommand();
    });
    QAction* coordinates = view->addAction(QStringLiteral("显示数字坐标"));
    coordinates->setCheckable(true);
    connect(view, &QMenu::aboutToShow, this, [this, coordinates] { coordinates->setChecked(settings_.showCoordinates); });
    connect(coordinates, &QAction::triggered, this, [this](bool on) {
        settings_.showCoordinates = on;
        ApplyViewOptions();
        board_->显示(0);
    });
    QAction* hints = view->addAction(QStringLiteral("在棋盘提示着法"));
    hints->setCheckable(true);
    connect(view, &QMenu::aboutToShow, this, [this, hints] { hints->setChecked(settings_.hintMoves); });
    connect(hints, &QAction::triggered, this, [this](bool on) {
        settings_.hintMoves = on;
        ApplyViewOptions();
        board_->显示(0);
    });

    QMenu* options = menuBar()->addMenu(QStringLiteral("常规选项"));
    QAction* soundOn = options->addAction(QStringLiteral("开启音效"));
    soundOn->setCheckable(true);
    QAction* aloud = options->addAction(QStringLiteral("走棋时语音读出着法"));
    aloud->setCheckable(true);
    connect(options, &QMenu::aboutToShow, this, [this, soundOn, aloud] {
        soundOn->setChecked(settings_.soundOn);
        aloud->setChecked(settings_.readMovesAloud);
    });
    connect(soundOn, &QAction::triggered, this, [this](bool on) {
        settings_.soundOn = on;
        ApplyViewOptions();
        sound_.PlayCue("启动", true);
    });
    connect(aloud, &QAction::triggered, this, [this](bool on) {
        settings_.readMovesAloud = on;
        ApplyViewOptions();
    });
}

void MainWindow::BuildToolBar() {
    // The commands a player reaches for most, with the hover texts of the drawn toolbar.
    toolBar_ = addToolBar(QStringLiteral("工具栏"));
    toolBar_->setMovable(false);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* newGame = toolBar_->addAction(QStringLiteral("新局"));
    newGame->setToolTip(QStringLiteral("新的棋局"));
    newGame->setMenu(newGameMenu_);
    connect(newGame, &QAction::triggered, this, [this] { NewGame(0); });
    if (auto* button = qobject_cast<QToolButton*>(toolBar_->widgetForAction(newGame)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    const struct {
        const char* caption;
        const char* hover;
        void (MainWindow::*command)();
    } commands[] = {
        {"打开", "打开棋谱文件", &MainWindow::OpenRecordCommand},
        {"保存", "保存棋谱", &MainWindow::SaveRecordCommand},
        {"撤消", "撤消", &MainWindow::Undo},
        {"重做", "重做", &MainWindow::Redo},
        {"翻转", "翻转棋盘", &MainWindow::FlipBoard},
        {"更多功能", "更多功能", &MainWindow::ShowStartPage},
    };
    for (const auto& c : commands) {
        QAction* a = toolBar_->addAction(QString::fromUtf8(c.caption));
        a->setToolTip(QString::fromUtf8(c.hover));
        connect(a, &QAction::triggered, this, c.command);
    }
}

void MainWindow::WireBoard() {
    BoardCallbacks& c = board_->callbacks();
    c.playCue = [this](std::string_view name, bool common) { sound_.PlayCue(name, common); };
    c.tipChanged = [this](const std::string& text, Rgb colour) { SetTipBar(ToQString(text), colour); };
    c.setWindowEnabled = [this](bool enabled) { menuBar()->setEnabled(enabled); };
    c.paintStartPage = [this](QPainter& p, QSize size) { PaintStartPage(p, size); };
    c.startPageMouse = [this](int kind, QPoint position, Qt::MouseButton button) { StartPageMouse(kind, position, button); };
    c.selectPlayMode = [this](int mode) { SelectPlayMode(mode); };
    c.playerName = [this] { return settings_.PlayerName; };
    c.engineLoading = [this] { return bridge_->play().Loading(); };
    c.secondaryLoaded = [this] { return bridge_->play().Slot(1).Loaded(); };
    c.engineName = [this](bool secondary) { return bridge_->play().Slot(secondary ? 1 : 0).displayName; };
    c.engineLevel = [this](bool secondary) { return bridge_->play().Slot(secondary ? 1 : 0).level; };
    c.stopSearch = [this] {
        bridge_->StopSearch();
        bridge_->ClearBusyCount();
    };
    c.nowTick = [this] { return static_cast<int32_t>(clock_.NowMs()); };
    c.contextMenu = [this](QPoint global) {
        if (startPageShown_) return;
        QMenu popup(this);
        for (QAction* a : menuBar()->actions()) popup.addAction(a);
        popup.exec(global);
    };
    c.boardMoved = [this] { board_->显示(0); };
    c.background = [this](QSize size) { return SkinUnderBoard(size); };
    c.bookMoves = [this] { return ShownBookMoves(); };
    // After every repaint the move list and the title panel follow the record; repaints come
    // in bursts (selection, tip, markers), so the panels are rebuilt once the burst is over.
    c.afterPaint = [this](int) {
        if (listRefreshPending_ || startPageShown_) return;
        listRefreshPending_ = true;
        QTimer::singleShot(0, this, [this] {
            listRefreshPending_ = false;
            if (!startPageShown_ && !shutDown_) RefreshMoveList();
        });
    };
}

const std::vector<std::string>& MainWindow::bookEntries() const {
    return static_cast<const WindowBookSink&>(*bookSink_).entries;
}

void MainWindow::RefreshBook() {
    const GameRecord& r = session_->record();
    book_->BookStats(r.board, r.notationFormat, *bookSink_);
    bookKey_ = booktable::PositionKey(r.board);
    bookKeyValid_ = true;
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
    // The skin is the first picture of the 皮肤 folder; without one the board view paints its
    // own backdrop.
    skin_ = QImage();
    scaledSkin_ = QImage();
    const fs::path folder = programDir_ / "皮肤";
    const std::string name = 查找文件(folder, "");
    if (name.empty()) return;
    QImage image(QString::fromStdString((folder / name).string()));
    if (!image.isNull()) skin_ = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage MainWindow::SkinUnderBoard(QSize size) {
    if (skin_.isNull() || size.isEmpty()) return {};
    // The skin covers the whole window; the board picture shows the part under it.
    const QPoint at = board_->mapTo(this, QPoint(0, 0));
    const QSize cover(std::max(width(), at.x() + size.width()), std::max(height(), at.y() + size.height()));
    if (scaledSkin_.size() != cover)
        scaledSkin_ = skin_.scaled(cover, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return scaledSkin_.copy(QRect(at, size));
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
    session_->autoplayInterval = settings_.autoPlayIntervalMs > 0 ? settings_.autoPlayIntervalMs : 2000;
    bridge_->play().engineMoveDelay = settings_.engineMoveDelayMs > 0 ? settings_.engineMoveDelayMs : 1500;
    session_->clockWhileEditing = settings_.clockRunsDuringEditing;
}

void MainWindow::SetTipBar(const QString& text, Rgb colour) {
    if (!tipBar_) return;
    tipBar_->setText(text);
    QPalette palette = tipBar_->palette();
    palette.setColor(QPalette::WindowText, ToQColor(colour));
    tipBar_->setPalette(palette);
}

void MainWindow::UpdateWindowTitle() {
    if (records_) setWindowTitle(ToQString(records_->WindowTitle()));
}

void MainWindow::RefreshMoveList() {
    if (!moveList_) return;
    const GameRecord& r = session_->record();
    refreshingList_ = true;
    moveList_->clear();
    moveList_->addItem(QStringLiteral("==== 开始 ===="));
    const int notation = r.notationFormat;
    for (int i = 1; i <= r.lineEndIndex; ++i) {
        const PlyRecord& ply = r.plies[i];
        const int number = (i + (r.startSide == 1 ? 1 : 0) + 1) / 2 + r.startRound - 1;
        const bool redMove = (ply.sideToMove & 1) == 0;
        QString text = redMove ? QString("%1. ").arg(number, 3) : QStringLiteral("     ");
        text += ToQString(ply.Text(notation));
        if (ply.nextAlternative != 0) text += QStringLiteral(" *");
        auto* item = new QListWidgetItem(text, moveList_);
        if (!ply.comment.empty()) item->setToolTip(ToQString(ply.comment));
        if (!redMove) item->setForeground(QColor(0, 0, 0));
        else item->setForeground(QColor(170, 0, 0));
    }
    moveList_->setCurrentRow(std::min<int>(r.cursor, moveList_->count() - 1));
    if (QListWidgetItem* current = moveList_->currentItem()) moveList_->scrollToItem(current);
    refreshingList_ = false;

    QStringList title;
    if (!r.Red.empty() || !r.Black.empty()) title << ToQString(r.Red) + QStringLiteral(" 对 ") + ToQString(r.Black);
    if (!r.Event.empty()) title << ToQString(r.Event);
    if (!r.Opening.empty()) title << ToQString(r.ECCO + " " + r.Opening + " " + r.Variation);
    const std::string& comment = r.plies[r.cursor].comment;
    if (!comment.empty()) title << ToQString(comment);
    recordTitle_->setText(title.join('\n'));
}

void MainWindow::Layout() {
    const bool start = startPageShown_;
    rightColumn_->setVisible(!start);
    statusBar()->setVisible(!start);
    if (toolBar_) toolBar_->setVisible(!start);
    if (!start) {
        RefreshMoveList();
    }
    board_->startPageShown = start;
    board_->显示(0);
}

// ---------------------------------------------------------------- modes and the start page

void MainWindow::SelectPlayMode(int mode) {
    if (mode < 0 || mode > 5) return;
    session_->record().Result = 0;
    bridge_->EnterPlayMode(mode);  // sets the session's PlayMode, levels and side flags
    session_->playMode = mode;
    Layout();
    screen_.Tip(kModeCaptions[mode], 3000, kTipBlue);
}

void MainWindow::ChooseStartTile(int tile) {
    if (tile < 1 || tile > 6) return;
    if (records_ && records_->ConfirmDiscard()) return;
    startPageShown_ = false;
    board_->startPageShown = false;
    startHover_ = 0;
    startPressed_ = false;
    SelectPlayMode(tile - 1);
    StartGameTick();
    GameTick();
}

void MainWindow::ShowStartPage() {
    if (startPageShown_) return;
    StopGameTick();
    startPageShown_ = true;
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
    QLinearGradient background(0, 0, 0, size.height());
    background.setColorAt(0, QColor(250, 244, 228));
    background.setColorAt(1, QColor(226, 210, 178));
    p.fillRect(QRect(QPoint(0, 0), size), background);
    p.setRenderHint(QPainter::Antialiasing);
    if (startHover_ > 0) {
        const StartTile& t = kStartTiles[startHover_ - 1];
        const QRectF box(l.ox + t.x0 * l.s, l.oy + t.y0 * l.s, RoundPixel(160 * l.s), RoundPixel(126 * l.s));
        const double corner = RoundPixel(30 * l.s) / 2.0;
        p.setPen(QPen(startPressed_ ? QColor(200, 0, 0) : QColor(51, 153, 254), 1));
        p.setBrush(startPressed_ ? QColor(200, 100, 100) : QColor(199, 227, 255));
        p.drawRoundedRect(box, corner, corner);
    }
    const QImage& tiles = board_->fixedImages().functions;
    if (!tiles.isNull()) p.drawImage(QRect(l.ox, l.oy, l.width, l.height), tiles);
    if (startHover_ > 0) {
        p.setFont(FaceFont(FaceKind::Song, std::max(1, static_cast<int>(12 * l.s))));
        const int y = RoundPixel(l.oy + (startHover_ <= 3 ? 8 : 182) * l.s);
        OutlinedText(p, QPoint(RoundPixel(l.ox + 156 * l.s), y + p.fontMetrics().ascent()),
                     QString::fromUtf8(kStartTiles[startHover_ - 1].text), QColor(0, 0, 255), QColor(255, 255, 0));
    }
    p.setFont(FaceFont(FaceKind::Song, std::max(1, static_cast<int>(10 * l.s))));
    OutlinedText(p, QPoint(l.ox, RoundPixel(l.oy + 336 * l.s) + p.fontMetrics().ascent()),
                 QStringLiteral("小提示：") + QString::fromUtf8(kStartTips[startTipIndex_]), QColor(0, 0, 0),
                 QColor(255, 255, 255));
}

void MainWindow::StartPageMouse(int kind, QPoint position, Qt::MouseButton button) {
    const int tile = StartTileAt(position);
    if (kind == 0) {  // move
        startPressed_ = (QApplication::mouseButtons() != Qt::NoButton);
        if (!startPressed_ && tile != startHover_) {
            startHover_ = tile;
            startTipIndex_ = static_cast<int>(std::random_device{}() % 11);
            board_->显示(0);
        }
    } else if (kind == 1) {  // press
        if (tile == 0) return;
        startHover_ = tile;
        startPressed_ = true;
        board_->显示(0);
    } else {  // release
        (void)button;
        startPressed_ = false;
        if (tile != 0 && tile == startHover_) ChooseStartTile(tile);
        else board_->显示(0);
    }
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
    board_->显示图标();
    session_->GameTick();
}

// ---------------------------------------------------------------- commands

void MainWindow::NewGame(int item) {
    if (startPageShown_) ChooseStartTile(4);
    if (startPageShown_) return;
    session_->NewGameMenu(item);
    board_->显示(0);
    RefreshMoveList();
}

void MainWindow::OpenRecordCommand() {
    if (startPageShown_) {
        ChooseStartTile(4);
        if (startPageShown_) return;
    }
    records_->OpenCommand();
    board_->显示(0);
    RefreshMoveList();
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
    RefreshMoveList();
}

void MainWindow::Redo() {
    if (startPageShown_) return;
    session_->Redo();
    board_->显示(0);
    RefreshMoveList();
}

}  // namespace desk::ui
