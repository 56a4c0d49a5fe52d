// The level dialog, the engine console and the engine information view on a started main window,
// with the fake engine of tests/engine/fakes as the main (and secondary) engine.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTextEdit>

#include "app/desk_app.h"
#include "app/engine_bridge.h"
#include "app/game_session.h"
#include "editor_fixture.h"
#include "engine/engine.h"
#include "ui/engine_windows.h"
#include "ui/level_dialog.h"
#include "ui/main_menu.h"

namespace {

using namespace editortest;
using desk::ui::EngineConsole;
using desk::ui::EngineInfoView;
using desk::ui::LevelDialog;
using desk::ui::MenuCommand;

// The fake engine under a behaviour's name in the window's engine folder.
std::string LinkFakeEngine(const fs::path& programDir, const std::string& behaviour) {
    // Creates 引擎/<behaviour> under the program folder and links the fake engine there as
    // <behaviour>.py; create_symlink throws if that link already exists. The returned name uses a
    // backslash, so "dual" gives "dual\dual.py".
    const fs::path folder = programDir / "引擎" / behaviour;
    fs::create_directories(folder);
    fs::create_symlink(CHESSDESK_FAKE_ENGINE, folder / (behaviour + ".py"));
    return behaviour + "\\" + behaviour + ".py";
}

// Reads received.txt from the engine's folder; the tests read it as the commands that engine was
// sent.
std::string Received(const fs::path& programDir, const std::string& behaviour) {
    return testsupport::ReadFileBytes(programDir / "引擎" / behaviour / "received.txt");
}

// Lets the window run until `done` holds (the engines answer through real pipes and timers);
// false when it did not within a generous bound.
bool RunUntil(const std::function<bool()>& done) {
    // At most 2000 rounds, each handling events for up to 10 ms and then sleeping 5 ms, so the
    // sleeps alone add up to 10 seconds.
    for (int i = 0; i < 2000 && !done(); ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    // Checked once more so that a condition met in the last round still counts.
    return done();
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct EngineWindow : StartedWindow {
    desk::EnginePlay& play() { return window.app().play(); }
    void LoadEngine(const std::string& behaviour, int slot) {
        const std::string file = LinkFakeEngine(window.programDir(), behaviour);
        ASSERT_TRUE(play().LoadEngine(file, slot, false)) << behaviour;
    }
    template <typename Dialog>
    Dialog* Open(MenuCommand command) {
        window.menus().commandChosen(command, 0);
        QApplication::processEvents();
        Dialog* found = nullptr;
        for (Dialog* d : window.findChildren<Dialog*>())
            if (d->isVisible()) found = d;
        return found;
    }
};

TEST(LevelDialog, TheChosenLevelIsTheOneTheNextSearchUses) {
    EngineWindow w;
    w.window.ChooseStartTile(4);  // record editing
    w.LoadEngine("ucci_only", 0);
    auto* dialog = w.Open<LevelDialog>(MenuCommand::EngineLevel);
    ASSERT_NE(dialog, nullptr);
    // The slider opens at the main engine's level.
    EXPECT_EQ(dialog->slider()->value(), w.play().Slot(0).level);  // opens at the main level
    // Level 102 selects option 5, captioned with a depth of 3 steps and no time limit.
    dialog->slider()->setValue(102);
    EXPECT_TRUE(dialog->option(5)->isChecked());
    EXPECT_EQ(dialog->option(5)->text(), "思考步数3步");
    EXPECT_EQ(dialog->timeLabel()->text(), "...不限思考时间");
    dialog->setSecondaryBox()->setChecked(false);
    dialog->findChild<QPushButton*>("ok")->click();
    EXPECT_EQ(w.play().Slot(0).level, 102);

    // Once the main engine takes red, the record takes level 102 as red's level, and the search
    // sent must carry depth 3.
    w.window.engines().ToggleSide(desk::Side::Red);  // the main engine plays red, which is to move
    EXPECT_EQ(w.window.session().record().redLevel, 102);
    // Waits for any search command before checking the whole of it.
    ASSERT_TRUE(RunUntil([&] { return Contains(Received(w.window.programDir(), "ucci_only"), "go "); }));
    EXPECT_TRUE(Contains(Received(w.window.programDir(), "ucci_only"), "go depth 3"));
}

TEST(LevelDialog, GradeOptionsMoveTheSliderAndCancelChangesNothing) {
    EngineWindow w;
    w.window.ChooseStartTile(4);
    auto* dialog = w.Open<LevelDialog>(MenuCommand::EngineLevel);
    ASSERT_NE(dialog, nullptr);
    const int before = w.play().Slot(0).level;
    // Level 15 falls under option 1; after the slider moves to 33, clicking option 1 brings it
    // back to 15.
    dialog->slider()->setValue(15);
    EXPECT_EQ(dialog->option(1)->text(), "业余棋手05段");
    dialog->slider()->setValue(33);
    dialog->option(1)->click();  // back to the grade's remembered step
    EXPECT_EQ(dialog->slider()->value(), 15);
    EXPECT_EQ(dialog->option(3)->text(), "象棋大师03段");  // the other captions keep their text
    // Cancel leaves the main engine's level unchanged.
    dialog->findChild<QPushButton*>("cancel")->click();
    EXPECT_EQ(w.play().Slot(0).level, before);
}

TEST(LevelDialog, IsRefusedWithANoticeOutsideTheModesThatAllowIt) {
    EngineWindow w;
    // Start tile 1 opens no dialog and shows the refusal in the tip bar instead.
    w.window.ChooseStartTile(1);  // a challenge mode
    w.window.menus().commandChosen(MenuCommand::EngineLevel, 0);
    EXPECT_EQ(w.window.findChild<LevelDialog*>(), nullptr);
    EXPECT_EQ(w.window.tipBarText().toStdString(), desk::kLevelDialogRefused);
}

TEST(EngineConsole, ShowsTheDialogueBothWaysAndSendsATypedCommandToTheChosenEngine) {
    EngineWindow w;
    w.window.ChooseStartTile(4);
    w.LoadEngine("ucci_only", 0);
    w.LoadEngine("dual", 1);
    auto* console = w.Open<EngineConsole>(MenuCommand::RealTimeDebug);
    ASSERT_NE(console, nullptr);
    EXPECT_TRUE(w.play().ConsoleOpen());
    // With a secondary engine loaded there are two targets, the secondary one at index 1.
    ASSERT_EQ(console->target()->count(), 2);
    EXPECT_EQ(console->target()->itemText(1), "副引擎");

    console->commandBox()->setText("isready");
    console->findChild<QPushButton*>("send")->click();
    // Log lines mark the engine with 主 or 副 and use << for what was sent and >> for what came
    // back.
    EXPECT_TRUE(RunUntil([&] { return console->logBox()->toPlainText().contains("主>>readyok"); }))
        << console->logBox()->toPlainText().toStdString();
    EXPECT_TRUE(console->logBox()->toPlainText().contains("主<<isready"));
    EXPECT_TRUE(Contains(Received(w.window.programDir(), "ucci_only"), "isready"));

    console->target()->setCurrentIndex(1);
    console->commandBox()->setText("hello engine");
    console->findChild<QPushButton*>("send")->click();
    EXPECT_TRUE(
        RunUntil([&] { return console->logBox()->toPlainText().contains("副>>Unknown command: hello engine"); }));
    // The second command went only to the chosen secondary engine.
    EXPECT_FALSE(Contains(Received(w.window.programDir(), "ucci_only"), "hello engine"));
    // The caret follows the end of the log.
    EXPECT_EQ(console->logBox()->textCursor().position(), console->logBox()->document()->characterCount() - 1);

    console->close();
    // Closing the console clears the open flag on the play object.
    EXPECT_FALSE(w.play().ConsoleOpen());
}

// Engines that play from the book or wait for their move delay are busy but not searching: a
// command typed then is answered in the console at once, not at the next search.
TEST(EngineConsole, AnswersAreShownWhileAnEngineMoveWaitsForItsDelay) {
    EngineWindow w;
    w.window.ChooseStartTile(4);
    w.LoadEngine("ucci_only", 0);
    auto* console = w.Open<EngineConsole>(MenuCommand::RealTimeDebug);
    ASSERT_NE(console, nullptr);
    // A 600000 ms move timer keeps the engine busy for the whole test and is stopped before the
    // end.
    w.window.engines().StartTimer(desk::EngineTimer::EngineMove, 600000);
    ASSERT_TRUE(w.play().EngineBusy());
    console->commandBox()->setText("isready");
    console->findChild<QPushButton*>("send")->click();
    EXPECT_TRUE(RunUntil([&] { return console->logBox()->toPlainText().contains("主>>readyok"); }))
        << console->logBox()->toPlainText().toStdString();
    w.window.engines().StopTimer(desk::EngineTimer::EngineMove);
    console->close();
}

TEST(EngineConsole, OpenedWithoutASecondaryEngineOffersOnlyTheMainOne) {
    EngineWindow w;
    w.window.ChooseStartTile(4);
    auto* console = w.Open<EngineConsole>(MenuCommand::RealTimeDebug);
    ASSERT_NE(console, nullptr);
    // The secondary engine is loaded after the console opened, and the target list stays at the
    // main engine alone.
    w.LoadEngine("dual", 1);
    EXPECT_EQ(console->target()->count(), 1);
    EXPECT_EQ(console->target()->itemText(0), "主引擎");
}

TEST(EngineInfoView, ListsTheEngineOptionsWithTheirKindAndDescription) {
    EngineWindow w;
    w.window.ChooseStartTile(4);
    w.LoadEngine("ucci_only", 0);
    w.LoadEngine("uci_only", 1);
    // The main engine plays black, so its field 8 carries the side mark, while the secondary's
    // field 8 is empty.
    w.window.engines().ToggleSide(desk::Side::Black);  // the main engine plays black
    auto* view = w.Open<EngineInfoView>(MenuCommand::EngineOptions);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->field(1)->text(), "Fake ucci_only");
    EXPECT_EQ(view->field(4)->text(), "UCCI,中国象棋通用引擎协议");
    EXPECT_EQ(view->field(8)->text(), "[执黑方]");
    ASSERT_EQ(view->optionList()->count(), 2);
    // The first option is selected, so its raw option line and kind are shown.
    EXPECT_EQ(view->optionList()->item(0)->text(), "usemillisec");
    EXPECT_EQ(view->optionLineBox()->text(), "option usemillisec type check default false");
    EXPECT_EQ(view->kindLabel()->text(), "是或非)，检查框，取值只能是true或false；");

    // Switching to the secondary engine lists its UCI options, Hash and Threads, with their limits
    // and descriptions.
    view->findChild<QRadioButton*>("secondaryEngine")->click();
    EXPECT_EQ(view->field(4)->text(), "UCI,国际象棋通用引擎协议");
    EXPECT_EQ(view->field(8)->text(), "");
    ASSERT_EQ(view->optionList()->count(), 2);
    EXPECT_EQ(view->optionList()->item(0)->text(), "Hash");
    EXPECT_EQ(view->kindLabel()->text(), "(整数)，最小：1 最大：1024 默认：16");
    EXPECT_TRUE(view->descriptionBox()->toPlainText().startsWith("以MB为单位规定Hash表"));
    // Selecting the second row changes the description shown.
    view->optionList()->setCurrentRow(1);
    EXPECT_EQ(view->optionList()->currentItem()->text(), "Threads");
    EXPECT_TRUE(view->descriptionBox()->toPlainText().startsWith("支持多处理器并行运算"));
}

}  // namespace
