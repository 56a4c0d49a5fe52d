// Image loading (the ".PNJ" piece strips) and the piece strip's cell layout.
#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

#include "testdata.h"
#include "ui/image.h"

namespace desk {
namespace {

using testsupport::ScratchDir;
using testsupport::WriteFileBytes;

// The image is encoded as PNG into memory, so tests can change its bytes before writing them to a
// file.
std::string PngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// The single red pixel lets a test tell a correct decode from an image that is only the right
// size.
QImage SampleStrip() {
    QImage image(64, 4, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 255));
    image.setPixel(5, 1, qRgba(250, 0, 0, 255));
    return image;
}

TEST(LoadImageFile, PnjGetsItsPngHeadBack) {
    ScratchDir dir;
    std::string bytes = PngBytes(SampleStrip());
    // Only the first 16 bytes are overwritten. In any PNG these are the 8-byte signature plus the
    // IHDR length and type, which are the same in every file, so a .PNJ loader can put them back.
    for (int i = 0; i < 16; ++i) bytes[size_t(i)] = char(0x5A ^ i);  // what a PNJ file holds there
    // The extension test ignores case.
    for (const char* name : {"set.PNJ", "set.pnj", "白玉.Pnj"}) {
        SCOPED_TRACE(name);
        WriteFileBytes(dir / name, bytes);
        const QImage image = LoadImageFile(dir / name);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(64, 4));
        EXPECT_EQ(image.pixel(5, 1), qRgba(250, 0, 0, 255));
        EXPECT_EQ(image.pixel(6, 1), qRgba(10, 20, 30, 255));
    }
    // The same bytes under another extension are not a picture.
    WriteFileBytes(dir / "set.PNG", bytes);
    // The head is restored only for .PNJ files, so the same bytes named .PNG fail to decode.
    EXPECT_TRUE(LoadImageFile(dir / "set.PNG").isNull());
}

TEST(LoadImageFile, OrdinaryFilesDamagedFilesAndMissingFiles) {
    ScratchDir dir;
    const std::string png = PngBytes(SampleStrip());
    WriteFileBytes(dir / "plain.png", png);
    EXPECT_EQ(LoadImageFile(dir / "plain.png").size(), QSize(64, 4));
    // A PNG that was not turned into a PNJ still loads (its head is put back unchanged).
    WriteFileBytes(dir / "plain.PNJ", png);
    EXPECT_EQ(LoadImageFile(dir / "plain.PNJ").size(), QSize(64, 4));

    // A file shorter than the 16-byte head, an empty file, a cut-off file, noise and a missing
    // file all give a null image instead of failing.
    WriteFileBytes(dir / "short.PNJ", std::string(15, 'x'));
    WriteFileBytes(dir / "empty.PNJ", "");
    WriteFileBytes(dir / "cut.PNJ", png.substr(0, png.size() / 2));
    WriteFileBytes(dir / "noise.JPG", std::string(400, '\x7f'));
    for (const char* name : {"short.PNJ", "empty.PNJ", "cut.PNJ", "noise.JPG", "missing.PNG"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(LoadImageFile(dir / name).isNull());
    }
}

// Pieces 16–31 and 32–47 each map onto seven strip cells. The last five numbers of each range
// share one cell (6 and 13), and anything outside these ranges gives −1.
TEST(PieceStripCell, PieceNumbersToCells) {
    const struct {
        int first, last, cell;
    } ranges[] = {{16, 16, 3},  {17, 18, 4},  {19, 20, 5},  {21, 22, 1}, {23, 24, 0}, {25, 26, 2}, {27, 31, 6},
                  {32, 32, 10}, {33, 34, 11}, {35, 36, 12}, {37, 38, 8}, {39, 40, 7}, {41, 42, 9}, {43, 47, 13}};
    for (const auto& r : ranges)
        for (int piece = r.first; piece <= r.last; ++piece) EXPECT_EQ(PieceStripCell(piece), r.cell) << piece;
    for (int piece : {0, 15, 48, -1, 255}) EXPECT_EQ(PieceStripCell(piece), -1) << piece;
}

TEST(ListImageFiles, ByExtensionInNameOrder) {
    ScratchDir dir;
    for (const char* name : {"b.png", "A.JPG", "c.Gif", "d.bmp", "e.INI", "f.jpeg", "g.PNJ"})
        WriteFileBytes(dir / name, "x");
    std::filesystem::create_directory(dir / "h.PNG");
    // Matching ignores case, the sort ignores case ("A.JPG" before "b.png"), directories are
    // skipped, and ".jpeg" is not a board extension.
    EXPECT_EQ(ListImageFiles(dir.path(), kBoardImageExtensions),
              (std::vector<std::string>{"A.JPG", "b.png", "c.Gif", "d.bmp"}));
    EXPECT_EQ(ListImageFiles(dir.path(), kPieceImageExtensions), (std::vector<std::string>{"b.png", "g.PNJ"}));
    // A folder that does not exist gives an empty list.
    EXPECT_TRUE(ListImageFiles(dir / "none", kBoardImageExtensions).empty());
}

TEST(FinerCopies, AreFoundBesideTheirFileOnlyAtTwiceItsSizeAndListedAsNoPictureOfTheirOwn) {
    ScratchDir dir;
    const QImage plain = SampleStrip();
    WriteFileBytes(dir / "木.3DA.PNG", PngBytes(plain));
    // The finer copy's name is the original with "@2x" put before its last extension.
    EXPECT_EQ(FinerCopyPath(dir / "木.3DA.PNG"), dir / "木.3DA@2x.PNG");
    // No copy: the plain file, whatever is asked.
    EXPECT_TRUE(LoadFinerCopy(dir / "木.3DA.PNG", plain.size()).isNull());
    EXPECT_EQ(LoadArtwork(dir / "木.3DA.PNG", true).size(), plain.size());
    // A copy of another size is not taken.
    WriteFileBytes(dir / "木.3DA@2x.PNG", PngBytes(plain.scaled(plain.size() * 3)));
    // A copy at three times the size is ignored, and the plain image is used.
    EXPECT_TRUE(LoadFinerCopy(dir / "木.3DA.PNG", plain.size()).isNull());
    // Twice the size: taken, covering the same window pixels.
    WriteFileBytes(dir / "木.3DA@2x.PNG", PngBytes(plain.scaled(plain.size() * 2)));
    const QImage finer = LoadArtwork(dir / "木.3DA.PNG", true);
    EXPECT_EQ(finer.size(), plain.size() * 2);
    // The device pixel ratio of the @2x copy is set so that its logical size equals the plain
    // image's size.
    EXPECT_EQ(finer.deviceIndependentSize().toSize(), plain.size());
    // With false, the plain image is loaded even when a finer copy exists.
    EXPECT_EQ(LoadArtwork(dir / "木.3DA.PNG", false).size(), plain.size());
    // The @2x file is not listed as a board picture of its own.
    EXPECT_EQ(ListImageFiles(dir.path(), kBoardImageExtensions), std::vector<std::string>{"木.3DA.PNG"});
    // A name that is nothing but the suffix does not count as a finer copy.
    EXPECT_FALSE(IsFinerCopy("@2x.PNG"));
}

}  // namespace
}  // namespace desk
