#pragma once
// Drawing helpers shared by the board picture and the panels of the main window: the fixed
// interface images, the nine-slice frame, blending a saved picture back over new drawing,
// the fonts standing in for 宋体, 黑体 and Arial, and 部件画背景.
#include <filesystem>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>

#include "app/interfaces.h"

namespace desk::ui {

// The fixed images of the picture folder.
struct FixedImages {
    QImage dots;         // 标点.png: the dot under a coordinate label
    QImage frame;        // 框架.png: nine-slice frame
    QImage functions;    // 功能.png: the start page's tiles (540 x 340)
    QImage icons;        // 图标.png: human icon, computer icon, side-to-move marker
    QImage buttons;      // 按钮.png: six navigation buttons x normal/hovered/pressed, 25 x 25
    QImage glow;         // 选中.png: 200 x 200 glow under the lifted piece
    QImage mainButtons;  // 主功能.png: 65 x 23 function-button faces in four looks
};
// Loads the seven images from the picture folder (a missing one stays null and draws nothing),
// each from its finer copy where the folder has one and the screen wants it (see LoadArtwork).
FixedImages LoadFixedImages(const std::filesystem::path& imageFolder);

// Images may carry more pixels than they cover on the window (a device pixel ratio above 1):
// these take sizes and parts of an image in window pixels whatever its ratio.
QSize WindowSize(const QImage& image);
QRect WindowRect(const QImage& image);
// Draws the part `source` of an image into `target`, or at `at` at its own size.
void DrawImagePart(QPainter& p, const QRectF& target, const QImage& image, const QRectF& source);
void DrawImagePart(QPainter& p, QPointF at, const QImage& image, const QRectF& source);
// Copies the part `rect` of a saved picture of the same window size back at the same place.
void CopyBack(QPainter& p, const QImage& saved, const QRect& rect);

inline QColor ToQColor(Rgb rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// The nine-slice frame of 框架.png around rect: 10-pixel corners taken at source (0,0), (33,0),
// (0,33) and (33,33), edges and centre stretched.
void DrawFrame(QPainter& p, const QImage& frame, const QRect& rect);

// Blending with strength a (per cent): the saved picture is laid over the new drawing inside
// rect with constant alpha round(255 - 2.55 a), so the new drawing keeps a per cent of its
// strength.
void BlendOver(QPainter& p, const QImage& saved, const QRect& rect, int strength);
// The whole pixels covering r, widened by margin on every side.
QRect OuterRect(const QRectF& r, int margin = 1);

// Faces for the fonts the windows were designed with: a Song face for 宋体, a Hei face for 黑体
// and a Latin sans for Arial, each the nearest one installed. Size in points.
enum class FaceKind { Song, Hei, Arial };
QFont FaceFont(FaceKind kind, double pointSize, bool bold = false);

// 部件画背景: the window background under the panel (background is the window background image,
// panelRect the panel's place in it) and the 框架.png frame around the whole panel area.
// With navigationButtons the six buttons of 按钮.png are drawn along the bottom strip; state
// per button: 0 normal, 1 hovered, 2 pressed.
void 部件画背景(QPainter& p, QSize panelSize, const QImage& background, QPoint panelInBackground,
                const FixedImages& images, bool navigationButtons = false, const int* buttonStates = nullptr);
// Where navigation button k (0..5) of a move list panel of the given size is drawn.
QRect NavigationButtonRect(QSize panelSize, int k);

}  // namespace desk::ui
