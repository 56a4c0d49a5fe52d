/*
 * Draws the window frame's artwork in code, with no image files: the sixteen toolbar command icons
 * and their short labels, the caption-button glyphs, and the main-menu emblem. ToolbarPlace gives
 * a command's cell in the toolbar strip. DrawToolbarCommand paints into that cell, using
 * ToolbarLabel to decide between a centred icon alone or an icon with a label, and dispatches to
 * DrawIcon, which chooses a per-command drawing built from the small shape helpers. The three
 * drawing entry points each save and restore the painter, so their render hints, pens, brushes,
 * fonts and transforms do not leak into the caller's painting.
 */
#include "ui/frame_icons.h"

#include <array>
#include <cmath>

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include "ui/frame.h"
#include "ui/paint_common.h"

namespace desk::ui::frameart {

namespace {

// The toolbar's cells: x and width of each command, left to right.
constexpr std::array<CommandPlace, 16> kPlaces{{{3, 19},
                                                {25, 22},
                                                {50, 20},
                                                {73, 49},
                                                {125, 47},
                                                {174, 47},
                                                {223, 22},
                                                {247, 22},
                                                {272, 20},
                                                {292, 20},
                                                {315, 34},
                                                {350, 47},
                                                {399, 47},
                                                {449, 46},
                                                {499, 48},
                                                {548, 48}}};

// The default ink pen with round caps and joins, so short strokes and path corners in these small
// icons end soft rather than square.
QPen InkPen(double width = 1.3) { return QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// The gradient runs from r's top edge to its bottom edge, so the colour depends only on y. Callers
// can pass a rect of any x and width, as OpenRecord does with a 1-wide rect at x 0.
QLinearGradient Vertical(const QRectF& r, const QColor& top, const QColor& bottom) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// An arrow head at tip pointing along angle (degrees, screen coordinates).
void ArrowHead(QPainter& p, QPointF tip, double angle, double size, const QColor& colour) {
    // back points from the tip toward the base, opposite to the heading, and side is perpendicular
    // to it at 0.6 of the size. With y pointing down, 0 points right, 90 points down and -90
    // points up. For angle 180 and size 4, back is (4, 0), so the base lies to the right and the
    // head points left.
    const double a = angle * M_PI / 180.0;
    const QPointF back(-std::cos(a) * size, -std::sin(a) * size);
    const QPointF side(-std::sin(a) * size * 0.6, std::cos(a) * size * 0.6);
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip + back + side);
    head.lineTo(tip + back - side);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(head);
}

// A little piece: cream face, coloured ring.
void Piece(QPainter& p, QPointF c, double r, const QColor& ring) {
    // The gradient centre is moved up and to the left of the face for a lit look. The inner ring
    // is drawn at r - 2.2, so r must be larger than 2.2 for the ring to show.
    QRadialGradient g(c - QPointF(r * 0.3, r * 0.3), r * 1.3);
    g.setColorAt(0, QColor(255, 252, 242));
    g.setColorAt(1, QColor(236, 214, 172));
    p.setBrush(g);
    p.setPen(QPen(kInk, 1.0));
    p.drawEllipse(c, r, r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ring, 1.2));
    p.drawEllipse(c, r - 2.2, r - 2.2);
}

// The lens is centred at (6.5, 6.5) in the 16-pixel box. The handle runs from (11, 11) to (15, 15)
// and is drawn first, so the filled lens covers its inner end.
void Magnifier(QPainter& p, const QRectF& b, bool plus) {
    const QPointF c(b.left() + 6.5, b.top() + 6.5);
    p.setPen(QPen(kInk, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(b.left() + 11, b.top() + 11), QPointF(b.left() + 15, b.top() + 15));
    QRadialGradient g(c - QPointF(2, 2), 7);
    g.setColorAt(0, QColor(255, 255, 255));
    g.setColorAt(1, QColor(206, 232, 240));
    p.setBrush(g);
    p.setPen(InkPen(1.4));
    p.drawEllipse(c, 5.2, 5.2);
    // Zoom in uses a jade plus (both bars). Zoom out uses only the horizontal bar in vermilion.
    p.setPen(QPen(plus ? kJade : kVermilion, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c - QPointF(2.6, 0), c + QPointF(2.6, 0));
    if (plus) p.drawLine(c - QPointF(0, 2.6), c + QPointF(0, 2.6));
}

// A curved arrow for undo (leftwards) and redo (rightwards).
void TurnArrow(QPainter& p, const QRectF& b, bool right) {
    // For redo, translating by twice the centre x and then scaling x by -1 maps each x to 2·cx −
    // x. This mirrors the undo drawing about the box's vertical centre line, and restore() at the
    // end removes that mirror.
    p.save();
    if (right) {
        p.translate(b.center().x() * 2, 0);
        p.scale(-1, 1);
    }
    QPainterPath path;
    // The path runs right along the top, curves down through the cubic, and comes back left along
    // y 14.5, making a U open to the left. The arrow head sits at the start of the top stroke.
    path.moveTo(b.left() + 4, b.top() + 6);
    path.lineTo(b.left() + 10, b.top() + 6);
    path.cubicTo(b.left() + 16.5, b.top() + 6, b.left() + 16.5, b.top() + 14.5, b.left() + 10, b.top() + 14.5);
    path.lineTo(b.left() + 6, b.top() + 14.5);
    p.setBrush(Qt::NoBrush);
    // Each stroke is drawn twice: first a 3.6-wide ink stroke, then a 2.0-wide coloured stroke
    // over it, leaving a dark outline about 0.8 wide on each side.
    p.setPen(QPen(kInk, 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(right ? kJade : QColor(58, 112, 176), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    // The heads are layered the same way. The larger ink head goes at x + 0.5, and the smaller
    // coloured head at x + 1.8 sits inside it, so both stroke and head show an ink outline.
    ArrowHead(p, QPointF(b.left() + 0.5, b.top() + 6), 180, 5.5, kInk);
    ArrowHead(p, QPointF(b.left() + 1.8, b.top() + 6), 180, 3.8, right ? kJade : QColor(58, 112, 176));
    p.restore();
}

// b is the 16 x 16 icon box. Index 0 maps to NewGame. An index outside 0..15 reaches the default
// case and draws nothing. Pen and brush are left changed, which DrawToolbarCommand's save and
// restore cover.
void DrawIcon(QPainter& p, int index, const QRectF& b) {
    switch (ToolbarCommandOfIndex(index)) {
    case ToolbarCommand::NewGame: {  // 新的棋局: a fresh board sheet with a red piece on it
        QRectF sheet(b.left() + 1.5, b.top() + 1.5, 12, 13);
        p.setBrush(Vertical(sheet, kCream, kParchmentDark));
        p.setPen(InkPen(1.1));
        p.drawRoundedRect(sheet, 1.5, 1.5);
        p.setPen(QPen(QColor(146, 104, 62), 0.8));
        // The 12 x 13 sheet gets three vertical lines at x + 3, 6 and 9, and three horizontal
        // lines at y + 3.2, 6.4 and 9.6, each kept 2 pixels in from the edges.
        for (int i = 1; i < 4; ++i) {
            p.drawLine(QPointF(sheet.left() + 3 * i, sheet.top() + 2),
                       QPointF(sheet.left() + 3 * i, sheet.bottom() - 2));
            p.drawLine(QPointF(sheet.left() + 2, sheet.top() + 3.2 * i),
                       QPointF(sheet.right() - 2, sheet.top() + 3.2 * i));
        }
        // The piece is drawn last, over the sheet's lower right corner, so it covers part of the
        // grid.
        Piece(p, QPointF(b.left() + 12, b.top() + 11.5), 4.3, kVermilion);
        break;
    }
    case ToolbarCommand::OpenRecord: {  // 打开棋谱文件: an opening folder
        QPainterPath back;
        back.moveTo(b.left() + 1, b.top() + 14);
        back.lineTo(b.left() + 1, b.top() + 3);
        back.lineTo(b.left() + 6, b.top() + 3);
        back.lineTo(b.left() + 7.5, b.top() + 5);
        back.lineTo(b.left() + 14, b.top() + 5);
        back.lineTo(b.left() + 14, b.top() + 14);
        back.closeSubpath();
        p.setBrush(QColor(196, 146, 66));
        p.setPen(InkPen(1.1));
        p.drawPath(back);
        QPainterPath front;
        front.moveTo(b.left() + 1, b.top() + 14);
        front.lineTo(b.left() + 4, b.top() + 7.5);
        front.lineTo(b.left() + 17, b.top() + 7.5);
        front.lineTo(b.left() + 14, b.top() + 14);
        front.closeSubpath();
        // Only y matters for this vertical gradient. It spans the front flap's height, from y + 7
        // to y + 14.
        p.setBrush(Vertical(QRectF(0, b.top() + 7, 1, 7), QColor(255, 222, 140), kGold));
        p.drawPath(front);
        break;
    }
    case ToolbarCommand::SaveRecord: {  // 保存棋谱: a disk
        QRectF disk(b.left() + 1.5, b.top() + 1.5, 13, 13);
        p.setBrush(Vertical(disk, QColor(88, 124, 168), QColor(48, 78, 122)));
        p.setPen(InkPen(1.1));
        p.drawRoundedRect(disk, 1.8, 1.8);
        p.setPen(Qt::NoPen);
        p.setBrush(kCream);
        p.drawRect(QRectF(disk.left() + 2.5, disk.top() + 1, 8, 5));
        p.setBrush(QColor(48, 78, 122));
        p.drawRect(QRectF(disk.left() + 7.5, disk.top() + 2, 2, 3));
        p.setBrush(QColor(236, 228, 212));
        p.drawRect(QRectF(disk.left() + 2.5, disk.top() + 8, 8, 4.5));
        break;
    }
    case ToolbarCommand::EditRecord: {  // 编辑棋谱: a brush pencil on a sheet
        QRectF sheet(b.left() + 1.5, b.top() + 2.5, 10, 12);
        p.setBrush(Vertical(sheet, kCream, kParchmentDark));
        p.setPen(InkPen(1.0));
        p.drawRect(sheet);
        p.setPen(QPen(QColor(146, 104, 62), 0.9));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(sheet.left() + 2, sheet.top() + 3 + 3 * i),
                       QPointF(sheet.right() - 3, sheet.top() + 3 + 3 * i));
        p.save();
        // The pencil is built along its local y axis around (11, 8) and turned 45 degrees
        // clockwise on screen. Its tip at local (0, 6) lands near (6.8, 12.2) of the box, pointing
        // down and to the left across the sheet.
        p.translate(b.left() + 11, b.top() + 8);
        p.rotate(45);
        p.setPen(InkPen(0.9));
        p.setBrush(kGold);
        p.drawRect(QRectF(-1.8, -7, 3.6, 9.5));
        p.setBrush(kVermilion);
        p.drawRect(QRectF(-1.8, -8.5, 3.6, 2));
        QPainterPath tip;
        tip.moveTo(-1.8, 2.5);
        tip.lineTo(0, 6);
        tip.lineTo(1.8, 2.5);
        tip.closeSubpath();
        p.setBrush(QColor(240, 214, 170));
        p.drawPath(tip);
        p.restore();
        break;
    }
    case ToolbarCommand::Undo: TurnArrow(p, b, false); break;     // 撤消
    case ToolbarCommand::Redo: TurnArrow(p, b, true); break;      // 重做
    case ToolbarCommand::ZoomIn: Magnifier(p, b, true); break;    // 放大棋盘
    case ToolbarCommand::ZoomOut: Magnifier(p, b, false); break;  // 缩小棋盘
    case ToolbarCommand::FlipBoard: {                             // 翻转棋盘: a board turned top to bottom
        Piece(p, QPointF(b.left() + 5, b.top() + 4.5), 3.8, kVermilion);
        Piece(p, QPointF(b.left() + 5, b.top() + 12), 3.8, kInk);
        p.setPen(QPen(kJade, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(b.left() + 12.5, b.top() + 4), QPointF(b.left() + 12.5, b.top() + 13));
        ArrowHead(p, QPointF(b.left() + 12.5, b.top() + 1), -90, 4, kJade);
        ArrowHead(p, QPointF(b.left() + 12.5, b.top() + 16), 90, 4, kJade);
        break;
    }
    case ToolbarCommand::MirrorPieces: {  // 左右调换: pieces swapped left and right
        Piece(p, QPointF(b.left() + 4.5, b.top() + 11.5), 3.8, kVermilion);
        Piece(p, QPointF(b.left() + 12, b.top() + 11.5), 3.8, kVermilion);
        p.setPen(QPen(kJade, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(b.left() + 4, b.top() + 3.5), QPointF(b.left() + 13, b.top() + 3.5));
        ArrowHead(p, QPointF(b.left() + 0.5, b.top() + 3.5), 180, 4, kJade);
        ArrowHead(p, QPointF(b.left() + 16, b.top() + 3.5), 0, 4, kJade);
        break;
    }
    case ToolbarCommand::MoveNow: {  // 停止电脑思考，立即走棋: a stop sign and a go mark
        QPainterPath octagon;
        const QPointF c(b.left() + 8, b.top() + 8);
        for (int i = 0; i < 8; ++i) {
            // Vertices at 22.5 + 45·i degrees, radius 7, put the midpoints of the eight edges at
            // 0, 90, 180 and 270 degrees, so the octagon has flat sides facing up, down, left and
            // right, like a stop sign.
            const double a = (22.5 + 45 * i) * M_PI / 180.0;
            const QPointF pt(c.x() + 7 * std::cos(a), c.y() + 7 * std::sin(a));
            if (i == 0) octagon.moveTo(pt);
            else octagon.lineTo(pt);
        }
        octagon.closeSubpath();
        QRadialGradient g(c - QPointF(2, 3), 9);
        g.setColorAt(0, QColor(236, 98, 72));
        g.setColorAt(1, QColor(168, 36, 20));
        p.setBrush(g);
        p.setPen(InkPen(1.0));
        p.drawPath(octagon);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(c.x() - 2.6, c.y() - 2.6, 5.2, 5.2));
        break;
    }
    case ToolbarCommand::ComputerMenu: {  // 有关电脑的选项: a monitor
        QRectF screen(b.left() + 1, b.top() + 2, 15, 10);
        // Fills with kInk, the colour of InkPen. The inner screen, drawn next, is inset 1.6 on
        // each side, so this dark fill shows only as the bezel.
        p.setBrush(InkPen().color());
        p.setPen(InkPen(1.0));
        p.drawRoundedRect(screen, 1.5, 1.5);
        p.setBrush(Vertical(screen, QColor(170, 220, 236), QColor(74, 140, 172)));
        p.setPen(Qt::NoPen);
        p.drawRect(screen.adjusted(1.6, 1.6, -1.6, -1.6));
        p.setBrush(kInk);
        p.drawRect(QRectF(b.left() + 7, b.top() + 12, 3, 2));
        p.drawRoundedRect(QRectF(b.left() + 4, b.top() + 13.5, 9, 2), 1, 1);
        Piece(p, QPointF(b.left() + 8.5, b.top() + 7), 2.9, kVermilion);
        break;
    }
    case ToolbarCommand::More: {  // 更多功能: four tiles
        const std::array<QColor, 4> colours{kVermilion, kGold, kJade, QColor(58, 112, 176)};
        for (int i = 0; i < 4; ++i) {
            // Column is i % 2 and row is i / 2, with a step of 7.5 and tiles 6 wide, leaving
            // 1.5-pixel gaps. Tile 3 has its corner at (9, 9) and ends at 15 inside the box.
            QRectF tile(b.left() + 1.5 + (i % 2) * 7.5, b.top() + 1.5 + (i / 2) * 7.5, 6, 6);
            p.setBrush(Vertical(tile, colours[i].lighter(135), colours[i]));
            p.setPen(InkPen(0.9));
            p.drawRoundedRect(tile, 1.3, 1.3);
        }
        break;
    }
    case ToolbarCommand::ViewMenu: {  // 查看视图: an eye
        QPainterPath eye;
        eye.moveTo(b.left() + 0.5, b.top() + 8);
        eye.quadTo(b.left() + 8.5, b.top() - 1, b.left() + 16.5, b.top() + 8);
        eye.quadTo(b.left() + 8.5, b.top() + 17, b.left() + 0.5, b.top() + 8);
        p.setBrush(kCream);
        p.setPen(InkPen(1.2));
        p.drawPath(eye);
        QRadialGradient g(QPointF(b.left() + 7.5, b.top() + 7), 4.5);
        g.setColorAt(0, QColor(120, 190, 160));
        g.setColorAt(1, kJade.darker(130));
        p.setBrush(g);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(b.left() + 8.5, b.top() + 8), 3.6, 3.6);
        p.setBrush(kInk);
        p.drawEllipse(QPointF(b.left() + 8.5, b.top() + 8), 1.5, 1.5);
        break;
    }
    case ToolbarCommand::OptionsMenu: {  // 常规选项: a gear
        const QPointF c(b.left() + 8, b.top() + 8);
        QPainterPath gear;
        // Sixteen steps of 22.5 degrees alternate between a tooth (radius 7.3) and a root (radius
        // 5.4), giving 8 teeth. Each step adds two points at ±11.25 degrees, so every tooth and
        // root has a flat top, for 32 vertices in all.
        for (int i = 0; i < 16; ++i) {
            const double a = i * M_PI / 8.0;
            const double r = (i % 2 == 0) ? 7.3 : 5.4;
            const double a0 = a - M_PI / 16.0, a1 = a + M_PI / 16.0;
            const QPointF p0(c.x() + r * std::cos(a0), c.y() + r * std::sin(a0));
            const QPointF p1(c.x() + r * std::cos(a1), c.y() + r * std::sin(a1));
            if (i == 0) gear.moveTo(p0);
            else gear.lineTo(p0);
            gear.lineTo(p1);
        }
        gear.closeSubpath();
        QPainterPath hole;
        hole.addEllipse(c, 2.3, 2.3);
        QRadialGradient g(c - QPointF(2, 2), 9);
        g.setColorAt(0, QColor(236, 222, 196));
        g.setColorAt(1, QColor(150, 120, 86));
        p.setBrush(g);
        p.setPen(InkPen(1.0));
        // The hole is subtracted from the path rather than painted over, so whatever lies behind
        // the toolbar shows through the centre.
        p.drawPath(gear.subtracted(hole));
        break;
    }
    case ToolbarCommand::Help: {  // 帮助: a question mark on a blue disc
        const QPointF c(b.left() + 8, b.top() + 8);
        QRadialGradient g(c - QPointF(2, 3), 9);
        g.setColorAt(0, QColor(110, 162, 220));
        g.setColorAt(1, QColor(40, 86, 150));
        p.setBrush(g);
        p.setPen(InkPen(1.0));
        p.drawEllipse(c, 7, 7);
        QFont f = FaceFont(FaceKind::Arial, 8.5, true);
        // The pixel size replaces the point size given to FaceFont, fixing the glyph at 11 pixels
        // so it fits the 14-pixel disc regardless of screen DPI.
        f.setPixelSize(11);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(c.x() - 7, c.y() - 7, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    default: break;
    }
}

}  // namespace

// A bad index gives an empty place {0, 0}.
CommandPlace ToolbarPlace(int index) {
    if (index < 0 || index >= static_cast<int>(kPlaces.size())) return {0, 0};
    return kPlaces[static_cast<std::size_t>(index)];
}

// Only nine commands have a label. The others return an empty string, which DrawToolbarCommand
// takes to mean an icon-only cell.
QString ToolbarLabel(int index) {
    switch (ToolbarCommandOfIndex(index)) {
    case ToolbarCommand::EditRecord: return QStringLiteral("编辑");
    case ToolbarCommand::Undo: return QStringLiteral("撤消");
    case ToolbarCommand::Redo: return QStringLiteral("重做");
    case ToolbarCommand::MoveNow: return QStringLiteral("走");
    case ToolbarCommand::ComputerMenu: return QStringLiteral("电脑");
    case ToolbarCommand::More: return QStringLiteral("更多");
    case ToolbarCommand::ViewMenu: return QStringLiteral("视图");
    case ToolbarCommand::OptionsMenu: return QStringLiteral("选项");
    case ToolbarCommand::Help: return QStringLiteral("帮助");
    default: return {};
    }
}

void DrawToolbarCommand(QPainter& p, int index, const QRect& cell) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QString label = ToolbarLabel(index);
    // Centres the 16-pixel icon vertically. In a 25-high cell, top is cell.top() + 4.5.
    const double top = cell.top() + (cell.height() - 16) / 2.0;
    if (label.isEmpty()) {
        // For an icon-only cell, the icon is also centred horizontally. In the 22-wide
        // NewGame-size cell at x 25, it starts at 28.
        DrawIcon(p, index, QRectF(cell.left() + (cell.width() - 16) / 2.0, top, 16, 16));
    } else {
        // A labelled cell puts the icon 2 pixels in from the left, ending at 18. The label starts
        // at 19 and fills the rest of the cell, left-aligned and vertically centred. For Undo (x
        // 125, width 47), the text box runs from x 144 and is 28 wide.
        DrawIcon(p, index, QRectF(cell.left() + 2, top, 16, 16));
        QFont f = FaceFont(FaceKind::Hei, 9);
        // A fixed 12-pixel size keeps the label height independent of DPI within the 25-pixel
        // cell.
        f.setPixelSize(12);
        p.setFont(f);
        p.setPen(kInk);
        p.drawText(QRect(cell.left() + 19, cell.top(), cell.width() - 19, cell.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, label);
    }
    p.restore();
}

void DrawGlyph(QPainter& p, Glyph glyph, const QRectF& rect, const QColor& colour) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Every glyph is drawn about the centre of rect, at a fixed size of about 10 x 10 pixels
    // whatever the size of rect.
    const QPointF c = rect.center();
    const QPen pen(colour, 1.3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::Minimise: p.drawLine(QPointF(c.x() - 5, c.y() + 0.5), QPointF(c.x() + 5, c.y() + 0.5)); break;
    case Glyph::Maximise: p.drawRect(QRectF(c.x() - 4.5, c.y() - 4.5, 9, 9)); break;
    case Glyph::Restore:
        // Restore draws a 7 x 7 front window moved down and to the left. The back window is drawn
        // only as its visible top and right edges, as a polyline starting at the front window's
        // top edge, so its lines never cross the front window.
        p.drawRect(QRectF(c.x() - 4.5, c.y() - 2.5, 7, 7));
        p.drawPolyline(QPolygonF({QPointF(c.x() - 2.5, c.y() - 2.5), QPointF(c.x() - 2.5, c.y() - 4.5),
                                  QPointF(c.x() + 4.5, c.y() - 4.5), QPointF(c.x() + 4.5, c.y() + 2.5),
                                  QPointF(c.x() + 2.5, c.y() + 2.5)}));
        break;
    case Glyph::Close:
        // Close replaces the square-capped 1.3 pen with a 1.4 round-capped one for its diagonals.
        p.setPen(QPen(colour, 1.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(c.x() - 4.5, c.y() - 4.5), QPointF(c.x() + 4.5, c.y() + 4.5));
        p.drawLine(QPointF(c.x() + 4.5, c.y() - 4.5), QPointF(c.x() - 4.5, c.y() + 4.5));
        break;
    case Glyph::Pin:
    case Glyph::Pinned: {
        // A drawing pin: upright when pinned (always on top), tilted when not.
        p.translate(c);
        // Pin (not on top) tilts by 40 degrees about the centre and leaves the head unfilled.
        // Pinned stays upright with a vermilion head. The translate and rotate are undone by the
        // restore below.
        if (glyph == Glyph::Pin) p.rotate(40);
        p.setPen(QPen(colour, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(glyph == Glyph::Pinned ? QBrush(kVermilion) : QBrush(Qt::NoBrush));
        QPainterPath head;
        head.moveTo(-2.5, -5.5);
        head.lineTo(2.5, -5.5);
        head.lineTo(2.5, -1);
        head.lineTo(4, 1);
        head.lineTo(-4, 1);
        head.lineTo(-2.5, -1);
        head.closeSubpath();
        p.drawPath(head);
        p.drawLine(QPointF(0, 1), QPointF(0, 6));
        break;
    }
    }
    p.restore();
}

void DrawEmblem(QPainter& p, const QRectF& rect, bool highlighted) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // r is half the smaller side less one pixel. The disc is placed at the left of rect rather
    // than centred, leaving room on its right for the drop-down mark. With a 21-high, 40-wide
    // rect, r is 9.5 and the centre is at left + 10.5.
    const double r = std::min(rect.height(), rect.width()) / 2.0 - 1.0;
    const QPointF c(rect.left() + r + 1, rect.center().y());
    QRadialGradient g(c - QPointF(r * 0.35, r * 0.4), r * 1.4);
    g.setColorAt(0, highlighted ? QColor(255, 255, 250) : QColor(255, 250, 236));
    g.setColorAt(1, highlighted ? QColor(244, 214, 160) : QColor(226, 196, 146));
    p.setBrush(g);
    p.setPen(QPen(kInk, 1.0));
    p.drawEllipse(c, r, r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kVermilion, 1.1));
    p.drawEllipse(c, r - 2.0, r - 2.0);
    QFont f = FaceFont(FaceKind::Song, 9, true);
    // The character scales with the disc. For r = 9.5 the size is lround(11.875) = 12 pixels.
    f.setPixelSize(static_cast<int>(std::lround(r * 1.25)));
    p.setFont(f);
    p.setPen(kVermilion);
    p.drawText(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), Qt::AlignCenter, QStringLiteral("帅"));
    // The drop-down mark beside the piece.
    const QPointF m(c.x() + r + 5.5, c.y() + 1);
    QPainterPath mark;
    mark.moveTo(m.x() - 3, m.y() - 1.5);
    mark.lineTo(m.x() + 3, m.y() - 1.5);
    mark.lineTo(m.x(), m.y() + 2);
    mark.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPath(mark);
    p.restore();
}

}  // namespace desk::ui::frameart
