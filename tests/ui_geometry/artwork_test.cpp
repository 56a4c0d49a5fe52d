// The artwork the build lays into the program folder: the boards fit their built-in geometry,
// the piece strips and interface images have the cells the painting code cuts out, and every
// sound cue exists.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <QImage>

#include <gtest/gtest.h>

#include "testdata.h"
#include "ui/geometry.h"
#include "ui/image.h"

namespace desk {
namespace {

using testsupport::ProgramDir;

std::filesystem::path Images() { return ProgramDir() / "图像"; }

const char* const kBoards[] = {"WOOD2.3DA.PNG", "红木.3DC.PNG", "胡桃木.3DB.PNG", "青石.PNG", "枫木.PNG"};
const char* const kPieceSets[] = {"3D白玉.PNJ", "木刻.PNG"};

int Luminance(QRgb c) { return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000; }

// Image position of a point moved by (du, dv) point spacings, following the rows' geometry.
QPointF Between(const BoardGeometry& g, int r, int j, double du, double dv) {
    const int other = dv < 0 ? r - 1 : r + 1;
    const double t = std::fabs(dv);
    const RowLine& a = g.rows[r];
    const RowLine& b = g.rows[other];
    const double x = a.x + (b.x - a.x) * t, y = a.y + (b.y - a.y) * t;
    const double spacing = a.spacing + (b.spacing - a.spacing) * t;
    return QPointF(x + (j + du) * spacing, y);
}

TEST(ShippedBoards, PickedGeometriesIncludeTheDefaultAFlatAndAnotherPerspective) {
    std::map<BoardMarker, int> markers;
    for (const char* name : kBoards) markers[MarkerOfBoardName(name)]++;
    EXPECT_EQ(MarkerOfBoardName("WOOD2.3DA.PNG"), BoardMarker::k3DA);
    EXPECT_GE(markers[BoardMarker::kFlat], 1);
    EXPECT_GE(markers[BoardMarker::k3DB] + markers[BoardMarker::k3DC], 1);
    EXPECT_GE(ListImageFiles(Images() / "棋盘", kBoardImageExtensions).size(), std::size(kBoards));
}

TEST(ShippedBoards, LinesCrossAtEveryPointOfTheBuiltInGeometry) {
    for (const char* name : kBoards) {
        SCOPED_TRACE(name);
        const QImage image = LoadImageFile(Images() / "棋盘" / name);
        ASSERT_FALSE(image.isNull());
        const BoardGeometry g = BuiltInGeometry(MarkerOfBoardName(name), image.width(), image.height());
        // The whole board, with its border, lies inside the image.
        EXPECT_GT(g.rows[1].y - 0.5 * (g.rows[2].y - g.rows[1].y), 0);
        EXPECT_LT(g.rows[10].y + 0.5 * (g.rows[11].y - g.rows[10].y), image.height());
        EXPECT_LT(g.PointX(10, 8) + 0.5 * g.rows[10].spacing, image.width());
        for (int r = 1; r <= 10; ++r)
            for (int j = 0; j <= 8; ++j) {
                auto at = [&](const QPointF& q) { return image.pixel(RoundPixel(q.x()), RoundPixel(q.y())); };
                const bool up = r == 10 || r == 5;  // the river or the edge lies below
                // A spot inside the neighbouring cell, clear of lines, marks and river text.
                const QRgb surface = at(Between(g, r, j, j == 8 ? -0.4 : 0.4, up ? -0.25 : 0.25));
                // The point itself, and a little way along both lines that cross there.
                const QRgb point = at(Between(g, r, j, 0, 0));
                const QRgb vertical = at(Between(g, r, j, 0, up ? -0.12 : 0.12));
                const QRgb horizontal = at(Between(g, r, j, j == 0 ? 0.12 : -0.12, 0));
                EXPECT_EQ(qAlpha(point), 255) << r << "," << j;
                for (QRgb line : {point, vertical, horizontal})
                    EXPECT_GT(std::abs(Luminance(line) - Luminance(surface)), 30)
                        << "no line at row " << r << " column " << j;
            }
    }
}

TEST(ShippedBoards, EveryPointMapsBackToItsSquareAtTypicalScales) {
    for (const char* name : kBoards) {
        const QImage image = LoadImageFile(Images() / "棋盘" / name);
        ASSERT_FALSE(image.isNull()) << name;
        const BoardGeometry g = BuiltInGeometry(MarkerOfBoardName(name), image.width(), image.height());
        for (int pictureHeight : {image.height(), 420, 760})
            for (bool flipped : {false, true}) {
                const BoardOnScreen view{&g, boardScale(g, pictureHeight, false), 64, {}, flipped};
                for (int r = 1; r <= 10; ++r)
                    for (int j = 0; j <= 8; ++j) {
                        const int px = RoundPixel(view.scale * g.PointX(r, j) + g.位置X);
                        const int py = RoundPixel(view.scale * g.PointY(r) + g.位置Y);
                        ASSERT_EQ(HitTestSquare(view, px, py), SquareAtScreenPoint(r, j, flipped))
                            << name << " height " << pictureHeight << " row " << r << " column " << j;
                    }
            }
    }
}

TEST(ShippedPieces, StripsOfSixteenRoundCells) {
    for (const char* name : kPieceSets) {
        SCOPED_TRACE(name);
        const std::filesystem::path path = Images() / "棋子" / name;
        const QImage strip = LoadImageFile(path);
        ASSERT_FALSE(strip.isNull());
        const int cell = strip.height();
        ASSERT_GE(cell, 40);
        EXPECT_EQ(strip.width(), kPieceStripCells * cell);
        for (int c = 0; c < 14; ++c) {
            const int x0 = c * cell;
            EXPECT_EQ(qAlpha(strip.pixel(x0 + cell / 2, cell / 2)), 255) << c;  // solid piece
            EXPECT_LT(qAlpha(strip.pixel(x0 + 1, 1)), 40) << c;                 // round: corners clear
            // Each piece cell carries its own character.
            for (int d = 0; d < c; ++d)
                EXPECT_NE(strip.copy(x0, 0, cell, cell), strip.copy(d * cell, 0, cell, cell)) << c << " vs " << d;
        }
        // Destination marker: brackets in the corners, the middle left clear for the piece.
        const int dest = kDestinationMarkerCell * cell;
        EXPECT_GT(qAlpha(strip.pixel(dest + cell / 10, cell / 10)), 100);
        EXPECT_EQ(qAlpha(strip.pixel(dest + cell / 2, cell / 2)), 0);
        // Origin marker: a ring with a dot on the point.
        const int origin = kOriginMarkerCell * cell;
        EXPECT_GT(qAlpha(strip.pixel(origin + cell / 2, cell / 2)), 100);
        EXPECT_EQ(qAlpha(strip.pixel(origin + 1, 1)), 0);
    }
}

TEST(ShippedPieces, PnjFileIsNotAPlainPng) {
    const std::string bytes = testsupport::ReadFileBytes(Images() / "棋子" / "3D白玉.PNJ");
    ASSERT_GT(bytes.size(), 16u);
    EXPECT_NE(std::memcmp(bytes.data(), kPngHead, 8), 0);
    QImage direct;
    EXPECT_FALSE(direct.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size())));
}

struct FixedImage {
    const char* name;
    int width, height;
};

TEST(ShippedInterfaceImages, SizesAndCells) {
    const FixedImage images[] = {{"标点.png", 30, 30},  {"框架.png", 43, 43},  {"功能.png", 540, 340},
                                 {"图标.png", 151, 60}, {"按钮.png", 150, 75}, {"选中.png", 200, 200},
                                 {"主功能.png", 65, 92}};
    std::map<std::string, QImage> loaded;
    for (const FixedImage& f : images) {
        const QImage image = LoadImageFile(Images() / f.name);
        ASSERT_FALSE(image.isNull()) << f.name;
        EXPECT_EQ(image.size(), QSize(f.width, f.height)) << f.name;
        loaded[f.name] = image.convertToFormat(QImage::Format_ARGB32);
    }

    // Nine-slice frame: the stretched middle is the same all along.
    const QImage& frame = loaded["框架.png"];
    for (int i = 10; i < 33; ++i)
        for (int k = 0; k < 43; ++k) {
            ASSERT_EQ(frame.pixel(i, k), frame.pixel(20, k)) << i << "," << k;
            ASSERT_EQ(frame.pixel(k, i), frame.pixel(k, 20)) << k << "," << i;
        }

    // Start page: tiles inside their ranges; the lines for the hover texts stay clear.
    const QImage& tiles = loaded["功能.png"];
    const int ranges[6][4] = {{25, 190, 36, 163},  {201, 367, 36, 163},  {378, 538, 36, 163},
                              {25, 190, 209, 335}, {201, 367, 209, 335}, {378, 538, 209, 335}};
    auto opaqueIn = [](const QImage& image, int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += qAlpha(image.pixel(x, y)) > 0;
        return n;
    };
    for (const auto& t : ranges) EXPECT_GT(opaqueIn(tiles, t[0], t[1], t[2], t[3]), 2000) << t[0] << "," << t[2];
    EXPECT_EQ(opaqueIn(tiles, 0, 539, 0, 35), 0);
    EXPECT_EQ(opaqueIn(tiles, 0, 539, 164, 208), 0);

    // Player icons at their source rectangles; the dial is centred where the hand turns.
    const QImage& icons = loaded["图标.png"];
    EXPECT_GT(opaqueIn(icons, 0, 46, 0, 59), 1000);
    EXPECT_GT(opaqueIn(icons, 50, 99, 0, 59), 1000);
    EXPECT_GT(opaqueIn(icons, 102, 150, 0, 54), 1000);
    EXPECT_EQ(qAlpha(icons.pixel(102 + 24, 30)), 255);
    EXPECT_EQ(qAlpha(icons.pixel(102 + 24 + 18, 30)), 255);

    // Navigation buttons: a face in each of the 6 x 3 cells, the three states differ.
    const QImage& buttons = loaded["按钮.png"];
    for (int state = 0; state < 3; ++state)
        for (int b = 0; b < 6; ++b) {
            EXPECT_EQ(qAlpha(buttons.pixel(b * 25 + 12, state * 25 + 4)), 255) << b << "," << state;
            if (state > 0) {
                EXPECT_NE(buttons.copy(b * 25, state * 25, 25, 25), buttons.copy(b * 25, 0, 25, 25));
            }
        }

    // Function-button faces: four looks of 65 x 23, each different.
    const QImage& faces = loaded["主功能.png"];
    for (int look = 0; look < 4; ++look) {
        EXPECT_EQ(qAlpha(faces.pixel(32, look * 23 + 11)), 255) << look;
        for (int other = 0; other < look; ++other)
            EXPECT_NE(faces.copy(0, look * 23, 65, 23), faces.copy(0, other * 23, 65, 23));
    }

    // Glow: strongest in the middle, gone at the edge.
    const QImage& glow = loaded["选中.png"];
    EXPECT_GT(qAlpha(glow.pixel(100, 100)), 120);
    EXPECT_EQ(qAlpha(glow.pixel(100, 2)), 0);
    EXPECT_EQ(qAlpha(glow.pixel(2, 2)), 0);

    // The label dot is centred where the label point lies.
    EXPECT_GT(qAlpha(loaded["标点.png"].pixel(15, 15)), 200);
}

// Length of a 16-bit mono PCM WAV in milliseconds; -1 when it is not one.
int WavMilliseconds(const std::filesystem::path& path) {
    const std::string b = testsupport::ReadFileBytes(path);
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 8, "WAVEfmt ") != 0 ||
        b.compare(36, 4, "data") != 0)
        return -1;
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
               uint32_t(uint8_t(b[at + 3])) << 24;
    };
    const uint32_t rate = u32(24), dataBytes = u32(40);
    if (b[20] != 1 || b[22] != 1 || b[34] != 16 || rate == 0 || dataBytes + 44 != b.size()) return -1;
    return int(dataBytes / 2 * 1000 / rate);
}

// Milliseconds from the start of a 16-bit mono WAV to its first sample above 2% of its peak;
// -1 when it is not such a file or holds only silence.
double MillisecondsToSound(const std::filesystem::path& path) {
    const std::string b = testsupport::ReadFileBytes(path);
    if (WavMilliseconds(path) < 0) return -1;
    const uint32_t rate = uint32_t(uint8_t(b[24])) | uint32_t(uint8_t(b[25])) << 8 | uint32_t(uint8_t(b[26])) << 16;
    std::vector<int> samples;
    for (size_t at = 44; at + 1 < b.size(); at += 2)
        samples.push_back(std::abs(int(int16_t(uint16_t(uint8_t(b[at])) | uint16_t(uint8_t(b[at + 1])) << 8))));
    const int peak = samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end());
    if (peak == 0) return -1;
    const auto first = std::find_if(samples.begin(), samples.end(), [&](int s) { return s * 50 > peak; });
    return double(first - samples.begin()) * 1000.0 / rate;
}

TEST(ShippedSounds, EveryCueOfTheCommonFolderAndOfEachSet) {
    const std::filesystem::path common = ProgramDir() / "音效";
    uintmax_t total = 0;
    for (const char* cue : {"启动", "过关", "失败"}) {
        const int ms = WavMilliseconds(common / (std::string(cue) + ".WAV"));
        EXPECT_GT(ms, 100) << cue;
        total += std::filesystem::file_size(common / (std::string(cue) + ".WAV"));
    }
    // Spoken characters fit the time the move animation gives each of them.
    const std::pair<const char*, int> spoken[] = {
        {"1", 335},  {"2", 437},  {"3", 404},  {"4", 502},  {"5", 507},  {"6", 367},  {"7", 396},  {"8", 330},
        {"9", 591},  {"车", 381}, {"马", 458}, {"炮", 363}, {"帅", 436}, {"兵", 305}, {"将", 385}, {"士", 385},
        {"象", 352}, {"卒", 425}, {"退", 425}, {"前", 567}, {"后", 334}, {"中", 334}, {"平", 456}, {"进", 456}};
    for (const auto& [cue, limit] : spoken) {
        const std::filesystem::path path = common / (std::string(cue) + ".WAV");
        const int ms = WavMilliseconds(path);
        EXPECT_GT(ms, 50) << cue;
        EXPECT_LE(ms, limit) << cue;
        // The clip is timed from its start: the voice must not wait behind leading silence.
        const double lead = MillisecondsToSound(path);
        EXPECT_GE(lead, 0) << cue;
        EXPECT_LT(lead, 10) << cue;
        total += std::filesystem::file_size(path);
    }
    // The default set and the second one carry every cue of a set.
    for (const char* set : {"语音2", "木声"})
        for (const char* cue : {"点击", "开始", "人走", "机走", "人吃", "机吃", "人将", "机将", "禁止", "移动", "胜利",
                                "输棋", "和棋", "失败"}) {
            const std::filesystem::path path = common / set / (std::string(cue) + ".WAV");
            EXPECT_GT(WavMilliseconds(path), 30) << set << "/" << cue;
            total += std::filesystem::file_size(path);
        }
    EXPECT_LT(total, 2u * 1024 * 1024);
}

}  // namespace
}  // namespace desk
