// The board picture on a screen of two device pixels per window pixel (QT_SCALE_FACTOR=2):
// drawn at the screen's resolution from the finer artwork, and clicks still finding the point
// drawn under them.
#include <cmath>
#include <cstdlib>

#include <QApplication>

#include <gtest/gtest.h>

#include "board_fixture.h"
#include "core/record.h"
#include "ui/image.h"
#include "ui/paint_common.h"

namespace {

using namespace boardtest;
using namespace desk;
using namespace desk::ui;

class RatioTwo : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_SCALE_FACTOR", "2");
        EnsureApplication();
    }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new RatioTwo);

// The mean difference of two images of the same size over a region of the first (the second
// offset by `shift`).
double Difference(const QImage& a, const QRect& region, const QImage& b, QPoint shift) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    int n = 0;
    for (int py = region.top(); py <= region.bottom(); ++py)
        for (int px = region.left(); px <= region.right(); ++px) {
            const QRgb c = x.pixel(px, py), d = y.pixel(px - shift.x(), py - shift.y());
            sum += std::abs(qRed(c) - qRed(d)) + std::abs(qGreen(c) - qGreen(d)) + std::abs(qBlue(c) - qBlue(d));
            ++n;
        }
    return n ? sum / n : 0;
}

class BoardAtRatioTwo : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_EQ(qApp->devicePixelRatio(), 2.0) << "QT_SCALE_FACTOR=2 did not reach the application";
        // Sized by the window as the program does, not 1:1.
        view->options().fixedOneToOne = false;
        view->SetPictureSize(QSize(kWidth, kHeight));
        view->显示(0);
    }
};

TEST_F(BoardAtRatioTwo, ThePictureHoldsTwiceThePixelsAndEveryClickFindsThePointDrawnUnderIt) {
    const QImage& picture = view->picture();
    EXPECT_EQ(picture.size(), QSize(2 * kWidth, 2 * kHeight));
    EXPECT_EQ(picture.devicePixelRatio(), 2.0);
    EXPECT_EQ(view->pictureSize(), QSize(kWidth, kHeight));

    const GameRecord& r = session->record();
    const QImage& empty = view->layerCache(0);  // the board without pieces
    for (int row = 1; row <= 10; ++row)
        for (int j = 0; j < 9; ++j) {
            const Square square = SquareAtScreenPoint(row, j, false);
            const QPoint centre = Middle(square);
            // The point found under the middle of its own rectangle, in window pixels.
            EXPECT_EQ(HitTestSquare(view->HitView(), centre.x(), centre.y()), square) << row << "," << j;
            // A piece is drawn there in device pixels: the picture differs from the empty board
            // exactly where the start position has a piece.
            const QPoint device = centre * 2;
            const bool drawn = picture.pixel(device) != empty.pixel(device);
            EXPECT_EQ(drawn, PieceStripCell(r.board.squares[square]) >= 0) << row << "," << j;
        }

    // Real clicks: every piece of the side to move is picked up where it is drawn.
    for (int side : {0, 1}) {
        session->record().board.side = side;
        for (int row = 1; row <= 10; ++row)
            for (int j = 0; j < 9; ++j) {
                const Square square = SquareAtScreenPoint(row, j, false);
                const int piece = r.board.squares[square];
                if (!(piece & (side == 0 ? 16 : 32))) continue;
                session->record().selectedSquare = 0;
                Click(Middle(square));
                EXPECT_EQ(r.selectedSquare, square) << "side " << side << " at " << row << "," << j;
            }
    }
}

TEST_F(BoardAtRatioTwo, TheBoardAndPiecesAreDrawnFromTheFinerArtwork) {
    const QImage finer = LoadFinerCopy(Images() / "棋盘" / "WOOD2.3DA.PNG", view->boardImage().size());
    ASSERT_FALSE(finer.isNull()) << "the artwork has no finer copy of the board";
    ASSERT_FALSE(LoadFinerCopy(Images() / "棋子" / "3D白玉.PNJ", view->pieceImage().size()).isNull());

    // A part of the empty board (cache 0) as drawn is the finer copy at the drawn size, not the
    // plain image stretched to it.
    const QRectF middle = Rect(Sq("c6")).united(Rect(Sq("g3")));
    const QRect device(middle.topLeft().toPoint() * 2, middle.size().toSize() * 2);
    const QPoint origin = QPoint(view->geometry().位置X, view->geometry().位置Y) * 2;
    const QSize drawnSize(static_cast<int>(std::lround(view->scale() * view->boardImage().width() * 2)),
                          static_cast<int>(std::lround(view->scale() * view->boardImage().height() * 2)));
    const auto at = [&](const QImage& source) {
        return source.scaled(drawnSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const double fromFiner = Difference(view->layerCache(0), device, at(finer), origin);
    const double fromPlain = Difference(view->layerCache(0), device, at(view->boardImage()), origin);
    EXPECT_LT(fromFiner, 1.0);
    EXPECT_GT(fromPlain, 4 * fromFiner + 2) << "finer " << fromFiner << ", plain " << fromPlain;
}

}  // namespace
