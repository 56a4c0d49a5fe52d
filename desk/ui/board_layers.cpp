// The layers of the board picture (board and coordinates, pieces, last-move markers, hint
// arrows, the lifted selection, the player panel with its function buttons, the tip) and the
// player panel's moving parts, painted over it every game tick.
#include "ui/board_view.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "app/game_session.h"
#include "base/text.h"
#include "core/notation_io.h"
#include "core/record.h"
#include "engine/levels.h"
#include "ui/image.h"

namespace desk::ui {

namespace {

// Number of layer caches in caches_. The function-button refresh below writes into indices 1 to
// kCaches - 2, so the last cache is left as it is.
constexpr int kCaches = 7;

}  // namespace

// Gives the two ends of an arrowhead's barbs. Each barb starts at the tip, reaches u back along
// the shaft and u/2 to one side. Example: from (0,0) to (100,0) with u = 20 gives d = (-100,0), f
// = 0.2 and barbs at (80,-10) and (80,10). A zero-length arrow returns the tip twice, which avoids
// the division.
ArrowHead ArrowHeadPoints(QPointF from, QPointF to, double u) {
    const QPointF d = from - to;  // back to the source
    const double length = std::hypot(d.x(), d.y());
    if (length <= 0) return {to, to};
    const QPointF perpendicular(-d.y(), d.x());
    const double f = u / length;
    return {to + f * (d + perpendicular / 2), to + f * (d - perpendicular / 2)};
}

void BoardWidget::PaintBoardLayer(QPainter& p) {
    p.save();
    // Source mode replaces the picture's pixels instead of blending over what was painted before.
    // restore() hands the later drawing the normal mode again.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const QImage background = queries_->Background(pictureSize_);
    if (background.isNull()) {
        // A warm studio backdrop when the window has no skin.
        QLinearGradient gradient(0, 0, 0, pictureSize_.height());
        gradient.setColorAt(0, QColor(92, 64, 44));
        gradient.setColorAt(1, QColor(52, 34, 24));
        p.fillRect(QRect(QPoint(0, 0), pictureSize_), gradient);
    } else {
        p.drawImage(0, 0, background);
    }
    p.restore();
    // With no board image only the background is left. The coordinates are skipped too.
    if (boardImage_.isNull()) return;
    // PlaceBoard runs first, and only then is geometry_'s position read for the drawing.
    PlaceBoard();
    const QSizeF boardSize(scale_ * boardImage_.width(), scale_ * boardImage_.height());
    p.drawImage(QPointF(geometry_.位置X, geometry_.位置Y), BoardAtSize(boardSize));
    if (options_.showCoordinates) PaintCoordinates(p);
}

// Returns a reference to a member image, which is replaced the next time a different size or ratio
// is asked for.
const QImage& BoardWidget::BoardAtSize(QSizeF windowSize) {
    // Made once per size from the finest source there is, so that the board is drawn with the
    // detail of its image at any size instead of a bitmap stretched by the painter.
    const double ratio = picture_.devicePixelRatio();
    // The size is in device pixels and at least 1 on each side. Example: a width of 450.4 at ratio
    // 2 becomes 901.
    const QSize pixels(std::max(1, int(std::lround(windowSize.width() * ratio))),
                       std::max(1, int(std::lround(windowSize.height() * ratio))));
    // Same pixel size and ratio as last time: no scaling is done.
    if (boardDrawn_.size() == pixels && boardDrawn_.devicePixelRatio() == ratio) return boardDrawn_;
    // The art image is used only when the needed width is larger than the board image's own width.
    // Otherwise the board image is scaled, or taken as it is when its size already matches.
    const QImage& source = !boardArt_.isNull() && pixels.width() > boardImage_.width() ? boardArt_ : boardImage_;
    boardDrawn_ =
        source.size() == pixels ? source : source.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    boardDrawn_.setDevicePixelRatio(ratio);
    return boardDrawn_;
}

void BoardWidget::PaintCoordinates(QPainter& p) {
    const BoardGeometry& g = geometry_;
    const double s = scale_;
    const bool flipped = options_.flipped;
    const Notation notation = static_cast<Notation>(session_.record().notationFormat);
    const QColor green(0, 128, 0);
    // Maps an image pixel of the board to the window: scaled by scale_, then moved by the board's
    // position.
    auto screen = [&](double x, double y) { return QPointF(s * x + g.位置X, s * y + g.位置Y); };
    auto dot = [&](QPointF at) {
        // The dot image is drawn 15 pixels up and left of the point.
        if (!fixed_.dots.isNull()) p.drawImage(at - QPointF(15, 15), fixed_.dots);
    };
    auto label = [&](QPointF at, QPointF textOffset, const QString& text, const QFont& font) {
        dot(at);
        p.setFont(font);
        p.setPen(green);
        const QFontMetricsF metrics(font);
        // The offset places the text's top-left corner, as the window code draws text.
        p.drawText(at + textOffset + QPointF(0, metrics.ascent()), text);
    };
    const QFont bigBold = FaceFont(FaceKind::Hei, 12, true);
    const QFont small = FaceFont(FaceKind::Hei, 10, false);
    // Column labels sit 0.55 of a row spacing above row 1. Example: row 1 at y 50 with spacing 40
    // gives y 28. At the bottom they sit 0.55 of the gap between rows 10 and 11 below row 10.
    const double topY = g.rows[1].y - 0.55 * g.rows[1].spacing;
    const double bottomY = g.rows[10].y + 0.55 * (g.rows[11].y - g.rows[10].y);
    static const QString kDigits = QStringLiteral("123456789");
    static const QString kNumerals = QStringLiteral("九八七六五四三二一");
    static const QString kNumeralsUp = QStringLiteral("一二三四五六七八九");
    static const QString kLetters = QStringLiteral("abcdefghi");
    for (int j = 0; j < 9; ++j) {
        const QPointF top = screen(g.PointX(1, j), topY);
        const QPointF bottom = screen(g.PointX(10, j), bottomY);
        // ICCS puts the same letter at both ends, reversed when flipped. Otherwise the digits go
        // to the upper edge and the numerals to the lower one. Flipped, the numerals run the other
        // way at the top and the digits are reversed at the bottom.
        if (notation == Notation::Iccs) {
            const QString letter = kLetters.mid(flipped ? 8 - j : j, 1);
            label(top, QPointF(-5, -10), letter, bigBold);
            label(bottom, QPointF(-5, -10), letter, bigBold);
        } else if (!flipped) {
            label(top, QPointF(-5, -10), kDigits.mid(j, 1), bigBold);
            label(bottom, QPointF(-7, -7), kNumerals.mid(j, 1), small);
        } else {
            label(top, QPointF(-7, -7), kNumeralsUp.mid(j, 1), small);
            label(bottom, QPointF(-5, -10), kDigits.mid(8 - j, 1), bigBold);
        }
    }
    if (notation == Notation::Iccs) {
        for (int r = 1; r <= 10; ++r) {
            // Unflipped, the top row is rank 9 and row 10 is rank 0; flipped, the top row is rank
            // 0.
            const int rank = flipped ? r - 1 : 10 - r;
            const QString digit = QString::number(rank);
            const double y = g.rows[r].y;
            // Each rank is labelled on both sides, at 0.6 and at 8.6 spacings right of the row's
            // x.
            label(screen(g.rows[r].x - 0.6 * g.rows[r].spacing, y), QPointF(-5, -10), digit, bigBold);
            label(screen(g.rows[r].x + 8.6 * g.rows[r].spacing, y), QPointF(-5, -10), digit, bigBold);
        }
    }
}

void BoardWidget::PaintPiecesLayer(QPainter& p) {
    const GameRecord& r = session_.record();
    if (!pieceImage_.isNull()) {
        for (int row = 1; row <= 10; ++row) {
            for (int j = 0; j < 9; ++j) {
                // The loop walks screen rows and columns. The flip decides which square sits at
                // each screen point.
                const Square square = SquareAtScreenPoint(row, j, options_.flipped);
                // Squares whose value has no cell in the piece strip, empty ones among them, are
                // skipped.
                if (PieceStripCell(r.board.squares[square]) < 0) continue;
                const QRectF rect = SquareRect(square);
                if (square == r.matedKing) {
                    // The mated king shows in inverted colours: its rectangle is inverted, the
                    // piece drawn, and the rectangle inverted again.
                    const QRect box = rect.toAlignedRect();
                    p.save();
                    // NotDestination ignores the fill colour and inverts the box. Inverting twice
                    // around the piece restores the board and leaves the piece inverted.
                    p.setCompositionMode(QPainter::RasterOp_NotDestination);
                    p.fillRect(box, Qt::black);
                    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                    DrawPiece(p, square, rect);
                    p.setCompositionMode(QPainter::RasterOp_NotDestination);
                    p.fillRect(box, Qt::black);
                    p.restore();
                    matedDrawn_ = true;
                } else {
                    DrawPiece(p, square, rect);
                }
            }
        }
    }
    // When the board name matches this name, ignoring ASCII case, the board image is drawn again
    // over the pieces.
    if (base::AsciiUpper(boardName_) == base::AsciiUpper("测试用棋盘.PNG") && !boardImage_.isNull())
        p.drawImage(QPointF(geometry_.位置X, geometry_.位置Y),
                    BoardAtSize(QSizeF(scale_ * boardImage_.width(), scale_ * boardImage_.height())));
    // The function buttons are painted as part of the pieces layer.
    PaintFunctionButtons(p);
}

void BoardWidget::PaintFunctionButtons(QPainter& p) {
    static const char* const kCaptions[6] = {"人机大战", "循序渐进", "过关斩将", "棋谱编辑", "残局大全", "调试引擎"};
    const QFont font = FaceFont(FaceKind::Song, 9);
    const QFontMetricsF metrics(font);
    p.setFont(font);
    for (int n = 0; n < 6; ++n) {
        const QRect button = FunctionButtonRect(n);
        const int x = button.x(), y = button.y();
        const bool current = PlayModeOfIndex(n) == session_.playMode;
        const bool pressed = n == functionHover && functionPressed;
        // Faces are 23-pixel bands of the button image: 69 normal, 23 hovered, 46 pressed, 0 for
        // the current play mode. The current mode wins over pressed, and pressed wins over hover.
        int face = 69;
        if (current) face = 0;
        else if (pressed) face = 46;
        else if (n == functionHover) face = 23;
        if (!fixed_.mainButtons.isNull()) DrawImagePart(p, QPointF(x, y), fixed_.mainButtons, QRectF(0, face, 65, 23));
        p.setPen(Qt::black);
        // A pressed caption moves one pixel right and down.
        const QPointF at = pressed ? QPointF(x + 6, y + 7) : QPointF(x + 5, y + 6);
        p.drawText(at + QPointF(0, metrics.ascent()), QString::fromUtf8(kCaptions[n]));
    }
}

void BoardWidget::显示功能按钮(int state) {
    (void)state;  // the look follows functionHover and functionPressed, which the caller set
    // Nothing is painted while the start page shows or a piece is sliding.
    if (startPageShown || animating_) return;
    QPainter p(&picture_);
    // Each button rectangle is restored from layer 0 before the faces are painted again, so the
    // new face does not lie over the old one.
    for (int n = 0; n < 6; ++n) Restore(p, 0, QRectF(FunctionButtonRect(n)));
    PaintFunctionButtons(p);
    p.end();
    // Later repaints from layer 1 and up start from the cache: keep the buttons there too.
    for (int k = 1; k < kCaches - 1; ++k) {
        QPainter c(&caches_[static_cast<size_t>(k)]);
        c.setCompositionMode(QPainter::CompositionMode_Source);
        for (int n = 0; n < 6; ++n) CopyBack(c, picture_, FunctionButtonRect(n));
    }
    update();
}

void BoardWidget::PaintMarkersLayer(QPainter& p) {
    const GameRecord& r = session_.record();
    // A zero square means the marker is absent.
    if (r.lastFrom != 0) DrawPieceCell(p, kOriginMarkerCell, SquareRect(r.lastFrom));
    if (r.lastTo != 0) DrawPieceCell(p, kDestinationMarkerCell, SquareRect(r.lastTo));
}

void BoardWidget::DrawArrow(QPainter& p, Move move, QColor colour) {
    int r1 = 0, j1 = 0, r2 = 0, j2 = 0;
    // An arrow is drawn only when both of its squares have a screen point.
    if (!ScreenPointOfSquare(MoveSource(move), options_.flipped, r1, j1)) return;
    if (!ScreenPointOfSquare(MoveTarget(move), options_.flipped, r2, j2)) return;
    const desk::BoardOnScreen view = HitView();
    const ScreenPosition a = PointOnScreen(view, r1, j1);
    const ScreenPosition b = PointOnScreen(view, r2, j2);
    const QPointF from(a.x, a.y), to(b.x, b.y);
    const double u = RoundPixel(20 * scale_);
    const ArrowHead head = ArrowHeadPoints(from, to, u);
    const int width = RoundPixel(5 * scale_);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (int pass = 0; pass < 2; ++pass) {
        QPen pen(pass == 0 ? QColor(Qt::white) : colour, pass == 0 ? width + 2 : width);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawLine(from, to);
        p.drawLine(head.left, to);
        p.drawLine(head.right, to);
    }
    p.restore();
    // The board shows through the arrow.
    QRectF box = QRectF(from, to).normalized();
    box = box.united(QRectF(head.left, head.right).normalized());
    const double widen = 5 * scale_;
    // Layer 2's cache is blended back over the arrow area at strength 58.
    BlendOver(p, caches_[2], OuterRect(box.adjusted(-widen, -widen, widen, widen)), 58);
}

void BoardWidget::PaintHintsLayer(QPainter& p) {
    if (!options_.hintMoves) return;
    const GameRecord& r = session_.record();
    const std::vector<Move> moves = queries_->BookMoves();
    // At most 8 book moves are drawn, in cyan.
    for (size_t i = 0; i < moves.size() && i < 8; ++i) DrawArrow(p, moves[i], QColor(0, 200, 200));
    // While the cursor is before the line's end, the next ply's move is drawn in bright green. The
    // chain members from index 1 on are drawn in darker green.
    if (r.cursor < r.lineEndIndex) {
        const std::vector<int> members = ChainMembers(r, r.cursor + 1);
        DrawArrow(p, r.plies[r.cursor + 1].move, QColor(0, 255, 0));
        for (size_t i = 1; i < members.size(); ++i) DrawArrow(p, r.plies[members[i]].move, QColor(0, 150, 0));
    }
}

void BoardWidget::PaintSelectionLayer(QPainter& p) {
    const GameRecord& r = session_.record();
    // legalDots_ is cleared on every paint and filled again by PaintLegalDots. With no selection
    // it stays empty.
    legalDots_.clear();
    if (r.selectedSquare == 0) return;
    const QRectF rect = SquareRect(r.selectedSquare);
    if (rect.isEmpty()) return;
    // There are three looks. A dragged piece follows the mouse. At move speed 0 the point gets a
    // marker cell and is not lifted. Otherwise the piece gets a glow and is lifted.
    if (pieceDragging_) {
        // The piece follows the mouse: its point shows the empty board, the dots where it may go.
        Restore(p, 0, rect);
        PaintLegalDots(p, r.selectedSquare);
        const QSizeF lifted(rect.width() * 1.1, rect.height() * 1.1);
        DrawPiece(p, r.selectedSquare,
                  QRectF(QPointF(pieceDragAt_) - QPointF(lifted.width() / 2, lifted.height() / 2), lifted));
        return;
    }
    if (options_.moveSpeed == 0) {
        DrawPieceCell(p, kDestinationMarkerCell, rect);
        PaintLegalDots(p, r.selectedSquare);
        return;
    }
    Restore(p, 0, rect);
    const QPointF centre = rect.center();
    if (!fixed_.glow.isNull()) {
        // The glow is 200/45 of the cell, so a 45-pixel cell gets a 200-pixel glow.
        const QSizeF size(rect.width() * 200.0 / 45.0, rect.height() * 200.0 / 45.0);
        p.drawImage(QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size), fixed_.glow);
    }
    PaintLegalDots(p, r.selectedSquare);
    const int P = pieceImage_.height();
    // Guards the division by the piece image's height.
    if (P <= 0) return;
    const double fx = rect.width() / P, fy = rect.height() / P;
    const QSizeF lifted(rect.width() * 1.1, rect.height() * 1.1);
    // The lifted piece is 10% larger and shifted up-left by 2.5 and 6 piece-image pixels scaled to
    // the cell. Example: a 45-pixel cell with a 45-pixel-high image shifts by (2.5, 6).
    const QPointF liftedCentre = centre - QPointF(2.5 * fx, 6 * fy);
    DrawPiece(p, r.selectedSquare, QRectF(liftedCentre - QPointF(lifted.width() / 2, lifted.height() / 2), lifted));
}

void BoardWidget::PaintLegalDots(QPainter& p, Square from) {
    if (!options_.legalMoveDots) return;
    const GameRecord& r = session_.record();
    Move moves[kMaxLegalMoves];
    // Every legal move of the position is generated, and only those leaving `from` are drawn. The
    // count is clamped to the array's size.
    const int count = std::clamp(CchessGenMoves(r.board, moves), 0, kMaxLegalMoves);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < count; ++i) {
        if (MoveSource(moves[i]) != from) continue;
        const Square to = MoveTarget(moves[i]);
        const QRectF rect = SquareRect(to);
        if (rect.isEmpty()) continue;
        // Only targets with a non-empty rectangle are recorded in legalDots_.
        legalDots_.push_back(to);
        const QPointF centre = rect.center();
        if (r.board.squares[to] != 0) {
            // A capture: a ring round the piece that would be taken.
            const double radius = rect.width() * 0.46;
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(255, 255, 255, 220), std::max(2.0, rect.width() * 0.1)));
            p.drawEllipse(centre, radius, radius);
            p.setPen(QPen(kLegalDotColour, std::max(1.5, rect.width() * 0.06)));
            p.drawEllipse(centre, radius, radius);
        } else {
            // The dot radius is at least 3 pixels. Example: a 45-pixel cell gives 5.85.
            const double radius = std::max(3.0, rect.width() * 0.13);
            p.setPen(QPen(QColor(255, 255, 255, 230), 1.5));
            p.setBrush(kLegalDotColour);
            p.drawEllipse(centre, radius, radius);
        }
    }
    p.restore();
}

void BoardWidget::PaintPanelLayer(QPainter& p) {
    DrawFrame(p, fixed_.frame, QRect(7, 60, 84, 62));
    DrawFrame(p, fixed_.frame, QRect(7, 190, 84, 62));
    // Without the icon image only the two frames are drawn.
    if (fixed_.icons.isNull()) return;
    const EngineSides& sides = session_.sides;
    for (Side colour : {Side::Red, Side::Black}) {
        // A colour shown at the bottom uses the boxes at y 130; the other colour uses y 0.
        const int top = Bottom(colour) ? 130 : 0;
        // Engine-played sides use the icon at x 50 of the image, player sides the one at x 0.
        if (sides.AnyPlays(colour)) DrawImagePart(p, QPointF(10, top), fixed_.icons, QRectF(50, 0, 50, 60));
        else DrawImagePart(p, QPointF(10, top), fixed_.icons, QRectF(0, 0, 47, 60));
    }
    const Side toMove = SideToMove(session_.record().board);
    const int boxTop = Bottom(toMove) ? 130 : 0;
    // The to-move marker comes from x 102 of the icon image and sits in the box of the side to
    // move.
    DrawImagePart(p, QPointF(50, boxTop + 10), fixed_.icons, QRectF(102, 0, 49, 55));
}

void BoardWidget::PaintTipLayer(QPainter& p) {
    if (tipText_.empty() || boardImage_.isNull()) return;
    const QString text = QString::fromUtf8(tipText_.data(), static_cast<qsizetype>(tipText_.size()));
    const QFont base = FaceFont(FaceKind::Hei, 12);
    const QFontMetricsF metrics(base);
    const double textWidth = metrics.horizontalAdvance(text);
    const double textHeight = metrics.height();
    if (textWidth <= 0 || textHeight <= 0) return;
    const QRectF board(geometry_.位置X, geometry_.位置Y, scale_ * boardImage_.width(), scale_ * boardImage_.height());
    // The text is scaled to fit both the board's width and a tenth of its height. Example: a
    // 500x550 board and a 250x20 text give min(2, 2.75) = 2, so the pixel size doubles.
    const double k = std::min(board.width() / textWidth, board.height() / 10 / textHeight);
    if (k <= 0.5) return;  // too small to read: the tip bar still shows it
    QFont font = base;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(base.pixelSize() * k))));
    p.setFont(font);
    const QFontMetricsF m(font);
    const QPointF origin(board.center().x() - m.horizontalAdvance(text) / 2,
                         board.center().y() - m.height() / 2 + m.ascent());
    p.setPen(Qt::white);
    // The text is drawn in white at the eight one-pixel offsets around it as an outline, then in
    // the tip colour on top.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx != 0 || dy != 0) p.drawText(origin + QPointF(dx, dy), text);
    p.setPen(ToQColor(tipColour_));
    p.drawText(origin, text);
}

// ------------------------------------------------------------------ player panel motion

void BoardWidget::显示图标() {
    if (startPageShown || animating_) return;
    QPainter p(&picture_);
    // While the clock runs, each call turns the indicator 10 degrees, so 36 calls make a full
    // turn.
    if (session_.record().clockRunning) indicatorAngle = (indicatorAngle + 10) % 360;
    PaintPanelMotion(p, true);
    p.end();
    update();
}

void BoardWidget::PaintPanelMotion(QPainter& p, bool indicator, bool restore) {
    const GameRecord& r = session_.record();
    p.save();
    // The boxes and the frames' insides come back from the static panel.
    if (restore) {
        // The hover boxes and the frames' insides are copied back from cache 5 before anything is
        // drawn over them.
        for (const QRect& box :
             {QRect(8, 0, 53, 60), QRect(8, 130, 53, 60), QRect(7, 60, 84, 62), QRect(7, 190, 84, 62)}) {
            p.setCompositionMode(QPainter::CompositionMode_Source);
            CopyBack(p, caches_[5], box);
        }
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::Antialiasing);
    if (panelHover == kHoverTopIcon || panelHover == kHoverBottomIcon) {
        // The hovered icon gets a rounded box, red while pressed and blue otherwise. Cache 5 is
        // then blended back over it at strength 50, so the icon shows through.
        const QRect box = panelHover == kHoverTopIcon ? QRect(8, 0, 53, 60) : QRect(8, 130, 53, 60);
        p.setPen(panelPressed ? QColor(200, 0, 0) : QColor(51, 153, 254));
        p.setBrush(panelPressed ? QColor(200, 100, 100) : QColor(199, 227, 255));
        p.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        BlendOver(p, caches_[5], box, 50);
    }
    // The thinking indicator of the side to move, leaving a fading trail.
    if (indicator && r.clockRunning) {
        const int b = Bottom(SideToMove(r.board)) ? 130 : 0;
        // The angle runs clockwise from straight up: 0 points up and 90 points right. The hand is
        // 12 pixels long and starts at (74, b + 40).
        const double theta = indicatorAngle * M_PI / 180;
        p.setPen(QPen(QColor(0, 192, 0), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(74, b + 40), QPointF(74 + 12 * std::sin(theta), b + 40 - 12 * std::cos(theta)));
        // Blending cache 5 back over the 30x30 area at strength 90 fades the earlier hand
        // positions into a trail.
        BlendOver(p, caches_[5], QRect(60, b + 26, 30, 30), 90);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    const Side toMove = SideToMove(r.board);
    // Level names come from queries_, while the tag and the clock come from the record.
    const auto levelText = [this](int level) { return queries_->LevelName(level); };
    for (Side colour : {Side::Red, Side::Black}) {
        const bool bottom = Bottom(colour);
        // Level label, on a light-yellow box while hovered.
        const int levelY = bottom ? 214 : 84;
        if (panelHover == (bottom ? kHoverBottomLevel : kHoverTopLevel))
            p.fillRect(QRect(7, levelY - 3, 86, 20), QColor(255, 255, 128));
        const QFont levelFont = FaceFont(FaceKind::Song, 10);
        p.setFont(levelFont);
        p.setPen(Qt::blue);
        const std::string level = levelText(colour == Side::Red ? r.redLevel : r.blackLevel);
        const QFontMetricsF lm(levelFont);
        // The level name is cut to 82 pixels with an ellipsis.
        p.drawText(QPointF(9, levelY + lm.ascent()), lm.elidedText(QString::fromStdString(level), Qt::ElideRight, 82));
        // Player tag, cut to fit.
        const QFont tagFont = FaceFont(FaceKind::Song, 11, true);
        const QFontMetricsF tm(tagFont);
        p.setFont(tagFont);
        p.setPen(Qt::black);
        const std::string& tag = colour == Side::Red ? r.Red : r.Black;
        // The tag is cut to 80 pixels without an ellipsis.
        p.drawText(QPointF(10, (bottom ? 194 : 64) + tm.ascent()), CutToWidth(QString::fromStdString(tag), tm, 80));
        // Thinking clock.
        QFont clockFont = FaceFont(FaceKind::Arial, 14, true);
        const QString clock =
            QString::fromStdString(FormatClock(r.thinkingTime[static_cast<size_t>(SideCode(colour))], false));
        // A face wider than Arial is narrowed to the frame.
        while (clockFont.pixelSize() > 8 && QFontMetricsF(clockFont).horizontalAdvance(clock) > 80)
            clockFont.setPixelSize(clockFont.pixelSize() - 1);
        const QFontMetricsF cm(clockFont);
        p.setFont(clockFont);
        // The side to move has its clock in red, the other side in green.
        p.setPen(colour == toMove ? QColor(192, 0, 0) : QColor(0, 128, 0));
        p.drawText(QPointF(9, (bottom ? 232 : 102) + cm.ascent() - 2), clock);
    }
    p.restore();
}

// Characters are dropped from the end until the text fits. When none fit, the result is empty.
QString BoardWidget::CutToWidth(const QString& text, const QFontMetricsF& metrics, double width) {
    QString out = text;
    while (!out.isEmpty() && metrics.horizontalAdvance(out) > width) out.chop(1);
    return out;
}

}  // namespace desk::ui
