#pragma once
// Board, piece and interface images: loading (including the ".PNJ" piece strips), the piece
// strip's cell layout, and the image lists of the picture folders.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>

#include "core/rules.h"

namespace desk {

// Loads an image. A file whose name ends in ".PNJ" (any case) is a PNG whose first 16 bytes
// were replaced: they are put back (the PNG signature and the length and type of the IHDR
// chunk) and the bytes decoded as PNG. Other files are decoded by their content (PNG, JPEG,
// BMP, GIF). A null image when the file is missing or cannot be decoded.
QImage LoadImageFile(const std::filesystem::path& path);

// An artwork file may have a finer copy beside it, drawn at twice the pixels for screens that
// show two device pixels per window pixel and for boards drawn larger than their picture:
// "WOOD2.3DA.PNG" has "WOOD2.3DA@2x.PNG". Finer copies are not pictures of their own (the
// picture lists skip them).
std::filesystem::path FinerCopyPath(const std::filesystem::path& path);
bool IsFinerCopy(std::string_view fileName);
// The finer copy of an artwork file, with its device pixel ratio set so that it covers the
// window pixels of the file itself; null when there is none or its size does not fit the file.
QImage LoadFinerCopy(const std::filesystem::path& path, QSize plainSize);
// The image to paint: the finer copy when there is one and `finer` holds, else the file itself.
// Either way it covers the same window pixels. By default the finer copy is taken on a screen of
// more than one device pixel per window pixel.
QImage LoadArtwork(const std::filesystem::path& path, std::optional<bool> finer = std::nullopt);

// The first 16 bytes a PNG file starts with, as a ".PNJ" file lacks them.
inline constexpr unsigned char kPngHead[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                               0,    0,   0,   13,  'I',  'H',  'D',  'R'};

// Cells of a piece strip: 0..6 red rook, knight, cannon, king, advisor, bishop, pawn; 7..13 the
// same for black; 14 the destination marker; 15 the origin marker.
inline constexpr int kPieceStripCells = 16;
inline constexpr int kDestinationMarkerCell = 14;
inline constexpr int kOriginMarkerCell = 15;
// The strip cell of a piece number (16..47); -1 for anything else.
int PieceStripCell(PieceNumber piece);

// Image file extensions of the two picture folders.
inline const std::vector<std::string> kBoardImageExtensions = {".JPG", ".PNG", ".BMP", ".GIF"};
inline const std::vector<std::string> kPieceImageExtensions = {".PNG", ".PNJ"};
// The file names in a folder whose extension is one of the given (compared upper-cased), in
// name order. Empty when the folder is missing.
std::vector<std::string> ListImageFiles(const std::filesystem::path& folder,
                                        const std::vector<std::string>& extensions);

}  // namespace desk
