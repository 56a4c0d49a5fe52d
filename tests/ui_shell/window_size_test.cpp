// The board picture at every window size: the board's points, the player panel and the function
// buttons never cover each other, and a maximised window has its board in the middle.
#include <array>
#include <string>

#include <QApplication>

#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "ui/board_view.h"
#include "ui/geometry.h"
#include "ui/main_window.h"
#include "ui/window_layout.h"

namespace {

using namespace desk;
using namespace desk::ui;

// Collects the rectangles of all 90 board points, row r from 1 to 10 and column j from 0 to 8,
// stored at (r - 1) * 9 + j, so r = 2, j = 3 lands at index 12.
std::array<QRectF, 90> PointRects(BoardWidget& board) {
    std::array<QRectF, 90> rects;
    for (int r = 1; r <= 10; ++r)
        for (int j = 0; j < 9; ++j) {
            const PointRect p = PointRectangle(board.HitView(), r, j);
            rects[static_cast<size_t>((r - 1) * 9 + j)] = QRectF(p.left, p.top, p.width, p.height);
        }
    return rects;
}

// Everything that is checked at one size, with the case named in each failure.
void CheckPicture(BoardWidget& board, const std::string& what) {
    // The picture starts at the widget's origin, and every button and point must lie wholly inside
    // it.
    const QRectF picture(QPointF(0, 0), QSizeF(board.pictureSize()));
    const QRectF panel(kPlayerPanelRect);
    std::array<QRectF, 6> buttons;
    // Each button is compared only with the buttons before it (m < n), so each of the 15 pairs
    // among six buttons is checked once.
    for (int n = 0; n < 6; ++n) {
        buttons[static_cast<size_t>(n)] = QRectF(board.FunctionButtonRect(n));
        EXPECT_TRUE(picture.contains(buttons[static_cast<size_t>(n)])) << what << " button " << n;
        EXPECT_FALSE(buttons[static_cast<size_t>(n)].intersects(panel)) << what << " button " << n;
        for (int m = 0; m < n; ++m)
            EXPECT_FALSE(buttons[static_cast<size_t>(n)].intersects(buttons[static_cast<size_t>(m)]))
                << what << " buttons " << m << " and " << n;
    }
    // Points are checked against the picture, the player panel and every button, but not against
    // each other.
    const std::array<QRectF, 90> points = PointRects(board);
    for (size_t k = 0; k < points.size(); ++k) {
        const QRectF& p = points[k];
        EXPECT_TRUE(picture.contains(p)) << what << " point " << k << " off the picture";
        EXPECT_FALSE(p.intersects(panel)) << what << " point " << k << " under the player panel";
        for (const QRectF& b : buttons) EXPECT_FALSE(p.intersects(b)) << what << " point " << k << " under a button";
    }
}

// Runs every combination of 2 play modes, 4 board images and 10 window sizes, 80 cases in all, and
// checks each case both for the picture size and for the layout, stopping at the first board image
// that fails to load.
TEST(WindowSizes, PointsPanelAndButtonsNeverCoverEachOtherFromTheSmallestSizeUp) {
    editortest::StartedWindow w;
    w.window.ChooseStartTile(4);
    w.window.show();  // a hidden window keeps its resize events until it is shown
    BoardWidget& board = w.window.board();
    const QSize sizes[] = {{MainWindow::kMinimumWidth, MainWindow::kMinimumHeight},
                           {640, 480},
                           {700, 443},
                           {589, 800},
                           {800, 600},
                           {1000, 700},
                           {1024, 768},
                           {1366, 768},
                           {1600, 900},
                           {1920, 1080}};
    const char* const boards[] = {"WOOD2.3DA.PNG", "胡桃木.3DB.PNG", "红木.3DC.PNG", "青石.PNG"};
    for (PlayMode mode : {PlayMode::RecordEditing, PlayMode::EngineDebugging}) {
        w.window.SelectPlayMode(mode);
        for (const char* name : boards) {
            ASSERT_TRUE(board.SetBoard(w.folder.boards(), name));
            for (const QSize& size : sizes) {
                w.window.resize(size);
                // Lets the queued resize reach the board before its picture size is read.
                QCoreApplication::processEvents();
                // Draws with the new size before any geometry is read, as every later check in
                // this file also does.
                board.显示(0);
                const std::string what = std::string(name) + " " + std::to_string(size.width()) + "x" +
                                         std::to_string(size.height()) + " mode " +
                                         std::to_string(static_cast<int>(mode));
                // The picture is the client area less 186 pixels in width and 72 in height, with
                // another 100 taken in engine debugging; a 1000x700 client would give 814x628, or
                // 814x528 in engine debugging.
                ASSERT_EQ(board.pictureSize(),
                          w.window.client()->size() - QSize(186, 72 + (mode == PlayMode::EngineDebugging ? 100 : 0)))
                    << what;
                CheckPicture(board, what);
            }
        }
    }
}

TEST(WindowSizes, AMaximisedWindowCentresTheBoardAndGivesItsPlaceBackAfterwards) {
    editortest::StartedWindow w;
    w.window.ChooseStartTile(4);
    BoardWidget& board = w.window.board();
    w.window.show();
    w.window.resize(1000, 700);
    QCoreApplication::processEvents();
    board.显示(0);
    // The board's place at 1000x700, which must come back after the window leaves the maximised
    // state at the end.
    const int placedX = board.geometry().位置X, placedY = board.geometry().位置Y;

    // The middle of the area right of the left column, at the largest size of the table.
    w.window.resize(1920, 1080);
    QCoreApplication::processEvents();
    board.显示(0);
    // The uncentred place at 1920x1080, which SetCentred(false) must restore.
    const int bigX = board.geometry().位置X, bigY = board.geometry().位置Y;
    board.SetCentred(true);
    board.显示(0);
    const double s = board.scale();
    // The left margin is measured from the right edge of the left column, whose width is derived
    // from the picture height, and the right margin from the scaled image's right edge to the
    // picture's width.
    const double left = board.geometry().位置X - LeftColumnWidth(board.pictureSize().height());
    const double right = board.pictureSize().width() - (board.geometry().位置X + s * board.boardImage().width());
    // Up to 4 pixels of difference is allowed between the two margins, while the vertical centring
    // must hold within 1.
    EXPECT_NEAR(left, right, 4);
    EXPECT_NEAR(board.geometry().位置Y, (board.pictureSize().height() - s * board.boardImage().height()) / 2, 1);
    CheckPicture(board, "centred 1920x1080");
    // A drag does not take it out of the middle.
    const int centredX = board.geometry().位置X;
    // Moves the board by 100 pixels as a drag would; once it is drawn, the centred board must be
    // back where it was.
    board.geometry().位置X += 100;
    board.显示(0);
    EXPECT_EQ(board.geometry().位置X, centredX);
    // Uncentred, it stands where it stood at this size before.
    board.SetCentred(false);
    EXPECT_EQ(board.geometry().位置X, bigX);
    EXPECT_EQ(board.geometry().位置Y, bigY);

    // The window's own maximising sets and clears it.
    w.window.resize(1000, 700);
    w.window.showMaximized();
    QCoreApplication::processEvents();
    // The centring checks above have run already, so only the platform's own maximising part is
    // skipped.
    if (!w.window.isMaximized()) GTEST_SKIP() << "the platform does not maximise windows";
    EXPECT_TRUE(board.centred());
    CheckPicture(board, "maximised");
    w.window.showNormal();
    QCoreApplication::processEvents();
    EXPECT_FALSE(board.centred());
    // Restoring the normal window gives back the place recorded at the start, not the 1920x1080
    // one.
    EXPECT_EQ(board.geometry().位置X, placedX);
    EXPECT_EQ(board.geometry().位置Y, placedY);
}

}  // namespace
