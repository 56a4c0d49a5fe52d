// The application shell under the offscreen platform: start-up in a scratch program folder,
// the missing-image paths, settings written at shutdown, cues, timers and the game tick.
#include <deque>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <fstream>

#include <gtest/gtest.h>

#include "../book/book_fixture.h"
#include "app/app_console.h"
#include "app/game_session.h"
#include "book/book_lookup.h"
#include "core/rules.h"
#include "editor_fixture.h"
#include "engine/analysis.h"
#include "records/record_files.h"
#include "testdata.h"
#include "training/settings_record.h"
#include "ui/analysis_panel.h"
#include "ui/board_view.h"
#include "ui/fonts.h"
#include "ui/geometry.h"
#include "ui/main_menu.h"
#include "ui/main_window.h"
#include "ui/move_list_panel.h"
#include "ui/qt_scheduler.h"
#include "ui/qt_screen.h"
#include "ui/sound.h"
#include "ui/startup.h"
#include "ui/title_panel.h"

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

using editortest::BoxAnswerer;
using editortest::ScratchProgram;

std::string FirstOfFolder(const fs::path& folder, const std::string& tailLower) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower.size() >= tailLower.size() &&
            lower.compare(lower.size() - tailLower.size(), tailLower.size(), tailLower) == 0)
            return name;
    }
    return {};
}

}  // namespace

TEST(Startup, FirstRunWithoutSettingsLandsOnTheStartPageWithTheDefaultImages) {
    ScratchProgram folder;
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
    EXPECT_EQ(window.session().playMode, desk::PlayMode::None);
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
    EXPECT_EQ(查找文件(folder, "gone.png"), "strip.PNJ");   // no png: the first pnj
    EXPECT_EQ(查找文件(folder, "notes.txt"), "notes.txt");  // a named file that exists is kept
    testsupport::WriteFileBytes(folder / "Board.Png", "x");
    EXPECT_EQ(查找文件(folder, "gone.png"), "Board.Png");  // a png wins over a pnj, case ignored
    EXPECT_EQ(查找文件(folder, ""), "Board.Png");
    fs::create_directories(folder / "dir.png");  // folders are not images
    EXPECT_EQ(查找文件(folder, "dir.png"), "Board.Png");
}

TEST(Startup, ADeletedBoardImageFallsBackToTheFirstImageOfTheFolder) {
    ScratchProgram folder;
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
    ScratchProgram folder;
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
    ScratchProgram folder;
    const fs::path pieces = folder.path() / "图像" / "棋子";
    for (const auto& entry : fs::directory_iterator(pieces)) fs::remove_all(entry.path());
    BoxAnswerer answerer(QMessageBox::Ok);
    MainWindow window(folder.path(), false);
    EXPECT_EQ(window.RunStartup(), StartupOutcome::MissingPieces);
    EXPECT_EQ(window.screen().lastMessage(), "棋子文件没找到，请重装本软件\n" + FolderText(pieces));
    EXPECT_TRUE(window.shutDown());
}

TEST(Shutdown, SettingsWrittenAtShutdownAreReadAtTheNextStart) {
    ScratchProgram folder;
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
    ScratchProgram folder;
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

TEST(Shutdown, ADamagedSettingsFileIsKeptAndSaidOnceAndAFailedSaveIsReported) {
    ScratchProgram folder;
    const fs::path settings = folder.path() / std::string(SettingsFileName);
    {
        MainWindow first(folder.path(), false);
        ASSERT_EQ(first.RunStartup(), StartupOutcome::Running);
        first.settings().soundOn = false;
        first.settings().counters.wins.Set(5);
        ASSERT_TRUE(first.Shutdown());
    }
    // The tail of the file is lost (the reserved fields, the switches and the book name).
    const std::string bytes = testsupport::ReadFileBytes(settings);
    ASSERT_GT(bytes.size(), 100u);
    const std::string cut = bytes.substr(0, bytes.size() - 100);
    testsupport::WriteFileBytes(settings, cut);
    const fs::path copy = settings.string() + ".bak";
    {
        BoxAnswerer ok(QMessageBox::Ok);
        MainWindow window(folder.path(), false);
        ASSERT_EQ(window.RunStartup(), StartupOutcome::Running);
        ASSERT_EQ(ok.texts.size(), 1u);
        EXPECT_NE(ok.texts[0].find(copy.string()), std::string::npos);
        EXPECT_EQ(testsupport::ReadFileBytes(copy), cut);
        // What the file held whole is kept.
        EXPECT_FALSE(window.settings().soundOn);
        EXPECT_EQ(window.settings().counters.wins.Value(), 5);
        ASSERT_TRUE(window.Shutdown());
        EXPECT_EQ(ok.texts.size(), 1u);
    }
    EXPECT_EQ(testsupport::ReadFileBytes(copy), cut);
    {
        BoxAnswerer ok(QMessageBox::Ok);
        MainWindow window(folder.path(), false);
        ASSERT_EQ(window.RunStartup(), StartupOutcome::Running);
        EXPECT_TRUE(ok.texts.empty());  // written whole at the last exit: nothing to say
        EXPECT_EQ(window.settings().counters.wins.Value(), 5);
        // The settings cannot be written at exit (a folder holds the name): that is said.
        fs::remove(settings);
        fs::create_directories(settings / "x");
        ASSERT_TRUE(window.Shutdown());
        ASSERT_EQ(ok.texts.size(), 1u);
        EXPECT_EQ(ok.texts[0], "无法保存配置文件 " + settings.string());
    }
}

TEST(Window, ATileLeavesTheStartPageAndMovesShowInTheList) {
    ScratchProgram folder;
    MainWindow window(folder.path(), false);
    ASSERT_EQ(window.RunStartup(), StartupOutcome::Running);
    window.board().wait = [](int) {};
    EXPECT_FALSE(window.ToolbarVisible());
    EXPECT_FALSE(window.TipBarVisible());
    window.ToolbarCommand(5);  // ignored on the start page
    EXPECT_TRUE(window.startPageShown());
    window.ChooseStartTile(4);
    EXPECT_FALSE(window.startPageShown());
    EXPECT_TRUE(window.ToolbarVisible());
    EXPECT_TRUE(window.TipBarVisible());
    EXPECT_EQ(window.session().playMode, desk::PlayMode::RecordEditing);
    EXPECT_TRUE(window.gameTickRunning());
    EXPECT_EQ(window.tipBarText(), QStringLiteral("主功能：棋谱编辑"));
    for (const char* move : {"h2e2", "h9g7", "h0g2"})
        ASSERT_TRUE(window.session().PlayBoardMove(IccsToMove(move))) << move;
    // Undo and redo from the toolbar.
    window.ToolbarCommand(5);
    EXPECT_EQ(window.session().record().lineEndIndex, 2);
    window.ToolbarCommand(6);
    EXPECT_EQ(window.session().record().lineEndIndex, 3);
    window.ToolbarCommand(6);
    EXPECT_EQ(window.board().tipText(), "没有可以重做的内容了");
    window.ToolbarCommand(13);
    EXPECT_TRUE(window.startPageShown());
    EXPECT_FALSE(window.gameTickRunning());
    EXPECT_TRUE(window.moveListPanel()->isHidden());
    // The game tick runs through the scheduler once a tile is chosen again (the edited record
    // is given up first).
    BoxAnswerer discard(QMessageBox::No);
    window.ChooseStartTile(6);
    EXPECT_EQ(window.session().playMode, desk::PlayMode::EngineDebugging);
    EXPECT_TRUE(window.gameTickRunning());
    window.session().record().clockRunning = true;
    window.session().record().turnStartTick = static_cast<int32_t>(SystemClock().NowMs());
    EXPECT_TRUE(RunUntil(
        [&] { return window.session().record().thinkingTime[0] + window.session().record().thinkingTime[1] > 0; }));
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
        {Buttons::YesNo, Icon::Warning, Answer::No, SB::Yes, SB::Yes | SB::No, QMessageBox::Warning, SB::No,
         Answer::Yes},
        {Buttons::YesNoCancel, Icon::Warning, Answer::Yes, SB::Cancel, SB::Yes | SB::No | SB::Cancel,
         QMessageBox::Warning, SB::Yes, Answer::Cancel},
        {Buttons::YesNoCancel, Icon::Critical, Answer::Yes, SB::No, SB::Yes | SB::No | SB::Cancel,
         QMessageBox::Critical, SB::Yes, Answer::No},
        // A box closed without a button (Esc, the close button) gives the escape answer.
        {Buttons::YesNo, Icon::None, Answer::Yes, SB::NoButton, SB::Yes | SB::No, QMessageBox::NoIcon, SB::Yes,
         Answer::No},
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
    ScratchProgram folder;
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
    ScratchProgram folder;
    WriteStartBook(folder.path());
    MainWindow window(folder.path(), false);
    ASSERT_EQ(window.RunStartup(), StartupOutcome::Running);
    window.board().wait = [](int) {};
    window.board().SetPictureSize(QSize(700, 600));
    ASSERT_TRUE(window.settings().hintMoves);  // on after a first run
    window.ChooseStartTile(4);
    EXPECT_EQ(Iccs(window.board().queries().BookMoves()), (std::vector<std::string>{"h2e2", "b2e2"}));
    EXPECT_TRUE(ArrowsDrawn(window));
    ASSERT_EQ(window.bookEntries().size(), 2u);  // BookStats ran for the shown position
    EXPECT_NE(window.bookEntries().back().find("中炮"), std::string::npos);
    // A position the book does not know: no arrows (the line's own next ply is not there yet).
    ASSERT_TRUE(window.session().PlayBoardMove(IccsToMove("h2e2")));
    window.board().显示(0);
    EXPECT_TRUE(window.board().queries().BookMoves().empty());
    EXPECT_FALSE(ArrowsDrawn(window));
    // Back at the start the book's arrows return (together with the green one of the line).
    window.session().GoToPly(0);
    EXPECT_EQ(window.board().queries().BookMoves().size(), 2u);
    EXPECT_TRUE(ArrowsDrawn(window));
    EXPECT_TRUE(window.screen().lastMessage().empty());
    BoxAnswerer discard(QMessageBox::No);  // the edited record is given up
    EXPECT_TRUE(window.Shutdown());
}

TEST(BookHints, NoArrowsWithTheOptionOffOrWithoutABook) {
    {
        ScratchProgram folder;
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
        ScratchProgram folder;  // no book file at all: no arrows and no message
        MainWindow window(folder.path(), false);
        ASSERT_EQ(window.RunStartup(), StartupOutcome::Running);
        window.board().SetPictureSize(QSize(700, 600));
        window.ChooseStartTile(4);
        EXPECT_EQ(window.book().ActiveBook(), kDefaultBookFile);
        EXPECT_TRUE(window.board().queries().BookMoves().empty());
        EXPECT_FALSE(ArrowsDrawn(window));
        EXPECT_TRUE(window.screen().lastMessage().empty());
        window.Shutdown();
    }
}

TEST(Window, TheSkinOfTheSkinFolderIsTheBackgroundUnderTheBoard) {
    ScratchProgram folder;
    fs::create_directories(folder.path() / "皮肤");
    QImage skin(40, 30, QImage::Format_RGB32);
    skin.fill(QColor(10, 20, 200));
    ASSERT_TRUE(skin.save(QString::fromStdString((folder.path() / "皮肤" / "蓝.png").string())));
    MainWindow window(folder.path(), false);
    ASSERT_EQ(window.RunStartup(), StartupOutcome::Running);
    const QImage under = window.board().queries().Background(QSize(300, 200));
    ASSERT_EQ(under.size(), QSize(300, 200));
    EXPECT_EQ(under.pixelColor(150, 100), QColor(10, 20, 200));
    // Without a skin the view paints its own backdrop.
    ScratchProgram plain;
    MainWindow other(plain.path(), false);
    ASSERT_EQ(other.RunStartup(), StartupOutcome::Running);
    EXPECT_TRUE(other.board().queries().Background(QSize(300, 200)).isNull());
    window.Shutdown();
    other.Shutdown();
}

TEST(Sound, CueNamesMapToTheFilesOfTheSoundFolderAndTheSet) {
    ScratchProgram folder;
    SoundPlayer sound(folder.path());
    sound.soundSet = 查找文件夹(sound.SoundFolder(), "木声");
    ASSERT_EQ(sound.soundSet, "木声");
    const fs::path root = folder.path() / "音效";
    struct Case {
        const char* cue;
        bool common;
        fs::path file;
    } cases[] = {
        {"启动", true, root / "启动.WAV"},
        {"过关", true, root / "过关.WAV"},
        {"车", true, root / "车.WAV"},
        {"7", true, root / "7.WAV"},
        {"点击", false, root / "木声" / "点击.WAV"},
        {"机吃", false, root / "木声" / "机吃.WAV"},
        {"失败", false, root / "木声" / "失败.WAV"},
        {"失败", true, root / "失败.WAV"},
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

// ---------------------------------------------------------------- the main window's modes

namespace {

void SendMouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// A point inside start tile t of the board picture.
QPoint InsideTile(MainWindow& window, int tile) {
    const QSize size = window.board().size();
    for (int y = 0; y < size.height(); y += 4)
        for (int x = 0; x < size.width(); x += 4)
            if (window.StartTileAt(QPoint(x, y)) == tile && window.StartTileAt(QPoint(x + 20, y + 20)) == tile)
                return QPoint(x + 10, y + 10);
    return {};
}

// A started window of 1000 x 700 pixels, on the start page.
struct StartedWindow {
    ScratchProgram folder;
    MainWindow window{folder.path(), false};
    StartedWindow() {
        window.resize(1000, 700);
        if (window.RunStartup() != StartupOutcome::Running) throw std::runtime_error("start-up failed");
        window.board().wait = [](int) {};
        window.popupOverride = [this](QMenu* menu, QPoint) { popups.push_back(menu); };
    }
    ~StartedWindow() {
        BoxAnswerer discard(QMessageBox::No);
        window.Shutdown();
    }
    std::vector<QMenu*> popups;
};

}  // namespace

TEST(StartPage, APressReleasedOnAnotherTileSelectsNothing) {
    StartedWindow w;
    ui::BoardWidget& board = w.window.board();
    const QPoint one = InsideTile(w.window, 1), two = InsideTile(w.window, 2), four = InsideTile(w.window, 4);
    ASSERT_NE(one, QPoint());
    ASSERT_NE(two, QPoint());
    // Hovering changes nothing but the highlight; the board's own handling does not run.
    SendMouse(board, QEvent::MouseMove, four, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(w.window.startPageShown());
    // Pressed on tile 1, dragged over tile 2 and released there: nothing is chosen.
    SendMouse(board, QEvent::MouseButtonPress, one, Qt::LeftButton, Qt::LeftButton);
    SendMouse(board, QEvent::MouseMove, two, Qt::NoButton, Qt::LeftButton);
    SendMouse(board, QEvent::MouseButtonRelease, two, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(w.window.startPageShown());
    EXPECT_EQ(w.window.session().playMode, desk::PlayMode::None);
    // Released outside every tile: nothing either.
    SendMouse(board, QEvent::MouseButtonPress, two, Qt::LeftButton, Qt::LeftButton);
    SendMouse(board, QEvent::MouseButtonRelease, QPoint(2, 2), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(w.window.startPageShown());
    // The toolbar and the main menu do nothing on the start page.
    w.window.ToolbarCommand(1);
    w.window.PopupMainMenu(QPoint(10, 10));
    EXPECT_TRUE(w.popups.empty());
    // Pressed and released on the same tile: its main function.
    SendMouse(board, QEvent::MouseMove, four, Qt::NoButton, Qt::NoButton);
    SendMouse(board, QEvent::MouseButtonPress, four, Qt::LeftButton, Qt::LeftButton);
    SendMouse(board, QEvent::MouseButtonRelease, four, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(w.window.startPageShown());
    EXPECT_EQ(w.window.session().playMode, desk::PlayMode::RecordEditing);
}

TEST(SideIcons, HandingOneColourBackLeavesTheOtherWithItsEngine) {
    StartedWindow w;
    MainWindow& window = w.window;
    window.ChooseStartTile(4);
    auto click = [&](QPoint at) {
        SendMouse(window.board(), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        SendMouse(window.board(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        SendMouse(window.board(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    };
    const QPoint blackIcon(30, 30), redIcon(30, 160);
    const EngineSides& main = window.engines().play().Sides();  // what engine play reads
    click(blackIcon);
    click(redIcon);
    window.GameTick();
    ASSERT_TRUE(window.session().sides.mainRed && window.session().sides.mainBlack);
    ASSERT_TRUE(main.mainRed && main.mainBlack);

    click(redIcon);  // red back to the player
    window.GameTick();
    EXPECT_FALSE(window.session().sides.mainRed);
    EXPECT_FALSE(main.mainRed);
    EXPECT_TRUE(window.session().sides.mainBlack) << "black went back to the player too";
    EXPECT_TRUE(main.mainBlack);
    EXPECT_EQ(window.session().record().redLevel, -1);
}

TEST(AnalysisPanel, ListsEveryBookMoveOfTheShownPositionFiveAtATime) {
    ScratchProgram folder;
    {
        // Four moves for the start position, which is its own mirror image: eight candidates.
        bookfix::BookMaker maker((folder.path() / kDefaultBookFile).string(), booktable::Layout::TenColumn);
        const uint64_t key = booktable::PositionKey(*bookfix::Board(bookfix::kStartFen));
        maker.Add(key, {bookfix::M("h2e2"), 40, 5, 3, 2, "中炮"});
        maker.Add(key, {bookfix::M("h0g2"), 30, 1, 0, 1, ""});
        maker.Add(key, {bookfix::M("c3c4"), 20, 0, 0, 0, ""});
        maker.Add(key, {bookfix::M("h2d2"), 10, 0, 1, 0, ""});
    }
    MainWindow window(folder.path(), false);
    window.resize(1000, 700);
    ASSERT_EQ(window.RunStartup(), StartupOutcome::Running);
    window.board().wait = [](int) {};
    window.show();
    window.ChooseStartTile(6);  // engine debugging, where the panel is shown
    QCoreApplication::processEvents();
    AnalysisPanel& panel = *window.analysisPanel();
    ASSERT_TRUE(panel.isVisible());
    panel.Repaint();

    const RulesBoard start = *bookfix::Board(bookfix::kStartFen);
    auto texts = [&](std::vector<const char*> moves) {
        std::vector<std::string> out;
        for (const char* m : moves) out.push_back(MoveTextOn(start, IccsToMove(m), kNotationChinese));
        return out;
    };
    auto shownMoves = [&] {
        std::vector<std::string> out;
        for (const std::string& row : panel.shownRows()) out.push_back(row.substr(0, row.find('|')));
        return out;
    };
    // The best five, best at the top, each with its statistics.
    EXPECT_EQ(shownMoves(), texts({"h2e2", "b2e2", "h0g2", "b0c2", "c3c4"}));
    ASSERT_FALSE(panel.shownRows().empty());
    EXPECT_NE(panel.shownRows()[0].find("中炮"), std::string::npos);
    EXPECT_EQ(panel.scrollBar()->maximum(), 8);
    // The scroll bar pages on to the rest.
    panel.scrollBar()->setValue(4);
    EXPECT_EQ(shownMoves(), texts({"b0c2", "c3c4", "g3g4", "h2d2", "b2f2"}));

    // A position the book does not know shows no lines of the one before.
    ASSERT_TRUE(window.session().PlayBoardMove(IccsToMove("h2e2")));
    panel.Repaint();
    EXPECT_TRUE(panel.shownRows().empty());
    BoxAnswerer discard(QMessageBox::No);
    EXPECT_TRUE(window.Shutdown());
}

TEST(Layout, EachModeHasItsPanelsWhereTheyBelong) {
    const QSize client(1000, 700);
    struct Case {
        int mode;
        QRect board, top, list, analysis;
        int commentBox;
    } const cases[] = {
        {0, {3, 50, 814, 628}, {817, 25, 180, 320}, {817, 345, 180, 334}, {}, 0},
        {1, {3, 50, 814, 628}, {817, 25, 180, 420}, {817, 445, 180, 234}, {}, 0},
        {2, {3, 50, 814, 628}, {817, 25, 180, 420}, {817, 445, 180, 234}, {}, 0},
        {3, {3, 50, 814, 628}, {817, 25, 180, 260}, {817, 285, 180, 394}, {}, 175},
        {4, {3, 50, 814, 628}, {817, 25, 180, 400}, {817, 425, 180, 254}, {}, 0},
        {5, {3, 50, 814, 528}, {817, 25, 180, 200}, {817, 225, 180, 454}, {3, 578, 815, 101}, 115},
    };
    for (const Case& c : cases) {
        const WindowLayout l = ComputeWindowLayout(client, desk::PlayModeOfIndex(c.mode), false, false);
        EXPECT_EQ(l.board, c.board) << c.mode;
        EXPECT_EQ(l.topPanel, c.top) << c.mode;
        EXPECT_EQ(l.moveList, c.list) << c.mode;
        EXPECT_EQ(l.analysis, c.analysis) << c.mode;
        EXPECT_EQ(l.commentBoxHeight, c.commentBox) << c.mode;
    }
    EXPECT_EQ(ComputeWindowLayout(client, desk::PlayMode::RecordEditing, true, false).board, QRect(3, 25, 994, 655));
    const WindowLayout strip = ComputeWindowLayout(client, desk::PlayMode::RecordEditing, true, true);
    EXPECT_EQ(strip.board, QRect(3, 25, 994, 575));
    EXPECT_EQ(strip.webStrip, QRect(20, 600, 960, 80));
    EXPECT_TRUE(strip.moveList.isEmpty());

    // The window places its widgets so, and shows only the mode's panels.
    StartedWindow w;
    w.window.ChooseStartTile(6);
    QCoreApplication::processEvents();
    const WindowLayout l =
        ComputeWindowLayout(w.window.client()->size(), desk::PlayMode::EngineDebugging, false, false);
    EXPECT_EQ(static_cast<QWidget&>(w.window.board()).geometry(), l.board);
    EXPECT_EQ(static_cast<QWidget*>(w.window.titlePanel())->geometry(), l.topPanel);
    EXPECT_EQ(static_cast<QWidget*>(w.window.moveListPanel())->geometry(), l.moveList);
    EXPECT_EQ(static_cast<QWidget*>(w.window.analysisPanel())->geometry(), l.analysis);
    EXPECT_FALSE(static_cast<QWidget*>(w.window.analysisPanel())->isHidden());
    for (int mode : {0, 1, 2, 4}) EXPECT_TRUE(w.window.topPanel(desk::PlayModeOfIndex(mode))->isHidden()) << mode;
    w.window.SelectPlayMode(desk::PlayMode::HumanVsComputer);
    EXPECT_TRUE(static_cast<QWidget*>(w.window.analysisPanel())->isHidden());
    EXPECT_TRUE(static_cast<QWidget*>(w.window.titlePanel())->isHidden());
    EXPECT_FALSE(w.window.topPanel(desk::PlayMode::HumanVsComputer)->isHidden());
    EXPECT_EQ(w.window.topPanel(desk::PlayMode::HumanVsComputer)->geometry().height(), 320);
    // The window does not shrink below its smallest size.
    w.window.resize(300, 200);
    QCoreApplication::processEvents();
    EXPECT_GE(w.window.width(), 8835 / 15);
    EXPECT_GE(w.window.height(), 6645 / 15);
}

TEST(Toolbar, CommandsFiveToThirteen) {
    StartedWindow w;
    MainWindow& window = w.window;
    auto tip = [&] { return window.board().tipText(); };
    // The training modes refuse undo, redo and stopping the engine.
    window.ChooseStartTile(1);
    ASSERT_EQ(window.session().playMode, desk::PlayMode::HumanVsComputer);
    window.ToolbarCommand(5);
    EXPECT_EQ(tip(), "抱歉，现在你不能使用恢复功能");
    window.ToolbarCommand(6);
    EXPECT_EQ(tip(), "抱歉，现在你不能使用重做功能");
    window.ToolbarCommand(11);
    EXPECT_EQ(tip(), "抱歉，现在你不能使用停止引擎思考的功能");
    window.SelectPlayMode(desk::PlayMode::RecordEditing);
    window.ToolbarCommand(11);
    EXPECT_EQ(tip(), "已经停止引擎思考，引擎会立即走棋");

    // 放大棋盘 stops once 保留高 is no longer above minus the image height, 缩小棋盘 once it
    // reaches the image height.
    const int h = window.board().boardImage().height();
    ASSERT_GT(h, 0);
    window.board().geometry().保留高 = -h + 3;
    window.ToolbarCommand(7);
    EXPECT_EQ(window.board().geometry().保留高, -h - 2);
    window.ToolbarCommand(7);
    EXPECT_EQ(window.board().geometry().保留高, -h - 2);
    window.board().geometry().保留高 = h - 3;
    window.ToolbarCommand(8);
    EXPECT_EQ(window.board().geometry().保留高, h + 2);
    window.ToolbarCommand(8);
    EXPECT_EQ(window.board().geometry().保留高, h + 2);
    window.board().geometry().保留高 = 0;
    window.ToolbarCommand(8);
    // The new 保留高 is kept in the board's geometry file.
    EXPECT_EQ(坐标设定(window.board().boardFolder(), window.board().boardName(), window.board().boardImage().width(), h)
                  .保留高,
              5);

    // 翻转棋盘 and 左右调换.
    const bool flipped = window.settings().boardFlipped;
    window.ToolbarCommand(9);
    EXPECT_NE(window.settings().boardFlipped, flipped);
    ASSERT_TRUE(window.session().PlayBoardMove(IccsToMove("h2e2")));
    window.ToolbarCommand(10);
    EXPECT_EQ(MoveToIccs(window.session().record().plies[1].move), "b2e2");

    // 有关电脑的选项 pops up the 电脑 menu; 更多功能 goes back to the start page.
    window.ToolbarCommand(12);
    ASSERT_EQ(w.popups.size(), 1u);
    EXPECT_EQ(w.popups[0], window.menus().computerMenu());
    window.ToolbarCommand(13);
    EXPECT_TRUE(window.startPageShown());
    EXPECT_FALSE(window.ToolbarVisible());
}

TEST(Menus, TheMainMenuPopsUpFromTheCaptionAndFromRightClicks) {
    StartedWindow w;
    const std::vector<QString> top = Captions(w.window.mainMenu());
    const std::vector<QString> expected = {"打开棋谱文件", "保存棋谱文件", "新开局",   "编辑棋局", "电脑",
                                           "功能区",       "视图选项",     "常规选项", "帮助菜单"};
    EXPECT_EQ(top, expected);
    w.window.ChooseStartTile(4);
    emit w.window.MainMenuRequested(QPoint(5, 5));
    auto* list = static_cast<QWidget*>(w.window.moveListPanel());
    SendMouse(*list, QEvent::MouseButtonPress, QPoint(50, 50), Qt::RightButton, Qt::RightButton);
    SendMouse(*list, QEvent::MouseButtonRelease, QPoint(50, 50), Qt::RightButton, Qt::NoButton);
    ASSERT_EQ(w.popups.size(), 2u);
    EXPECT_EQ(w.popups[0], w.window.mainMenu());
    EXPECT_EQ(w.popups[1], w.window.mainMenu());
    // An item of a later function says it cannot be used yet.
    QAction* sync = FindAction(w.window.menus().helpMenu(), QStringLiteral("与鹤溪网站同步成就"));
    ASSERT_NE(sync, nullptr);
    sync->trigger();
    EXPECT_EQ(w.window.board().tipText().rfind("抱歉，现在你不能", 0), 0u) << w.window.board().tipText();
    // A mode item selects the mode.
    FindAction(w.window.menus().modeMenu(), QStringLiteral("主功能：调试引擎"))->trigger();
    EXPECT_EQ(w.window.session().playMode, desk::PlayMode::EngineDebugging);
}

namespace {

// A PGN record of the given moves in the folder.
std::string WriteGame(const fs::path& folder, const std::string& name, const std::vector<const char*>& moves) {
    SilentScreen screen;
    GameSession session(screen);
    session.ResetRecord(true, true);
    for (const char* m : moves) session.ApplyMove(IccsToMove(m), false, false);
    const std::string path = (folder / name).string();
    if (!WriteRecordFile(session.record(), path)) throw std::runtime_error("cannot write " + path);
    return path;
}

}  // namespace

TEST(RecordFilesOnTheWindow, OpenDialogAndDroppedFiles) {
    StartedWindow w;
    MainWindow& window = w.window;
    const std::string two = WriteGame(w.folder.path(), "two.pgn", {"h2e2", "h9g7"});
    const std::string three = WriteGame(w.folder.path(), "three.pgn", {"b2e2", "b9c7", "b0c2"});
    size_t filterCount = 0;
    std::vector<std::string> chosen;
    window.ReplaceFileDialogs(
        [&](const std::vector<FileFilter>& filters) {
            filterCount = filters.size();
            return chosen;
        },
        {});
    window.ChooseStartTile(4);
    // Several files chosen in the dialog: nothing is opened.
    chosen = {two, three};
    window.ToolbarCommand(2);
    EXPECT_EQ(filterCount, 10u);
    EXPECT_EQ(window.session().record().lineEndIndex, 0);
    chosen = {two};
    window.ToolbarCommand(2);
    EXPECT_EQ(window.session().record().lineEndIndex, 2);
    EXPECT_EQ(window.session().record().filePath, two);

    // Files dropped on the board: the first supported one opens.
    const fs::path text = w.folder.path() / "notes.txt";
    std::ofstream(text) << "not a record";
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(text.string())),
                  QUrl::fromLocalFile(QString::fromStdString(three)),
                  QUrl::fromLocalFile(QString::fromStdString(two))});
    window.show();
    // A drop is delivered to the target the drag entered first.
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window.board(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window.board(), &drop);
    EXPECT_TRUE(RunUntil([&] { return window.session().record().filePath == three; }));
    EXPECT_EQ(window.session().record().lineEndIndex, 3);
    EXPECT_EQ(window.session().playMode, desk::PlayMode::RecordEditing);
}

TEST(RecordFilesOnTheWindow, ARecordNamedAtStartupOpensAsADroppedOneWould) {
    testsupport::ScratchDir elsewhere;
    const std::string game = WriteGame(elsewhere.path(), "given.pgn", {"h2e2", "h9g7"});
    const fs::path text = elsewhere.path() / "notes.txt";
    std::ofstream(text) << "not a record";
    {
        // A record: the start-up ends in record editing with it open.
        ScratchProgram folder;
        MainWindow window(folder.path(), false);
        window.OpenAtStartup(game);
        ASSERT_EQ(window.RunStartup(), StartupOutcome::Running);
        EXPECT_EQ(window.session().record().filePath, game);
        EXPECT_EQ(window.session().record().lineEndIndex, 2);
        EXPECT_EQ(window.session().playMode, PlayMode::RecordEditing);
        EXPECT_FALSE(window.startPageShown());
        BoxAnswerer discard(QMessageBox::No);
        window.Shutdown();
    }
    {
        // Anything a drop passes over leaves the start page as it is, without a question.
        ScratchProgram folder;
        MainWindow window(folder.path(), false);
        window.OpenAtStartup(text.string());
        BoxAnswerer boxes(QMessageBox::Ok);
        ASSERT_EQ(window.RunStartup(), StartupOutcome::Running);
        EXPECT_TRUE(window.startPageShown());
        EXPECT_TRUE(window.session().record().filePath.empty());
        window.Shutdown();
        EXPECT_TRUE(boxes.texts.empty());
    }
}

TEST(RecordFilesOnTheWindow, TheRealSaveDialogAsksOnceAboutTheFileReallyWritten) {
    StartedWindow w;
    MainWindow& window = w.window;
    window.ChooseStartTile(4);
    ASSERT_TRUE(window.session().PlayBoardMove(IccsToMove("h2e2")));
    const fs::path existing = w.folder.path() / "棋谱" / "对局.HXC";
    testsupport::WriteFileBytes(existing, "old");

    // Drives the dialogs as a user would: types a name into the file dialog (or cancels it)
    // and answers the boxes; keeps the texts of the boxes.
    std::deque<QString> names;  // an empty name cancels the dialog
    QMessageBox::StandardButton answer = QMessageBox::No;
    std::vector<std::string> boxes;
    int dialogs = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes.push_back(box->text().toStdString());
            box->button(answer) ? box->button(answer)->click() : box->reject();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            ++dialogs;
            const QString name = names.empty() ? QString() : names.front();
            if (!names.empty()) names.pop_front();
            if (name.isEmpty()) {
                dialog->reject();
            } else {
                dialog->selectFile(name);
                static_cast<QDialog*>(dialog)->accept();  // as the Save button does
            }
        }
    });
    timer.start(5);

    // Typed without the extension that the HXC filter adds: asked about 对局.HXC; No goes back to
    // the dialog, which is cancelled.
    names = {QString::fromStdString((existing.parent_path() / "对局").string()), QString()};
    window.SaveRecordCommand();
    EXPECT_EQ(dialogs, 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], existing.string() + " 已存在。\r\n要替换它吗？");
    EXPECT_EQ(testsupport::ReadFileBytes(existing), "old");

    // Typed with the extension: one question, not one from the dialog as well; Yes replaces.
    boxes.clear();
    answer = QMessageBox::Yes;
    names = {QString::fromStdString(existing.string())};
    window.SaveRecordCommand();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(window.session().record().filePath, existing.string());
    EXPECT_TRUE(testsupport::ReadFileBytes(existing).starts_with("\xB8\xF1\xCA\xD4="));  // 格试=
    EXPECT_FALSE(window.session().recordModified);
}

TEST(GameTick, TheClockStandsInRecordEditingWhileTheMenuItemIsTicked) {
    StartedWindow w;
    MainWindow& window = w.window;
    window.ChooseStartTile(4);
    window.StopGameTick();
    GameRecord& r = window.session().record();
    ASSERT_FALSE(window.settings().clockRunsDuringEditing);  // 【棋谱编辑】时钟不走 ticked
    r.clockRunning = true;
    const int32_t now = static_cast<int32_t>(SystemClock().NowMs());
    r.turnStartTick = now - 1000;
    window.GameTick();
    EXPECT_EQ(r.thinkingTime[0] + r.thinkingTime[1], 0);
    EXPECT_GE(r.turnStartTick, now);
    // Unticking the item lets the clock run in record editing too.
    QAction* item = FindAction(window.menus().optionsMenu(), QStringLiteral("【棋谱编辑】时钟不走"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_TRUE(window.settings().clockRunsDuringEditing);
    r.turnStartTick = static_cast<int32_t>(SystemClock().NowMs()) - 1000;
    window.GameTick();
    EXPECT_GE(r.thinkingTime[0] + r.thinkingTime[1], 1000);
    // In every other mode the clock runs whatever the item says.
    item->trigger();
    window.SelectPlayMode(desk::PlayMode::EngineDebugging);
    r.clockRunning = true;
    const int32_t before = r.thinkingTime[0] + r.thinkingTime[1];
    r.turnStartTick = static_cast<int32_t>(SystemClock().NowMs()) - 1000;
    window.GameTick();
    EXPECT_GE(r.thinkingTime[0] + r.thinkingTime[1], before + 1000);
}

TEST(Shutdown, ACommentStillBeingTypedIsKeptAndAskedAbout) {
    StartedWindow w;
    MainWindow& window = w.window;
    window.ChooseStartTile(4);
    ASSERT_FALSE(window.session().recordModified);
    window.titlePanel()->commentBox()->setPlainText(QStringLiteral("好棋"));
    {
        BoxAnswerer cancel(QMessageBox::Cancel);
        EXPECT_FALSE(window.Shutdown());
        ASSERT_EQ(cancel.texts.size(), 1u);
        EXPECT_NE(cancel.texts[0].find("是否保存更改"), std::string::npos);
    }
    EXPECT_EQ(window.session().record().plies[0].comment, "好棋");
    EXPECT_TRUE(window.session().recordModified);
}

// An engine may move while the user types a comment: the move disables the window for its
// animation (which takes the focus from the box) and shows the new ply's comment. The text
// typed stays with the ply it was typed for, and is an edit of the record.
TEST(Window, ACommentTypedWhileAnEngineMovesStaysWithItsPly) {
    StartedWindow w;
    MainWindow& window = w.window;
    GameSession& session = window.session();
    window.ChooseStartTile(4);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(session.PlayBoardMove(IccsToMove("h2e2")));
    session.recordModified = false;
    CommentTextBox* box = window.titlePanel()->commentBox();
    box->setFocus();
    ASSERT_TRUE(RunUntil([&] { return box->hasFocus(); }));
    box->insertPlainText(QStringLiteral("当头炮"));
    ASSERT_TRUE(box->Edited());

    ASSERT_TRUE(session.ApplyMove(IccsToMove("h9g7"), true, true));  // as the engine's move comes in
    ASSERT_TRUE(RunUntil([&] { return window.FrameEnabled(); }));
    window.titlePanel()->Repaint();

    const GameRecord& r = session.record();
    EXPECT_EQ(r.cursor, 2);
    EXPECT_EQ(r.plies[1].comment, "当头炮");
    EXPECT_EQ(r.plies[2].comment, "");
    EXPECT_TRUE(session.recordModified);
    EXPECT_FALSE(box->Edited());
    EXPECT_EQ(box->toPlainText(), QString());
}

// While a move is animated the main window takes no input, but a window of its own (here the
// comment editor; the engine console alike) stays usable: keys typed there are not lost.
TEST(Window, AMoveAnimationDisablesTheFrameButNotItsToolWindows) {
    StartedWindow w;
    MainWindow& window = w.window;
    window.ChooseStartTile(4);
    window.show();
    window.commentEditor()->Open();
    bool seen = false, frameEnabled = true, toolEnabled = false;
    QObject::connect(&window.board(), &BoardWidget::windowEnabledRequested, &window, [&](bool enabled) {
        if (enabled || seen) return;
        seen = true;
        frameEnabled = window.FrameEnabled();
        toolEnabled = window.commentEditor()->isEnabled();
    });
    ASSERT_TRUE(window.session().PlayBoardMove(IccsToMove("h2e2")));
    ASSERT_TRUE(RunUntil([&] { return window.FrameEnabled(); }));
    EXPECT_TRUE(seen);
    EXPECT_FALSE(frameEnabled);
    EXPECT_TRUE(toolEnabled);
    window.commentEditor()->close();
}

TEST(Menus, SettingsChosenInTheMenuReachTheBoardTheSoundAndTheSession) {
    StartedWindow w;
    MainWindow& window = w.window;
    window.ChooseStartTile(4);
    window.PopupMainMenu(QPoint(1, 1));  // fills the engine, book and sound lists
    // A sound set: sound on, the set's 开始 cue from that set's folder.
    window.settings().soundOn = false;
    QAction* set = FindAction(window.menus().soundSetMenu(), QStringLiteral("木声"));
    ASSERT_NE(set, nullptr);
    set->trigger();
    EXPECT_TRUE(window.settings().soundOn);
    EXPECT_EQ(window.settings().voiceSet, "木声");
    EXPECT_EQ(window.sound().soundSet, "木声");
    EXPECT_EQ(window.sound().lastCue(), window.sound().SoundFolder() / "木声" / "开始.WAV");
    // View options reach the board picture.
    const bool coordinates = window.board().options().showCoordinates;
    FindAction(window.menus().viewMenu(), QStringLiteral("显示数字坐标"))->trigger();
    EXPECT_NE(window.board().options().showCoordinates, coordinates);
    FindAction(window.menus().viewMenu(), QStringLiteral("棋盘固定为1比1大小"))->trigger();
    EXPECT_TRUE(window.board().options().fixedOneToOne);
    // Intervals and notation reach the session.
    window.menus().autoPlayMenu()->actions().at(0)->trigger();  // 0.5秒
    EXPECT_EQ(window.session().autoplayInterval, 500);
    ASSERT_TRUE(window.session().PlayBoardMove(IccsToMove("h2e2")));
    window.menus().notationMenu()->actions().at(2)->trigger();  // ICCS
    EXPECT_EQ(window.session().record().notationFormat, 2);
}
