// The window's keys: each key's command on a record being edited, the keys shown in the menus and
// on the help page, and no key acting while a text box has the focus.
#include <fstream>
#include <set>
#include <sstream>

#include <QDesktopServices>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QUrl>

#include "app/game_session.h"
#include "core/record.h"
#include "editor_fixture.h"
#include "ui/comment_editor.h"
#include "ui/keyboard.h"
#include "ui/main_menu.h"
#include "ui/title_panel.h"

using namespace desk;
using namespace desk::ui;
using namespace editortest;

namespace {

// Catches the pages the window would hand to the desktop's browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher() {
        for (const char* scheme : {"file", "http", "https"}) QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    ~UrlCatcher() override {
        for (const char* scheme : {"file", "http", "https"}) QDesktopServices::unsetUrlHandler(scheme);
    }
    std::vector<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened.push_back(url); }
};

Square Sq(const char* iccs) { return MoveSource(IccsToMove(std::string(iccs) + "a0")); }

void Press(QWidget* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(to, &release);
}

// A record being edited: 炮二平五 马8进7 马二进三, the cursor at its end.
struct EditedRecord : StartedWindow {
    GameSession& session = window.session();
    GameRecord& r = session.record();
    EditedRecord() {
        window.ChooseStartTile(4);
        for (const char* m : {"h2e2", "h9g7", "h0g2"})
            if (!session.PlayBoardMove(IccsToMove(m))) throw std::runtime_error(m);
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { Press(&window.board(), key, modifiers); }
};

}  // namespace

TEST(Keys, NavigationKeysStepThroughTheLine) {
    EditedRecord w;
    struct Case {
        int key;
        int cursor;  // after the key
    };
    const Case cases[] = {{Qt::Key_Left, 2}, {Qt::Key_Left, 1}, {Qt::Key_Right, 2}, {Qt::Key_Home, 0},
                          {Qt::Key_Left, 0}, {Qt::Key_End, 3},  {Qt::Key_Right, 3}};
    for (const Case& c : cases) {
        w.Key(c.key);
        EXPECT_EQ(w.r.cursor, c.cursor) << QKeySequence(c.key).toString().toStdString();
    }
    // The board follows the cursor: after Home it shows the start position.
    w.Key(Qt::Key_Home);
    EXPECT_NE(w.r.board.squares[Sq("h2")], 0) << "the cannon is back on h2";
    // The end of the line says so, as the panel's button does.
    w.Key(Qt::Key_End);
    w.Key(Qt::Key_Right);
    EXPECT_EQ(w.window.board().tipText(), "棋谱已经到最后了");
}

TEST(Keys, UpAndDownChooseAmongTheAlternativesOfABranch) {
    EditedRecord w;
    // Two more answers to 炮二平五: 马2进3 and 炮8平5, so the second ply has three alternatives.
    for (const char* m : {"b9c7", "h7e7"}) {
        ASSERT_TRUE(w.session.GoToPly(1));
        ASSERT_TRUE(w.session.PlayBoardMove(IccsToMove(m)));
    }
    ASSERT_EQ(ChainMembers(w.r, 2).size(), 3u);
    const auto second = [&] { return std::string(MoveToIccs(w.r.plies[2].move)); };
    // From the branching position the keys step onto the branch and go round its alternatives.
    ASSERT_TRUE(w.session.GoToPly(1));
    const std::string first = second();
    std::set<std::string> seen{first};
    w.Key(Qt::Key_Down);
    EXPECT_EQ(w.r.cursor, 2);
    seen.insert(second());
    w.Key(Qt::Key_Down);
    seen.insert(second());
    EXPECT_EQ(seen, (std::set<std::string>{"h9g7", "b9c7", "h7e7"}));
    w.Key(Qt::Key_Down);
    EXPECT_EQ(second(), first) << "Down goes round";
    w.Key(Qt::Key_Up);
    const std::string before = second();
    w.Key(Qt::Key_Down);
    EXPECT_EQ(second(), first) << "Up is the way back of Down";
    EXPECT_NE(before, first);
    // The board shows the alternative in the line.
    EXPECT_NE(w.r.board.squares[MoveTarget(w.r.plies[2].move)], 0);
    // A ply without alternatives: a tip, nothing moves.
    ASSERT_TRUE(w.session.GoToPly(0));
    w.Key(Qt::Key_Down);
    EXPECT_EQ(w.r.cursor, 0);
    EXPECT_EQ(w.window.board().tipText(), "当前着法没有变着");
}

TEST(Keys, CommandKeys) {
    EditedRecord w;
    UrlCatcher urls;
    int openAsked = 0, saveAsked = 0;
    w.window.ReplaceFileDialogs(
        [&](const std::vector<FileFilter>&) {
            ++openAsked;
            return std::vector<std::string>{};
        },
        [&](const std::vector<FileFilter>&, const std::string&, const std::string&) {
            ++saveAsked;
            return RecordFileUi::SaveChoice{};
        });

    // Undo takes back the last move, redo brings it back.
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.r.lineEndIndex, 2);
    w.Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(w.r.lineEndIndex, 3);

    // The record in hand is given up (the save question answered No) before the open dialog.
    BoxAnswerer giveUp(QMessageBox::No);
    w.Key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(openAsked, 1);
    w.Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saveAsked, 1);

    // Esc puts a picked-up piece down.
    ASSERT_TRUE(w.window.board().点击棋盘(Sq("a9")));
    ASSERT_NE(w.r.selectedSquare, 0);
    w.Key(Qt::Key_Escape);
    EXPECT_EQ(w.r.selectedSquare, 0);

    // Space starts and stops autoplay.
    w.Key(Qt::Key_Space);
    EXPECT_TRUE(w.session.autoplay);
    w.Key(Qt::Key_Space);
    EXPECT_FALSE(w.session.autoplay);

    // F1: the help page.
    w.Key(Qt::Key_F1);
    ASSERT_EQ(urls.opened.size(), 1u);
    EXPECT_TRUE(urls.opened[0].toString().contains("help")) << urls.opened[0].toString().toStdString();

    // Ctrl+N: a new game in the usual opening position.
    w.session.recordModified = false;
    w.Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(w.r.lineEndIndex, 0);
    EXPECT_EQ(w.session.playMode, PlayMode::RecordEditing);
}

TEST(Keys, NoKeyActsWhileATextBoxHasTheFocus) {
    EditedRecord w;
    QPlainTextEdit* box = w.window.titlePanel()->commentBox();
    ASSERT_NE(box, nullptr);
    w.window.show();
    w.window.activateWindow();
    box->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(w.window.focusWidget(), box);
    Press(box, Qt::Key_Z, Qt::ControlModifier);
    Press(box, Qt::Key_N, Qt::ControlModifier);
    for (int key : {Qt::Key_Left, Qt::Key_Home, Qt::Key_Space, Qt::Key_Escape}) Press(box, key);
    EXPECT_EQ(w.r.cursor, 3);
    EXPECT_EQ(w.r.lineEndIndex, 3);
    EXPECT_FALSE(w.session.autoplay);
    EXPECT_EQ(box->toPlainText(), " ") << "the space was typed into the box";
    // Out of the box the keys act again, but the start page takes none of them.
    w.window.board().setFocus();
    QCoreApplication::processEvents();
    w.Key(Qt::Key_Left);
    EXPECT_EQ(w.r.cursor, 2);
    w.window.ShowStartPage();
    w.Key(Qt::Key_Left);
    EXPECT_EQ(w.r.cursor, 2);
}

TEST(Keys, ShownInTheMenusAndOnTheHelpPage) {
    StartedWindow w;
    MainMenu& menu = w.window.menus();
    EXPECT_EQ(FindAction(menu.root(), "打开棋谱文件")->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(FindAction(menu.root(), "保存棋谱文件")->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(FindAction(menu.newGameMenu(), "常规开局")->shortcut(), QKeySequence("Ctrl+N"));
    EXPECT_EQ(FindAction(menu.helpMenu(), "帮助说明")->shortcut(), QKeySequence("F1"));

    // The help page of the program folder names every key.
    const fs::path page = fs::path(testsupport::SourceDir()) / "tools" / "program_files" / "帮助" / "帮助说明.html";
    std::ifstream in(page);
    ASSERT_TRUE(in) << page;
    std::stringstream text;
    text << in.rdbuf();
    for (const KeyBinding& b : KeyBindings()) {
        const std::string keys = b.keys.toString(QKeySequence::NativeText).toStdString();
        EXPECT_NE(text.str().find("<kbd>" + keys + "</kbd>"), std::string::npos) << keys;
        EXPECT_NE(text.str().find(b.what), std::string::npos) << b.what;
    }
}

#include "keys_test.moc"
