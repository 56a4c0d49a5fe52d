#pragma once
// Mouse handling on the board picture: picking up and dropping pieces, the player panel at the
// left edge (the two player icons hand a colour to an engine or take it back, the level labels
// open the engine level dialog), the six function buttons, dragging the board image and the
// right button. The event handlers are BoardWidget's (board_input.cpp); this header holds the
// zone tests they share with the painting.
#include <QPoint>

namespace desk::ui {

// The player-panel zone under a pixel of the board picture: kHoverTopIcon (x 9..60, y below
// 60), kHoverBottomIcon (x 9..60, y 130..190), kHoverTopLevel (x 9..93, y 84..100),
// kHoverBottomLevel (x 9..93, y 214..230), else kHoverNone.
int PanelZone(QPoint p);
// The function button (0..5) under a pixel of a picture of the given height: x_n <= x < x_n + 61
// and y_n < y < y_n + 23 with (x_n, y_n) the button's place (FunctionButtonRects; while the
// picture is tall enough x_n = 0, y_n = height - 170 + 28 n); -1 for none.
int FunctionButtonZone(QPoint p, int pictureHeight);

}  // namespace desk::ui
