#pragma once
// Board, piece and interface images: loading (including the ".PNJ" piece strips), the piece
// strip's cell layout, and the image lists of the picture folders.
#include <filesystem>
#include <string>
#include <vector>

#include <QImage>

#include "core/rules.h"

namespace desk {

// Loads an image. A file whose name ends in ".PNJ" (any case) is a PNG whose first 16 bytes
// were replaced: they are put back (the PNG signature and the length and type of the IHDR
// chunk) and the bytes decoded as PNG. Other files are decoded by their content (PNG, JPEG,
// BMP, GIF). A null image when the file is missing or cannot be decoded.
QImage LoadImageFile(const std::filesystem::path& path);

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
