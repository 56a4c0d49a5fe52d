// The application shell under the offscreen platform: start-up in a scratch program folder,
// the missing-image paths, settings written at shutdown, cues, timers and the game tick.
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QListWidget>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "../book/book_fixture.h"
#include "app/game_session.h"
#include "book/book_lookup.h"
#include "core/rules.h"
#include "testdata.h"
#include "training/settings_record.h"
#include "ui/board_view.h"
#include "ui/fonts.h"
#include "ui/main_window.h"
#include "ui/qt_scheduler.h"
#include "ui/qt_screen.h"
#include "ui/sound.h"
#include "ui/startup.h"

namespace fs = std::filesystem;
using namespace desk;
using namespace desk::ui;

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "ui_shell_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    void TearDown() override { delete app_; }

private:
    QApplication* app_ = nullptr;
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Runs the event loop until `done` holds (or a generous number of rounds has passed).
bool RunUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!done()) QThread::msleep(1);
    }
    return done();
}

// Answers every message box that comes up with `button` and keeps its text.
class BoxAnswerer {
public:
    explicit BoxAnswerer(QMessageBox::StandardButton button) {
        QObject::connect(&timer_, &QTimer::timeout, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            texts.push_back(box->text().toStdString());
            buttons.push_back(box->standardButtons());
            icons.push_back(box->icon());
            defaults.push_back(box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton);
            if (QAbstractButton* b = box->button(button)) b->click();
            else box->reject();
        });
        timer_.start(5);
    }
    std::vector<std::string> texts;
    std::vector<QMessageBox::StandardButtons> buttons;
    std::vector<QMessageBox::Icon> icons;
    std::vector<QMessageBox::StandardButton> defaults;

private:
    QTimer timer_;
};

// A program folder with the artwork and sounds the build laid out, and nothing else.
class ProgramFolder {
public:
    ProgramFolder() {
        const fs::path from = testsupport::ProgramDir();
        // Without the artwork every start-up would stop at the missing-image box.
        if (!fs::exists(from / "图像" / "棋盘" / "WOOD2.3DA.PNG"))
            throw std::runtime_error("the program folder has no artwork: build the artwork target");
        for (const char* data : {"图像", "音效"})
            fs::copy(from / data, scratch_.path() / data, fs::copy_options::recursive);
        fs::create_directories(scratch_.path() / "棋谱");
    }
    const fs::path& path() const { return scratch_.path(); }
    fs::path boards() const { return path() / "图像" / "棋盘"; }

private:
    testsupport::ScratchDir scratch_;
};

std::string FirstOfFolder(const fs::path& folder, const std::string& tailLower) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower.size() >= tailLower.size() && lower.compare(lower.size() - tailLower.size(), tailLower.size(), tailLower) == 0)
            return name;
    }
    return {};
}

}  // namespace

TEST(Startup, FirstRunWithoutSettingsLandsOnTheStartPageWithTheDefaultImages) {
    ProgramFolder folder;
    ASSERT_FALSE(fs::exists(folder.path() / std::string(SettingsFileName)));
    MainWindow window(folder.path(), false);
    EXPECT_EQ(window.RunStartup(), StartupOutcome::Running);
    EXPECT_EQ(window.settings().SettingsMagic, kSettingsMagicValue);
    EXPECT_EQ(window.settings().boardImage, "WOOD2.3DA.PNG");
    EXPECT_EQ(window.settings().pieceImage, "3D白玉.PNJ");
    EXPECT_EQ(window.board().boardName(), "WOOD2.3DA.PNG");
    EXPECT_EQ(window.board().pieceName(), "3D白玉.PNJ");
    EXPECT_FALSE(window.board().boardImage().isNull());
    EXPECT_FALSE(window.board().pieceImage().isNull());
    EXPECT_EQ(window.sound().soundSet, "语音2");
    EXPECT_EQ(window.sound().lastCue(), folder.path() / "音效" / "启动.WAV");
    EXPECT_TRUE(window.startPageShown());
    EXPECT_TRUE(window.board().startPageShown);
    EXPECT_FALSE(window.gameTickRunning());
    EXPECT_EQ(window.session().playMode, -1);
    EXPECT_EQ(window.session().undoHistory().size(), 1);
    EXPECT_EQ(fs::current_path(), folder.path());
    // A settings-less first run has the default window size (or the screen, when smaller).
    EXPECT_GE(window.settings().windowWidth, 1);
}

TEST(Startup, FindFileTakesTheNamedFileElseTheFirstPngElseTheFirstPnj) {
    testsupport::ScratchDir dir;
    const fs::path folder = dir.path();
    EXPECT_EQ(查找文件(folder / "missing", "a.png"), "");  // no folder at all
    EXPECT_EQ(查找文件(folder, ""), "");
    testsupport::WriteFileBytes(folder / "strip.PNJ", "x");
    testsupport::WriteFileBytes(folder / "notes.txt", "x");
    EXPECT_EQ(查找文件(folder, "gone.png"), "strip.PNJ");  // no png: the first pnj
    EXPECT_EQ(查找文件(folder, "notes.txt"), "notes.txt");  // a named file that exists is kept
    testsupport::WriteFileBytes(folder / "Board.Png", "x");
    EXPECT_EQ(查找文件(folder, "gone.png"), "Board.Png");  // a png wins over a pnj, case ignored
    EXPECT_EQ(查找文件(folder, ""), "Board.Png");
    fs::create_directories(folder / "dir.png");  // folders are not images
    EXPECT_EQ(查找文件(folder, "dir.png"), "Board.Png");
}

TEST(Startup, ADeletedBoardImageFallsBackToTheFirstImageOfTheFolder) {
    ProgramFolder folder;
    {
        MainWindow first(folder.path(), false);
        ASSERT_EQ(first.RunStartup(), StartupOutcome::Running);
        ASSERT_TRUE(first.Shutdown());
    }
    fs::remove(folder.boards() / "WOOD2.3DA.PNG");
    const std::string expected = FirstOfFolder(folder.boards(), ".png");
    ASSERT_FALSE(expected.empty());
    MainWindow window(folder.path(), false);
    EXPECT_EQ(window.RunStartup(), StartupOutcome::Running);
    EXPECT_EQ(window.settings().boardImage, expected);
    EXPECT_EQ(window.board().boardName(), expected);
    EXPECT_FALSE(window.board().boardImage().isNull());
}

TEST(Startup, AnEmptyBoardFolderShowsTheMessageAndEndsThroughTheShutdown) {
    ProgramFolder folder;
    for (const auto& entry : fs::directory_iterator(folder.boards())) fs::remove_all(entry.path());
    BoxAnswerer answerer(QMessageBox::Ok);
    MainWindow window(folder.path(), false);
    EXPECT_EQ(window.RunStartup(), StartupOutcome::MissingBoard);
    const std::string message = "棋盘文件没找到，请重装本软件\n" + FolderText(folder.boards());
    EXPECT_EQ(window.screen().lastMessage(), message);
    ASSERT_EQ(answerer.texts.size(), 1u);
    EXPECT_EQ(answerer.texts[0], message);
    EXPECT_TRUE(window.shutDown());
    // The shutdown wrote the settings with the empty name, so the next start searches again.
    const SettingsRecord saved = LoadSettingsFile(window.SettingsPath(), 1 << 30, 1 << 30);
    EXPECT_EQ(saved.SettingsMagic, kSettingsMagicValue);
    EXPECT_EQ(saved.boardImage, "");
}

TEST(Startup, AnEmptyPieceFolderShowsItsMessage) {
    ProgramFolder folder;
    const fs::path pieces = folder.path() / "图像" / "棋子";
    for (const auto& entry : fs::directory_iterator(pieces)) fs::remove_all(entry.path());
    BoxAnswerer answerer(QMessageBox::Ok);
    MainWindow window(folder.path(), false);
    EXPECT_EQ(window.RunStartup(), StartupOutcome::MissingPieces);
    EXPECT_EQ(window.screen().lastMessage(), "棋子文件没找到，请重装本软件\n" + FolderText(pieces));
    EXPECT_TRUE(window.shutDown());
}

TEST(Shutdown, SettingsWrittenAtShutdownAreReadAtTheNextStart) {
    ProgramFolder folder;
    {
        MainWindow window(folder.path(), false);
        ASSERT_EQ(window.RunStartup(), StartupOutcome::Running);
        window.settings().soundOn = false;
        window.settings().showCoordinates = false;
        window.settings().boardImage = "青石.PNG";  // as the board picker would leave it
        window.FlipBoard();                         // refused on the start page
        window.ChooseStartTile(4);
        window.FlipBoard();
        ASSERT_TRUE(window.Shutdown());
        EXPECT_FALSE(window.gameTickRunning());
        EXPECT_EQ(window.scheduler().runningCount(), 0);
    }
    MainWindow again(folder.path(), false);
    EXPECT_EQ(again.settings().SettingsMagic, kSettingsMagicValue);
    EXPECT_FALSE(again.settings().soundOn);
    EXPECT_FALSE(again.settings().showCoordinates);
    EXPECT_TRUE(again.settings().boardFlipped);
    ASSERT_EQ(again.RunStartup(), StartupOutcome::Running);
    EXPECT_EQ(again.board().boardName(), "青石.PNG");
    EXPECT_TRUE(again.board().options().flipped);
    EXPECT_FALSE(again.sound().soundOn);
    EXPECT_TRUE(again.sound().lastCue().empty());  // with sound off not even 启动 plays
}

TEST(Shutdown, CancellingTheSaveQuestionKeepsTheProgramRunning) {
    ProgramFolder folder;
    MainWindow window(folder.path(), false);
    ASSERT_EQ(window.RunStartup(), StartupOutcome::Running);
    window.board().wait = [](int) {};
    window.ChooseStartTile(4);  // record editing
    ASSERT_TRUE(window.session().PlayBoardMove(IccsToMove("h2e2")));
    ASSERT_TRUE(window.session().recordModified);
    {
        BoxAnswerer cancel(QMessageBox::Cancel);
        EXPECT_FALSE(window.Shutdown());
        ASSERT_EQ(cancel.texts.size(), 1u);
        EXPECT_NE(cancel.texts[0].find("是否保存更改"), std::string::npos);
    }
    EXPECT_FALSE(window.shutDown());
    EXPECT_TRUE(window.gameTickRunning());
    EXPECT_FALSE(fs::exists(window.SettingsPath()));
    {
        BoxAnswerer discard(QMessageBox::No);
        EXPECT_TRUE(window.Shutdown());
    }
    EXPECT_TRUE(fs::exists(window.SettingsPath()));
}

TEST(Window, ATileLeavesTheStartPageAndMovesShowInTheList) {
    ProgramFolder folder;
    MainWindow window(folder.path(), false);
    ASSERT_EQ(window.RunStartup(), StartupOutcome::Running);
    window.board().wait = [](int) {};
    window.Undo();  // ignored on the start page
    EXPECT_TRUE(window.startPageShown());
    window.ChooseStartTile(4);
    EXPECT_FALSE(window.startPageShown());
    EXPECT_EQ(window.session().playMode, 3);
    EXPECT_TRUE(window.gameTickRunning());
    EXPECT_EQ(window.tipBarText(), QStringLiteral("主功能：棋谱编辑"));
    for (const char* move : {"h2e2", "h9g7", "h0g2"}) ASSERT_TRUE(window.session().PlayBoardMove(IccsToMove(move))) << move;
    auto* list = window.findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 4);  // the start line and three plies
    EXPECT_EQ(list->currentRow(), 3);
    window.Undo();
    EXPECT_EQ(window.session().record().lineEndIndex, 2);
    EXPECT_EQ(list->count(), 3);
    window.Redo();
    EXPECT_EQ(list->count(), 4);
    list->setCurrentRow(1);  // choosing a ply in the list goes there
    EXPECT_EQ(window.session().record().cursor, 1);
    window.ShowStartPage();
    EXPECT_TRUE(window.startPageShown());
    EXPECT_FALSE(window.gameTickRunning());
    // The game tick runs through the scheduler once a tile is chosen again (the edited record
    // is given up first).
    BoxAnswerer discard(QMessageBox::No);
    window.ChooseStartTile(6);
    EXPECT_EQ(window.session().playMode, 5);
    EXPECT_TRUE(window.gameTickRunning());
    window.session().record().clockRunning = true;
    window.session().record().turnStartTick = static_cast<int32_t>(SystemClock().NowMs());
    EXPECT_TRUE(RunUntil([&] { return window.session().record().thinkingTime[0] + window.session().record().thinkingTime[1] > 0; }));
    EXPECT_TRUE(window.Shutdown());
}

TEST(Window, MessageBoxesHaveTheAskedButtonsIconAndFocusedAnswer) {
    SoundPlayer sound(fs::path("/nonexistent"));
    QtScreen screen(nullptr, sound);
    using SB = QMessageBox::StandardButton;
    const struct {
        Buttons buttons;
        Icon icon;
        Answer focused;
        SB click;
        QMessageBox::StandardButtons shown;
        QMessageBox::Icon shownIcon;
        SB shownDefault;
        Answer expected;
    } cases[] = {
        {Buttons::Ok, Icon::Information, Answer::Ok, SB::Ok, SB::Ok, QMessageBox::Information, SB::Ok, Answer::Ok},
        {Buttons::OkCancel, Icon::Question, Answer::Cancel, SB::Ok, SB::Ok | SB::Cancel, QMessageBox::Question,
         SB::Cancel, Answer::Ok},
        {Buttons::YesNo, Icon::Warning, Answer::No, SB::Yes, SB::Yes | SB::No, QMessageBox::Warning, SB::No, Answer::Yes},
        {Buttons::YesNoCancel, Icon::Warning, Answer::Yes, SB::Cancel, SB::Yes | SB::No | SB::Cancel,
         QMessageBox::Warning, SB::Yes, Answer::Cancel},
        {Buttons::YesNoCancel, Icon::Critical, Answer::Yes, SB::No, SB::Yes | SB::No | SB::Cancel, QMessageBox::Critical,
         SB::Yes, Answer::No},
        // A box closed without a button (Esc, the close button) gives the escape answer.
        {Buttons::YesNo, Icon::None, Answer::Yes, SB::NoButton, SB::Yes | SB::No, QMessageBox::NoIcon, SB::Yes, Answer::No},
    };
    for (const auto& c : cases) {
        BoxAnswerer answerer(c.click);
        EXPECT_EQ(screen.MessageBox("文本", c.buttons, c.icon, c.focused), c.expected);
        ASSERT_EQ(answerer.texts.size(), 1u);
        EXPECT_EQ(answerer.texts[0], "文本");
        EXPECT_EQ(answerer.buttons[0], c.shown);
        EXPECT_EQ(answerer.icons[0], c.shownIcon);
        EXPECT_EQ(answerer.defaults[0], c.shownDefault);
    }
}

TEST(Window, StartTilesAreHitInsideTheirRangesOnly) {
    ProgramFolder folder;
    MainWindow window(folder.path(), false);
    ASSERT_EQ(window.RunStartup(), StartupOutcome::Running);
    window.board().resize(590, 390);  // s = 1, origin (25, 25)
    EXPECT_EQ(window.StartTileAt(QPoint(25 + 100, 25 + 100)), 1);
    EXPECT_EQ(window.StartTileAt(QPoint(25 + 25, 25 + 100)), 0);  // ranges are open
    EXPECT_EQ(window.StartTileAt(QPoint(25 + 300, 25 + 300)), 5);
    EXPECT_EQ(window.StartTileAt(QPoint(25 + 195, 25 + 100)), 0);  // between tiles
    EXPECT_EQ(window.StartTileAt(QPoint(25 + 500, 25 + 250)), 6);
    window.Shutdown();
}

namespace {

// The start position in the default book of the program folder, with 炮二平五 only: the book
// answers with it and its mirror 炮八平五.
void WriteStartBook(const fs::path& programDir) {
    bookfix::BookMaker maker((programDir / kDefaultBookFile).string(), booktable::Layout::TenColumn);
    maker.Add(booktable::PositionKey(*bookfix::Board(bookfix::kStartFen)), {bookfix::M("h2e2"), 10, 5, 3, 2, "中炮"});
}

// Hint arrows are drawn in layer 3 over the saved layer-2 picture: they are there when the two
// caches differ.
bool ArrowsDrawn(MainWindow& window) {
    window.board().显示(0);
    return window.board().layerCache(3) != window.board().layerCache(2);
}

std::vector<std::string> Iccs(const std::vector<Move>& moves) {
    std::vector<std::string> out;
    for (Move m : moves) out.push_back(MoveToIccs(m));
    return out;
}

}  // namespace

TEST(BookHints, TheShownPositionsBookMovesAreDrawnAndFollowTheBoard) {
    ProgramFolder folder;
    WriteStartBook(folder.path());
    MainWindow window(folder.path(), false);
    ASSERT_EQ(window.RunStartup(), StartupOutcome::Running);
    window.board().wait = [](int) {};
    window.board().SetPictureSize(QSize(700, 600));
    ASSERT_TRUE(window.settings().hintMoves);  // on after a first run
    window.ChooseStartTile(4);
    ASSERT_TRUE(window.board().callbacks().bookMoves);
    EXPECT_EQ(Iccs(window.board().callbacks().bookMoves()), (std::vector<std::string>{"h2e2", "b2e2"}));
    EXPECT_TRUE(ArrowsDrawn(window));
    ASSERT_EQ(window.bookEntries().size(), 2u);  // BookStats ran for the shown position
    EXPECT_NE(window.bookEntries().back().find("中炮"), std::string::npos);
    // A position the book does not know: no arrows (the line's own next ply is not there yet).
    ASSERT_TRUE(window.session().PlayBoardMove(IccsToMove("h2e2")));
    window.board().显示(0);
    EXPECT_TRUE(window.board().callbacks().bookMoves().empty());
    EXPECT_FALSE(ArrowsDrawn(window));
    // Back at the start the book's arrows return (together with the green one of the line).
    window.session().GoToPly(0);
    EXPECT_EQ(window.board().callbacks().bookMoves().size(), 2u);
    EXPECT_TRUE(ArrowsDrawn(window));
    EXPECT_TRUE(window.screen().lastMessage().empty());
    BoxAnswerer discard(QMessageBox::No);  // the edited record is given up
    EXPECT_TRUE(window.Shutdown());
}

TEST(BookHints, NoArrowsWithTheOptionOffOrWithoutABook) {
    {
        ProgramFolder folder;
        WriteStartBook(folder.path());
        MainWindow window(folder.path(), false);
        ASSERT_EQ(window.RunStartup(), StartupOutcome::Running);
        window.board().SetPictureSize(QSize(700, 600));
        window.ChooseStartTile(4);
        ASSERT_TRUE(ArrowsDrawn(window));
        // The menu item turns the option off.
        QAction* hints = nullptr;
        for (QAction* a : window.findChildren<QAction*>())
            if (a->text() == QStringLiteral("在棋盘提示着法")) hints = a;
        ASSERT_NE(hints, nullptr);
        hints->setChecked(true);
        hints->trigger();
        EXPECT_FALSE(window.settings().hintMoves);
        EXPECT_FALSE(window.board().options().hintMoves);
        EXPECT_FALSE(ArrowsDrawn(window));
        window.Shutdown();
    }
    {
        ProgramFolder folder;  // no book file at all: no arrows and no message
        MainWindow window(folder.path(), false);
        ASSERT_EQ(window.RunStartup(), StartupOutcome::Running);
        window.board().SetPictureSize(QSize(700, 600));
        window.ChooseStartTile(4);
        EXPECT_EQ(window.book().ActiveBook(), kDefaultBookFile);
        EXPECT_TRUE(window.board().callbacks().bookMoves().empty());
        EXPECT_FALSE(ArrowsDrawn(window));
        EXPECT_TRUE(window.screen().lastMessage().empty());
        window.Shutdown();
    }
}

TEST(Window, TheSkinOfTheSkinFolderIsTheBackgroundUnderTheBoard) {
    ProgramFolder folder;
    fs::create_directories(folder.path() / "皮肤");
    QImage skin(40, 30, QImage::Format_RGB32);
    skin.fill(QColor(10, 20, 200));
    ASSERT_TRUE(skin.save(QString::fromStdString((folder.path() / "皮肤" / "蓝.png").string())));
    MainWindow window(folder.path(), false);
    ASSERT_EQ(window.RunStartup(), StartupOutcome::Running);
    ASSERT_TRUE(window.board().callbacks().background);
    const QImage under = window.board().callbacks().background(QSize(300, 200));
    ASSERT_EQ(under.size(), QSize(300, 200));
    EXPECT_EQ(under.pixelColor(150, 100), QColor(10, 20, 200));
    // Without a skin the view paints its own backdrop.
    ProgramFolder plain;
    MainWindow other(plain.path(), false);
    ASSERT_EQ(other.RunStartup(), StartupOutcome::Running);
    EXPECT_TRUE(other.board().callbacks().background(QSize(300, 200)).isNull());
    window.Shutdown();
    other.Shutdown();
}

TEST(Sound, CueNamesMapToTheFilesOfTheSoundFolderAndTheSet) {
    ProgramFolder folder;
    SoundPlayer sound(folder.path());
    sound.soundSet = 查找文件夹(sound.SoundFolder(), "木声");
    ASSERT_EQ(sound.soundSet, "木声");
    const fs::path root = folder.path() / "音效";
    struct Case {
        const char* cue;
        bool common;
        fs::path file;
    } cases[] = {
        {"启动", true, root / "启动.WAV"},       {"过关", true, root / "过关.WAV"},
        {"车", true, root / "车.WAV"},           {"7", true, root / "7.WAV"},
        {"点击", false, root / "木声" / "点击.WAV"}, {"机吃", false, root / "木声" / "机吃.WAV"},
        {"失败", false, root / "木声" / "失败.WAV"}, {"失败", true, root / "失败.WAV"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sound.CuePath(c.cue, c.common), c.file) << c.cue;
        EXPECT_TRUE(fs::exists(c.file)) << c.file;  // the shipped sounds have every cue
        sound.PlayCue(c.cue, c.common);
        EXPECT_EQ(sound.lastCue(), c.file);
    }
    sound.PlayCue("没有这个", false);  // a missing file is silent, never an error
    sound.soundOn = false;
    sound.PlayCue("点击", false);
    EXPECT_EQ(sound.lastCue(), root / "木声" / "没有这个.WAV");
}

TEST(Sound, FindFolderKeepsTheRememberedSetElseTakesTheFirstFolder) {
    testsupport::ScratchDir dir;
    EXPECT_EQ(查找文件夹(dir.path(), "语音2"), "");
    testsupport::WriteFileBytes(dir / "启动.WAV", "x");
    EXPECT_EQ(查找文件夹(dir.path(), ""), "");  // files are not sets
    fs::create_directories(dir / "木声");
    EXPECT_EQ(查找文件夹(dir.path(), "语音2"), "木声");
    fs::create_directories(dir / "语音2");
    EXPECT_EQ(查找文件夹(dir.path(), "语音2"), "语音2");
}

TEST(Scheduler, OneShotAndRepeatingTimersRunOnTheEventLoop) {
    QtScheduler scheduler;
    int once = 0, repeated = 0;
    scheduler.Start(0, false, [&] { ++once; });
    int repeating = 0;
    repeating = scheduler.Start(1, true, [&] {
        if (++repeated == 3) scheduler.Stop(repeating);  // a timer may stop itself
    });
    EXPECT_TRUE(RunUntil([&] { return once == 1 && repeated == 3; }));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 3);
    EXPECT_EQ(scheduler.runningCount(), 0);
    scheduler.Stop(12345);  // unknown ids are ignored
}

TEST(Fonts, TheWindowsFacesMapToInstalledOnesOrToNothing) {
    const QStringList installed = {"DejaVu Sans", "Noto Sans CJK SC", "noto serif cjk sc"};
    EXPECT_EQ(FirstInstalledFamily({"Noto Serif CJK SC", "Noto Sans CJK SC"}, installed), "noto serif cjk sc");
    EXPECT_EQ(FirstInstalledFamily({"Liberation Sans", "DejaVu Sans"}, installed), "DejaVu Sans");
    EXPECT_EQ(FirstInstalledFamily({"Nothing"}, installed), "");
    InstallFontSubstitutes();  // never fails, whatever is installed
}
