/*
 * Measures the contrast between two colours and nudges one colour's HSL lightness until text and
 * box reach a wished ratio. Linear and RelativeLuminance turn a colour into luminance, and
 * ContrastRatio compares two luminances. Adjust, behind both ReadableInk and ReadableBox, walks
 * the moving colour lighter or darker with Shift while keeping its hue and saturation.
 * AverageColour gives the fixed colour when the background is a picture.
 */
#include "ui/readable.h"

#include <algorithm>
#include <cmath>

namespace desk::ui {

namespace {

// Turns one sRGB channel in 0..1 into linear light: a straight segment at or below 0.04045, the
// 2.4 power curve above it.
double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Moves a colour's lightness towards white (up) or black (down) in small steps until it reaches
// the contrast against `other`; false when even the end of the way does not.
bool Shift(QColor& colour, const QColor& other, double contrast, bool up) {
    QColor c = colour.toHsl();
    // There are 41 checks and at most 40 steps of 0.025, enough to cross the whole lightness
    // range. From lightness 0.5 going up, the end is reached after 20 steps and the loop breaks.
    for (int step = 0; step <= 40; ++step) {
        if (ContrastRatio(c, other) >= contrast) {
            colour = c.toRgb();
            return true;
        }
        const float l = c.lightnessF();
        if ((up && l >= 1.0f) || (!up && l <= 0.0f)) break;
        c.setHslF(c.hslHueF(), c.hslSaturationF(), std::clamp(l + (up ? 0.025f : -0.025f), 0.0f, 1.0f));
    }
    return false;
}

QColor Adjust(const QColor& moving, const QColor& fixed, double contrast) {
    if (ContrastRatio(moving, fixed) >= contrast) return moving;
    // Towards the end that stands out more from the fixed colour first.
    const bool up = ContrastRatio(Qt::white, fixed) >= ContrastRatio(Qt::black, fixed);
    QColor c = moving;
    if (Shift(c, fixed, contrast, up)) return c;
    c = moving;
    if (Shift(c, fixed, contrast, !up)) return c;
    return up ? QColor(Qt::white) : QColor(Qt::black);
}

}  // namespace

double RelativeLuminance(const QColor& colour) {
    const QColor c = colour.toRgb();
    return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableInk(const QColor& ink, const QColor& background, double contrast) {
    return Adjust(ink, background, contrast);
}

QColor ReadableBox(const QColor& box, const QColor& ink, double contrast) { return Adjust(box, ink, contrast); }

QColor AverageColour(const QImage& picture, const QRect& area) {
    const QRect r = area.intersected(picture.rect());
    if (r.isEmpty()) return Qt::white;
    double red = 0, green = 0, blue = 0;
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            red += c.redF();
            green += c.greenF();
            blue += c.blueF();
            ++n;
        }
    return QColor::fromRgbF(static_cast<float>(red / n), static_cast<float>(green / n), static_cast<float>(blue / n));
}

}  // namespace desk::ui
