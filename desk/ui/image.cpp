/*
 * Loads picture files and picks finer copies of them. A ".PNJ" file gets its PNG head written back
 * before decoding. FinerCopyPath names the "@2x" copy, LoadFinerCopy accepts it only at exactly
 * twice the plain size, and LoadArtwork falls back to the plain image whenever the copy is not
 * wanted or not usable. PieceStripCell maps piece numbers to strip cells, and ListImageFiles
 * gathers a folder's picture names while leaving out finer copies.
 */
#include "ui/image.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include <QByteArray>
#include <QGuiApplication>

#include "base/files.h"
#include "base/text.h"
#include "ui/geometry.h"

namespace desk {
namespace {

bool EndsWithUpper(const std::string& name, const std::string& upperSuffix) {
    // The whole name is upper-cased, so ".png", ".Png" and ".PNG" all match the upper-case suffix.
    return base::AsciiUpper(name).ends_with(upperSuffix);
}

}  // namespace

QImage LoadImageFile(const std::filesystem::path& path) {
    std::optional<std::string> read = base::ReadWholeFile(path);
    if (!read) return QImage();
    std::string& bytes = *read;
    if (EndsWithUpper(path.filename().string(), ".PNJ")) {
        // A file shorter than the 16-byte head has nothing to overwrite and gives a null image.
        if (bytes.size() < sizeof kPngHead) return QImage();
        // Overwrites the first 16 bytes in place and keeps every later byte as read.
        std::copy(std::begin(kPngHead), std::end(kPngHead), bytes.begin());
        QImage image;
        image.loadFromData(QByteArray(bytes.data(), qsizetype(bytes.size())), "PNG");
        return image;
    }
    QImage image;
    image.loadFromData(QByteArray(bytes.data(), qsizetype(bytes.size())));
    return image;
}

std::filesystem::path FinerCopyPath(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return path.parent_path() / (name + "@2x");
    return path.parent_path() / (name.substr(0, dot) + "@2x" + name.substr(dot));
}

bool IsFinerCopy(std::string_view fileName) {
    const size_t dot = fileName.rfind('.');
    const std::string_view stem = dot == std::string_view::npos ? fileName : fileName.substr(0, dot);
    // The stem must be longer than "@2x" itself, so a file named just "@2x.PNG" still counts as a
    // picture.
    return stem.size() > 3 && stem.ends_with("@2x");
}

QImage LoadFinerCopy(const std::filesystem::path& path, QSize plainSize) {
    std::error_code error;
    const std::filesystem::path finer = FinerCopyPath(path);
    // An empty plain size, as from a null plain image, rules out any copy because the size check
    // below could never hold.
    if (plainSize.isEmpty() || !std::filesystem::is_regular_file(finer, error)) return QImage();
    QImage image = LoadImageFile(finer);
    // Twice the pixels each way; anything else is not a copy of this file.
    if (image.size() != plainSize * 2) return QImage();
    image.setDevicePixelRatio(2);
    return image;
}

QImage LoadArtwork(const std::filesystem::path& path, std::optional<bool> finer) {
    QImage plain = LoadImageFile(path);
    // An explicit `finer` decides. Otherwise the application's device pixel ratio decides, and the
    // answer is false when there is no QGuiApplication.
    const bool wanted = finer ? *finer : qGuiApp && qGuiApp->devicePixelRatio() > 1;
    if (!wanted) return plain;
    QImage copy = LoadFinerCopy(path, plain.size());
    return copy.isNull() ? plain : copy;
}

int PieceStripCell(PieceNumber piece) {
    // Pieces 16..31 use the red cells (base 0) and 32..47 the black ones (base 7). For example,
    // piece 16 gives (0 % 16) = king, cell 3. Piece 32 gives the black king, cell 10. Piece 47
    // gives 31 % 16 = 15, the default case, so the black pawn, cell 13.
    if (piece < 16 || piece > 47) return -1;
    const int colourBase = piece >= 32 ? 7 : 0;
    switch ((piece - 16) % 16) {
    case 0: return colourBase + 3;  // king
    case 1:
    case 2: return colourBase + 4;  // advisors
    case 3:
    case 4: return colourBase + 5;  // bishops
    case 5:
    case 6: return colourBase + 1;  // knights
    case 7:
    case 8: return colourBase + 0;  // rooks
    case 9:
    case 10: return colourBase + 2;  // cannons
    default: return colourBase + 6;  // pawns
    }
}

std::vector<std::string> ListImageFiles(const std::filesystem::path& folder,
                                        const std::vector<std::string>& extensions) {
    std::vector<std::string> names;
    std::error_code error;
    // Any directory error ends the listing with the names gathered so far, so a missing folder
    // gives an empty list.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        const std::string name = it->path().filename().string();
        if (IsFinerCopy(name)) continue;
        for (const std::string& extension : extensions)
            if (EndsWithUpper(name, extension)) {
                names.push_back(name);
                break;
            }
    }
    // Sorted by byte value, so upper-case names come before lower-case ones.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace desk
