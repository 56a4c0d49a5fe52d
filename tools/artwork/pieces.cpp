// Piece sets: strips of 16 square cells (14 pieces, the destination marker, the origin
// marker). Round pieces with engraved characters, drawn at twice the size and scaled down.
#include <cmath>
#include <cstring>

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "art.h"
#include "ui/image.h"

namespace art {
namespace {

constexpr int kCell = 64;         // cell side in the saved strip
constexpr int kDraw = 2 * kCell;  // cell side while drawing

enum class Material { Jade, Boxwood };

struct PieceSet {
    const char* file;
    Material material;
    const char* red[7];  // rook, knight, cannon, king, advisor, bishop, pawn
    const char* black[7];
    QColor redInk, blackInk;
    QColor marker;  // colour of the move markers
    bool pnj;       // saved with its PNG head replaced
    uint32_t seed;
};

// A texture clipped to a disc: jade clouds or boxwood grain.
QImage SurfaceTexture(Material material, uint32_t seed) {
    QImage image(kDraw, kDraw, QImage::Format_ARGB32);
    for (int y = 0; y < kDraw; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kDraw; ++x) {
            if (material == Material::Jade) {
                const double cloud = Fbm(x * 0.03, y * 0.03, seed, 4);
                const double a = SmoothStep(0.52, 0.75, cloud) * 0.42;
                line[x] = qRgba(120, 168, 140, int(a * 255));
            } else {
                const double warp = Fbm(x * 0.02, y * 0.05, seed, 3);
                const double ring = 0.5 + 0.5 * std::sin(y * 0.16 + warp * 7.0);
                const double a = 0.10 + 0.28 * std::pow(ring, 4.0) + 0.12 * Fbm(x * 0.02, y * 0.6, seed + 5, 2);
                line[x] = qRgba(150, 96, 40, int(Clamp01(a) * 255));
            }
        }
    }
    return image;
}

// The character cut into the face: a lit lower wall, the dark cut itself.
void EngraveText(QPainter& p, const QString& text, const QPointF& centre, const QColor& ink, double size,
                 const QColor& lit) {
    QPainterPath path;
    path.addText(0, 0, SongFont(size, QFont::Black), text);
    const QRectF box = path.boundingRect();
    path.translate(centre.x() - box.center().x(), centre.y() - box.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(lit);
    p.drawPath(path.translated(1.6, 1.8));
    QColor shadow = ink.darker(170);
    shadow.setAlpha(150);
    p.setBrush(shadow);
    p.drawPath(path.translated(-0.9, -1.0));
    p.setBrush(ink);
    p.drawPath(path);
}

void EngraveRing(QPainter& p, const QPointF& centre, double radius, const QColor& ink, const QColor& lit) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(lit, 2.2));
    p.drawEllipse(centre + QPointF(1.2, 1.4), radius, radius);
    p.setPen(QPen(ink, 2.4));
    p.drawEllipse(centre, radius, radius);
}

void DrawPiece(QPainter& p, const PieceSet& set, const QString& text, const QColor& ink, int index) {
    p.setRenderHint(QPainter::Antialiasing);
    const double c = kDraw / 2.0;
    const double radius = kDraw * 0.445;
    const bool jade = set.material == Material::Jade;
    const double thick = jade ? kDraw * 0.07 : kDraw * 0.035;  // visible side of the disc
    const QPointF top(c, c - thick / 2);
    const QPointF bottom(c, c + thick / 2);

    // Soft shadow on the board, down and to the right.
    QRadialGradient shade(bottom + QPointF(3, 4), radius + 6);
    shade.setColorAt(0.80, QColor(0, 0, 0, 90));
    shade.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawEllipse(bottom + QPointF(3, 4), radius + 6, radius + 6);

    // The side of the disc.
    const QColor sideLight = jade ? QColor(206, 214, 198) : QColor(196, 146, 84);
    const QColor sideDark = jade ? QColor(150, 162, 146) : QColor(134, 86, 40);
    QLinearGradient side(QPointF(c - radius, 0), QPointF(c + radius, 0));
    side.setColorAt(0, sideDark);
    side.setColorAt(0.35, sideLight);
    side.setColorAt(1, sideDark.darker(115));
    p.setBrush(side);
    p.drawEllipse(bottom, radius, radius);
    p.drawRect(QRectF(c - radius, top.y(), 2 * radius, bottom.y() - top.y()));

    // The face.
    QPainterPath face;
    face.addEllipse(top, radius, radius);
    QRadialGradient light(top + QPointF(-radius * 0.35, -radius * 0.4), radius * 1.5);
    if (jade) {
        light.setColorAt(0, QColor(255, 255, 252));
        light.setColorAt(0.55, QColor(238, 242, 230));
        light.setColorAt(1, QColor(196, 210, 192));
    } else {
        light.setColorAt(0, QColor(252, 226, 172));
        light.setColorAt(0.6, QColor(234, 196, 132));
        light.setColorAt(1, QColor(198, 150, 88));
    }
    p.setBrush(light);
    p.drawPath(face);
    p.save();
    p.setClipPath(face);
    p.drawImage(0, 0, SurfaceTexture(set.material, set.seed + uint32_t(index) * 17u));
    // The bevelled rim: darker at the very edge.
    QRadialGradient rim(top, radius);
    rim.setColorAt(0.86, QColor(0, 0, 0, 0));
    rim.setColorAt(0.95, QColor(0, 0, 0, jade ? 28 : 40));
    rim.setColorAt(1.0, QColor(0, 0, 0, jade ? 70 : 90));
    p.setBrush(rim);
    p.setPen(Qt::NoPen);
    p.drawEllipse(top, radius, radius);
    p.restore();

    const QColor lit(255, 255, 255, jade ? 200 : 150);
    QColor ringInk = ink;
    ringInk.setAlpha(200);
    EngraveRing(p, top, radius * 0.80, ringInk, lit);
    EngraveText(p, text, top, ink, kDraw * 0.50, lit);

    if (jade) {
        // A glint of polish at the upper left.
        QRadialGradient glint(top + QPointF(-radius * 0.45, -radius * 0.52), radius * 0.35);
        glint.setColorAt(0, QColor(255, 255, 255, 170));
        glint.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(glint);
        p.setPen(Qt::NoPen);
        p.drawEllipse(top + QPointF(-radius * 0.45, -radius * 0.52), radius * 0.35, radius * 0.22);
    }
}

// Cell 14: four corner brackets around the point the last move went to.
void DrawDestinationMarker(QPainter& p, const QColor& colour) {
    p.setRenderHint(QPainter::Antialiasing);
    const double inset = kDraw * 0.06, len = kDraw * 0.24;
    QPainterPath path;
    for (int sx : {0, 1})
        for (int sy : {0, 1}) {
            const double x = sx ? kDraw - inset : inset, y = sy ? kDraw - inset : inset;
            const double dx = sx ? -len : len, dy = sy ? -len : len;
            path.moveTo(x + dx, y);
            path.lineTo(x, y);
            path.lineTo(x, y + dy);
        }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 220), 11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(colour, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

// Cell 15: a ring on the point the last move came from.
void DrawOriginMarker(QPainter& p, const QColor& colour) {
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(kDraw / 2.0, kDraw / 2.0);
    const double r = kDraw * 0.16;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 200), 10));
    p.drawEllipse(c, r, r);
    QColor ring = colour;
    ring.setAlpha(230);
    p.setPen(QPen(ring, 5));
    p.drawEllipse(c, r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(ring);
    p.drawEllipse(c, kDraw * 0.04, kDraw * 0.04);
}

// ratio 2 gives the finer copy, each cell twice as many pixels each way.
QImage PieceStrip(const PieceSet& set, int ratio) {
    const int side = kCell * ratio;
    QImage strip(side * desk::kPieceStripCells, side, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter out(&strip);
    out.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int cell = 0; cell < desk::kPieceStripCells; ++cell) {
        QImage big(kDraw, kDraw, QImage::Format_ARGB32_Premultiplied);
        big.fill(Qt::transparent);
        QPainter p(&big);
        if (cell < 14) {
            const bool red = cell < 7;
            const char* text = red ? set.red[cell] : set.black[cell - 7];
            DrawPiece(p, set, QString::fromUtf8(text), red ? set.redInk : set.blackInk, cell);
        } else if (cell == desk::kDestinationMarkerCell) {
            DrawDestinationMarker(p, set.marker);
        } else {
            DrawOriginMarker(p, set.marker);
        }
        p.end();
        out.drawImage(QRectF(cell * side, 0, side, side),
                      big.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    out.end();
    return strip;
}

std::string PngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

}  // namespace

void MakePieces(const Output& out) {
    const PieceSet sets[] = {
        {"3D白玉.PNJ",
         Material::Jade,
         {"俥", "傌", "炮", "帥", "仕", "相", "兵"},
         {"車", "馬", "砲", "將", "士", "象", "卒"},
         QColor(186, 24, 18),
         QColor(28, 44, 36),
         QColor(230, 60, 20),
         true,
         5},
        {"木刻.PNG",
         Material::Boxwood,
         {"车", "马", "炮", "帅", "仕", "相", "兵"},
         {"车", "马", "炮", "将", "士", "象", "卒"},
         QColor(176, 22, 16),
         QColor(30, 22, 16),
         QColor(0, 110, 220),
         false,
         9},
    };
    for (const PieceSet& set : sets)
        for (int ratio : {1, 2}) {
            const QImage strip = PieceStrip(set, ratio);
            const std::filesystem::path file =
                ratio == 1 ? out.pieces() / set.file : FinerCopy(out.pieces() / set.file);
            if (!set.pnj) {
                SavePng(strip, file);
                continue;
            }
            // A PNJ file is the PNG with its first 16 bytes (signature, IHDR length and type)
            // overwritten; the loader puts them back.
            std::string bytes = PngBytes(strip);
            static const char kMark[17] = "PNJ-PIECE-STRIP\x1a";
            std::memcpy(bytes.data(), kMark, 16);
            SaveBytes(bytes, file);
        }
}

}  // namespace art
