// The drawn window frame under the offscreen platform: toolbar commands and their hover texts,
// the caption buttons, the tip bar, the border's resizing and the minimum size.
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolTip>

#include <gtest/gtest.h>

#include "testdata.h"
#include "ui/frame.h"

using desk::ui::SkinnedFrame;
using Button = SkinnedFrame::CaptionButton;

namespace {

void EnsureApplication() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "ui_frame_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

// Sends a mouse event to whatever widget of the frame lies under framePos.
// As a real pointer grab does, target keeps receiving the events once a press went to it.
QWidget* SendMouse(SkinnedFrame& frame, QEvent::Type type, QPoint framePos, QPoint globalOffset = {},
                   QWidget* target = nullptr) {
    if (!target) target = frame.childAt(framePos);
    if (!target) target = &frame;
    const QPoint local = target->mapFrom(&frame, framePos);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(local), QPointF(frame.mapToGlobal(framePos) + globalOffset), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    return target;
}

void Click(SkinnedFrame& frame, QPoint framePos) {
    SendMouse(frame, QEvent::MouseButtonPress, framePos);
    SendMouse(frame, QEvent::MouseButtonRelease, framePos);
}

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        frame = std::make_unique<SkinnedFrame>();
        frame->SetTitle(QStringLiteral("鹤溪象棋 - 测试"));
        central = new QLabel;
        frame->SetCentralWidget(central);
        frame->resize(900, 640);
        QObject::connect(frame.get(), &SkinnedFrame::CommandTriggered, [this](int index) { fired.push_back(index); });
    }
    std::unique_ptr<SkinnedFrame> frame;
    QLabel* central = nullptr;
    std::vector<int> fired;
};

const char* const kHoverTexts[16] = {"新的棋局",
                                     "打开棋谱文件",
                                     "保存棋谱",
                                     "编辑棋谱",
                                     "撤消",
                                     "重做",
                                     "放大棋盘",
                                     "缩小棋盘",
                                     "翻转棋盘",
                                     "左右调换",
                                     "停止电脑思考，立即走棋",
                                     "有关电脑的选项",
                                     "更多功能",
                                     "查看视图",
                                     "常规选项",
                                     "帮助"};

TEST_F(FrameTest, EveryCommandShowsItsHoverTextOverItsCell) {
    frame->show();
    int previousRight = 0;
    for (int i = 0; i < SkinnedFrame::kCommandCount; ++i) {
        SCOPED_TRACE(i);
        const QString expected = QString::fromUtf8(kHoverTexts[i]);
        EXPECT_EQ(SkinnedFrame::CommandHoverText(i), expected);
        // Cells lie left to right on the toolbar row without overlapping.
        const QRect cell = frame->CommandRect(i);
        EXPECT_GE(cell.left(), previousRight);
        EXPECT_EQ(cell.top(), SkinnedFrame::kCaptionHeight);
        previousRight = cell.right() + 1;
        // The tooltip shown over the middle of the cell is the command's text.
        QWidget* target = frame->childAt(cell.center());
        ASSERT_NE(target, nullptr);
        const QPoint local = target->mapFrom(frame.get(), cell.center());
        QHelpEvent help(QEvent::ToolTip, local, target->mapToGlobal(local));
        QApplication::sendEvent(target, &help);
        EXPECT_EQ(QToolTip::text(), expected);
        QToolTip::hideText();
    }
    EXPECT_TRUE(SkinnedFrame::CommandHoverText(-1).isEmpty());
    EXPECT_TRUE(SkinnedFrame::CommandHoverText(16).isEmpty());
    EXPECT_TRUE(frame->CommandRect(16).isEmpty());
}

TEST_F(FrameTest, ClickingACommandEmitsItsIndexOnce) {
    frame->show();
    for (int i = 0; i < SkinnedFrame::kCommandCount; ++i) {
        fired.clear();
        Click(*frame, frame->CommandRect(i).center());
        EXPECT_EQ(fired, std::vector<int>{i}) << "command " << i;
    }
}

TEST_F(FrameTest, CommandFiresOnlyWhenReleasedOverThePressedEnabledCommand) {
    frame->show();
    // Pressed on 撤消, released on 重做: nothing.
    SendMouse(*frame, QEvent::MouseButtonPress, frame->CommandRect(4).center());
    SendMouse(*frame, QEvent::MouseButtonRelease, frame->CommandRect(5).center());
    EXPECT_TRUE(fired.empty());
    // A disabled command does nothing; enabled again it fires.
    frame->SetCommandEnabled(10, false);
    Click(*frame, frame->CommandRect(10).center());
    EXPECT_TRUE(fired.empty());
    frame->SetCommandEnabled(10, true);
    Click(*frame, frame->CommandRect(10).center());
    EXPECT_EQ(fired, std::vector<int>{10});
}

TEST_F(FrameTest, HiddenToolbarAndTipBarLeaveTheirPlaceToTheCentralWidget) {
    frame->show();
    const QPoint onCommand = frame->CommandRect(0).center();
    frame->SetToolbarVisible(false);
    frame->SetTipBarVisible(false);
    EXPECT_FALSE(frame->ToolbarVisible());
    EXPECT_EQ(frame->childAt(onCommand), central);
    EXPECT_EQ(frame->childAt(QPoint(200, frame->height() - 10)), central);
    Click(*frame, onCommand);
    EXPECT_TRUE(fired.empty());
    frame->SetToolbarVisible(true);
    frame->SetTipBarVisible(true);
    EXPECT_NE(frame->childAt(onCommand), central);
    EXPECT_NE(frame->childAt(QPoint(200, frame->height() - 10)), central);
    // The central widget spans the whole window so its coordinates are the client coordinates.
    EXPECT_EQ(central->geometry(), frame->rect());
}

TEST_F(FrameTest, MaximiseButtonTogglesBetweenMaximisedAndNormal) {
    frame->show();
    const QPoint maximise = frame->CaptionButtonRect(Button::Maximise).center();
    EXPECT_EQ(frame->CaptionButtonText(Button::Maximise), QStringLiteral("最大化"));
    Click(*frame, maximise);
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(frame->CaptionButtonText(Button::Maximise), QStringLiteral("还原"));
    // No resizing from the edges of a maximised window.
    EXPECT_EQ(frame->EdgesAt(QPoint(1, 100)), Qt::Edges());
    Click(*frame, frame->CaptionButtonRect(Button::Maximise).center());
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_EQ(frame->EdgesAt(QPoint(1, 100)), Qt::Edges(Qt::LeftEdge));
    // A double click on the caption's empty middle does the same; on a button it does not.
    SendMouse(*frame, QEvent::MouseButtonDblClick, QPoint(frame->width() / 2, 12));
    EXPECT_TRUE(frame->isMaximized());
    SendMouse(*frame, QEvent::MouseButtonDblClick, QPoint(frame->width() / 2, 12));
    EXPECT_FALSE(frame->isMaximized());
    SendMouse(*frame, QEvent::MouseButtonDblClick, frame->CaptionButtonRect(Button::Minimise).center());
    EXPECT_FALSE(frame->isMaximized());
}

TEST_F(FrameTest, AlwaysOnTopButtonTogglesTheFlagAndKeepsTheWindowFramelessAndShown) {
    frame->show();
    std::vector<bool> changes;
    QObject::connect(frame.get(), &SkinnedFrame::AlwaysOnTopChanged, [&](bool on) { changes.push_back(on); });
    for (const bool expected : {true, false}) {
        Click(*frame, frame->CaptionButtonRect(Button::AlwaysOnTop).center());
        EXPECT_EQ(frame->AlwaysOnTop(), expected);
        EXPECT_EQ(frame->windowFlags().testFlag(Qt::WindowStaysOnTopHint), expected);
        EXPECT_TRUE(frame->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(frame->isVisible());
    }
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(FrameTest, MainMenuAndCloseButtons) {
    frame->show();
    int menus = 0;
    QObject::connect(frame.get(), &SkinnedFrame::MainMenuRequested, [&](const QPoint&) { ++menus; });
    Click(*frame, frame->CaptionButtonRect(Button::MainMenu).center());
    EXPECT_EQ(menus, 1);
    // A press on the caption's empty middle starts no command and opens no menu.
    Click(*frame, QPoint(frame->width() / 2, 12));
    EXPECT_EQ(menus, 1);
    EXPECT_TRUE(fired.empty());
    Click(*frame, frame->CaptionButtonRect(Button::Close).center());
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(FrameTest, DraggingTheCaptionMovesTheWindowWithoutResizingIt) {
    frame->show();
    const QPoint start = frame->pos();
    const QSize size = frame->size();
    const QPoint middle(frame->width() / 2, 12);
    QWidget* grabbed = SendMouse(*frame, QEvent::MouseButtonPress, middle);
    SendMouse(*frame, QEvent::MouseMove, middle, QPoint(30, 20), grabbed);
    SendMouse(*frame, QEvent::MouseButtonRelease, middle, QPoint(30, 20), grabbed);
    EXPECT_EQ(frame->pos(), start + QPoint(30, 20));
    EXPECT_EQ(frame->size(), size);
}

// Counts the pixels of the tip bar close to colour.
int PixelsNear(const QImage& image, const QRect& area, QColor colour) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <
                60)
                ++count;
        }
    return count;
}

TEST_F(FrameTest, TipBarShowsTheTipInItsColour) {
    frame->show();
    const QRect bar(0, frame->height() - SkinnedFrame::kTipBarHeight, frame->width(), SkinnedFrame::kTipBarHeight);
    const QColor blue(0, 0, 255), red(200, 0, 0);
    EXPECT_EQ(PixelsNear(frame->grab().toImage(), bar, blue), 0);

    frame->SetTip(QStringLiteral("已经停止引擎思考，引擎会立即走棋"), blue);
    EXPECT_EQ(frame->TipText(), QStringLiteral("已经停止引擎思考，引擎会立即走棋"));
    const QImage shown = frame->grab().toImage();
    EXPECT_GT(PixelsNear(shown, bar, blue), 40);
    EXPECT_EQ(PixelsNear(shown, bar, red), 0);

    // The next tip replaces it, in its own colour.
    frame->SetTip(QStringLiteral("抱歉，现在你不能使用停止引擎思考的功能"), red);
    const QImage replaced = frame->grab().toImage();
    EXPECT_EQ(frame->TipColour(), red);
    EXPECT_GT(PixelsNear(replaced, bar, red), 40);
    EXPECT_EQ(PixelsNear(replaced, bar, blue), 0);
}

TEST_F(FrameTest, MinimumSizeHoldsForResizeAndForDraggingTheBorder) {
    EXPECT_EQ(frame->minimumSize(), QSize(589, 443));
    frame->resize(300, 200);
    EXPECT_EQ(frame->size(), QSize(589, 443));

    frame->resize(800, 600);
    frame->show();
    // Offscreen has no system resize, so the frame follows the pointer itself: the right edge
    // grows the window by the pointer's travel and stops at the minimum width.
    const QPoint rightEdge(frame->width() - 1, 300);
    EXPECT_EQ(frame->EdgesAt(rightEdge), Qt::Edges(Qt::RightEdge));
    QWidget* grabbed = SendMouse(*frame, QEvent::MouseButtonPress, rightEdge);
    SendMouse(*frame, QEvent::MouseMove, rightEdge, QPoint(50, 0), grabbed);
    EXPECT_EQ(frame->width(), 850);
    SendMouse(*frame, QEvent::MouseMove, rightEdge, QPoint(-1000, 0), grabbed);
    EXPECT_EQ(frame->width(), 589);
    SendMouse(*frame, QEvent::MouseButtonRelease, rightEdge, QPoint(-1000, 0), grabbed);

    // The bottom-left corner: both directions at once, height held at its minimum.
    const QPoint corner(0, frame->height() - 1);
    EXPECT_EQ(frame->EdgesAt(corner), Qt::Edges(Qt::LeftEdge | Qt::BottomEdge));
    const int right = frame->geometry().right();
    grabbed = SendMouse(*frame, QEvent::MouseButtonPress, corner);
    SendMouse(*frame, QEvent::MouseMove, corner, QPoint(-40, -500), grabbed);
    EXPECT_EQ(frame->size(), QSize(629, 443));
    EXPECT_EQ(frame->geometry().right(), right);
    SendMouse(*frame, QEvent::MouseButtonRelease, corner, QPoint(-40, -500), grabbed);
}

TEST_F(FrameTest, BorderImageComesFromTheProgramFolderWhenPresent) {
    testsupport::ScratchDir empty;
    EXPECT_FALSE(frame->LoadFrameImage(empty.path()));
    EXPECT_TRUE(frame->FrameImage().isNull());
    const auto program = testsupport::ProgramDir();
    if (!std::filesystem::exists(program / "图像" / "框架.png")) GTEST_SKIP() << "program folder has no 框架.png";
    EXPECT_TRUE(frame->LoadFrameImage(program));
    EXPECT_FALSE(frame->FrameImage().isNull());
    frame->show();
    // A snapshot for looking at the frame by eye, when asked for.
    const QByteArray snapshot = qgetenv("CHESSDESK_FRAME_SNAPSHOT");
    if (!snapshot.isEmpty()) {
        frame->SetTip(QStringLiteral("主功能：棋谱编辑"), QColor(0, 0, 255));
        frame->grab().save(QString::fromLocal8Bit(snapshot));
        // And one with a hovered command, a hovered close button and the pin set.
        frame->SetAlwaysOnTop(true);
        SendMouse(*frame, QEvent::MouseMove, frame->CaptionButtonRect(Button::Close).center());
        SendMouse(*frame, QEvent::MouseMove, frame->CommandRect(4).center());
        frame->SetCommandEnabled(2, false);
        frame->grab().save(QString::fromLocal8Bit(snapshot + ".hover.png"));
    }
}

}  // namespace
