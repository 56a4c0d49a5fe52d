// Boards: each is drawn flat as a texture (wood or stone, engraved lines, river text) and then
// warped onto the geometry its name selects, so that the 90 points land exactly on the
// built-in rows of that geometry: row r, column j at (x_r + j spacing_r, y_r).
#include <algorithm>
#include <cmath>
#include <vector>

#include <QPainter>
#include <QPainterPath>

#include "art.h"
#include "ui/geometry.h"

namespace art {
namespace {

constexpr double kUnit = 100;    // texture pixels between two neighbouring points
constexpr double kMargin = 0.8;  // slab border around the outer lines, in point spacings

enum class Surface { Wood, Stone };

struct BoardStyle {
    const char* file;
    desk::BoardMarker marker;
    Surface surface;
    QColor light, dark;  // the two tones of the grain or the stone
    QColor ink;          // lines and text
    QColor inkLight;     // the lit lower edge of an engraved stroke
    int thickness;       // front face height in image pixels (0: seen from straight above)
    uint32_t seed;
};

// ---- the flat texture ----

QRgb WoodTexel(const BoardStyle& s, double x, double y) {
    // Long grain along the board's horizontal lines, wavy growth rings, fine fibres.
    const double warp = Fbm(x * 0.0022, y * 0.008, s.seed, 4);
    const double rings = y * 0.06 + warp * 7.0 + 1.2 * std::sin(x * 0.0031 + warp * 2.0);
    const double ring = 0.5 + 0.5 * std::sin(rings);
    const double late = std::pow(ring, 5.0);  // thin dark late-wood bands
    const double fibre = Fbm(x * 0.004, y * 0.55, s.seed + 7, 3);
    const double broad = Fbm(x * 0.0012, y * 0.0025, s.seed + 13, 3);
    double t = 0.26 + 0.40 * late + 0.18 * (fibre - 0.5) + 0.24 * (broad - 0.5);
    QColor c = Mix(s.light, s.dark, t);
    return c.rgba();
}

QRgb StoneTexel(const BoardStyle& s, double x, double y) {
    const double cloud = Fbm(x * 0.0025, y * 0.0025, s.seed, 5);
    const double fine = ValueNoise(x * 0.35, y * 0.35, s.seed + 3);
    const double veinField = Fbm(x * 0.0018, y * 0.0022, s.seed + 9, 4);
    const double vein = std::pow(1.0 - std::fabs(std::sin(x * 0.004 + y * 0.0015 + veinField * 11.0)), 6.0);
    double t = 0.2 + 0.8 * (cloud - 0.5) + 0.12 * (fine - 0.5) + 0.12 * vein;
    QColor c = Mix(s.light, s.dark, t);
    return c.rgba();
}

void Shade(QImage& texture) {
    // A soft bevel along the slab's rim: the top and left edges catch the light.
    const int w = texture.width(), h = texture.height();
    const double bevel = 0.16 * kUnit;
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(texture.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double dl = x + 0.5, dr = w - x - 0.5, dt = y + 0.5, db = h - y - 0.5;
            const double d = std::min({dl, dr, dt, db});
            double factor = 1.0;
            if (d < bevel) {
                const double e = 1.0 - d / bevel;
                const bool lit = (d == dt || d == dl);
                factor = lit ? 1.0 + 0.22 * e * e : 1.0 - 0.30 * e * e;
            }
            // A faint falloff towards the rim, so the centre looks lit.
            const double cx = (x - w / 2.0) / (w / 2.0), cy = (y - h / 2.0) / (h / 2.0);
            factor *= 1.0 - 0.07 * (cx * cx + cy * cy);
            const QRgb p = line[x];
            auto ch = [&](int v) { return std::clamp(int(std::lround(v * factor)), 0, 255); };
            line[x] = qRgba(ch(qRed(p)), ch(qGreen(p)), ch(qBlue(p)), 255);
        }
    }
}

QPointF T(double u, double v) { return QPointF((u + kMargin) * kUnit, (v + kMargin) * kUnit); }

// Draws a stroke twice: a light copy shifted down and right (the cut's lit wall), then the ink.
void EngravedPath(QPainter& p, const QPainterPath& path, const BoardStyle& s, double width) {
    QPen light(s.inkLight, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    p.setPen(light);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path.translated(width * 0.55, width * 0.55));
    QPen ink(s.ink, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    p.setPen(ink);
    p.drawPath(path);
}

void DrawMarks(QPainterPath& path, double u, double v) {
    // The small corner marks around cannon and pawn points, left out at the board's edges.
    const double gap = 0.08, len = 0.2;
    for (int sx : {-1, 1}) {
        if ((u == 0 && sx < 0) || (u == 8 && sx > 0)) continue;
        for (int sy : {-1, 1}) {
            const QPointF corner = T(u + sx * gap, v + sy * gap);
            path.moveTo(corner + QPointF(sx * len * kUnit, 0));
            path.lineTo(corner);
            path.lineTo(corner + QPointF(0, sy * len * kUnit));
        }
    }
}

QImage BoardTexture(const BoardStyle& s) {
    const int w = int((8 + 2 * kMargin) * kUnit), h = int((9 + 2 * kMargin) * kUnit);
    QImage texture(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(texture.scanLine(y));
        for (int x = 0; x < w; ++x) line[x] = s.surface == Surface::Wood ? WoodTexel(s, x, y) : StoneTexel(s, x, y);
    }
    Shade(texture);

    QPainter p(&texture);
    p.setRenderHint(QPainter::Antialiasing);

    // Outer frame line, a little outside the grid.
    QPainterPath frame;
    frame.addRect(QRectF(T(-0.2, -0.2), T(8.2, 9.2)));
    EngravedPath(p, frame, s, 8.0);

    // The grid: ten horizontal lines, the two edge files whole, the inner files broken by the
    // river, and the palace diagonals.
    QPainterPath grid;
    for (int v = 0; v <= 9; ++v) {
        grid.moveTo(T(0, v));
        grid.lineTo(T(8, v));
    }
    for (int u = 0; u <= 8; ++u) {
        if (u == 0 || u == 8) {
            grid.moveTo(T(u, 0));
            grid.lineTo(T(u, 9));
        } else {
            grid.moveTo(T(u, 0));
            grid.lineTo(T(u, 4));
            grid.moveTo(T(u, 5));
            grid.lineTo(T(u, 9));
        }
    }
    for (int top : {0, 7}) {
        grid.moveTo(T(3, top));
        grid.lineTo(T(5, top + 2));
        grid.moveTo(T(5, top));
        grid.lineTo(T(3, top + 2));
    }
    EngravedPath(p, grid, s, 3.4);

    QPainterPath edge;
    edge.addRect(QRectF(T(0, 0), T(8, 9)));
    EngravedPath(p, edge, s, 5.0);

    QPainterPath marks;
    for (int v : {2, 7})
        for (int u : {1, 7}) DrawMarks(marks, u, v);
    for (int v : {3, 6})
        for (int u = 0; u <= 8; u += 2) DrawMarks(marks, u, v);
    EngravedPath(p, marks, s, 3.0);

    // River: 楚河 on the left, 漢界 on the right, cut into the surface.
    const QFont font = SongFont(0.66 * kUnit, QFont::Black);
    const char* glyphs[] = {"楚", "河", "漢", "界"};
    const double centres[] = {1.45, 2.55, 5.45, 6.55};
    for (int i = 0; i < 4; ++i) {
        QPainterPath text;
        text.addText(0, 0, font, QString::fromUtf8(glyphs[i]));
        const QRectF box = text.boundingRect();
        const QPointF c = T(centres[i], 4.5);
        text.translate(c.x() - box.center().x(), c.y() - box.center().y());
        p.setPen(Qt::NoPen);
        p.setBrush(s.inkLight);
        p.drawPath(text.translated(2.0, 2.0));
        QColor ink = s.ink;
        ink.setAlphaF(ink.alphaF() * 0.88f);
        p.setBrush(ink);
        p.drawPath(text);
    }
    p.end();
    return texture;
}

// ---- the warp onto the geometry ----

// Piecewise-linear functions of the continuous row coordinate v (0 = row 1, 9 = row 10),
// extended past both ends with the first and last segments (row 11 below).
struct RowMap {
    double y[11], x[11], spacing[11];  // index k = row k + 1; index 10 = row 11

    explicit RowMap(const desk::BoardGeometry& g) {
        for (int k = 0; k <= 10; ++k) {
            y[k] = g.rows[k + 1].y;
            x[k] = g.rows[k + 1].x;
            spacing[k] = g.rows[k + 1].spacing;
        }
    }
    static double At(const double* values, double v) {
        int k = std::clamp(int(std::floor(v)), 0, 9);
        return values[k] + (values[k + 1] - values[k]) * (v - k);
    }
    double Y(double v) const { return At(y, v); }
    double X(double u, double v) const { return At(x, v) + u * At(spacing, v); }
    // v of an image row; rows increase monotonically down the board.
    double VOfY(double yy) const {
        int k = 0;
        while (k < 9 && yy > y[k + 1]) ++k;
        return k + (yy - y[k]) / (y[k + 1] - y[k]);
    }
};

struct Sample {
    double r = 0, g = 0, b = 0, a = 0;  // premultiplied
    void Add(QRgb c, double alpha) {
        const double a1 = qAlpha(c) / 255.0 * alpha;
        r += qRed(c) * a1;
        g += qGreen(c) * a1;
        b += qBlue(c) * a1;
        a += a1;
    }
};

QRgb Bilinear(const QImage& t, double x, double y) {
    const int w = t.width(), h = t.height();
    x = std::clamp(x - 0.5, 0.0, w - 1.001);
    y = std::clamp(y - 0.5, 0.0, h - 1.001);
    const int ix = int(x), iy = int(y);
    const double fx = x - ix, fy = y - iy;
    const int jx = std::min(ix + 1, w - 1), jy = std::min(iy + 1, h - 1);
    const QRgb p00 = t.pixel(ix, iy), p10 = t.pixel(jx, iy), p01 = t.pixel(ix, jy), p11 = t.pixel(jx, jy);
    auto mix = [&](int a, int b, int c, int d) {
        return int(std::lround((a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy));
    };
    return qRgba(mix(qRed(p00), qRed(p10), qRed(p01), qRed(p11)),
                 mix(qGreen(p00), qGreen(p10), qGreen(p01), qGreen(p11)),
                 mix(qBlue(p00), qBlue(p10), qBlue(p01), qBlue(p11)), 255);
}

// ratio 2 gives the finer copy: twice the pixels each way over the same image coordinates.
QImage WarpBoard(const BoardStyle& s, const QImage& texture, int ratio) {
    const desk::BoardGeometry g = desk::BuiltInGeometry(s.marker, 0, 0);
    const RowMap map(g);
    const double vTop = -kMargin, vBottom = 9 + kMargin;
    const double yTop = map.Y(vTop), yBottom = map.Y(vBottom);
    const double thickness = s.thickness, shadow = s.thickness > 0 ? 7 : 0;
    double minX = 1e9, maxX = -1e9;
    for (double v : {vTop, vBottom}) {
        minX = std::min(minX, map.X(-kMargin, v));
        maxX = std::max(maxX, map.X(8 + kMargin, v));
    }
    // Equal free space left and right of the slab, and under it when it has no front face.
    const int width = int(std::ceil(maxX + std::max(1.0, minX)));
    const int height = int(std::ceil(yBottom + thickness + shadow + (s.thickness > 0 ? 1 : yTop)));
    QImage image(width * ratio, height * ratio, QImage::Format_ARGB32);
    constexpr int kSub = 3;
    for (int py = 0; py < height * ratio; ++py) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(py));
        for (int px = 0; px < width * ratio; ++px) {
            Sample acc;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    // Pixel px covers image coordinates px - 0.5 .. px + 0.5: a point at
                    // x_r lies in the middle of pixel x_r (of the plain image; a finer pixel
                    // covers its part of that).
                    const double X = (px + (sx + 0.5) / kSub) / ratio - 0.5;
                    const double Y = (py + (sy + 0.5) / kSub) / ratio - 0.5;
                    if (Y < yTop) continue;
                    if (Y <= yBottom) {
                        const double v = map.VOfY(Y);
                        const double u = (X - map.X(0, v)) / RowMap::At(map.spacing, v);
                        if (u < -kMargin || u > 8 + kMargin) continue;
                        acc.Add(Bilinear(texture, (u + kMargin) * kUnit, (v + kMargin) * kUnit), 1);
                        continue;
                    }
                    const double u = (X - map.X(0, vBottom)) / RowMap::At(map.spacing, vBottom);
                    if (u < -kMargin || u > 8 + kMargin) continue;
                    const double depth = Y - yBottom;
                    if (depth <= thickness) {
                        // The front face: the same wood seen end on, darker towards the table.
                        QRgb c =
                            Bilinear(texture, (u + kMargin) * kUnit, texture.height() - 2 - depth / thickness * 40);
                        const double f = 0.62 - 0.22 * (depth / thickness) + (depth < 1.5 ? 0.25 : 0.0);
                        c = qRgba(int(qRed(c) * f), int(qGreen(c) * f), int(qBlue(c) * f), 255);
                        acc.Add(c, 1);
                    } else if (depth <= thickness + shadow) {
                        const double t = (depth - thickness) / shadow;
                        acc.Add(qRgba(20, 12, 5, 255), 0.38 * (1 - t) * (1 - t));
                    }
                }
            const double n = kSub * kSub;
            if (acc.a <= 0) {
                line[px] = qRgba(0, 0, 0, 0);
                continue;
            }
            const double a = acc.a / n;
            line[px] = qRgba(int(std::lround(acc.r / acc.a)), int(std::lround(acc.g / acc.a)),
                             int(std::lround(acc.b / acc.a)), int(std::lround(a * 255)));
        }
    }
    return image;
}

}  // namespace

void MakeBoards(const Output& out) {
    const BoardStyle styles[] = {
        // The default: warm honey-coloured beech seen from the player's chair.
        {"WOOD2.3DA.PNG", desk::BoardMarker::k3DA, Surface::Wood, QColor(238, 190, 116), QColor(172, 104, 44),
         QColor(58, 30, 12, 235), QColor(255, 236, 200, 110), 12, 11},
        // Rosewood, seen more steeply, with gold-filled lines.
        {"红木.3DC.PNG", desk::BoardMarker::k3DC, Surface::Wood, QColor(150, 70, 42), QColor(82, 30, 18),
         QColor(236, 196, 110, 240), QColor(40, 10, 4, 120), 10, 23},
        // Walnut with cream lines, a middle view.
        {"胡桃木.3DB.PNG", desk::BoardMarker::k3DB, Surface::Wood, QColor(164, 112, 70), QColor(96, 60, 34),
         QColor(246, 230, 190, 235), QColor(30, 16, 8, 110), 11, 71},
        // Bluestone from straight above.
        {"青石.PNG", desk::BoardMarker::kFlat, Surface::Stone, QColor(168, 182, 176), QColor(92, 108, 106),
         QColor(24, 30, 32, 230), QColor(235, 245, 240, 120), 0, 37},
        // Pale maple from straight above.
        {"枫木.PNG", desk::BoardMarker::kFlat, Surface::Wood, QColor(248, 224, 178), QColor(210, 160, 100),
         QColor(70, 36, 14, 235), QColor(255, 244, 220, 120), 0, 53},
    };
    for (const BoardStyle& s : styles) {
        const QImage texture = BoardTexture(s);
        SavePng(WarpBoard(s, texture, 1), out.boards() / s.file);
        SavePng(WarpBoard(s, texture, 2), FinerCopy(out.boards() / s.file));
    }
}

}  // namespace art
