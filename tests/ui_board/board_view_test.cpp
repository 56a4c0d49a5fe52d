// The board picture: layers, pieces, markers, arrows, the selection, the player panel, tips and
// the move animation, checked at the pixels the board geometry fixes.
#include <cmath>

#include <QElapsedTimer>
#include <QPainter>

#include "board_fixture.h"
#include "core/record.h"
#include "ui/image.h"

using namespace boardtest;
using desk::Square;

namespace {

struct Counts {
    int red = 0, dark = 0, green = 0;
};
// Red strokes, dark strokes and green label pixels inside a rectangle.
Counts CountColours(const QImage& image, const QRect& rect) {
    Counts c;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (p.red() > 150 && p.red() > p.green() + 70 && p.red() > p.blue() + 70) ++c.red;
            if (p.red() < 70 && p.green() < 70 && p.blue() < 70) ++c.dark;
            if (p.green() > 90 && p.red() < 60 && p.blue() < 60) ++c.green;
        }
    return c;
}

// The bounding box of pixels that differ between two pictures inside a rectangle.
QRect Changed(const QImage& a, const QImage& b, const QRect& within) {
    QRect box;
    const QRect r = within.intersected(a.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) box = box.united(QRect(x, y, 1, 1));
    return box;
}

int Distance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

}  // namespace

TEST_F(BoardFixture, StartPositionShowsEachSideAtItsEndAndFlippingSwapsThem) {
    Preview("start");
    const QImage& picture = view->picture();
    // Red pieces carry red characters, black ones dark characters: the rooks at the corners.
    for (bool flipped : {false, true}) {
        view->options().flipped = flipped;
        view->显示(0);
        if (flipped) Preview("start-flipped");
        const Counts redRook = CountColours(picture, Rect(Sq("a0")).toAlignedRect());
        const Counts blackRook = CountColours(picture, Rect(Sq("a9")).toAlignedRect());
        EXPECT_GT(redRook.red, 40) << flipped;
        EXPECT_LT(blackRook.red, 10) << flipped;
        EXPECT_GT(blackRook.dark, 40) << flipped;
        // The red rook at a0 is drawn at the bottom left unflipped and at the top right flipped.
        const QPointF at = Rect(Sq("a0")).center();
        EXPECT_EQ(at.y() > kHeight / 2, !flipped);
        EXPECT_EQ(at.x() < view->geometry().位置X + 250, !flipped);
    }
    // Empty points show the board only: the picture there equals the empty board of cache 0.
    const QRect empty = Rect(Sq("e4")).toAlignedRect();
    EXPECT_TRUE(Changed(picture, view->layerCache(0), empty).isEmpty());
    EXPECT_FALSE(Changed(picture, view->layerCache(0), Rect(Sq("e3")).toAlignedRect()).isEmpty());
}

TEST_F(BoardFixture, CoordinatesFollowNotationAndFlip) {
    view->options().showCoordinates = true;
    // The label of the first file sits 0.55 spacings above row 1; its ink tells "1" (tall and
    // narrow) from "一" (wide and flat).
    auto labelBox = [&](bool top) {
        const desk::BoardGeometry& g = view->geometry();
        const double y =
            top ? g.rows[1].y - 0.55 * g.rows[1].spacing : g.rows[10].y + 0.55 * (g.rows[11].y - g.rows[10].y);
        const int r = top ? 1 : 10;
        const QPoint at(static_cast<int>(g.rows[r].x + g.位置X), static_cast<int>(y + g.位置Y));
        QRect ink;
        const QImage& p = view->picture();
        for (int yy = at.y() - 14; yy <= at.y() + 14; ++yy)
            for (int xx = at.x() - 14; xx <= at.x() + 14; ++xx) {
                if (!p.valid(xx, yy)) continue;
                const QColor c = p.pixelColor(xx, yy);
                if (c.green() > 80 && c.red() < 70 && c.blue() < 70) ink = ink.united(QRect(xx, yy, 1, 1));
            }
        return ink;
    };
    view->显示(0);
    Preview("coordinates");
    QRect top = labelBox(true), bottom = labelBox(false);
    ASSERT_FALSE(top.isEmpty());
    ASSERT_FALSE(bottom.isEmpty());
    EXPECT_GT(top.height(), top.width());        // "1"
    EXPECT_GT(bottom.width(), bottom.height());  // "九"... wide Chinese numeral
    view->options().flipped = true;
    view->显示(0);
    Preview("coordinates-flipped");
    top = labelBox(true);
    ASSERT_FALSE(top.isEmpty());
    EXPECT_GT(top.width(), 2 * top.height());  // "一"
    // Without the option nothing green is drawn there.
    view->options().showCoordinates = false;
    view->显示(0);
    EXPECT_TRUE(labelBox(true).isEmpty());
}

TEST_F(BoardFixture, MatedKingIsDrawnInInvertedColours) {
    const QImage normal = view->picture().copy();
    const Square king = Sq("e0");
    session->record().matedKing = king;
    view->显示(1);
    Preview("mated");
    const QImage& mated = view->picture();
    const QRect box = Rect(king).toAlignedRect();
    // Inside the piece every pixel is inverted; around the king nothing changed.
    const QPoint middle = box.center();
    const QRgb a = normal.pixel(middle), b = mated.pixel(middle);
    EXPECT_EQ(qRed(b), 255 - qRed(a));
    EXPECT_EQ(qGreen(b), 255 - qGreen(a));
    EXPECT_EQ(qBlue(b), 255 - qBlue(a));
    const QRect outside = Changed(normal, mated, mated.rect());
    EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(outside)) << outside.x() << "," << outside.y();
    // The king was shaken (five times left and right, 50 ms each).
    EXPECT_EQ(waited, std::vector<int>(10, 50));
}

TEST_F(BoardFixture, LastMoveMarkersAndHintArrowsBlendedIntoTheBoard) {
    // One move played and taken back: the next ply of the line is hinted in green.
    ASSERT_TRUE(session->PlayBoardMove(desk::IccsToMove("h2e2")));
    ASSERT_TRUE(session->StepBack());
    view->options().hintMoves = true;
    queries->bookMoves = {desk::IccsToMove("b0c2")};
    view->显示(0);
    Preview("arrows");
    const QImage& p = view->picture();
    const QImage& below = view->layerCache(2);
    // Halfway along the shaft the arrow keeps 58 per cent of its colour over the board.
    auto expectBlend = [&](const char* move, QColor colour) {
        const desk::Move m = desk::IccsToMove(move);
        const QPointF mid = (Rect(desk::MoveSource(m)).center() + Rect(desk::MoveTarget(m)).center()) / 2;
        // The point rectangle's middle is the point moved by rounding: take the nearest pixel on
        // the line between the two points themselves.
        int r1, j1, r2, j2;
        desk::ScreenPointOfSquare(desk::MoveSource(m), false, r1, j1);
        desk::ScreenPointOfSquare(desk::MoveTarget(m), false, r2, j2);
        const auto a = desk::PointOnScreen(view->HitView(), r1, j1), b = desk::PointOnScreen(view->HitView(), r2, j2);
        const QPoint onLine(static_cast<int>(std::lround((a.x + b.x) / 2)),
                            static_cast<int>(std::lround((a.y + b.y) / 2)));
        (void)mid;
        const QRgb board = below.pixel(onLine);
        const QRgb expected = qRgb(static_cast<int>(std::lround(0.58 * colour.red() + 0.42 * qRed(board))),
                                   static_cast<int>(std::lround(0.58 * colour.green() + 0.42 * qGreen(board))),
                                   static_cast<int>(std::lround(0.58 * colour.blue() + 0.42 * qBlue(board))));
        EXPECT_LE(Distance(p.pixel(onLine), expected), 12) << move;
    };
    expectBlend("h2e2", QColor(0, 255, 0));
    expectBlend("b0c2", QColor(0, 200, 200));
    // Hints off: the arrows are gone, the picture above layer 2 equals it.
    view->options().hintMoves = false;
    view->显示(3);
    const QRect left = Changed(view->picture(), below, QRect(110, 0, kWidth - 110, kHeight));
    EXPECT_TRUE(left.isEmpty()) << left.x() << "," << left.y() << " " << left.width() << "x" << left.height();

    // Last-move markers sit on both points of the move played.
    ASSERT_TRUE(session->StepForward(false));
    view->显示(0);
    const QRect from = Rect(Sq("h2")).toAlignedRect();
    EXPECT_FALSE(Changed(view->layerCache(2), view->layerCache(1), from).isEmpty());
    EXPECT_FALSE(Changed(view->layerCache(2), view->layerCache(1), Rect(Sq("e2")).toAlignedRect()).isEmpty());
    EXPECT_TRUE(Changed(view->layerCache(2), view->layerCache(1), Rect(Sq("b2")).toAlignedRect()).isEmpty());
}

TEST_F(BoardFixture, SelectionLiftsThePieceOrMarksItAtInstantSpeed) {
    view->options().legalMoveDots = false;  // the dots of the points it may go to are tested apart
    const Square cannon = Sq("h2");
    const QRect around = Rect(cannon).toAlignedRect().adjusted(-40, -40, 40, 40);
    const QRect before = Changed(view->picture(), view->layerCache(0), Rect(cannon).toAlignedRect());  // the piece
    session->record().selectedSquare = cannon;
    view->options().moveSpeed = 3;
    view->显示(4);
    Preview("selected");
    // The lifted piece: drawn 1.1 times larger, 6 piece pixels higher: its red ink starts higher.
    auto inkTop = [&](const QImage& image) {
        const QRect column = Rect(cannon).toAlignedRect().adjusted(0, -15, 0, 0);
        for (int y = column.top(); y <= column.bottom(); ++y)
            for (int x = column.left(); x <= column.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 150 && c.red() > c.green() + 70 && c.red() > c.blue() + 70) return y;
            }
        return -1;
    };
    const double fy = Rect(cannon).height() / view->pieceImage().height();
    ASSERT_GT(inkTop(view->layerCache(3)), 0);
    EXPECT_GE(inkTop(view->layerCache(3)) - inkTop(view->picture()), static_cast<int>(6 * fy));
    // The glow reaches beyond the piece's own rectangle.
    const QRect glow = Changed(view->picture(), view->layerCache(3), around);
    EXPECT_TRUE(glow.contains(before.adjusted(-3, -3, 3, 3)));
    // At instant speed the destination marker cell is laid over the piece instead.
    view->options().moveSpeed = 0;
    view->显示(4);
    const QRect marked = Changed(view->picture(), view->layerCache(3), around);
    EXPECT_FALSE(marked.isEmpty());
    EXPECT_TRUE(Rect(cannon).toAlignedRect().adjusted(-1, -1, 1, 1).contains(marked));
}

TEST_F(BoardFixture, PlayerPanelShowsIconsBySideAndSwapsWhenFlipped) {
    const QImage& icons = view->fixedImages().icons;
    ASSERT_FALSE(icons.isNull());
    session->sides.mainBlack = true;  // the computer plays black
    view->显示(0);
    Preview("panel");
    // Sample a pixel of each icon where the human and the computer icons differ.
    QPoint probe;
    for (int y = 5; y < 55 && probe.isNull(); ++y)
        for (int x = 5; x < 45; ++x)
            if (qAlpha(icons.pixel(x, y)) == 255 && qAlpha(icons.pixel(50 + x, y)) == 255 &&
                Distance(icons.pixel(x, y), icons.pixel(50 + x, y)) > 150) {
                probe = QPoint(x, y);
                break;
            }
    ASSERT_FALSE(probe.isNull());
    const QImage& p = view->layerCache(5);
    auto isComputer = [&](int top) {
        const QRgb shown = p.pixel(10 + probe.x(), top + probe.y());
        return Distance(shown, icons.pixel(50 + probe.x(), probe.y())) <
               Distance(shown, icons.pixel(probe.x(), probe.y()));
    };
    EXPECT_TRUE(isComputer(0));     // black at the top
    EXPECT_FALSE(isComputer(130));  // red, the human, at the bottom
    view->options().flipped = true;
    view->显示(0);
    EXPECT_FALSE(isComputer(0));
    EXPECT_TRUE(isComputer(130));
}

TEST_F(BoardFixture, TipIsDrawnOnTheBoardUnlessTooLongAndTheTimerClearsIt) {
    std::vector<std::string> tipBar;
    QObject receiver;
    QObject::connect(view.get(), &desk::ui::BoardWidget::tipChanged, &receiver,
                     [&](const std::string& text, desk::Rgb) { tipBar.push_back(text); });
    const desk::BoardGeometry& g = view->geometry();
    // The board right of the player panel (whose clocks and names are not in cache 5).
    const QRect whole(g.位置X, g.位置Y, view->boardImage().width(), view->boardImage().height());
    const QRect board = whole.adjusted(110 - whole.left(), 0, 0, 0);
    view->提示("红方胜", 3000, desk::kTipBlue);
    Preview("tip");
    const QRect drawn = Changed(view->picture(), view->layerCache(5), board);
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_LE(std::abs(drawn.center().x() - whole.center().x()), 4);
    EXPECT_LE(std::abs(drawn.center().y() - whole.center().y()), 6);
    // A tip far wider than the board would fall below half size: only the tip bar shows it.
    const std::string longTip(400, 'W');
    view->提示(longTip, 3000, desk::kTipBlue);
    EXPECT_TRUE(Changed(view->picture(), view->layerCache(5), board).isEmpty());
    EXPECT_EQ(tipBar, (std::vector<std::string>{"红方胜", longTip}));
    // A shorter but still wide tip is drawn smaller than size 12 yet drawn.
    view->提示(std::string(60, 'W'), 3000, desk::kTipBlue);
    const QRect smaller = Changed(view->picture(), view->layerCache(5), board);
    EXPECT_FALSE(smaller.isEmpty());
    EXPECT_LE(smaller.width(), board.width());
    // The tip timer clears it.
    view->提示("走棋", 1, desk::kTipBlue);
    QElapsedTimer patience;
    patience.start();
    while (!view->tipText().empty() && patience.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(view->tipText().empty());
    EXPECT_TRUE(Changed(view->picture(), view->layerCache(5), board).isEmpty());
}

TEST_F(BoardFixture, AnimationStepsThePieceAndSpeaksTheMove) {
    view->options().moveSpeed = 2;
    view->options().readMovesAloud = true;
    view->options().soundOn = true;
    view->wait = [this](int ms) {
        waited.push_back(ms);
        if (waited.size() == 4) Preview("animating");
    };
    ASSERT_TRUE(session->PlayBoardMove(desk::IccsToMove("h2e2")));
    // 7 steps at speed 1..3, one wait before the first.
    EXPECT_EQ(waited, std::vector<int>(8, 2));
    EXPECT_EQ(viewCues, (std::vector<std::string>{"炮@common", "2@common", "平@common", "5@common"}));
    // The end picture equals a full repaint of the new position.
    const QImage animated = view->picture().copy();
    view->显示(0);
    EXPECT_TRUE(Changed(animated, view->picture(), animated.rect()).isEmpty());
    // Stepping back is not spoken: the cue 移动 plays instead; at speed 0 nothing waits.
    waited.clear();
    viewCues.clear();
    view->options().moveSpeed = 0;
    ASSERT_TRUE(session->StepBack());
    EXPECT_TRUE(waited.empty());
    EXPECT_EQ(viewCues, std::vector<std::string>{"移动"});
    EXPECT_EQ(session->record().lastFrom, Sq("e2"));
    EXPECT_EQ(session->record().lastTo, Sq("h2"));
}

TEST_F(BoardFixture, AMoveIsShownOnTimersAndWhatFollowsItWaitsForTheEnd) {
    view->wait = nullptr;  // the board's own step timer
    view->options().moveSpeed = 12;
    view->show();
    bool enabled = true;
    QObject receiver;
    QObject::connect(view.get(), &desk::ui::BoardWidget::windowEnabledRequested, &receiver,
                     [&](bool on) { enabled = on; });
    const int snapshots = session->undoHistory().size();
    auto waitForTheEnd = [&] {
        QElapsedTimer patience;  // a safety net only
        patience.start();
        while (session->moveShowing() && patience.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    };

    ASSERT_TRUE(session->PlayBoardMove(desk::IccsToMove("h2e2")));
    // The call came back with the piece on its way; the rest of the move has not happened yet.
    EXPECT_TRUE(view->animating());
    EXPECT_TRUE(session->moveShowing());
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(screen.cues.empty());
    EXPECT_EQ(session->undoHistory().size(), snapshots);
    waitForTheEnd();
    ASSERT_FALSE(session->moveShowing());
    EXPECT_FALSE(view->animating());
    EXPECT_TRUE(enabled);
    EXPECT_EQ(screen.cues, std::vector<std::string>{"人走"});
    EXPECT_EQ(session->undoHistory().size(), snapshots + 1);

    // A move made while another is on its way brings that one to its end first, in order.
    ASSERT_TRUE(session->PlayBoardMove(desk::IccsToMove("h9g7")));
    ASSERT_TRUE(session->PlayBoardMove(desk::IccsToMove("h0g2")));
    EXPECT_EQ(screen.cues, (std::vector<std::string>{"人走", "人走"}));
    EXPECT_EQ(session->undoHistory().size(), snapshots + 2);
    EXPECT_EQ(session->undoHistory().at(snapshots + 2).lineEndIndex, 2);
    waitForTheEnd();
    EXPECT_EQ(screen.cues, (std::vector<std::string>{"人走", "人走", "人走"}));
    EXPECT_EQ(session->undoHistory().size(), snapshots + 3);
    // The end picture equals a full repaint of the new position.
    const QImage shown = view->picture().copy();
    view->显示(0);
    EXPECT_TRUE(Changed(shown, view->picture(), shown.rect()).isEmpty());
}

TEST_F(BoardFixture, AnInstantMoveIsShownWholeWhileItIsSpoken) {
    view->options().moveSpeed = 0;
    view->options().readMovesAloud = true;
    view->options().soundOn = true;
    // The picture as it stands when the last character is spoken.
    QImage whileSpeaking;
    QObject receiver;
    QObject::connect(view.get(), &desk::ui::BoardWidget::cueRequested, &receiver, [&](std::string_view name, bool) {
        if (name == "5") whileSpeaking = view->picture().copy();
    });
    ASSERT_TRUE(session->PlayBoardMove(desk::IccsToMove("h2e2")));
    ASSERT_FALSE(whileSpeaking.isNull());
    // The moved piece, the last-move markers and the player panel are all there already.
    view->显示(0);
    EXPECT_TRUE(Changed(whileSpeaking, view->picture(), whileSpeaking.rect()).isEmpty());
}

TEST_F(BoardFixture, CaptureRemovesTheTakenPieceAndTakingItBackRestoresIt) {
    view->options().moveSpeed = 1;
    session->NewGameFromFen("3k5/9/9/9/9/9/9/1c7/1R7/4K4 w - - 0 1");
    view->显示(0);
    const QRect target = Rect(Sq("b2")).toAlignedRect();
    const Counts before = CountColours(view->picture(), target);  // the black cannon
    EXPECT_LT(before.red, 10);
    ASSERT_TRUE(session->PlayBoardMove(desk::IccsToMove("b1b2")));
    Preview("captured");
    // The pieces layer (below the last-move markers): the red rook on b2, b1 empty.
    const Counts after = CountColours(view->layerCache(1), target);
    EXPECT_GT(after.red, 40);
    EXPECT_TRUE(Changed(view->layerCache(1), view->layerCache(0), Rect(Sq("b1")).toAlignedRect().adjusted(2, 2, -2, -2))
                    .isEmpty());
    ASSERT_TRUE(session->StepBack());
    EXPECT_LT(CountColours(view->layerCache(1), target).red, 10);
    EXPECT_GT(CountColours(view->layerCache(1), target).dark, 40);
    EXPECT_GT(CountColours(view->layerCache(1), Rect(Sq("b1")).toAlignedRect()).red, 40);
}

TEST(BoardPaintRules, VoiceClipLengthsAndAnimationSteps) {
    EXPECT_EQ(desk::ui::VoiceClipLength("1"), 335);
    EXPECT_EQ(desk::ui::VoiceClipLength("9"), 591);
    EXPECT_EQ(desk::ui::VoiceClipLength("车"), 381);
    EXPECT_EQ(desk::ui::VoiceClipLength("帅"), 436);
    EXPECT_EQ(desk::ui::VoiceClipLength("兵"), 305);
    EXPECT_EQ(desk::ui::VoiceClipLength("卒"), 425);
    EXPECT_EQ(desk::ui::VoiceClipLength("进"), 456);
    EXPECT_EQ(desk::ui::VoiceClipLength("仕"), 10);
    EXPECT_EQ(desk::ui::VoiceClipLength("x"), 10);
    const int expected[13] = {0, 7, 7, 7, 15, 15, 15, 23, 23, 23, 30, 30, 30};
    for (int s = 0; s <= 12; ++s) EXPECT_EQ(desk::ui::AnimationSteps(s), expected[s]) << s;
    // Arrow heads: U along the shaft back from the tip, half U to each side.
    const auto head = desk::ui::ArrowHeadPoints(QPointF(0, 100), QPointF(0, 0), 20);
    EXPECT_NEAR(head.left.y(), 20, 1e-9);
    EXPECT_NEAR(head.right.y(), 20, 1e-9);
    EXPECT_NEAR(std::abs(head.left.x() - head.right.x()), 20, 1e-9);
}

TEST_F(BoardFixture, EveryShippedBoardAndPieceSetDrawsAtItsPointsWhenScaled) {
    view->options().fixedOneToOne = false;
    view->SetPictureSize(QSize(900, kHeight));  // wide enough for the widest board scaled up
    const auto boards = desk::ListImageFiles(Images() / "棋盘", desk::kBoardImageExtensions);
    const auto pieces = desk::ListImageFiles(Images() / "棋子", desk::kPieceImageExtensions);
    ASSERT_GE(boards.size(), 3u);
    ASSERT_GE(pieces.size(), 2u);
    for (size_t i = 0; i < boards.size(); ++i) {
        ASSERT_TRUE(view->SetBoard(Images() / "棋盘", boards[i]));
        ASSERT_TRUE(view->SetPieces(Images() / "棋子", pieces[i % pieces.size()]));
        view->显示(0);
        Preview("board-" + std::to_string(i));
        // The board fills the picture's height less its reserved height.
        EXPECT_NEAR(view->scale() * view->boardImage().height(), kHeight, 1.0) << boards[i];
        // A piece covers the middle of its point's rectangle; an empty point shows the board.
        const QRect red = Rect(Sq("i0")).toAlignedRect(), black = Rect(Sq("i9")).toAlignedRect();
        const QRect inner = red.adjusted(red.width() / 3, red.height() / 3, -red.width() / 3, -red.height() / 3);
        EXPECT_TRUE(Changed(view->picture(), view->layerCache(0), red).contains(inner)) << boards[i];
        const QRect empty = Rect(Sq("e4")).toAlignedRect();
        EXPECT_TRUE(Changed(view->picture(), view->layerCache(0), empty.adjusted(3, 3, -3, -3)).isEmpty()) << boards[i];
        // Red characters are redder than black ones.
        auto redness = [&](const QRect& r) {
            long sum = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QRgb c = view->picture().pixel(x, y);
                    sum += qRed(c) - (qGreen(c) + qBlue(c)) / 2;
                }
            return sum;
        };
        EXPECT_GT(redness(red), redness(black)) << boards[i];
    }
}
