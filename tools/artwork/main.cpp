// make_artwork: draws the boards, piece sets and interface images and synthesises the sound
// cues of chessdesk into a program folder. Everything is made here from code and the installed
// CJK fonts; the build runs it whenever the generator changes.
//
//   make_artwork <program folder>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include <QFontDatabase>
#include <QGuiApplication>

#include "art.h"
#include "base/files.h"

namespace art {

// The path is converted through `path.string()`, and `QString::fromStdString` reads those bytes as
// UTF-8, which the Chinese file and folder names depend on.
QString Q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

std::filesystem::path FinerCopy(const std::filesystem::path& path) {
    std::string name = path.filename().string();
    const size_t dot = name.rfind('.');
    name.insert(dot == std::string::npos ? name.size() : dot, "@2x");
    return path.parent_path() / name;
}

// On failure this prints the error and ends the process with status 1, so callers never need to
// check a result.
void SaveBytes(const std::string& bytes, const std::filesystem::path& path) {
    std::string error;
    if (!desk::base::ReplaceFileContents(path, bytes, &error)) {
        std::fprintf(stderr, "make_artwork: %s\n", error.c_str());
        std::exit(1);
    }
}

// The image is written to "<path>.tmp" first and then renamed onto the real name, so the final
// name only ever receives a completely written PNG. Either failure ends the process with status 1.
void SavePng(const QImage& image, const std::filesystem::path& path) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    if (!image.save(Q(temporary), "PNG")) {
        std::fprintf(stderr, "make_artwork: cannot write %s\n", temporary.string().c_str());
        std::exit(1);
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::fprintf(stderr, "make_artwork: cannot rename to %s\n", path.string().c_str());
        std::exit(1);
    }
}

namespace {

// This returns the first name in the list that is installed, so the order is the preference. It
// returns an empty QString when none is installed.
QString PickFamily(std::initializer_list<const char*> wanted) {
    const QStringList families = QFontDatabase::families();
    for (const char* name : wanted)
        if (families.contains(QString::fromUtf8(name))) return QString::fromUtf8(name);
    return QString();
}

QFont MakeFont(const QString& family, double pixelSize, int weight) {
    QFont font(family);
    // The size is rounded and never less than 1, e.g. 0.4 gives 1.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(QFont::Weight(weight));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
    // The arithmetic is on uint32_t, so it wraps around modulo 2^32 rather than overflowing,
    // giving the same value for the same coordinates and seed every run.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

}  // namespace

QFont SongFont(double pixelSize, int weight) {
    // The family is picked once, on the first call, and every later call reuses it. QFontDatabase
    // needs the QGuiApplication to exist by then.
    static const QString family =
        PickFamily({"Noto Serif CJK SC", "Noto Serif CJK TC", "AR PL UMing CN", "Noto Sans CJK SC"});
    return MakeFont(family, pixelSize, weight);
}

QFont HeiFont(double pixelSize, int weight) {
    static const QString family =
        PickFamily({"Noto Sans CJK SC", "Noto Sans CJK TC", "WenQuanYi Zen Hei", "Noto Serif CJK SC"});
    return MakeFont(family, pixelSize, weight);
}

// This is value noise. Each of the four surrounding lattice corners gets a hash whose low 16 bits
// are scaled to 0..1, and these are blended with smoothstep weights t²(3−2t). For x = -0.25, floor
// gives ix = -1 and tx = 0.75, which becomes a weight of 0.84375. The result stays within 0..1.
double ValueNoise(double x, double y, uint32_t seed) {
    const double fx = std::floor(x), fy = std::floor(y);
    const int32_t ix = int32_t(fx), iy = int32_t(fy);
    double tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto at = [&](int32_t dx, int32_t dy) { return (Hash(ix + dx, iy + dy, seed) & 0xFFFF) / 65535.0; };
    const double a = at(0, 0) + (at(1, 0) - at(0, 0)) * tx;
    const double b = at(0, 1) + (at(1, 1) - at(0, 1)) * tx;
    return a + (b - a) * ty;
}

// Each octave doubles the detail (×2.03), halves the amplitude and uses the seed offset by 101·i.
// Dividing by the summed amplitudes keeps the result in 0..1; for example, two octaves give 0.5 +
// 0.25 = 0.75.
double Fbm(double x, double y, uint32_t seed, int octaves) {
    double sum = 0, amplitude = 0.5, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * ValueNoise(x, y, seed + uint32_t(i) * 101u);
        total += amplitude;
        x *= 2.03;
        y *= 2.03;
        amplitude *= 0.5;
    }
    return sum / total;
}

}  // namespace art

int main(int argc, char** argv) {
    // Qt wants a private runtime folder; build machines often have none.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const std::filesystem::path runtime =
            std::filesystem::temp_directory_path() / ("make_artwork-" + std::to_string(getuid()));
        std::error_code ignored;
        std::filesystem::create_directories(runtime, ignored);
        // Errors are ignored here; the folder is left owner-only (0700), as Qt expects of a
        // runtime directory.
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, ignored);
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.string()));
    }
    // The application is built before the usage check because the font lookups need it.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_artwork <program folder>\n");
        return 2;
    }
    art::Output out{std::filesystem::path(argv[1])};
    for (const auto& dir : {out.images(), out.boards(), out.pieces(), out.sounds()}) {
        std::error_code error;  // another build step may be making the same folders
        std::filesystem::create_directories(dir, error);
        // Success is judged by the folder existing, not by the error code, so a folder another
        // process made at the same moment still counts.
        if (!std::filesystem::is_directory(dir)) {
            std::fprintf(stderr, "make_artwork: cannot make %s\n", dir.string().c_str());
            return 1;
        }
    }
    // This probe also fixes the cached family that every later SongFont call uses.
    if (art::SongFont(12).family().isEmpty())
        std::fprintf(stderr, "make_artwork: warning: no CJK font found, characters may be missing\n");
    art::MakeBoards(out);
    art::MakePieces(out);
    art::MakeInterfaceImages(out);
    art::MakeSounds(out);
    return 0;
}
