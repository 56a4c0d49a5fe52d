#pragma once
// Text colours that stay readable: the contrast of two colours (as the web's accessibility
// guidelines measure it, 1 to 21) and the nearest colour to a wished one that reaches a
// contrast, for text on a painted box or on whatever background lies under a panel.
#include <QColor>
#include <QImage>
#include <QRect>

namespace desk::ui {

// The contrast the panels ask of their text (normal-size text of the guidelines).
inline constexpr double kReadableContrast = 4.5;

double RelativeLuminance(const QColor& colour);
double ContrastRatio(const QColor& a, const QColor& b);
// `ink` when it stands out enough from `background`; else `ink` made lighter or darker (its
// hue kept), whichever reaches the contrast, so dark skins get light text.
QColor ReadableInk(const QColor& ink, const QColor& background, double contrast = kReadableContrast);
// A box colour for `ink`: `box` made darker or lighter until the ink reads on it.
QColor ReadableBox(const QColor& box, const QColor& ink, double contrast = kReadableContrast);
// The average colour of a part of a picture (clipped to it); white for an empty part.
QColor AverageColour(const QImage& picture, const QRect& area);

}  // namespace desk::ui
