#pragma once
// Shared pieces of the artwork generator: output paths, fonts, colours and a little noise.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

namespace art {

// Where everything goes: the program folder given on the command line.
struct Output {
    std::filesystem::path programDir;
    std::filesystem::path images() const { return programDir / "图像"; }
    std::filesystem::path boards() const { return images() / "棋盘"; }
    std::filesystem::path pieces() const { return images() / "棋子"; }
    std::filesystem::path sounds() const { return programDir / "音效"; }
};

// The finer copy's name of an image file: "WOOD2.3DA.PNG" -> "WOOD2.3DA@2x.PNG".
std::filesystem::path FinerCopy(const std::filesystem::path& path);

// Saves a PNG under a temporary name and renames it into place; exits the tool on failure.
void SavePng(const QImage& image, const std::filesystem::path& path);
// Writes bytes the same way.
void SaveBytes(const std::string& bytes, const std::filesystem::path& path);
// A path as Qt wants it.
QString Q(const std::filesystem::path& path);

// The faces used: a Song (Ming) face for engraved characters and a Hei face for labels.
QFont SongFont(double pixelSize, int weight = QFont::Bold);
QFont HeiFont(double pixelSize, int weight = QFont::Bold);

// Smooth value noise in 0..1 and its fractal sum, deterministic for a seed.
double ValueNoise(double x, double y, uint32_t seed);
double Fbm(double x, double y, uint32_t seed, int octaves);

inline double Clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline double SmoothStep(double a, double b, double x) {
    double t = Clamp01((x - a) / (b - a));
    return t * t * (3 - 2 * t);
}
inline QColor Mix(const QColor& a, const QColor& b, double t) {
    t = Clamp01(t);
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// The generators, one per kind of file.
void MakeBoards(const Output& out);
void MakePieces(const Output& out);
void MakeInterfaceImages(const Output& out);
void MakeSounds(const Output& out);

}  // namespace art
