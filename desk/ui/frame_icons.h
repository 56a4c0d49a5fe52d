#pragma once
// The artwork of the drawn frame, painted by code in one style: ink-brown outlines on warm
// parchment with vermilion, jade and gold accents, the palette of the interface images.
#include <QColor>
#include <QPainter>
#include <QRect>
#include <QString>

namespace desk::ui::frameart {

inline const QColor kInk(70, 42, 20);
inline const QColor kVermilion(196, 58, 34);
inline const QColor kJade(62, 138, 112);
inline const QColor kGold(214, 166, 72);
inline const QColor kCream(255, 249, 236);
inline const QColor kParchmentLight(252, 246, 233);
inline const QColor kParchmentDark(234, 219, 190);
inline const QColor kRule(196, 166, 124);

// x and width of toolbar command index (0..15) within the strip, and the strip's size.
struct CommandPlace {
    int x;
    int width;
};
CommandPlace ToolbarPlace(int index);
constexpr int kToolbarWidth = 602;

// The short label drawn beside the icon of the wide commands (empty for icon-only ones).
QString ToolbarLabel(int index);

// Draws command index into its cell (icon, and label for the wide ones).
void DrawToolbarCommand(QPainter& p, int index, const QRect& cell);

// Caption glyphs, centred in rect, in colour.
enum class Glyph { Minimise, Maximise, Restore, Close, Pin, Pinned };
void DrawGlyph(QPainter& p, Glyph glyph, const QRectF& rect, const QColor& colour);

// The main-menu emblem: a small red-sided piece with a drop-down mark.
void DrawEmblem(QPainter& p, const QRectF& rect, bool highlighted);

}  // namespace desk::ui::frameart
