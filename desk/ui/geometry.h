#pragma once
// Where the 90 points of a board picture lie, and how a screen pixel maps to a point and back.
//
// A board picture may be flat or drawn in perspective, so its points are not on a regular
// grid: each of the ten horizontal lines has its own left point, height and spacing. The
// geometry comes from the board's INI file (section 数据) beside the image or, when there is
// none, from a built-in table chosen by a marker in the image's name (".3DA.", ".3DB." ...).
// Pieces are drawn into, and clicks are tested against, one rectangle per point whose size
// follows the spacing of its row and the distance to the next row.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/rules.h"

namespace desk {

// One horizontal line of the board: its first point (x, y) in image pixels and the distance
// between neighbouring points along it.
struct RowLine {
    int x = 0;
    int y = 0;
    double spacing = 0;
    bool operator==(const RowLine&) const = default;
};

struct BoardGeometry {
    int imageWidth = 0;  // board image, pixels
    int imageHeight = 0;
    int 位置X = 0;  // board position in the window picture
    int 位置Y = 0;
    int 保留宽 = 0;  // written to the INI file, never read back
    int 保留高 = 0;  // picture height kept free of the board (negative: board larger)
    // rows[1..10]: the horizontal lines from top to bottom; rows[11]: an extra line below the
    // last one, used only for the height of the bottom row's cells. rows[0] is unused.
    std::array<RowLine, 12> rows{};

    // Image pixel of the point on row r (1..10) and column j (0..8).
    double PointX(int r, int j) const { return rows[r].x + j * rows[r].spacing; }
    double PointY(int r) const { return rows[r].y; }
    bool operator==(const BoardGeometry&) const = default;
};

// The built-in geometries, picked by the first marker found in the upper-cased board name.
enum class BoardMarker { k3DB, k3DC, k3DD, k3DA, kFlat };

// Searches ".3DB.", ".3DC.", ".3DD.", ".3DA." or ".3D." in that order.
BoardMarker MarkerOfBoardName(std::string_view boardName);
// The built-in table of a marker with 保留高 0 and row 11 extrapolated.
BoardGeometry BuiltInGeometry(BoardMarker marker, int imageWidth, int imageHeight);
// The line used when an INI row is unusable: x 73, y 56 r - 5, spacing 56.
RowLine FallbackRow(int r);
// Row 11 = (x_10, 2 y_10 - y_9, spacing_10).
void ExtrapolateRow11(BoardGeometry& geometry);

// "WOOD2.3DA.PNG" -> "WOOD2.3DA.INI": the name without its four-character extension.
std::string GeometryFileName(std::string_view imageName);

// 坐标设定: the geometry of the board image `boardName` (file name inside boardFolder) of the
// given size. Uses the board's INI file when it exists (its name matched ignoring case, as on
// Windows), otherwise the built-in table of the name's marker. From the file: 位置X, 位置Y and
// 保留高 (default 0, 保留高 clamped to -imageHeight..imageHeight) and the rows "1数据" ..
// "10数据" as "x,y,spacing"; a row that is not three numbers gets FallbackRow.
BoardGeometry 坐标设定(const std::filesystem::path& boardFolder, std::string_view boardName, int imageWidth,
                       int imageHeight);

// Writes 位置X, 位置Y, 保留宽, 保留高 and the ten rows to the board's INI file (GBK, section
// 数据, spacing in its shortest decimal form), keeping anything else the file holds. The file is
// written under a temporary name and renamed over the old one. False when it cannot be written.
bool WriteBoardGeometry(const std::filesystem::path& boardFolder, std::string_view boardName,
                        const BoardGeometry& geometry);
// The text of one row key: "64,38,46.625".
std::string RowText(const RowLine& row);

// Piece image offset (section 偏移, keys x and y, default 0), in piece-image pixels.
struct PieceOffset {
    int x = 0;
    int y = 0;
    bool operator==(const PieceOffset&) const = default;
};
PieceOffset ReadPieceOffset(const std::filesystem::path& pieceFolder, std::string_view pieceName);
bool WritePieceOffset(const std::filesystem::path& pieceFolder, std::string_view pieceName, PieceOffset offset);

// boardScale: 1 when the board is fixed at 1:1; otherwise (pictureHeight - 保留高) /
// imageHeight, raised so that the board is at least 200 pixels high.
double boardScale(const BoardGeometry& geometry, int pictureHeight, bool fixedOneToOne);

// Round half to even, the rounding the window code uses for every pixel position.
int RoundPixel(double value);

// The rectangle of a point on screen: pieces are drawn into it and clicks tested against it.
// The hit test is open at all four sides.
struct PointRect {
    int left = 0;
    int top = 0;
    double width = 0;
    double height = 0;
    bool Contains(int px, int py) const { return left < px && px < left + width && top < py && py < top + height; }
};

// What the painter and the hit test share: the geometry at its current scale, the piece strip's
// cell size and offset.
struct BoardOnScreen {
    const BoardGeometry* geometry = nullptr;
    double scale = 1;
    int pieceCell = 0;  // side of one square cell of the piece strip (its height)
    PieceOffset pieceOffset;
    bool flipped = false;  // board drawn rotated by 180 degrees
};

// The rectangle of the point on row r (1..10, from the top of the picture) and column j (0..8).
PointRect PointRectangle(const BoardOnScreen& view, int r, int j);
// Where the point on row r, column j lies on screen, moved by the piece offset like the piece
// drawn on it (the middle of its piece; hint arrows start and end there).
struct ScreenPosition {
    double x = 0;
    double y = 0;
};
ScreenPosition PointOnScreen(const BoardOnScreen& view, int r, int j);
// The point on screen (row from the top, column from the left) that shows a square; false for a
// square off the board.
bool ScreenPointOfSquare(Square square, bool flipped, int& r, int& j);
// The square shown at row r, column j on screen.
Square SquareAtScreenPoint(int r, int j, bool flipped);
// The square whose rectangle holds the pixel, rows from the top and columns from the left, the
// first hit winning; 0 when no rectangle holds it.
Square HitTestSquare(const BoardOnScreen& view, int px, int py);

// Holds 位置X within -s*width/2 .. pictureWidth - s*width/2 and 位置Y likewise, so at least half
// the board stays in the picture.
void ClampBoardPosition(BoardGeometry& geometry, double scale, int pictureWidth, int pictureHeight);

// The horizontal reach of the 90 point rectangles: the left edge of the leftmost and the right
// edge of the rightmost, in picture pixels at the view's scale and 位置X.
struct PointSpan {
    double left = 0;
    double right = 0;
};
PointSpan BoardPointSpan(const BoardOnScreen& view);

// Where the board may put its points: the picture minus a column at its left edge that the
// player panel and the function buttons keep (`clearLeft` pixels wide).
struct BoardArea {
    int clearLeft = 0;
    int pictureWidth = 0;
    int pictureHeight = 0;
};
// boardScale, lowered (unless the board is fixed at 1:1) so that the points fit across the
// area; never below the 200-pixel board boardScale keeps.
double FitBoardScale(const BoardOnScreen& view, BoardArea area, bool fixedOneToOne);
// ClampBoardPosition, then 位置X moved so that no point lies in the left column. With
// `keepInside` (after the picture changed size) the points past the right edge are first brought
// back where the width allows. With `centred` the board image is first placed in the middle of
// the area right of the column (the points still kept clear of it).
void PlaceBoard(BoardGeometry& geometry, const BoardOnScreen& view, BoardArea area, bool centred,
                bool keepInside = false);

}  // namespace desk
