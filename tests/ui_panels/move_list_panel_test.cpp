// The move list panel driven through real mouse events over a real game session.
#include <array>

#include <QPoint>

#include "panels_fixture.h"

using desk::ui::MoveListPanel;
using namespace panelstest;

namespace {

class MoveListTest : public ::testing::Test {
protected:
    static constexpr int kHeight = 300;

    void SetUp() override {
        EnsureApplication();
        session = std::make_unique<desk::GameSession>(screen);
        list = std::make_unique<MoveListPanel>(*session);
        screen.list = list.get();
        session->playMode = desk::PlayMode::RecordEditing;
        session->ResetRecord(true, true);
        list->SetFixedImages(Artwork());
        list->resize(180, kHeight);
        list->show();
        list->Repaint(false);
    }
    void TearDown() override { screen.list = nullptr; }

    // The middle of the cell of ply `index` when the list is scrolled by `scroll` rows.
    static QPoint PlyPoint(int index, int scroll = 0) {
        const int row = (index + 1) / 2 - scroll;
        return QPoint(index % 2 == 1 ? 40 : 100, 7 + 16 * row + 5);
    }
    static QPoint ButtonPoint(int k) {
        return QPoint(6 + std::array{0, 25, 55, 80, 112, 144}[static_cast<size_t>(k)] + 12, kHeight - 15);
    }
    QColor Pixel(int x, int y) const { return list->picture().pixelColor(x, y); }
    const desk::GameRecord& record() const { return session->record(); }

    PanelScreen screen;
    std::unique_ptr<desk::GameSession> session;
    std::unique_ptr<MoveListPanel> list;
};

TEST(MoveListScroll, MaximumFollowsTheLineAndThePanelHeight) {
    struct Case {
        int lineEnd, height, maximum;
    } cases[] = {
        {0, 300, 1},    // nothing to scroll: at least 1, so the bar is hidden
        {19, 300, 1},   // 9.5 - 8.28 rounds to 1
        {20, 300, 2},   // 10 - 8.28 rounds to 2: the bar shows
        {60, 300, 22},  // 30 - 8.28
        {60, 99, 28},   // 30 - 2
        {5, 35, 2},     // 2.5 rounds half to even
        {7, 35, 4},     // 3.5 rounds half to even
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lineEnd) + " plies, height " + std::to_string(c.height));
        EXPECT_EQ(MoveListPanel::ScrollMaximum(c.lineEnd, c.height), c.maximum);
    }
    EXPECT_EQ(MoveListPanel::VisibleRows(300), 15);  // rows at y 7 .. 231, none past 244
    EXPECT_EQ(MoveListPanel::VisibleRows(62), 0);
}

TEST_F(MoveListTest, ScrollBarFollowsTheCursorInALongRecord) {
    EXPECT_TRUE(list->scrollBar()->isHidden());
    ASSERT_TRUE(PlayLongLine(*session, 60));
    ASSERT_EQ(record().lineEndIndex, 60);
    ASSERT_EQ(record().cursor, 60);
    list->Repaint(false);
    EXPECT_FALSE(list->scrollBar()->isHidden());
    EXPECT_EQ(list->scrollBar()->maximum(), 22);
    EXPECT_EQ(list->scrollBar()->geometry(), QRect(180 - 22, 6, 16, kHeight - 38));
    // Row 30 holds the cursor; 15 rows fit, so the list starts at row 16.
    EXPECT_EQ(list->scrollValue(), 16);
    // The cursor ply (the right one of the last shown row) sits on the green box.
    EXPECT_EQ(Pixel(91, 7 + 16 * 14 - 2), QColor(0, 192, 0));
    EXPECT_NE(Pixel(28, 7 + 16 * 14 - 2), QColor(0, 192, 0));
    Preview(list.get(), "move_list_end");

    ASSERT_TRUE(session->GoToPly(0));  // the session asks for a repaint: back to the top
    EXPECT_EQ(list->scrollValue(), 0);
    EXPECT_EQ(Pixel(24, 5), QColor(0, 192, 0));  // the start line is the cursor now

    // Hovering a list the user scrolled away does not pull it back to the cursor.
    list->scrollBar()->setValue(10);
    Mouse(list.get(), QEvent::MouseMove, PlyPoint(23, 10));
    EXPECT_EQ(session->moveListHover(), 100 + 23);
    EXPECT_EQ(list->scrollValue(), 10);
    EXPECT_EQ(Pixel(28, PlyPoint(23, 10).y()), QColor(0, 0, 255));
    // A press on one ply and a release on another runs nothing and moves nothing.
    Mouse(list.get(), QEvent::MouseButtonPress, PlyPoint(23, 10));
    EXPECT_EQ(Pixel(28, PlyPoint(23, 10).y()), QColor(255, 0, 0));  // pressed: red
    Mouse(list.get(), QEvent::MouseButtonRelease, PlyPoint(24, 10));
    EXPECT_EQ(record().cursor, 0);
    EXPECT_EQ(list->scrollValue(), 10);
    // A click runs the command; the list keeps the clicked ply in view.
    Click(list.get(), PlyPoint(24, 10));
    EXPECT_EQ(record().cursor, 24);
    EXPECT_EQ(list->scrollValue(), 10);

    // Deleting from ply 4 of a list scrolled down leaves a short line: the bar hides and the
    // list is back at the start line.
    ASSERT_TRUE(session->GoToPly(4));
    list->scrollBar()->setValue(10);
    Click(list.get(), ButtonPoint(5));
    ASSERT_EQ(record().lineEndIndex, 3);
    EXPECT_TRUE(list->scrollBar()->isHidden());
    EXPECT_EQ(list->scrollValue(), 0);
    Click(list.get(), QPoint(60, 10));
    EXPECT_EQ(record().cursor, 0);
}

TEST_F(MoveListTest, ClicksOnPliesNavigateAndShowTheirComments) {
    ASSERT_TRUE(spinetest::Play(*session, {"h2e2", "h9g7", "h0g2", "b9c7"}));
    ASSERT_TRUE(session->GoToPly(1));
    session->SetPlyComment("中炮开局");
    ASSERT_TRUE(session->GoToPly(4));

    Mouse(list.get(), QEvent::MouseMove, PlyPoint(1));
    EXPECT_EQ(list->toolTip(), QStringLiteral("中炮开局"));
    Mouse(list.get(), QEvent::MouseMove, PlyPoint(2));
    EXPECT_TRUE(list->toolTip().isEmpty());
    Mouse(list.get(), QEvent::MouseMove, ButtonPoint(5));
    EXPECT_EQ(list->toolTip(), QStringLiteral("删除当前选中的和之后着法"));

    Click(list.get(), PlyPoint(1));
    EXPECT_EQ(record().cursor, 1);
    EXPECT_EQ(screen.status.back(), "中炮开局");  // the tip bar shows the comment
    // The hovered cursor ply is drawn hovered (blue); once the mouse leaves, the cursor's green.
    EXPECT_EQ(Pixel(28, PlyPoint(1).y()), QColor(0, 0, 255));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(list.get(), &leave);
    EXPECT_EQ(session->moveListHover(), 0);
    EXPECT_EQ(Pixel(28, PlyPoint(1).y()), QColor(0, 192, 0));

    // The start line acts like the to-first button.
    Click(list.get(), QPoint(60, 10));
    EXPECT_EQ(record().cursor, 0);
    // Plies past the end of the line are nothing.
    Click(list.get(), PlyPoint(5));
    EXPECT_EQ(record().cursor, 0);
}

TEST_F(MoveListTest, ButtonStripStepsThroughTheLine) {
    ASSERT_TRUE(spinetest::Play(*session, {"h2e2", "h9g7", "h0g2", "b9c7"}));
    const QRect back = desk::ui::NavigationButtonRect(list->size(), 0);
    const QImage normal = list->picture().copy(back);

    Mouse(list.get(), QEvent::MouseMove, ButtonPoint(0));
    const QImage hovered = list->picture().copy(back);
    Mouse(list.get(), QEvent::MouseButtonPress, ButtonPoint(0));
    const QImage pressed = list->picture().copy(back);
    Mouse(list.get(), QEvent::MouseButtonRelease, ButtonPoint(0));
    EXPECT_EQ(record().cursor, 3);
    EXPECT_EQ(list->picture().copy(back), hovered);  // the pressed look is gone after the command
    if (!list->fixedImages().buttons.isNull()) {
        EXPECT_NE(hovered, normal);
        EXPECT_NE(pressed, hovered);
    }

    Click(list.get(), ButtonPoint(0));
    Click(list.get(), ButtonPoint(0));
    EXPECT_EQ(record().cursor, 1);
    Click(list.get(), ButtonPoint(1));
    EXPECT_EQ(record().cursor, 2);
    Click(list.get(), ButtonPoint(3));
    EXPECT_EQ(record().cursor, 4);
    Click(list.get(), ButtonPoint(2));
    EXPECT_EQ(record().cursor, 0);

    // Outside record editing, collection and debugging the panel does not react, and draws
    // neither the buttons nor the hover.
    session->playMode = desk::PlayMode::StepByStep;
    list->Repaint(false);
    if (!list->fixedImages().buttons.isNull()) {
        EXPECT_NE(list->picture().copy(back), normal);
    }
    Click(list.get(), ButtonPoint(3));
    EXPECT_EQ(record().cursor, 0);
}

TEST_F(MoveListTest, VariationsPopTheMenuAndRightReleaseAsksForTheMainMenu) {
    ASSERT_TRUE(spinetest::Play(*session, {"h2e2", "h9g7"}));
    ASSERT_TRUE(session->GoToPly(1));
    ASSERT_TRUE(spinetest::Play(*session, {"b9c7"}));  // ply 2 gets an alternative
    ASSERT_TRUE(session->GoToPly(0));
    ASSERT_NE(record().plies[2].nextAlternative, 0);

    // The ply with alternatives is written in blue.
    const QRect cell(93, PlyPoint(2).y() - 5, 48, 14);
    bool blue = false;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor c = Pixel(x, y);
            blue = blue || (c.blue() > 180 && c.red() < 90 && c.green() < 90);
        }
    EXPECT_TRUE(blue);

    session->SetPlyComment("开局");
    Mouse(list.get(), QEvent::MouseMove, PlyPoint(1));
    Preview(list.get(), "move_list_variation");
    Click(list.get(), PlyPoint(2));
    ASSERT_EQ(screen.popups.size(), 1u);
    EXPECT_EQ(screen.popups[0].tag, 2);
    EXPECT_EQ(screen.popups[0].items.size(), 2u);

    QPoint asked(-1, -1);
    QObject::connect(list.get(), &desk::ui::PanelWidget::mainMenuRequested, [&](QPoint at) { asked = at; });
    Mouse(list.get(), QEvent::MouseButtonRelease, PlyPoint(1), Qt::RightButton);
    EXPECT_EQ(asked, list->mapToGlobal(PlyPoint(1)));
    EXPECT_EQ(record().cursor, 0);
}

}  // namespace
