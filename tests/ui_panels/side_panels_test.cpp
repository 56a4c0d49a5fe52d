// The title and comment panel, the analysis panel and the comment editor window.
#include <QApplication>
#include <QCloseEvent>

#include "app/record_commands.h"
#include "panels_fixture.h"
#include "ui/analysis_panel.h"
#include "ui/comment_editor.h"

using namespace panelstest;
using desk::ui::AnalysisPanel;
using desk::ui::CommentEditorWindow;
using desk::ui::TitlePanel;

namespace {

// The single colour Skin fills. Pixels still of this colour are ones the panel did not paint over.
const QColor kSkin(200, 30, 200);

// A skin of one colour, so that what shows through can be told from what was drawn.
QImage Skin(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(kSkin);
    return image;
}

// Sets up a record-editing session with two plies played. A snapshot is pushed and recordModified
// is cleared, so every test starts unmodified with a known undo index. The title panel is given
// the Skin background and sized as record editing lays it out.
class TitlePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        session = std::make_unique<desk::GameSession>(screen);
        session->playMode = desk::PlayMode::RecordEditing;
        session->ResetRecord(true, true);
        ASSERT_TRUE(spinetest::Play(*session, {"h2e2", "h9g7"}));
        session->PushSnapshot();
        session->recordModified = false;
        title = std::make_unique<TitlePanel>(*session);
        // The screen reaches the panel through this pointer. TearDown sets it back to null because
        // title, declared after screen, is destroyed first.
        screen.title = title.get();
        title->SetBackground([](QWidget*, QSize size) { return Skin(size); });
        title->resize(180, 260);
        title->SetCommentBoxHeight(175);
        title->show();
        title->Repaint();
    }
    void TearDown() override { screen.title = nullptr; }

    PanelScreen screen;
    std::unique_ptr<desk::GameSession> session;
    std::unique_ptr<TitlePanel> title;
};

TEST_F(TitlePanelTest, CommentBoxCommitsOnlyChangedTextWhenLeft) {
    desk::ui::CommentTextBox* box = title->commentBox();
    // x 7 and width 166 leave 7 pixels on each side of the 180-wide panel. The height 175 comes
    // from SetCommentBoxHeight.
    EXPECT_EQ(box->geometry(), QRect(7, TitlePanel::kCommentBoxTop, 166, 175));
    EXPECT_TRUE(box->toPlainText().isEmpty());
    // Remembered so that each commit can be counted as exactly one added undo step.
    const int undoAtStart = session->undoHistory().index();

    // Leaving the box unchanged neither marks the record nor adds an undo step.
    FocusOut(box);
    EXPECT_FALSE(session->recordModified);
    EXPECT_EQ(session->undoHistory().index(), undoAtStart);

    // A typed comment becomes the shown ply's comment, with CR LF line breaks.
    box->setPlainText(QStringLiteral("马二进三\n好棋"));
    FocusOut(box);
    // After two moves the shown ply is 2, ply 0 being the start. The box's LF becomes CR LF in the
    // record.
    EXPECT_EQ(session->record().plies[2].comment, "马二进三\r\n好棋");
    EXPECT_TRUE(session->recordModified);
    EXPECT_EQ(session->undoHistory().index(), undoAtStart + 1);

    // The box follows navigation; a comment kept with bare line feeds is not rewritten by
    // merely passing through the box.
    session->record().plies.Edit(1).comment = "甲\n乙";
    session->recordModified = false;
    ASSERT_TRUE(session->GoToPly(1));
    title->Repaint();
    EXPECT_EQ(box->toPlainText(), QStringLiteral("甲\n乙"));
    FocusOut(box);
    EXPECT_EQ(session->record().plies[1].comment, "甲\n乙");
    EXPECT_FALSE(session->recordModified);

    // Undo brings the old comment back into the box.
    ASSERT_TRUE(session->GoToPly(2));
    title->Repaint();
    EXPECT_EQ(box->toPlainText(), QStringLiteral("马二进三\n好棋"));
    session->Undo();
    title->Repaint();
    EXPECT_TRUE(box->toPlainText().isEmpty());
}

TEST_F(TitlePanelTest, RepaintWhileTypingKeepsTheTypedText) {
    desk::ui::CommentTextBox* box = title->commentBox();
    title->activateWindow();
    box->setFocus();
    QApplication::processEvents();
    // Under the offscreen platform focus may never arrive, and then the test cannot say anything.
    if (!box->hasFocus()) GTEST_SKIP() << "the platform gives no keyboard focus";
    box->setPlainText(QStringLiteral("正在写"));
    title->Repaint();  // e.g. the board was repainted meanwhile
    EXPECT_EQ(box->toPlainText(), QStringLiteral("正在写"));
    // Another ply shown: the box follows it.
    ASSERT_TRUE(session->GoToPly(1));
    title->Repaint();
    // Ply 1 has no comment here, so following the navigation empties the box even while it holds
    // focus.
    EXPECT_TRUE(box->toPlainText().isEmpty());
}

TEST_F(TitlePanelTest, PaintsTitlesRulesAndLetsTheBackgroundShowThroughTheBox) {
    session->record().Event = "全国象棋个人赛";
    session->record().Round = "3";
    title->Repaint();
    Preview(title.get(), "title_panel");
    const QImage shown = title->grab().toImage();
    // Row 72 is black and row 73 light grey, which is the rule under the titles. Point (90, 200)
    // lies inside the empty comment box and must still show the skin.
    EXPECT_EQ(shown.pixelColor(50, 72), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(50, 73), QColor(192, 192, 192));
    EXPECT_EQ(shown.pixelColor(90, 200), kSkin);  // inside the empty comment box
    // The players line ("(着法：红先)") is written in the second box.
    int dark = 0;
    // Counts pixels darker than value 80 in the second title line. More than 10 means text was
    // drawn there.
    const QRect line = TitlePanel::TitleLineRect(1);
    for (int y = line.top(); y <= line.bottom(); ++y)
        for (int x = line.left(); x <= line.right(); ++x) dark += shown.pixelColor(x, y).value() < 80;
    EXPECT_GT(dark, 10);

    // Nothing is painted in the human-versus-computer mode.
    session->playMode = desk::PlayMode::HumanVsComputer;
    // A new panel built in HumanVsComputer mode leaves its picture null. The mode is set back
    // afterwards for the rest of the test.
    TitlePanel fresh(*session);
    fresh.resize(180, 200);
    fresh.show();
    fresh.Repaint();
    EXPECT_TRUE(fresh.picture().isNull());
    session->playMode = desk::PlayMode::RecordEditing;

    QPoint asked(-1, -1);
    // A right-button release reports the click in global coordinates through mainMenuRequested.
    QObject::connect(title.get(), &desk::ui::PanelWidget::mainMenuRequested, [&](QPoint at) { asked = at; });
    Mouse(title.get(), QEvent::MouseButtonRelease, QPoint(20, 20), Qt::RightButton);
    EXPECT_EQ(asked, title->mapToGlobal(QPoint(20, 20)));
}

// ---------------------------------------------------------------- analysis panel

class AnalysisPanelTest : public ::testing::Test {
protected:
    // The three callbacks read the fixture's members at each repaint. A test changes entries, book
    // or mode and then calls Repaint.
    void SetUp() override {
        EnsureApplication();
        panel = std::make_unique<AnalysisPanel>();
        panel->entries = [this] { return entries; };
        panel->bookText = [this] { return book; };
        panel->playMode = [this] { return mode; };
        // Height 101 gives the scroll bar y 6 and height 101 - 12. It is 16 wide at x = width -
        // 22.
        panel->resize(500, 101);
        panel->show();
    }
    std::vector<std::string> entries;
    std::string book;
    desk::PlayMode mode = desk::PlayMode::EngineDebugging;
    std::unique_ptr<AnalysisPanel> panel;
};

using Rows = std::vector<std::string>;

TEST_F(AnalysisPanelTest, EntriesNewestFirstAndScrolledBack) {
    for (int i = 1; i <= 8; ++i) entries.push_back("e" + std::to_string(i));
    panel->Repaint();
    EXPECT_EQ(panel->scrollBar()->geometry(), QRect(500 - 22, 6, 16, 101 - 12));
    EXPECT_TRUE(panel->scrollBar()->isVisible());
    // Value 1 starts at the newest entry, and five rows fit. Value v starts v - 1 rows down the
    // newest-first list: value 3 starts at e6, and value 8 leaves only e1.
    EXPECT_EQ(panel->scrollBar()->value(), 1);
    EXPECT_EQ(panel->scrollBar()->maximum(), 8);
    EXPECT_EQ(panel->shownRows(), (Rows{"e8", "e7", "e6", "e5", "e4"}));

    panel->scrollBar()->setValue(3);
    EXPECT_EQ(panel->shownRows(), (Rows{"e6", "e5", "e4", "e3", "e2"}));
    panel->scrollBar()->setValue(8);
    EXPECT_EQ(panel->shownRows(), (Rows{"e1"}));
    // A new entry: back to the newest, value 1, without a second redraw through the bar.
    entries.push_back("e9");
    panel->Repaint();
    EXPECT_EQ(panel->scrollBar()->value(), 1);
    EXPECT_EQ(panel->scrollBar()->maximum(), 9);
    EXPECT_EQ(panel->shownRows(), (Rows{"e9", "e8", "e7", "e6", "e5"}));
    Preview(panel.get(), "analysis_panel");
    // The header is blue.
    bool blue = false;
    // Looks in the header area for any pixel that is clearly blue, with blue above 180 and red and
    // green below 90.
    for (int y = 5; y < 18; ++y)
        for (int x = 8; x < 60; ++x) {
            const QColor c = panel->picture().pixelColor(x, y);
            blue = blue || (c.blue() > 180 && c.red() < 90 && c.green() < 90);
        }
    EXPECT_TRUE(blue);
}

TEST_F(AnalysisPanelTest, BookStatisticsWithoutEntriesAndNothingInModeZero) {
    // The book text is split at CR LF into three rows. The bar then runs from 1 to 2, and value 2
    // drops the first line.
    book = "炮二平五 60%\r\n马二进三 30%\r\n兵七进一 10%";
    panel->Repaint();
    EXPECT_EQ(panel->shownRows(), (Rows{"炮二平五 60%", "马二进三 30%", "兵七进一 10%"}));
    EXPECT_EQ(panel->scrollBar()->value(), 1);
    EXPECT_EQ(panel->scrollBar()->maximum(), 2);
    // Moving the bar scrolls the statistics rather than blanking them.
    panel->scrollBar()->setValue(2);
    EXPECT_EQ(panel->shownRows(), (Rows{"马二进三 30%", "兵七进一 10%"}));

    book.clear();
    panel->Repaint();
    EXPECT_TRUE(panel->shownRows().empty());

    // In HumanVsComputer mode nothing is painted and no rows are listed, even with an entry
    // present.
    AnalysisPanel idle;
    idle.playMode = [] { return desk::PlayMode::HumanVsComputer; };
    idle.entries = [] { return Rows{"e1"}; };
    idle.resize(300, 101);
    idle.show();
    idle.Repaint();
    EXPECT_TRUE(idle.picture().isNull());
    EXPECT_TRUE(idle.shownRows().empty());

    QPoint asked(-1, -1);
    QObject::connect(panel.get(), &desk::ui::PanelWidget::mainMenuRequested, [&](QPoint at) { asked = at; });
    Mouse(panel.get(), QEvent::MouseButtonRelease, QPoint(30, 40), Qt::RightButton);
    EXPECT_EQ(asked, panel->mapToGlobal(QPoint(30, 40)));
}

// ---------------------------------------------------------------- comment editor window

class FakeRecordUi : public desk::RecordFileUi {
public:
    // Every dialog and clipboard call answers empty. Only SetCommentEditorText does anything: it
    // forwards RecordFiles' text to the editor once one is attached.
    CommentEditorWindow* editor = nullptr;
    std::vector<std::string> ChooseOpenFiles(const std::vector<desk::FileFilter>&, const std::string&) override {
        return {};
    }
    SaveChoice ChooseSaveFile(const std::vector<desk::FileFilter>&, const std::string&, const std::string&) override {
        return {};
    }
    std::string ClipboardText() override { return {}; }
    void SetClipboardText(std::string_view) override {}
    void SetCommentEditorText(std::string_view text, int ply) override {
        if (editor) editor->SetText(text, ply);
    }
};

TEST(CommentEditorPlacement, BesideTheMainWindowAndInsideTheScreen) {
    const QRect screen(0, 0, 1920, 1080);
    // A main window spanning x 100 to 900 puts the editor at its right edge, (900, 50). For one
    // ending at 1800, 1800 + 320 would pass 1920, so x becomes 1920 - 320 = 1600 and the top 40 is
    // kept.
    EXPECT_EQ(CommentEditorWindow::PlaceBeside(QRect(100, 50, 800, 600), QSize(320, 360), screen), QPoint(900, 50));
    EXPECT_EQ(CommentEditorWindow::PlaceBeside(QRect(1000, 40, 800, 600), QSize(320, 360), screen), QPoint(1600, 40));
}

TEST(CommentEditor, FollowsTheShownPlyAndWritesChangedText) {
    EnsureApplication();
    PanelScreen screen;
    desk::GameSession session(screen);
    session.playMode = desk::PlayMode::RecordEditing;
    session.ResetRecord(true, true);
    ASSERT_TRUE(spinetest::Play(session, {"h2e2", "h9g7"}));
    // Set before the snapshot, so this CR LF comment is part of the unmodified baseline.
    session.record().plies.Edit(1).comment = "第一着\r\n说明";
    session.PushSnapshot();
    session.recordModified = false;
    FakeRecordUi ui;
    testsupport::ScratchDir folder;
    desk::RecordFiles records(session, screen, ui, folder.path());
    QWidget mainWindow;
    mainWindow.setGeometry(100, 100, 400, 300);
    CommentEditorWindow editor(records, &mainWindow);
    // Attached after construction, so the texts RecordFiles pushes through the fake UI reach this
    // editor.
    ui.editor = &editor;

    EXPECT_EQ(editor.windowTitle(), QStringLiteral("着法备注与说明"));
    EXPECT_TRUE(editor.windowFlags() & Qt::WindowStaysOnTopHint);
    editor.Open();
    EXPECT_TRUE(records.commentEditorOpen());
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(editor.textBox()->toPlainText().isEmpty());  // ply 2 has none

    ASSERT_TRUE(session.GoToPly(1));
    records.RefreshCommentEditor();  // what every title panel refresh does
    // The record's CR LF shows as a plain line break in the box.
    EXPECT_EQ(editor.textBox()->toPlainText(), QStringLiteral("第一着\n说明"));
    FocusOut(editor.textBox());
    EXPECT_FALSE(session.recordModified);

    editor.textBox()->setPlainText(QStringLiteral("第一着\n改过"));
    FocusOut(editor.textBox());
    EXPECT_EQ(session.record().plies[1].comment, "第一着\r\n改过");
    EXPECT_TRUE(session.recordModified);

    // Closing keeps what was typed last and stops the feed.
    editor.textBox()->setPlainText(QStringLiteral("关窗前写的"));
    // Closing commits the box text to ply 1, the shown ply. Afterwards RefreshCommentEditor no
    // longer replaces the text, even after moving to ply 2.
    editor.close();
    EXPECT_FALSE(records.commentEditorOpen());
    EXPECT_EQ(session.record().plies[1].comment, "关窗前写的");
    ASSERT_TRUE(session.GoToPly(2));
    records.RefreshCommentEditor();
    EXPECT_EQ(editor.textBox()->toPlainText(), QStringLiteral("关窗前写的"));
}

}  // namespace
