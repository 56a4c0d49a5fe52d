// Board geometry: built-in tables, the INI files with their fallbacks and clamps, the scale,
// the hit test and the position limits.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/gbk.h"
#include "testdata.h"
#include "ui/geometry.h"
#include "ui/geometry_ini.h"

namespace desk {
namespace {

using testsupport::ReadFileBytes;
using testsupport::ScratchDir;
using testsupport::WriteFileBytes;

// Text is converted to GBK before it is written, so the INI files here carry the same bytes that
// WriteBoardGeometry produces and that the reader expects.
void WriteGbk(const std::filesystem::path& path, const std::string& utf8) { WriteFileBytes(path, Utf8ToGbk(utf8)); }

// One expected result per board file name: its marker, rows 1, 10 and 11, and the built-in
// position and reserved width.
struct TableCase {
    const char* name;
    BoardMarker marker;
    RowLine row1, row10, row11;
    int x, y, reservedWidth;
};

// Row 11 is not stored in any table; its y is twice row 10's y minus row 9's, and its x and
// spacing are row 10's. For example, flat 555 + 56 = 611.
TEST(BuiltInGeometry, MarkerChoosesTableAndRow11IsExtrapolated) {
    const TableCase cases[] = {
        {"WOOD2.3DA.PNG", BoardMarker::k3DA, {64, 38, 46.625}, {46, 444, 51.125}, {46, 494, 51.125}, 50, 0, 200},
        {"wood.3d.png", BoardMarker::k3DA, {64, 38, 46.625}, {46, 444, 51.125}, {46, 494, 51.125}, 50, 0, 200},
        {"A.3DB.JPG", BoardMarker::k3DB, {85, 37, 41.5}, {50, 390, 50.125}, {50, 436, 50.125}, 40, 0, 180},
        // ".3DB." is looked for before ".3DC." whatever the order in the name.
        {"A.3DC.3DB.PNG", BoardMarker::k3DB, {85, 37, 41.5}, {50, 390, 50.125}, {50, 436, 50.125}, 40, 0, 180},
        {"红木.3dc.png", BoardMarker::k3DC, {103, 36, 36.875}, {61, 321, 47.375}, {61, 360, 47.375}, 25, 0, 130},
        {"B.3DD.GIF", BoardMarker::k3DD, {108, 30, 34.5}, {51, 289, 48.75}, {51, 328, 48.75}, 20, 10, 150},
        // ".3DA" without the closing dot, or an unknown marker, is a flat board.
        {"C.3DA", BoardMarker::kFlat, {73, 51, 56}, {73, 555, 56}, {73, 611, 56}, 50, 0, 180},
        {"青石.3DE.PNG", BoardMarker::kFlat, {73, 51, 56}, {73, 555, 56}, {73, 611, 56}, 50, 0, 180},
    };
    // The folder holds no INI files, so 坐标设定 has to fall back to the built-in table that the
    // marker selects.
    ScratchDir empty;
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Marker matching ignores case, and the table expects "wood.3d.png" to select 3DA as well.
        EXPECT_EQ(MarkerOfBoardName(c.name), c.marker);
        // The image size is only stored, never used to pick a table; 保留高 is 0 on every built-in
        // board.
        const BoardGeometry g = 坐标设定(empty.path(), c.name, 500, 480);
        EXPECT_EQ(g.rows[1], c.row1);
        EXPECT_EQ(g.rows[10], c.row10);
        EXPECT_EQ(g.rows[11], c.row11);
        EXPECT_EQ(g.位置X, c.x);
        EXPECT_EQ(g.位置Y, c.y);
        EXPECT_EQ(g.保留宽, c.reservedWidth);
        EXPECT_EQ(g.保留高, 0);
        EXPECT_EQ(g.imageWidth, 500);
        EXPECT_EQ(g.imageHeight, 480);
    }
    const BoardGeometry flat = BuiltInGeometry(BoardMarker::kFlat, 1, 1);
    // Flat rows are evenly spaced: row k sits at y = 51 + 56(k − 1), so row 10 is at 555.
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(flat.rows[k], (RowLine{73, 51 + 56 * (k - 1), 56}));
    const BoardGeometry b = BuiltInGeometry(BoardMarker::k3DB, 1, 1);
    // An interior row is checked as well, so the tables cannot match only at their end rows.
    EXPECT_EQ(b.rows[8], (RowLine{59, 300, 47.875}));
}

TEST(GeometryFile, WrittenInGbkAndReadBack) {
    ScratchDir dir;
    // Values are changed away from the 3DC table, including a negative position and a negative
    // reserved height, to show that signs survive writing.
    BoardGeometry g = BuiltInGeometry(BoardMarker::k3DC, 470, 390);
    g.位置X = -12;
    g.位置Y = 33;
    g.保留高 = -25;
    g.rows[4] = {91, 116, 39.875};
    // A spacing such as 43.1 has no exact binary value, so it checks that the written text reads
    // back equal.
    g.rows[7] = {78, 210, 43.1};
    // The INI name is the board name with its last extension replaced by ".INI".
    ASSERT_TRUE(WriteBoardGeometry(dir.path(), "红木.3DC.PNG", g));

    // The expected bytes show GBK text, CRLF line ends, the four position keys in this order, and
    // 保留宽 still at the 3DC table's 130.
    const std::string bytes = ReadFileBytes(dir / "红木.3DC.INI");
    EXPECT_NE(bytes.find(Utf8ToGbk("[数据]\r\n位置X=-12\r\n位置Y=33\r\n保留宽=130\r\n保留高=-25\r\n")),
              std::string::npos);
    EXPECT_NE(bytes.find(Utf8ToGbk("1数据=103,36,36.875\r\n")), std::string::npos);
    // Row 6 comes unchanged from the table, and a whole spacing is written without a decimal
    // point.
    EXPECT_NE(bytes.find(Utf8ToGbk("6数据=83,177,42\r\n")), std::string::npos);
    EXPECT_NE(bytes.find(Utf8ToGbk("7数据=78,210,43.1\r\n")), std::string::npos);
    // A successful write must leave no "<name>.INI.tmp" file beside the INI.
    EXPECT_FALSE(std::filesystem::exists(dir / "红木.3DC.INI.tmp"));

    const BoardGeometry back = 坐标设定(dir.path(), "红木.3DC.PNG", 470, 390);
    // Equality covers the whole geometry; row 11 also matches because rows 9 and 10 were left as
    // they were.
    EXPECT_EQ(back, g);
}

TEST(GeometryFile, DraggedBoardWithoutFileGetsOneThatIsUsedFromThenOn) {
    ScratchDir dir;
    // With no file, the 3DC built-in 位置X of 25 is used; once a file exists, its value replaces the
    // table's.
    BoardGeometry g = 坐标设定(dir.path(), "Z.3DC.PNG", 470, 390);
    EXPECT_EQ(g.位置X, 25);
    g.位置X += 40;  // the board was dragged
    ASSERT_TRUE(WriteBoardGeometry(dir.path(), "Z.3DC.PNG", g));
    EXPECT_EQ(坐标设定(dir.path(), "Z.3DC.PNG", 470, 390).位置X, 65);
}

TEST(GeometryFile, RowsThatAreNotThreeNumbersFallBackOneByOne) {
    ScratchDir dir;
    WriteGbk(dir / "P.INI",
             "; calibrated by hand\r\n"
             "[数据]\r\n"
             "位置X=17\r\n"
             "1数据=60,40,47.5\r\n"
             "2数据=62,79\r\n"          // two values
             "3数据=60,121,47.5,9\r\n"  // four values
             "4数据=a,b,c\r\n"          // not numbers
             "5数据= 56 , 209 , 48.5 \r\n"
             "6数据=54,254,inf\r\n"
             "7数据=\r\n"
             "9数据=48.6,394,50\r\n");  // 10数据 missing
    // "P.PNG" has no marker, so each missing or rejected row falls back to the flat table, and
    // absent keys read as 0.
    const BoardGeometry g = 坐标设定(dir.path(), "P.PNG", 500, 500);
    EXPECT_EQ(g.位置X, 17);
    EXPECT_EQ(g.位置Y, 0);
    EXPECT_EQ(g.保留高, 0);
    EXPECT_EQ(g.rows[1], (RowLine{60, 40, 47.5}));
    for (int r : {2, 3, 4, 6, 7, 8, 10}) {
        SCOPED_TRACE(r);
        // The flat fallback row r is {73, 56r − 5, 56}. Rows are rejected for having two values,
        // four values, non-numbers, an infinite spacing, an empty value or a missing key.
        EXPECT_EQ(g.rows[r], (RowLine{73, 56 * r - 5, 56}));
    }
    // Spaces around the values do not get a row rejected.
    EXPECT_EQ(g.rows[5], (RowLine{56, 209, 48.5}));
    // The x of 48.6 is expected as 49, so a fractional x is rounded rather than rejected.
    EXPECT_EQ(g.rows[9], (RowLine{49, 394, 50}));
    // Row 11 is extrapolated from whatever rows 9 and 10 ended up as: the file's 394 and the
    // fallback 555 give 2 × 555 − 394 = 716.
    EXPECT_EQ(g.rows[11], (RowLine{73, 2 * 555 - 394, 56}));
}

// 保留高 is held within ±image height (±480 here), so a huge number becomes 480.
TEST(GeometryFile, ReservedHeightIsClampedToImageHeight) {
    const struct {
        const char* value;
        int expected;
    } cases[] = {{"9999", 480}, {"-9999", -480}, {"480", 480},           {"-35", -35},
                 {"12px", 12},  {"abc", 0},      {"99999999999999", 480}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ScratchDir dir;
        WriteGbk(dir / "Q.3DA.INI", std::string("[数据]\r\n保留高=") + c.value + "\r\n");
        EXPECT_EQ(坐标设定(dir.path(), "Q.3DA.PNG", 500, 480).保留高, c.expected);
    }
}

TEST(GeometryFile, FoundIgnoringCaseAndOtherContentKept) {
    ScratchDir dir;
    // A file written on Windows by hand: lower-case name, other sections, spaced keys.
    WriteGbk(dir / "wood.3da.ini",
             "[说明]\r\nauthor=someone\r\n\r\n[数据]\r\n 位置x = 8\r\n位置Y=9\r\n\r\n[其他]\r\nk=v\r\n");
    // The file is found even though its name differs in case, and the key " 位置x " matches 位置X.
    BoardGeometry g = 坐标设定(dir.path(), "Wood.3DA.png", 500, 500);
    EXPECT_EQ(g.位置X, 8);
    EXPECT_EQ(g.位置Y, 9);
    // Because a file exists, rows fall back to FallbackRow, not to the 3DA table that the marker
    // names.
    EXPECT_EQ(g.rows[1], FallbackRow(1));  // a file without rows does not use the built-in table

    g.位置X = 100;
    ASSERT_TRUE(WriteBoardGeometry(dir.path(), "Wood.3DA.png", g));
    // Writing updates the existing lower-case file and does not create a second file spelled like
    // the board name.
    EXPECT_FALSE(std::filesystem::exists(dir / "Wood.3DA.INI"));
    const IniFile ini = IniFile::Load(dir / "wood.3da.ini");
    EXPECT_EQ(ini.Value("说明", "author"), "someone");
    EXPECT_EQ(ini.Value("其他", "k"), "v");
    // The other sections survive the rewrite, and the spaced key is replaced in place.
    EXPECT_EQ(ini.Value("数据", "位置X"), "100");
    EXPECT_EQ(ini.Value("数据", "10数据"), RowText(g.rows[10]));
    // The new keys stay inside their section.
    const std::string text = GbkToUtf8(ini.Serialize());
    // The appended row keys must land inside [数据], before the section that follows it.
    EXPECT_LT(text.find("10数据="), text.find("[其他]"));
}

TEST(GeometryFile, UnwritableFolderReportsFailure) {
    ScratchDir dir;
    // A folder that does not exist makes the write return false.
    EXPECT_FALSE(WriteBoardGeometry(dir / "missing", "A.PNG", BuiltInGeometry(BoardMarker::kFlat, 1, 1)));
}

TEST(PieceOffsetFile, ReadWithDefaultsAndWrittenBack) {
    ScratchDir dir;
    // With no file, both offsets are 0; with a file, a key that is missing also reads as 0.
    EXPECT_EQ(ReadPieceOffset(dir.path(), "木刻.PNG"), (PieceOffset{0, 0}));
    // The piece offset lives in the [偏移] section of an INI named after the piece image.
    WriteGbk(dir / "木刻.INI", "[偏移]\r\ny=-4\r\n");
    EXPECT_EQ(ReadPieceOffset(dir.path(), "木刻.PNG"), (PieceOffset{0, -4}));
    ASSERT_TRUE(WritePieceOffset(dir.path(), "木刻.PNG", {3, -30}));
    EXPECT_EQ(ReadPieceOffset(dir.path(), "木刻.PNG"), (PieceOffset{3, -30}));
}

// The scale is the window height minus 保留高, raised to at least 200, divided by the image height.
// With an image height of 500: 700 gives 1.4, 600 gives 1.2, 450 gives 0.9, and 150 becomes 200,
// giving 0.4.
TEST(BoardScale, FixedOrPictureHeightWithMinimum) {
    BoardGeometry g = BuiltInGeometry(BoardMarker::k3DA, 500, 500);
    // Passing true keeps the scale at 1.0 whatever the window height.
    EXPECT_DOUBLE_EQ(boardScale(g, 700, true), 1.0);
    EXPECT_DOUBLE_EQ(boardScale(g, 700, false), 1.4);
    g.保留高 = 100;
    EXPECT_DOUBLE_EQ(boardScale(g, 700, false), 1.2);
    g.保留高 = -50;
    EXPECT_DOUBLE_EQ(boardScale(g, 400, false), 0.9);
    g.保留高 = 0;
    EXPECT_DOUBLE_EQ(boardScale(g, 150, false), 0.4);  // raised to 200 pixels high
    EXPECT_DOUBLE_EQ(boardScale(g, 200, false), 0.4);
    // An image height of 0 gives 1.0, so no division by zero takes place.
    g.imageHeight = 0;  // no image: nothing to scale
    EXPECT_DOUBLE_EQ(boardScale(g, 400, false), 1.0);
}

// The screen pixel at which a point (with the piece offset) is drawn.
void PointPixel(const BoardOnScreen& v, int r, int j, int& px, int& py) {
    const BoardGeometry& g = *v.geometry;
    // The piece offset is given in piece-cell units; here it is stretched to this row's spacing
    // horizontally and to the row's height vertically.
    const double fx = v.scale * g.rows[r].spacing / v.pieceCell;
    // Row r + 1 is read, so for row 10 this uses the extrapolated row 11.
    const double fy = v.scale * (g.rows[r + 1].y - g.rows[r].y) / v.pieceCell;
    // 位置X is added after scaling, because the board position is in screen pixels.
    px = RoundPixel(v.scale * g.PointX(r, j) + fx * v.pieceOffset.x + g.位置X);
    py = RoundPixel(v.scale * g.PointY(r) + fy * v.pieceOffset.y + g.位置Y);
}

TEST(HitTest, EveryPointOfEveryBuiltInBoardMapsBackToItsSquare) {
    for (BoardMarker marker :
         {BoardMarker::k3DA, BoardMarker::k3DB, BoardMarker::k3DC, BoardMarker::k3DD, BoardMarker::kFlat}) {
        const BoardGeometry g = BuiltInGeometry(marker, 520, 520);
        for (double scale : {1.0, 0.73, 1.6})
            for (PieceOffset offset : {PieceOffset{0, 0}, PieceOffset{5, -7}})
                for (bool flipped : {false, true}) {
                    SCOPED_TRACE(testing::Message() << int(marker) << " scale " << scale << " offset " << offset.x
                                                    << " flipped " << flipped);
                    // The view holds the geometry, the scale, a piece cell of 60, the piece offset
                    // and whether the board is flipped.
                    const BoardOnScreen view{&g, scale, 60, offset, flipped};
                    for (int r = 1; r <= 10; ++r)
                        for (int j = 0; j <= 8; ++j) {
                            int px, py;
                            PointPixel(view, r, j, px, py);
                            // Squares are numbered on a 16-wide grid: column j + 3 and row r + 2,
                            // so r = 1, j = 0 gives 51. Flipping turns the board half round: 254 −
                            // 51 = 203.
                            const Square expected = flipped ? (11 - j) + 16 * (13 - r) : (j + 3) + 16 * (r + 2);
                            // The hit rectangle has to follow the piece offset, or a drawn piece
                            // would hit a neighbouring square.
                            ASSERT_EQ(HitTestSquare(view, px, py), expected) << r << "," << j;
                            // PointOnScreen gives the same place before rounding.
                            const ScreenPosition at = PointOnScreen(view, r, j);
                            EXPECT_EQ(RoundPixel(at.x), px);
                            EXPECT_EQ(RoundPixel(at.y), py);
                            int backR = 0, backJ = 0;
                            // ScreenPointOfSquare has to be the exact inverse for both
                            // orientations.
                            ASSERT_TRUE(ScreenPointOfSquare(expected, flipped, backR, backJ));
                            EXPECT_EQ(backR, r);
                            EXPECT_EQ(backJ, j);
                        }
                }
    }
}

TEST(HitTest, RectanglesFollowRowsAndBottomRowUsesRow11) {
    // A board whose rows get taller towards the bottom, and a last row whose cells reach to the
    // extrapolated row 11 (y 444 + 50 = 494).
    const BoardGeometry g = BuiltInGeometry(BoardMarker::k3DA, 500, 500);
    // At scale 1, with a cell of 50 and no offset, screen pixels equal board pixels plus 位置X.
    const BoardOnScreen view{&g, 1.0, 50, {}, false};
    // The bottom row's height is row 11's y minus row 10's: 494 − 444 = 50. Its top lies half of
    // that above the point.
    const PointRect bottom = PointRectangle(view, 10, 0);
    EXPECT_DOUBLE_EQ(bottom.height, 50);
    EXPECT_DOUBLE_EQ(bottom.width, 51.125);
    EXPECT_EQ(bottom.top, 444 - 25);
    EXPECT_EQ(bottom.left, 50 + 46 - 26);  // round(51.125 / 2) = 26
    // 位置X 50: the bottom-left point is at (96, 444).
    EXPECT_EQ(HitTestSquare(view, 96, 444 + 23), 3 + 16 * 12);
    // The cell spans y 419 to 469, so 470 is outside it.
    EXPECT_EQ(HitTestSquare(view, 96, 444 + 26), 0);
    // The open edges: the left and top borders themselves do not hit.
    EXPECT_EQ(HitTestSquare(view, bottom.left, 444), 0);
    EXPECT_EQ(HitTestSquare(view, bottom.left + 1, 444), 3 + 16 * 12);
    // The top row's cells are 41 high (79 - 38).
    EXPECT_DOUBLE_EQ(PointRectangle(view, 1, 4).height, 41);
    // A point outside every cell gives square 0.
    EXPECT_EQ(HitTestSquare(view, 0, 0), 0);
    EXPECT_EQ(HitTestSquare(view, 5000, 5000), 0);
}

TEST(HitTest, FlippedBoardShowsTheRotatedSquare) {
    // With screen row 1 and column 0 unflipped, the result is 3 + 16 × 3 = 51.
    EXPECT_EQ(SquareAtScreenPoint(1, 0, false), 3 + 16 * 3);   // a9 at the top left
    EXPECT_EQ(SquareAtScreenPoint(1, 0, true), 11 + 16 * 12);  // i0 when flipped
    EXPECT_EQ(SquareAtScreenPoint(10, 8, true), 3 + 16 * 3);
    // A flipped board shows square 254 − s in place of s.
    EXPECT_EQ(SquareAtScreenPoint(5, 2, true), 254 - SquareAtScreenPoint(5, 2, false));
    int r, j;
    // A square of 0, a column outside 3 to 11, or a row outside 3 to 12 has no screen point, and
    // false is returned.
    EXPECT_FALSE(ScreenPointOfSquare(0, false, r, j));
    EXPECT_FALSE(ScreenPointOfSquare(2 + 16 * 5, false, r, j));
    EXPECT_FALSE(ScreenPointOfSquare(12 + 16 * 5, true, r, j));
    EXPECT_FALSE(ScreenPointOfSquare(4 + 16 * 13, false, r, j));
}

// The position is held between −size/2 and picture − size/2 on each axis, where size is the scaled
// image size.
TEST(BoardPosition, HeldSoThatHalfTheBoardStaysInThePicture) {
    const struct {
        int x, y;
        double scale;
        int expectedX, expectedY;
    } cases[] = {
        {50, 0, 1.0, 50, 0},            // inside
        {-400, -400, 1.0, -250, -240},  // -w/2, -h/2
        {900, 900, 1.0, 550, 360},      // picture - w/2 (800 - 250), (600 - 240)
        {-400, 900, 0.5, -125, 480},    // scaled: 125 = 0.5 * 500 / 2; 600 - 120
    };
    for (const auto& c : cases) {
        BoardGeometry g = BuiltInGeometry(BoardMarker::kFlat, 500, 480);
        g.位置X = c.x;
        g.位置Y = c.y;
        // The picture here is 800 by 600.
        ClampBoardPosition(g, c.scale, 800, 600);
        EXPECT_EQ(g.位置X, c.expectedX) << c.x << "," << c.y << " at " << c.scale;
        EXPECT_EQ(g.位置Y, c.expectedY) << c.x << "," << c.y << " at " << c.scale;
    }
}

TEST(IniFile, WindowsProfileReadingRules) {
    const IniFile ini = IniFile::Parse(
        Utf8ToGbk("[数据]\r\n; 位置X=1\r\nA = 12abc\r\nB=-7\r\nC=x\r\nD=\r\n[Other]\r\nA=99\r\n[数据]\r\nE=5"));
    // Key matching ignores case and spaces, a number is read from the leading digits, and a
    // non-number or an empty value gives 0.
    EXPECT_EQ(ini.Integer("数据", "a", -1), 12);
    EXPECT_EQ(ini.Integer("数据", "B", -1), -7);
    EXPECT_EQ(ini.Integer("数据", "C", -1), 0);
    EXPECT_EQ(ini.Integer("数据", "D", -1), 0);
    EXPECT_EQ(ini.Integer("数据", "位置X", -1), -1);  // commented out
    EXPECT_EQ(ini.Integer("数据", "E", -1), 5);       // a section may come twice
    // Section names ignore case too, and a section that is missing gives the default.
    EXPECT_EQ(ini.Integer("other", "A", -1), 99);
    EXPECT_EQ(ini.Integer("none", "A", -1), -1);
    // Damaged bytes do not stop the reading.
    const IniFile damaged = IniFile::Parse(std::string("\xff\xfe\x00\x81[", 5) + Utf8ToGbk("\r\n[数据]\nX=3"));
    EXPECT_EQ(damaged.Integer("数据", "X", 0), 3);
}

}  // namespace
}  // namespace desk
