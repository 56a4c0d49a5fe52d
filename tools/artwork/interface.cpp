// The fixed interface images of 图像/: label dot, panel frame, start-page tiles, player icons,
// navigation buttons, selection glow and function-button faces. Their sizes and the places of
// their parts are what the painting code cuts out of them.
#include <cmath>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "art.h"

namespace art {
namespace {

// Colours shared by several drawings: kInk for the banner pole and the normal navigation glyphs,
// kVermilion for red piece characters, the banner and the current-mode seal, and kJade for the
// arrow in the steps icon.
const QColor kInk(70, 42, 20);
const QColor kVermilion(196, 58, 34);
const QColor kJade(62, 138, 112);

// The images are drawn in their plain pixels; at ratio 2 the same drawing fills twice the
// pixels each way (the finer copies).
int ratio = 1;

// Allocates w x h times the global ratio in real pixels but sets the device pixel ratio, so every
// painter on it still works in plain coordinates. Blank(30, 30) at ratio 2 is 60 x 60 pixels, and
// a point drawn at (15, 15) lands in its middle. The fill is needed because a new QImage's pixels
// are not initialised, and the drawings rely on transparent corners.
QImage Blank(int w, int h) {
    QImage image(w * ratio, h * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

void Antialias(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

// The text becomes a path so that the glyphs' own ink box, not the font's line metrics, is
// centred. For a box centred at (10, -8) and a target of (100, 50), the path moves by (90, 58). It
// is filled with no pen, so it is never outlined.
void CentredText(QPainter& p, const QString& text, const QFont& font, const QPointF& centre, const QColor& colour) {
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF box = path.boundingRect();
    path.translate(centre.x() - box.center().x(), centre.y() - box.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
}

// A small round piece for the icons: face, ring and character.
void MiniPiece(QPainter& p, const QPointF& c, double r, const QString& text, const QColor& ink) {
    // The soft shadow comes first, offset down and to the right, so the face drawn over it leaves
    // only a crescent showing at the lower right.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawEllipse(c + QPointF(1.5, 2.5), r, r);
    // The gradient centre sits up and to the left of the face, with radius 1.4 r, so the face
    // lightens towards its upper left and darkens towards its lower right rim.
    QRadialGradient face(c + QPointF(-r * 0.3, -r * 0.35), r * 1.4);
    face.setColorAt(0, QColor(255, 244, 214));
    face.setColorAt(1, QColor(222, 176, 110));
    p.setBrush(face);
    p.setPen(QPen(QColor(150, 96, 44), 1.2));
    p.drawEllipse(c, r, r);
    p.setBrush(Qt::NoBrush);
    // The inner ring's width grows with the piece but never falls below one pixel: r = 8 gives
    // 0.48, raised to 1, and r = 22 gives 1.32.
    p.setPen(QPen(ink, std::max(1.0, r * 0.06)));
    p.drawEllipse(c, r * 0.8, r * 0.8);
    CentredText(p, text, SongFont(r * 1.05, QFont::Black), c, ink);
}

// ---- 标点.png: the dot under a coordinate label (label point at its centre) ----
QImage LabelDot() {
    QImage image = Blank(30, 30);
    QPainter p(&image);
    Antialias(p);
    // The gradient is centred two or three pixels up and left of the dot's centre at (15, 15),
    // which gives a highlight. Radius 11.5 plus the one-pixel pen leaves a clear margin inside the
    // 30 x 30 image.
    QRadialGradient g(QPointF(13, 12), 13);
    g.setColorAt(0, QColor(255, 252, 240, 235));
    g.setColorAt(1, QColor(238, 220, 186, 215));
    p.setBrush(g);
    p.setPen(QPen(QColor(150, 110, 66, 170), 1));
    p.drawEllipse(QPointF(15, 15), 11.5, 11.5);
    return image;
}

// ---- 框架.png: nine-slice frame, 10-pixel corners, 23-pixel stretchable middle ----
QImage Frame() {
    // 43 = 10 + 23 + 10, the corners and stretchable middle named above; the drawing must keep the
    // corner rounding inside the 10-pixel squares.
    QImage image = Blank(43, 43);
    QPainter p(&image);
    Antialias(p);
    p.setBrush(QColor(255, 250, 238, 210));
    p.setPen(QPen(QColor(146, 104, 62), 1));
    // Offsetting by half a pixel puts the one-pixel pen on pixel centres, so the outline covers
    // exactly the outermost pixel ring of 0..43. The white highlight one pixel further in gives
    // the rim a raised edge.
    p.drawRoundedRect(QRectF(0.5, 0.5, 42, 42), 6, 6);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 170), 1));
    p.drawRoundedRect(QRectF(1.5, 1.5, 40, 40), 5, 5);
    return image;
}

// ---- 功能.png: the six start-page tiles on a 540 x 340 layout ----
void StepsIcon(QPainter& p, const QPointF& c) {
    // Three blocks 24 wide, 14, 28 and 42 tall, share a baseline at c.y() + 20 and span c.x() - 36
    // .. c.x() + 36, rising left to right.
    for (int i = 0; i < 3; ++i) {
        const QRectF block(c.x() - 36 + i * 24, c.y() + 20 - (i + 1) * 14, 24, (i + 1) * 14);
        QLinearGradient g(block.topLeft(), block.bottomLeft());
        g.setColorAt(0, QColor(232, 196, 140));
        g.setColorAt(1, QColor(184, 130, 72));
        p.setBrush(g);
        p.setPen(QPen(QColor(120, 78, 36), 1.2));
        p.drawRect(block);
    }
    // The tallest block spans c.x() + 12 .. c.x() + 36 with its top at c.y() - 22. A piece of
    // radius 11 centred at (c.x() + 24, c.y() - 34) therefore sits just on it.
    MiniPiece(p, QPointF(c.x() + 24, c.y() - 34), 11, QStringLiteral("兵"), kVermilion);
    // An arrow climbing beside the steps: one long stroke up to (c.x() - 4, c.y() - 26), then two
    // short strokes back from that point form its head.
    p.setPen(QPen(kJade, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x() - 38, c.y() - 2), QPointF(c.x() - 4, c.y() - 26));
    p.drawLine(QPointF(c.x() - 4, c.y() - 26), QPointF(c.x() - 12, c.y() - 25));
    p.drawLine(QPointF(c.x() - 4, c.y() - 26), QPointF(c.x() - 6, c.y() - 18));
}

void GateIcon(QPainter& p, const QPointF& c) {
    // Five merlons of 13.6 pixels each make the 68-pixel wall width. Each goes up 7 pixels for
    // half its width and down for the other half, and the last step ends exactly at r.
    QPainterPath wall;
    const double l = c.x() - 34, r = c.x() + 34, top = c.y() - 22, bottom = c.y() + 22;
    wall.moveTo(l, bottom);
    wall.lineTo(l, top);
    for (int i = 0; i < 5; ++i) {
        const double x = l + i * 13.6;
        wall.lineTo(x, top - 7);
        wall.lineTo(x + 6.8, top - 7);
        wall.lineTo(x + 6.8, top);
        wall.lineTo(x + 13.6, top);
    }
    wall.lineTo(r, bottom);
    wall.closeSubpath();
    // The doorway is 22 wide with a round head centred at c.y() + 2. The arc sweeps clockwise from
    // the left over the top to the right, and subtracting it leaves the doorway transparent rather
    // than painted over.
    QPainterPath arch;
    arch.moveTo(c.x() - 11, bottom);
    arch.lineTo(c.x() - 11, c.y() + 2);
    arch.arcTo(QRectF(c.x() - 11, c.y() - 9, 22, 22), 180, -180);
    arch.lineTo(c.x() + 11, bottom);
    arch.closeSubpath();
    QLinearGradient g(QPointF(0, top), QPointF(0, bottom));
    g.setColorAt(0, QColor(206, 184, 150));
    g.setColorAt(1, QColor(150, 124, 92));
    p.setBrush(g);
    p.setPen(QPen(QColor(96, 70, 44), 1.3));
    p.drawPath(wall.subtracted(arch));
    p.setPen(QPen(QColor(96, 70, 44, 120), 1));
    // Faint course lines every 9 pixels down the wall stop 13 pixels either side of centre, so
    // they never cross the 11-pixel half-width doorway.
    for (double y = top + 9; y < bottom; y += 9) {
        p.drawLine(QPointF(l + 2, y), QPointF(c.x() - 13, y));
        p.drawLine(QPointF(c.x() + 13, y), QPointF(r - 2, y));
    }
    // A banner on the wall.
    p.setPen(QPen(kInk, 1.8));
    // The pole stands on the wall's crest line, 17 pixels tall. The flag, two cubic curves closed
    // between heights top - 24 and top - 12, hangs from its top to the right.
    p.drawLine(QPointF(c.x(), top - 7), QPointF(c.x(), top - 24));
    QPainterPath flag;
    flag.moveTo(c.x(), top - 24);
    flag.cubicTo(c.x() + 9, top - 27, c.x() + 15, top - 19, c.x() + 24, top - 22);
    flag.lineTo(c.x() + 24, top - 12);
    flag.cubicTo(c.x() + 15, top - 9, c.x() + 9, top - 17, c.x(), top - 14);
    flag.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kVermilion);
    p.drawPath(flag);
}

void BookIcon(QPainter& p, const QPointF& c) {
    // The same page is built for side -1 and side 1, mirrored about c.x(). Each has a bowed top, a
    // bowed bottom and five slightly sloping text lines.
    for (int side : {-1, 1}) {
        QPainterPath page;
        page.moveTo(c.x(), c.y() - 20);
        page.cubicTo(c.x() + side * 14, c.y() - 26, c.x() + side * 28, c.y() - 24, c.x() + side * 38, c.y() - 20);
        page.lineTo(c.x() + side * 38, c.y() + 22);
        page.cubicTo(c.x() + side * 28, c.y() + 18, c.x() + side * 14, c.y() + 18, c.x(), c.y() + 24);
        page.closeSubpath();
        p.setBrush(QColor(252, 246, 228));
        p.setPen(QPen(QColor(120, 86, 50), 1.3));
        p.drawPath(page);
        p.setPen(QPen(QColor(110, 90, 70, 150), 1));
        for (int i = 0; i < 5; ++i) {
            const double y = c.y() - 12 + i * 7;
            p.drawLine(QPointF(c.x() + side * 6, y), QPointF(c.x() + side * 32, y - 1));
        }
    }
    // A writing brush across the right page.
    p.save();
    p.translate(c.x() + 22, c.y() - 8);
    p.rotate(-35);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 96, 46));
    p.drawRoundedRect(QRectF(-3, -34, 6, 34), 2, 2);
    QPainterPath tip;
    tip.moveTo(-3.5, 0);
    tip.cubicTo(-4, 8, -1, 14, 0, 18);
    tip.cubicTo(1, 14, 4, 8, 3.5, 0);
    tip.closeSubpath();
    p.setBrush(QColor(40, 30, 24));
    p.drawPath(tip);
    p.restore();
}

void EndgameIcon(QPainter& p, const QPointF& c) {
    // Inside the 76 x 56 board, five rows 11 apart run from top + 6 to top + 50, and five files 16
    // apart run from left + 6 to left + 70. Both sets stop six pixels short of each edge.
    const QRectF board(c.x() - 38, c.y() - 28, 76, 56);
    QLinearGradient g(board.topLeft(), board.bottomRight());
    g.setColorAt(0, QColor(240, 210, 160));
    g.setColorAt(1, QColor(206, 158, 96));
    p.setBrush(g);
    p.setPen(QPen(QColor(120, 78, 36), 1.5));
    p.drawRoundedRect(board, 3, 3);
    p.setPen(QPen(QColor(90, 56, 26), 1));
    for (int i = 0; i <= 4; ++i)
        p.drawLine(QPointF(board.left() + 6, board.top() + 6 + i * 11),
                   QPointF(board.right() - 6, board.top() + 6 + i * 11));
    for (int i = 0; i <= 4; ++i)
        p.drawLine(QPointF(board.left() + 6 + i * 16, board.top() + 6),
                   QPointF(board.left() + 6 + i * 16, board.bottom() - 6));
    // The crossing lines join the files at left + 38 and left + 54 between rows top + 6 and top +
    // 28.
    p.drawLine(QPointF(board.left() + 38, board.top() + 6), QPointF(board.left() + 54, board.top() + 28));
    p.drawLine(QPointF(board.left() + 54, board.top() + 6), QPointF(board.left() + 38, board.top() + 28));
    // Each piece sits on a grid intersection: 将 on file 2 of row 0, 车 on file 1 of row 2 and 马 on
    // file 3 of row 3, counting from the top left.
    MiniPiece(p, QPointF(board.left() + 38, board.top() + 6), 8, QStringLiteral("将"), QColor(30, 24, 20));
    MiniPiece(p, QPointF(board.left() + 22, board.top() + 28), 8, QStringLiteral("车"), kVermilion);
    MiniPiece(p, QPointF(board.left() + 54, board.top() + 39), 8, QStringLiteral("马"), kVermilion);
}

void GearIcon(QPainter& p, const QPointF& c) {
    QPainterPath gear;
    const int teeth = 10;
    // 40 outline points, 9 degrees apart. In each group of four, two lie at radius 34 for a
    // tooth's top and two at 27 for the gap, giving 10 teeth. The half-step offset starts the
    // first point at 4.5 degrees, so no tooth edge sits on the horizontal axis.
    for (int i = 0; i < teeth * 4; ++i) {
        const double a = (i + 0.5) * M_PI * 2 / (teeth * 4);
        const double r = (i % 4 < 2) ? 34 : 27;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0) gear.moveTo(pt);
        else gear.lineTo(pt);
    }
    gear.closeSubpath();
    // The 17-pixel hole is cut out of the gear, so the radius-14 piece drawn in it shows
    // transparency around its rim instead of grey metal.
    QPainterPath hole;
    hole.addEllipse(c, 17, 17);
    QRadialGradient g(c + QPointF(-10, -12), 50);
    g.setColorAt(0, QColor(176, 196, 204));
    g.setColorAt(1, QColor(92, 112, 124));
    p.setBrush(g);
    p.setPen(QPen(QColor(52, 64, 72), 1.3));
    p.drawPath(gear.subtracted(hole));
    MiniPiece(p, c, 14, QStringLiteral("炮"), QColor(30, 24, 20));
}

void VersusIcon(QPainter& p, const QPointF& c) {
    // The two pieces overlap. 将 is drawn second, so it lies on top of 帅.
    MiniPiece(p, c + QPointF(-17, 4), 22, QStringLiteral("帅"), kVermilion);
    MiniPiece(p, c + QPointF(19, -6), 22, QStringLiteral("将"), QColor(30, 24, 20));
}

QImage StartTiles() {
    QImage image = Blank(540, 340);
    QPainter p(&image);
    Antialias(p);
    struct Tile {
        int x0, x1, y0, y1;
        const char* caption;
        void (*icon)(QPainter&, const QPointF&);
    };
    const Tile tiles[6] = {
        {25, 190, 36, 163, "人机大战", VersusIcon},    {201, 367, 36, 163, "循序渐进", StepsIcon},
        {378, 538, 36, 163, "过关斩将", GateIcon},     {25, 190, 209, 335, "棋谱编辑", BookIcon},
        {201, 367, 209, 335, "残局大全", EndgameIcon}, {378, 538, 209, 335, "调试引擎", GearIcon},
    };
    for (const Tile& t : tiles) {
        // The tile lies just inside its open range, and lets a hover highlight under it show.
        const QRectF card(t.x0 + 1.5, t.y0 + 1.5, t.x1 - t.x0 - 3, t.y1 - t.y0 - 3);
        QLinearGradient paper(card.topLeft(), card.bottomLeft());
        paper.setColorAt(0, QColor(255, 250, 236, 120));
        paper.setColorAt(1, QColor(236, 214, 176, 120));
        p.setBrush(paper);
        p.setPen(QPen(QColor(150, 106, 62), 1.5));
        p.drawRoundedRect(card, 12, 12);
        p.setPen(QPen(QColor(255, 255, 255, 150), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(card.adjusted(2, 2, -2, -2), 10, 10);
        const QPointF centre = card.center();
        // Icons are anchored 50 pixels below the card's top, and the gate 56. The gate's flag
        // curves reach about 49 pixels above its anchor.
        t.icon(p, QPointF(centre.x(), card.top() + (t.icon == GateIcon ? 56 : 50)));
        // Caption with a light shadow.
        const QFont font = SongFont(22, QFont::Black);
        // The white copy goes down first, one pixel right and one pixel lower, and the dark
        // caption then covers all of it except a thin light edge at the lower right.
        CentredText(p, QString::fromUtf8(t.caption), font, QPointF(centre.x() + 1, card.bottom() - 20),
                    QColor(255, 255, 255, 180));
        CentredText(p, QString::fromUtf8(t.caption), font, QPointF(centre.x(), card.bottom() - 21), QColor(96, 42, 18));
    }
    return image;
}

// ---- 图标.png: human (0,0 47x60), computer (50,0 50x60), side-to-move dial (102,0 49x55) ----
void HumanIcon(QPainter& p) {
    // Robe.
    QPainterPath robe;
    // The robe's hem lies on y = 59, the last row of the 60-pixel-tall image. The collar, face and
    // cap drawn after it overlap it in that order.
    robe.moveTo(3, 59);
    robe.cubicTo(3, 40, 12, 34, 23.5, 34);
    robe.cubicTo(35, 34, 44, 40, 44, 59);
    robe.closeSubpath();
    QLinearGradient g(QPointF(0, 34), QPointF(0, 59));
    g.setColorAt(0, QColor(214, 84, 52));
    g.setColorAt(1, QColor(150, 40, 24));
    p.setBrush(g);
    p.setPen(QPen(QColor(110, 30, 16), 1));
    p.drawPath(robe);
    // Crossed collar.
    p.setPen(QPen(QColor(250, 236, 210), 2.2));
    p.drawLine(QPointF(17, 35), QPointF(26, 48));
    p.drawLine(QPointF(30, 35), QPointF(21, 46));
    // Face.
    QRadialGradient skin(QPointF(21, 19), 13);
    skin.setColorAt(0, QColor(252, 222, 190));
    skin.setColorAt(1, QColor(226, 180, 140));
    p.setBrush(skin);
    p.setPen(QPen(QColor(160, 110, 80), 1));
    p.drawEllipse(QPointF(23.5, 21), 10, 11);
    // Scholar's cap.
    QPainterPath cap;
    cap.moveTo(12.5, 18);
    cap.cubicTo(13, 6, 34, 6, 34.5, 18);
    cap.lineTo(33, 14);
    cap.cubicTo(28, 12, 19, 12, 14, 14);
    cap.closeSubpath();
    p.setBrush(QColor(36, 30, 28));
    p.setPen(Qt::NoPen);
    p.drawPath(cap);
    // Without a pen the top knot is filled with the cap's dark brush, and it merges with the cap
    // where the two meet.
    p.drawRoundedRect(QRectF(18, 2, 11, 8), 3, 3);
    // Eyes.
    p.setBrush(QColor(50, 36, 30));
    p.drawEllipse(QPointF(20, 22), 1.2, 1.4);
    p.drawEllipse(QPointF(27, 22), 1.2, 1.4);
}

void ComputerIcon(QPainter& p) {
    // Moving the origin to x = 50 lets the monitor be drawn in coordinates local to its 50 x 60
    // cell. The restore returns the painter so the dial can do the same at its own offset.
    p.save();
    p.translate(50, 0);
    // Stand and base.
    p.setPen(QPen(QColor(60, 66, 74), 1));
    p.setBrush(QColor(120, 128, 138));
    // The stand spans y 40..50 and is drawn first, so the monitor frame, which ends at y 42,
    // covers its top. The base, from y 49 to 56, overlaps its foot.
    p.drawRect(QRectF(21, 40, 8, 10));
    p.drawRoundedRect(QRectF(10, 49, 30, 7), 3, 3);
    // Monitor.
    QLinearGradient frame(QPointF(0, 6), QPointF(0, 42));
    frame.setColorAt(0, QColor(96, 104, 116));
    frame.setColorAt(1, QColor(52, 58, 66));
    p.setBrush(frame);
    p.setPen(QPen(QColor(36, 40, 46), 1));
    p.drawRoundedRect(QRectF(2, 6, 46, 36), 4, 4);
    QLinearGradient screen(QPointF(0, 10), QPointF(0, 38));
    screen.setColorAt(0, QColor(120, 200, 230));
    screen.setColorAt(1, QColor(40, 110, 170));
    p.setBrush(screen);
    p.setPen(Qt::NoPen);
    // The screen is inset four pixels inside the frame on every side. Its grid lines and the piece
    // at (25, 25) are drawn over it near its middle.
    p.drawRect(QRectF(6, 10, 38, 28));
    // A board corner with a piece on the screen.
    p.setPen(QPen(QColor(230, 246, 255, 180), 1));
    for (int i = 0; i < 3; ++i) p.drawLine(QPointF(8, 16 + i * 9), QPointF(42, 16 + i * 9));
    for (int i = 0; i < 4; ++i) p.drawLine(QPointF(10 + i * 10, 12), QPointF(10 + i * 10, 36));
    MiniPiece(p, QPointF(25, 25), 8.5, QStringLiteral("帅"), QColor(30, 24, 20));
    p.restore();
}

void TurnDial(QPainter& p) {
    p.save();
    p.translate(102, 0);
    const QPointF c(24, 30);  // the thinking indicator turns about this point
    // Crown and side button.
    p.setPen(QPen(QColor(90, 60, 30), 1));
    p.setBrush(QColor(200, 150, 70));
    p.drawRoundedRect(QRectF(19.5, 3, 9, 6), 2, 2);
    p.drawRect(QRectF(22, 8, 4, 4));
    p.save();
    p.translate(c);
    // The side button is drawn 19 to 24 pixels above the centre after a 45-degree clockwise turn,
    // which puts it at the upper right. It comes before the case, which hides its inner end.
    p.rotate(45);
    p.drawRoundedRect(QRectF(-3, -24, 6, 5), 1.5, 1.5);
    p.restore();
    // Case and face.
    QRadialGradient rim(c + QPointF(-5, -6), 26);
    rim.setColorAt(0, QColor(246, 214, 140));
    rim.setColorAt(1, QColor(170, 110, 40));
    p.setBrush(rim);
    p.setPen(QPen(QColor(110, 70, 26), 1.2));
    p.drawEllipse(c, 19.5, 19.5);
    QRadialGradient face(c + QPointF(-4, -5), 20);
    face.setColorAt(0, QColor(255, 253, 244));
    face.setColorAt(1, QColor(236, 226, 204));
    p.setBrush(face);
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, 16, 16);
    // Angles are measured clockwise from twelve o'clock through (sin a, -cos a): i = 3 gives a =
    // π/2, a tick pointing straight right. Where i % 3 == 0, at 12, 3, 6 and 9, the ticks start
    // further in, at 11.5, and are thicker.
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6;
        const double r0 = i % 3 == 0 ? 11.5 : 13, r1 = 15;
        p.setPen(QPen(QColor(90, 64, 40), i % 3 == 0 ? 1.8 : 1.0));
        p.drawLine(c + QPointF(r0 * std::sin(a), -r0 * std::cos(a)), c + QPointF(r1 * std::sin(a), -r1 * std::cos(a)));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 64, 40));
    p.drawEllipse(c, 2, 2);
    p.restore();
}

QImage PlayerIcons() {
    // The width 151 is the dial's offset 102 plus its width 49. Each part draws inside its own
    // region of the strip.
    QImage image = Blank(151, 60);
    QPainter p(&image);
    Antialias(p);
    HumanIcon(p);
    ComputerIcon(p);
    TurnDial(p);
    return image;
}

// ---- 按钮.png: six navigation buttons (columns) x normal, hovered, pressed (rows) ----
void NavigationGlyph(QPainter& p, int button, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // Each triangle is 6 wide and spans y 7..18 with its point at 12.5. x is its left edge, so
    // left(9) covers 9..15 with the point at 9.
    auto left = [&](double x) { p.drawPolygon(QPolygonF({QPointF(x + 6, 7), QPointF(x + 6, 18), QPointF(x, 12.5)})); };
    auto right = [&](double x) { p.drawPolygon(QPolygonF({QPointF(x, 7), QPointF(x, 18), QPointF(x + 6, 12.5)})); };
    // Any value outside 0..4 draws the cross used for delete, not only 5.
    switch (button) {
    case 0: left(9); break;    // back one
    case 1: right(10); break;  // forward one
    case 2:
        p.drawRect(QRectF(7, 7, 2, 11));
        left(10);
        break;  // to the first
    case 3:
        right(9);
        p.drawRect(QRectF(16, 7, 2, 11));
        break;  // to the last
    case 4:
        // The two autoplay triangles cover 6.5..12.5 and 12.5..18.5, so the first one's point
        // touches the second one's base.
        right(6.5);
        right(12.5);
        break;  // autoplay
    default:    // delete
        p.setPen(QPen(colour, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8.5, 8.5), QPointF(16.5, 16.5));
        p.drawLine(QPointF(16.5, 8.5), QPointF(8.5, 16.5));
    }
}

QImage NavigationButtons() {
    // 150 x 75 holds six 25-pixel columns by three 25-pixel rows, and each cell's translation is
    // undone by the restore before the next.
    QImage image = Blank(150, 75);
    QPainter p(&image);
    Antialias(p);
    for (int state = 0; state < 3; ++state)
        for (int button = 0; button < 6; ++button) {
            p.save();
            p.translate(button * 25, state * 25);
            QLinearGradient g(QPointF(0, 1), QPointF(0, 24));
            QColor border, glyph;
            if (state == 0) {
                g.setColorAt(0, QColor(252, 244, 226));
                g.setColorAt(1, QColor(222, 198, 158));
                border = QColor(146, 104, 62);
                // The delete button (5) keeps a red glyph in all three states, while the others
                // use ink, orange or dark brown.
                glyph = button == 5 ? QColor(170, 40, 24) : kInk;
            } else if (state == 1) {
                g.setColorAt(0, QColor(255, 252, 236));
                g.setColorAt(1, QColor(246, 222, 166));
                border = QColor(214, 130, 30);
                glyph = button == 5 ? QColor(210, 40, 20) : QColor(176, 70, 18);
            } else {
                // The pressed state reverses the gradient, darker at the top, and drops the white
                // inner highlight. Together with the offset glyph, that makes it look pushed in.
                g.setColorAt(0, QColor(204, 174, 132));
                g.setColorAt(1, QColor(236, 214, 176));
                border = QColor(120, 80, 40);
                glyph = button == 5 ? QColor(150, 30, 16) : QColor(60, 34, 14);
            }
            p.setBrush(g);
            p.setPen(QPen(border, 1));
            p.drawRoundedRect(QRectF(1.5, 1.5, 22, 22), 4, 4);
            if (state != 2) {
                p.setPen(QPen(QColor(255, 255, 255, 160), 1));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(QRectF(2.5, 2.5, 20, 20), 3, 3);
            } else {
                p.translate(0.8, 0.8);  // the glyph sinks in while pressed
            }
            NavigationGlyph(p, button, glyph);
            p.restore();
        }
    return image;
}

// ---- 选中.png: the halo under a lifted piece (a piece is about 45 pixels of it) ----
QImage SelectionGlow() {
    QImage image = Blank(200, 200);
    QPainter p(&image);
    Antialias(p);
    // The stops reach zero alpha at 0.5, so only the inner 50-pixel radius of the 100-pixel
    // ellipse shows. The 200 x 200 image stays transparent outside it.
    QRadialGradient g(QPointF(100, 100), 100);
    g.setColorAt(0.00, QColor(255, 240, 170, 200));
    g.setColorAt(0.22, QColor(255, 214, 90, 200));
    g.setColorAt(0.32, QColor(255, 190, 60, 110));
    g.setColorAt(0.44, QColor(255, 170, 40, 24));
    g.setColorAt(0.50, QColor(255, 170, 40, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(100, 100), 100, 100);
    return image;
}

// ---- 主功能.png: function-button faces, current / hovered / pressed / other, 65 x 23 each ----
QImage FunctionFaces() {
    // 92 = 4 x 23, one 23-pixel band per look in the order of looks. Each face is drawn 64 x 22 at
    // a half-pixel offset inside its band.
    QImage image = Blank(65, 92);
    QPainter p(&image);
    Antialias(p);
    struct Look {
        QColor top, bottom, border;
    };
    const Look looks[4] = {
        {QColor(255, 232, 160), QColor(238, 184, 92), QColor(170, 100, 30)},   // current mode
        {QColor(236, 246, 255), QColor(190, 222, 252), QColor(51, 153, 254)},  // hovered
        {QColor(222, 160, 150), QColor(246, 206, 196), QColor(200, 0, 0)},     // pressed
        {QColor(252, 244, 228), QColor(222, 202, 166), QColor(150, 112, 72)},  // other modes
    };
    for (int i = 0; i < 4; ++i) {
        const QRectF face(0.5, i * 23 + 0.5, 64, 22);
        QLinearGradient g(face.topLeft(), face.bottomLeft());
        g.setColorAt(0, looks[i].top);
        g.setColorAt(1, looks[i].bottom);
        p.setBrush(g);
        p.setPen(QPen(looks[i].border, 1));
        p.drawRoundedRect(face, 4, 4);
        if (i != 2) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(255, 255, 255, 150), 1));
            p.drawRoundedRect(face.adjusted(1, 1, -1, -1), 3, 3);
        }
        // A small seal at the right end marks the face as a mode.
        p.setPen(Qt::NoPen);
        // Only the current mode's seal is solid vermilion. The others use their own border colour
        // at alpha 90.
        p.setBrush(i == 0 ? kVermilion
                          : QColor(looks[i].border.red(), looks[i].border.green(), looks[i].border.blue(), 90));
        p.drawEllipse(QPointF(57, i * 23 + 11.5), 3, 3);
    }
    return image;
}

}  // namespace

void MakeInterfaceImages(const Output& out) {
    // Blank reads the global ratio when each image is created, so ratio must be set before the
    // generators run. Pass 1 writes the plain names and pass 2 the FinerCopy names, both from the
    // same drawing code.
    for (int r : {1, 2}) {
        ratio = r;
        auto file = [&](const char* name) { return r == 1 ? out.images() / name : FinerCopy(out.images() / name); };
        SavePng(LabelDot(), file("标点.png"));
        SavePng(Frame(), file("框架.png"));
        SavePng(StartTiles(), file("功能.png"));
        SavePng(PlayerIcons(), file("图标.png"));
        SavePng(NavigationButtons(), file("按钮.png"));
        SavePng(SelectionGlow(), file("选中.png"));
        SavePng(FunctionFaces(), file("主功能.png"));
    }
    // Resetting ratio afterwards means any later Blank call produces plain-sized images again.
    ratio = 1;
}

}  // namespace art
