/*
 * Loads the fixed interface images and draws parts of them in window pixels, scaling every source
 * rectangle by the image's device pixel ratio so artwork at a finer ratio lands where the plain
 * copy would. The frame, blend and background helpers all go through DrawImagePart. Fonts are
 * chosen from lists of installed families, each list searched once.
 */
#include "ui/paint_common.h"

#include <cmath>

#include <QFontDatabase>
#include <QStringList>

#include "ui/image.h"

namespace desk::ui {

FixedImages LoadFixedImages(const std::filesystem::path& imageFolder) {
    FixedImages images;
    images.dots = LoadArtwork(imageFolder / "标点.png");
    images.frame = LoadArtwork(imageFolder / "框架.png");
    // The start page's tiles are drawn at the size of the page: the finer copy always.
    images.functions = LoadArtwork(imageFolder / "功能.png", true);
    images.icons = LoadArtwork(imageFolder / "图标.png");
    images.buttons = LoadArtwork(imageFolder / "按钮.png");
    images.glow = LoadArtwork(imageFolder / "选中.png");
    images.mainButtons = LoadArtwork(imageFolder / "主功能.png");
    return images;
}

// The device-independent size is the pixel size divided by the ratio: a 200 x 200 image at ratio 2
// gives 100 x 100.
QSize WindowSize(const QImage& image) { return image.deviceIndependentSize().toSize(); }
QRect WindowRect(const QImage& image) { return QRect(QPoint(0, 0), WindowSize(image)); }

// Source (10, 0, 23, 10) at ratio 2 is read from device pixels (20, 0, 46, 20).
void DrawImagePart(QPainter& p, const QRectF& target, const QImage& image, const QRectF& source) {
    const double ratio = image.devicePixelRatio();
    p.drawImage(target, image,
                QRectF(source.x() * ratio, source.y() * ratio, source.width() * ratio, source.height() * ratio));
}

// Clipping keeps the offset: a source starting at x -5 draws its part 5 pixels right of `at`.
void DrawImagePart(QPainter& p, QPointF at, const QImage& image, const QRectF& source) {
    // Only the part the image has is drawn, where it would lie.
    const QRectF part = source.intersected(QRectF(WindowRect(image)));
    if (part.isEmpty()) return;
    DrawImagePart(p, QRectF(at + (part.topLeft() - source.topLeft()), part.size()), image, part);
}

void CopyBack(QPainter& p, const QImage& saved, const QRect& rect) {
    const QRect r = rect.intersected(WindowRect(saved));
    if (!r.isEmpty()) DrawImagePart(p, QPointF(r.topLeft()), saved, QRectF(r));
}

// The right and bottom corners are cut down when the image is narrower or shorter than 43, e.g. 40
// wide gives rw 7, stretched to 10. Below 20 pixels the middles are skipped and the corners
// overlap.
void DrawFrame(QPainter& p, const QImage& frame, const QRect& rect) {
    if (frame.isNull() || rect.width() <= 0 || rect.height() <= 0) return;
    constexpr int c = 10;  // corner size
    constexpr int s = 33;  // where the right and bottom corners start in the source
    const QSize size = WindowSize(frame);
    const int fw = size.width(), fh = size.height();
    const int sw = s - c;  // source width of the stretched middle (10..33)
    const int x0 = rect.left(), y0 = rect.top();
    const int x1 = rect.left() + rect.width() - c, y1 = rect.top() + rect.height() - c;
    const int mw = rect.width() - 2 * c, mh = rect.height() - 2 * c;
    const int rw = std::min(c, fw - s), rh = std::min(c, fh - s);
    // Corners.
    DrawImagePart(p, QRect(x0, y0, c, c), frame, QRect(0, 0, c, c));
    DrawImagePart(p, QRect(x1, y0, c, c), frame, QRect(s, 0, rw, c));
    DrawImagePart(p, QRect(x0, y1, c, c), frame, QRect(0, s, c, rh));
    DrawImagePart(p, QRect(x1, y1, c, c), frame, QRect(s, s, rw, rh));
    if (mw > 0) {
        DrawImagePart(p, QRect(x0 + c, y0, mw, c), frame, QRect(c, 0, sw, c));
        DrawImagePart(p, QRect(x0 + c, y1, mw, c), frame, QRect(c, s, sw, rh));
    }
    if (mh > 0) {
        DrawImagePart(p, QRect(x0, y0 + c, c, mh), frame, QRect(0, c, c, sw));
        DrawImagePart(p, QRect(x1, y0 + c, c, mh), frame, QRect(s, c, rw, sw));
    }
    if (mw > 0 && mh > 0) DrawImagePart(p, QRect(x0 + c, y0 + c, mw, mh), frame, QRect(c, c, sw, sw));
}

// Strength 40 gives alpha 255 - 102 = 153. The painter's state is saved and restored so the
// opacity and mode do not reach the caller's later drawing.
void BlendOver(QPainter& p, const QImage& saved, const QRect& rect, int strength) {
    if (saved.isNull()) return;
    const QRect r = rect.intersected(WindowRect(saved));
    if (r.isEmpty()) return;
    const int alpha = static_cast<int>(std::lround(255 - 2.55 * strength));
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setOpacity(alpha / 255.0);
    DrawImagePart(p, QRectF(r), saved, QRectF(r));
    p.restore();
}

namespace {

// The first wanted family installed, matched without case; empty when none, and FaceFont then
// keeps Qt's default family.
QString PickFamily(const QStringList& wanted) {
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : wanted)
        if (installed.contains(family, Qt::CaseInsensitive)) return family;
    return {};
}

// The statics are filled on the first call only; any kind other than Song or Hei gets the Arial
// list.
const QString& Family(FaceKind kind) {
    static const QString song = PickFamily({"SimSun", "Noto Serif CJK SC", "Source Han Serif SC", "AR PL UMing CN",
                                            "Noto Sans CJK SC", "WenQuanYi Zen Hei", "DejaVu Serif"});
    static const QString hei = PickFamily({"SimHei", "Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Zen Hei",
                                           "Noto Sans Mono CJK SC", "DejaVu Sans"});
    static const QString arial = PickFamily({"Arial", "Liberation Sans", "DejaVu Sans", "Noto Sans"});
    return kind == FaceKind::Song ? song : kind == FaceKind::Hei ? hei : arial;
}

}  // namespace

// 9 points gives lround(12.0) = 12 pixels; never below 1.
QFont FaceFont(FaceKind kind, double pointSize, bool bold) {
    QFont font;
    const QString& family = Family(kind);
    if (!family.isEmpty()) font.setFamily(family);
    // The pixel placements assume 96 dots per inch: a point is 4/3 pixel.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pointSize * 4.0 / 3.0))));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Buttons are 25 pixels square, 28 pixels above the bottom; the lefts leave wider gaps after the
// second and fourth. k = 2 at height 300 gives (61, 272, 25, 25).
QRect NavigationButtonRect(QSize panelSize, int k) {
    static constexpr int kLeft[6] = {0, 25, 55, 80, 112, 144};
    return QRect(6 + kLeft[k], panelSize.height() - 28, 25, 25);
}

// With a background image, the panel's rectangle at panelInBackground is cut from it; any part
// outside the image is left undrawn. Each button's state, clamped to 0..2, picks the row 25 *
// state and k picks the column 25 * k of 按钮.png.
void 部件画背景(QPainter& p, QSize panelSize, const QImage& background, QPoint panelInBackground,
                const FixedImages& images, bool navigationButtons, const int* buttonStates) {
    const QRect area(QPoint(0, 0), panelSize);
    if (background.isNull()) p.fillRect(area, QColor(236, 226, 204));
    else DrawImagePart(p, QPointF(0, 0), background, QRectF(QRect(panelInBackground, panelSize)));
    DrawFrame(p, images.frame, area);
    if (!navigationButtons || images.buttons.isNull()) return;
    for (int k = 0; k < 6; ++k) {
        const int state = buttonStates ? std::clamp(buttonStates[k], 0, 2) : 0;
        DrawImagePart(p, NavigationButtonRect(panelSize, k), images.buttons, QRect(25 * k, 25 * state, 25, 25));
    }
}

// (1.5, 2.5, 3, 3) aligns to (1, 2, 4, 4) and with margin 1 becomes (0, 1, 6, 6).
QRect OuterRect(const QRectF& r, int margin) { return r.toAlignedRect().adjusted(-margin, -margin, margin, margin); }

}  // namespace desk::ui
