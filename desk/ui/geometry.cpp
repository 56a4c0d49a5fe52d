/*
 * Works out where the 90 points of a board picture lie on screen and keeps board and piece
 * settings in INI files. 坐标设定 starts from a built-in table picked by MarkerOfBoardName. When the
 * board's INI file exists, it overrides 位置X, 位置Y, 保留高 and the ten rows, and row 11 is always
 * extrapolated. PointRectangle, PointOnScreen and HitTestSquare read a BoardOnScreen that points
 * at this geometry with a scale and piece offset. FitBoardScale picks that scale, and PlaceBoard
 * then sets 位置X and 位置Y from the same rectangles. The writers load the existing file first and
 * change only their own keys.
 */
#include "ui/geometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>
#include <vector>

#include "base/files.h"
#include "base/text.h"
#include "ui/geometry_ini.h"

namespace desk {
namespace {

// The read and write functions share these section names, so both address the same keys.
constexpr const char* kGeometrySection = "数据";
constexpr const char* kOffsetSection = "偏移";

// rows[0] here is row 1; BuiltInGeometry shifts the rows into BoardGeometry::rows[1..10]. 保留高 is
// not part of a table and starts at 0.
struct BuiltInTable {
    RowLine rows[10];
    int 位置X;
    int 位置Y;
    int 保留宽;
};

constexpr BuiltInTable k3DB = {{{85, 37, 41.5},
                                {82, 71, 42.25},
                                {79, 105, 43},
                                {75, 140, 44},
                                {71, 178, 45},
                                {68, 217, 45.75},
                                {64, 257, 46.75},
                                {59, 300, 47.875},
                                {55, 344, 49},
                                {50, 390, 50.125}},
                               40,
                               0,
                               180};
constexpr BuiltInTable k3DC = {{{103, 36, 36.875},
                                {100, 62, 37.625},
                                {96, 88, 38.625},
                                {91, 116, 39.875},
                                {87, 146, 40.875},
                                {83, 177, 42},
                                {78, 210, 43.25},
                                {72, 245, 44.5},
                                {67, 282, 45.875},
                                {61, 321, 47.375}},
                               25,
                               0,
                               130};
constexpr BuiltInTable k3DD = {{{108, 30, 34.5},
                                {103, 51, 35.75},
                                {99, 74, 36.875},
                                {93, 98, 38.25},
                                {87, 124, 39.875},
                                {81, 152, 41.25},
                                {75, 182, 42.75},
                                {66, 215, 44.875},
                                {59, 250, 46.75},
                                {51, 289, 48.75}},
                               20,
                               10,
                               150};
constexpr BuiltInTable k3DA = {{{64, 38, 46.625},
                                {62, 79, 47},
                                {60, 121, 47.5},
                                {58, 164, 48},
                                {56, 209, 48.5},
                                {54, 254, 49},
                                {52, 300, 49.625},
                                {50, 347, 50.125},
                                {48, 394, 50.625},
                                {46, 444, 51.125}},
                               50,
                               0,
                               200};

// The flat table is built once, on the first call. Row k has x 73, y 51 + 56(k - 1) and spacing
// 56, so row 1 is at y 51 and row 10 at y 555. This equals FallbackRow(k), because 51 + 56(k - 1)
// = 56k - 5.
const BuiltInTable& TableOf(BoardMarker marker) {
    static const BuiltInTable flat = [] {
        BuiltInTable t{};
        for (int k = 1; k <= 10; ++k) t.rows[k - 1] = {73, 51 + 56 * (k - 1), 56};
        t.位置X = 50;
        t.位置Y = 0;
        t.保留宽 = 180;
        return t;
    }();
    switch (marker) {
    case BoardMarker::k3DB: return k3DB;
    case BoardMarker::k3DC: return k3DC;
    case BoardMarker::k3DD: return k3DD;
    case BoardMarker::k3DA: return k3DA;
    case BoardMarker::kFlat: break;
    }
    return flat;
}

// A finite decimal number, blanks around it allowed; nothing otherwise.
std::optional<double> ParseNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // std::from_chars accepts no leading '+', so one is removed here. "+-5" still fails.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0;
    // Fixed format stops at an exponent, so "1e3" leaves "e3" unread and is rejected by the end
    // check below.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // Trailing text such as "12px", values out of double's range, and non-finite results all give
    // nothing.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// "x,y,spacing": exactly three numbers, coordinates within a sane pixel range.
std::optional<RowLine> ParseRow(std::string_view text) {
    // Splits at every comma. "1,2" gives two parts and "1,2,3," gives four (the last one empty),
    // and both are rejected below.
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (parts.size() != 3) return std::nullopt;
    std::optional<double> x = ParseNumber(parts[0]);
    std::optional<double> y = ParseNumber(parts[1]);
    std::optional<double> spacing = ParseNumber(parts[2]);
    // The limit of 1e6 keeps every value well inside the range RoundPixel and int handle.
    constexpr double kLimit = 1e6;
    if (!x || !y || !spacing || std::fabs(*x) > kLimit || std::fabs(*y) > kLimit || std::fabs(*spacing) > kLimit)
        return std::nullopt;
    // x and y are rounded, but spacing keeps its fraction: "64.4,38.6,46.625" becomes {64, 39,
    // 46.625}.
    return RowLine{RoundPixel(*x), RoundPixel(*y), *spacing};
}

// For example, RowKey(3) is "3数据".
std::string RowKey(int r) { return std::to_string(r) + "数据"; }

// Reuses a file whose name differs only in case, so a write does not create a second file beside
// it.
std::filesystem::path ExistingOrNewIni(const std::filesystem::path& folder, std::string_view imageName) {
    const std::string name = GeometryFileName(imageName);
    if (auto existing = FindFileIgnoringCase(folder, name)) return *existing;
    return folder / std::filesystem::path(name);
}

// Reads the INI file a write is about to change. A file that is there but cannot be read is not
// replaced: writing it from an empty document would lose every key it holds.
bool LoadForEdit(const std::filesystem::path& path, IniFile& ini) {
    std::error_code error;
    // A missing file starts an empty document. When the existence check itself fails, the function
    // returns false and nothing is written.
    if (!std::filesystem::exists(path, error)) {
        ini = IniFile();
        return !error;
    }
    const std::optional<std::string> bytes = base::ReadWholeFile(path);
    if (!bytes) return false;
    ini = IniFile::Parse(*bytes);
    return true;
}

}  // namespace

// The board name is upper-cased first, so ".3db." matches too. The marker needs a dot on both
// sides: "WOOD.3DB.PNG" gives k3DB, while "3DB.PNG" gives kFlat. ".3D." is tried last and also
// maps to k3DA.
BoardMarker MarkerOfBoardName(std::string_view boardName) {
    const std::string name = base::AsciiUpper(boardName);
    if (name.find(".3DB.") != std::string::npos) return BoardMarker::k3DB;
    if (name.find(".3DC.") != std::string::npos) return BoardMarker::k3DC;
    if (name.find(".3DD.") != std::string::npos) return BoardMarker::k3DD;
    if (name.find(".3DA.") != std::string::npos || name.find(".3D.") != std::string::npos) return BoardMarker::k3DA;
    return BoardMarker::kFlat;
}

// For example, FallbackRow(1) is {73, 51, 56} and FallbackRow(10) is {73, 555, 56}.
RowLine FallbackRow(int r) { return RowLine{73, 56 * r - 5, 56}; }

// Row 11 lies one step below row 10, at the same distance as row 9 to row 10. With y 394 and 444
// in rows 9 and 10, row 11 is at 2·444 - 394 = 494. PointRectangle uses the gap from row 10 to row
// 11 as the height of the bottom row.
void ExtrapolateRow11(BoardGeometry& geometry) {
    geometry.rows[11] =
        RowLine{geometry.rows[10].x, 2 * geometry.rows[10].y - geometry.rows[9].y, geometry.rows[10].spacing};
}

BoardGeometry BuiltInGeometry(BoardMarker marker, int imageWidth, int imageHeight) {
    const BuiltInTable& table = TableOf(marker);
    BoardGeometry g;
    g.imageWidth = imageWidth;
    g.imageHeight = imageHeight;
    g.位置X = table.位置X;
    g.位置Y = table.位置Y;
    g.保留宽 = table.保留宽;
    g.保留高 = 0;
    for (int r = 1; r <= 10; ++r) g.rows[r] = table.rows[r - 1];
    ExtrapolateRow11(g);
    return g;
}

// Always drops the last four characters: "WOOD.BMP" becomes "WOOD.INI". A name shorter than four
// characters is kept whole.
std::string GeometryFileName(std::string_view imageName) {
    std::string_view stem = imageName;
    if (stem.size() >= 4) stem.remove_suffix(4);
    return std::string(stem) + ".INI";
}

BoardGeometry 坐标设定(const std::filesystem::path& boardFolder, std::string_view boardName, int imageWidth,
                       int imageHeight) {
    // The upper-cased name picks the marker and forms the INI name; FindFileIgnoringCase then
    // matches the file in any case.
    const std::string name = base::AsciiUpper(boardName);
    BoardGeometry g = BuiltInGeometry(MarkerOfBoardName(name), imageWidth, imageHeight);
    const std::optional<std::filesystem::path> iniPath = FindFileIgnoringCase(boardFolder, GeometryFileName(name));
    // Without a file, the built-in geometry is returned unchanged, including its 保留宽.
    if (!iniPath) return g;

    // An unreadable file loads as empty, so 位置X and 位置Y become 0 and every row becomes
    // FallbackRow. 保留宽 is not read from the file; it keeps the table value.
    const IniFile ini = IniFile::Load(*iniPath);
    g.位置X = ini.Integer(kGeometrySection, "位置X", 0);
    g.位置Y = ini.Integer(kGeometrySection, "位置Y", 0);
    // With an image 400 high, a stored 保留高 of 900 becomes 400 and -900 becomes -400. The abs keeps
    // the range in order for a negative height.
    const int limit = std::abs(imageHeight);
    g.保留高 = std::clamp(ini.Integer(kGeometrySection, "保留高", 0), -limit, limit);
    for (int r = 1; r <= 10; ++r) {
        std::optional<RowLine> row;
        if (std::optional<std::string> text = ini.Value(kGeometrySection, RowKey(r))) row = ParseRow(*text);
        // A missing key and a malformed row both fall back to FallbackRow(r).
        g.rows[r] = row.value_or(FallbackRow(r));
    }
    ExtrapolateRow11(g);
    return g;
}

// std::to_chars without a precision writes the shortest text that reads back exactly: 46.625 gives
// "46.625" and 56.0 gives "56". If it fails, "0" is written.
std::string RowText(const RowLine& row) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, row.spacing);
    std::string spacing = error == std::errc() ? std::string(buffer, end) : std::string("0");
    return std::to_string(row.x) + "," + std::to_string(row.y) + "," + spacing;
}

// Only rows 1 to 10 are written, because row 11 is extrapolated again on every read.
bool WriteBoardGeometry(const std::filesystem::path& boardFolder, std::string_view boardName,
                        const BoardGeometry& geometry) {
    const std::filesystem::path path = ExistingOrNewIni(boardFolder, boardName);
    IniFile ini;
    if (!LoadForEdit(path, ini)) return false;
    ini.Set(kGeometrySection, "位置X", std::to_string(geometry.位置X));
    ini.Set(kGeometrySection, "位置Y", std::to_string(geometry.位置Y));
    ini.Set(kGeometrySection, "保留宽", std::to_string(geometry.保留宽));
    ini.Set(kGeometrySection, "保留高", std::to_string(geometry.保留高));
    for (int r = 1; r <= 10; ++r) ini.Set(kGeometrySection, RowKey(r), RowText(geometry.rows[r]));
    return ini.Save(path);
}

PieceOffset ReadPieceOffset(const std::filesystem::path& pieceFolder, std::string_view pieceName) {
    const std::optional<std::filesystem::path> path = FindFileIgnoringCase(pieceFolder, GeometryFileName(pieceName));
    // With no file, the offset is {0, 0}.
    if (!path) return {};
    const IniFile ini = IniFile::Load(*path);
    return PieceOffset{ini.Integer(kOffsetSection, "x", 0), ini.Integer(kOffsetSection, "y", 0)};
}

bool WritePieceOffset(const std::filesystem::path& pieceFolder, std::string_view pieceName, PieceOffset offset) {
    const std::filesystem::path path = ExistingOrNewIni(pieceFolder, pieceName);
    IniFile ini;
    if (!LoadForEdit(path, ini)) return false;
    ini.Set(kOffsetSection, "x", std::to_string(offset.x));
    ini.Set(kOffsetSection, "y", std::to_string(offset.y));
    return ini.Save(path);
}

// Example: image 500 high, picture 700 and 保留高 100 give 600 / 500 = 1.2. A picture 250 high would
// give 0.3, only 150 pixels, so the scale rises to 200 / 500 = 0.4. A height of zero or less
// returns 1, which avoids a division by zero.
double boardScale(const BoardGeometry& geometry, int pictureHeight, bool fixedOneToOne) {
    if (fixedOneToOne || geometry.imageHeight <= 0) return 1.0;
    const double height = geometry.imageHeight;
    double scale = (pictureHeight - geometry.保留高) / height;
    if (scale * height < 200) scale = 200 / height;
    return scale;
}

// NaN and infinities give 0, and the clamp to ±1e9 keeps the conversion to int in range.
int RoundPixel(double value) {
    if (!std::isfinite(value)) return 0;
    return int(std::clamp(std::nearbyint(value), -1e9, 1e9));
}

// The rectangle is centred on the point: its width is the row's spacing and its height is the gap
// to the next row. Row 10 therefore needs row 11. Example: at scale 1, row {73, 51, 56}, j 2 and
// 位置X 50, the point is at x 185 and left = 185 - 28 + 50 = 207.
PointRect PointRectangle(const BoardOnScreen& view, int r, int j) {
    const BoardGeometry& g = *view.geometry;
    const double s = view.scale;
    const double width = s * g.rows[r].spacing;                 // fx * pieceCell
    const double height = s * (g.rows[r + 1].y - g.rows[r].y);  // fy * pieceCell
    // The offset is in piece-image pixels, stretched like the piece itself.
    double shiftX = 0;
    double shiftY = 0;
    // A pieceCell of 0 means no strip size is known, so the offset is ignored and no division by
    // zero occurs. Example: cell 60, width 56 and offset 6 give a shift of 5.6 pixels.
    if (view.pieceCell > 0) {
        shiftX = width / view.pieceCell * view.pieceOffset.x;
        shiftY = height / view.pieceCell * view.pieceOffset.y;
    }
    PointRect rect;
    rect.left = RoundPixel(s * g.PointX(r, j) + shiftX - RoundPixel(width / 2) + g.位置X);
    rect.top = RoundPixel(s * g.PointY(r) + shiftY - RoundPixel(height / 2) + g.位置Y);
    rect.width = width;
    rect.height = height;
    return rect;
}

// Uses the same centre as PointRectangle but without rounding, so the arrows end at sub-pixel
// positions.
ScreenPosition PointOnScreen(const BoardOnScreen& view, int r, int j) {
    const BoardGeometry& g = *view.geometry;
    const double s = view.scale;
    ScreenPosition p{s * g.PointX(r, j) + g.位置X, s * g.PointY(r) + g.位置Y};
    if (view.pieceCell > 0) {
        p.x += s * g.rows[r].spacing / view.pieceCell * view.pieceOffset.x;
        p.y += s * (g.rows[r + 1].y - g.rows[r].y) / view.pieceCell * view.pieceOffset.y;
    }
    return p;
}

// Squares sit on a 16-wide layout where j 0..8 are files 3..11 and r 1..10 are rows 3..12. For
// example, r 1 and j 0 give 3 + 16·3 = 51; flipped, this is 254 - 51 = 203, which is file 11, row
// 12 (r 10, j 8).
Square SquareAtScreenPoint(int r, int j, bool flipped) {
    const Square square = (j + 3) + 16 * (r + 2);
    // Rotating by 180 degrees maps file x to 14 - x and row y to 15 - y.
    return flipped ? 254 - square : square;
}

// This is the inverse of SquareAtScreenPoint. For example, 51 gives x 3 and y 3, which is j 0 and
// r 1. Anything outside files 3..11 or rows 3..12 is rejected.
bool ScreenPointOfSquare(Square square, bool flipped, int& r, int& j) {
    if (square < 0 || square > 255) return false;
    if (flipped) square = 254 - square;
    const int x = square % 16;
    const int y = square / 16;
    if (x < 3 || x > 11 || y < 3 || y > 12) return false;
    j = x - 3;
    r = y - 2;
    return true;
}

// Scans rows from the top, then columns from the left, so where rectangles overlap the earlier one
// wins. Because Contains is strict, a pixel exactly on a rectangle's edge lies in no rectangle.
Square HitTestSquare(const BoardOnScreen& view, int px, int py) {
    for (int r = 1; r <= 10; ++r)
        for (int j = 0; j <= 8; ++j)
            if (PointRectangle(view, r, j).Contains(px, py)) return SquareAtScreenPoint(r, j, view.flipped);
    return 0;
}

// Example: at scale 1, an image 600 wide and a picture 800 wide keep 位置X within -300..500. The max
// keeps the range in order, so std::clamp always gets min <= max.
void ClampBoardPosition(BoardGeometry& geometry, double scale, int pictureWidth, int pictureHeight) {
    const double halfWidth = scale * geometry.imageWidth / 2;
    const double halfHeight = scale * geometry.imageHeight / 2;
    const int minX = RoundPixel(-halfWidth);
    const int maxX = std::max(minX, RoundPixel(pictureWidth - halfWidth));
    const int minY = RoundPixel(-halfHeight);
    const int maxY = std::max(minY, RoundPixel(pictureHeight - halfHeight));
    geometry.位置X = std::clamp(geometry.位置X, minX, maxX);
    geometry.位置Y = std::clamp(geometry.位置Y, minY, maxY);
}

// Tests only columns 0 and 8 of each row, which are the outermost points while the spacing is
// positive. The starting values of ±1e18 are replaced by the first rectangle.
PointSpan BoardPointSpan(const BoardOnScreen& view) {
    PointSpan span{1e18, -1e18};
    for (int r = 1; r <= 10; ++r)
        for (int j = 0; j <= 8; j += 8) {
            const PointRect rect = PointRectangle(view, r, j);
            span.left = std::min(span.left, double(rect.left));
            span.right = std::max(span.right, rect.left + rect.width);
        }
    return span;
}

namespace {

// Pixels kept free between the left column and the nearest point.
constexpr int kColumnGap = 2;

}  // namespace

double FitBoardScale(const BoardOnScreen& view, BoardArea area, bool fixedOneToOne) {
    const BoardGeometry& g = *view.geometry;
    const double scale = boardScale(g, area.pictureHeight, fixedOneToOne);
    if (fixedOneToOne || g.imageHeight <= 0) return scale;
    BoardOnScreen unit = view;
    unit.scale = 1;
    const PointSpan span = BoardPointSpan(unit);
    const double across = span.right - span.left;
    const double room = area.pictureWidth - area.clearLeft - 2 * kColumnGap - 2;  // 2: the rounding of the edges
    if (across <= 0 || scale * across <= room) return scale;
    return std::max(room / across, 200.0 / g.imageHeight);
}

// The order is: centre, clamp to the picture, pull back from the right edge, then push out of the
// left column. Centring example: clearLeft 200 gives left 202, and with picture 900 and a board
// 600 wide, 位置X = 202 + 49 = 251.
void PlaceBoard(BoardGeometry& geometry, const BoardOnScreen& view, BoardArea area, bool centred, bool keepInside) {
    const double s = view.scale;
    if (centred) {
        const int left = area.clearLeft + kColumnGap;
        geometry.位置X = left + RoundPixel((area.pictureWidth - left - s * geometry.imageWidth) / 2);
        geometry.位置Y = RoundPixel((area.pictureHeight - s * geometry.imageHeight) / 2);
    }
    ClampBoardPosition(geometry, s, area.pictureWidth, area.pictureHeight);
    // The board's own points decide its place, not where the pieces are shifted to on them.
    BoardOnScreen placed = view;
    placed.geometry = &geometry;
    placed.pieceOffset = {};
    const PointSpan span = BoardPointSpan(placed);
    // Past the right edge first, so that the column wins when both cannot hold.
    if (keepInside && span.right > area.pictureWidth) geometry.位置X -= int(std::ceil(span.right - area.pictureWidth));
    // The span is measured again because 位置X may just have changed. This step runs last, so it can
    // push the right edge back out.
    const double leftmost = BoardPointSpan(placed).left;
    if (leftmost < area.clearLeft + kColumnGap)
        geometry.位置X += int(std::ceil(area.clearLeft + kColumnGap - leftmost));
}

}  // namespace desk
