#pragma once
// The converter of the older record formats (XQF, MXQ, CHE, CHN, CCM) into the PGN text the
// program's PGN reader takes: GBK, Chinese notation, tags, comments and variations.
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/interfaces.h"
#include "core/record.h"
#include "records/imported_game.h"
#include "records/legacy.h"

namespace desk {

// Deepest ply a converted line keeps (the record holds no longer lines).
inline constexpr int kConvMaxLinePlies = 1000;
// Most plies one converted record keeps, variations included.
inline constexpr int kConvMaxPlies = 200000;

struct PgnConversion {
    std::string text;      // UTF-8, lines ending in CR LF
    int plies = 0;         // plies written
    int droppedMoves = 0;  // moves left out: refused by the rules, or beyond the limits
};

// The PGN text of a game. A move the rules refuse ends its line there: the move and what
// follows it are left out and the position before it gets a note saying so.
PgnConversion ImportedGameToPgn(const ImportedGame& game);

// Reads a game into `record`, which the caller has reset and whose filePath is path, exactly as
// reading the PGN text of ImportedGameToPgn (in GBK, as the converted file holds it) through
// ReadPgnText would: straight from the tree where that is sure to give the same record, else
// through the text.
void ReadImportedGame(GameRecord& record, std::string_view path, const ImportedGame& game,
                      OpeningClassifier* classifier);

// Reads source as format and writes its PGN text (GBK) to target, through a temporary file
// renamed over it. On failure no target is left behind (a stale one is removed, so that an old
// conversion is never shown as the new one) and message names the file and the format (UTF-8).
bool ConvertLegacyToPgn(const std::filesystem::path& source, LegacyFormat format, const std::filesystem::path& target,
                        std::string& message);

// ---- The converter library's calls, as the program makes them ----
// Paths are GBK texts (UTF-8 is accepted too). The return value is 1 when the target holds the
// converted record, 0 otherwise; ConvLastMessage then tells why (UTF-8).
int32_t ConvInit(int32_t flags);
int32_t ConvXqf2Pgn(const char* source, const char* target);
int32_t ConvMxq2Pgn(const char* source, const char* target);
int32_t ConvChe2Pgn(const char* source, const char* target);
int32_t ConvChn2Pgn(const char* source, const char* target);
int32_t ConvCcm2Pgn(const char* source, const char* target);
const std::string& ConvLastMessage();

}  // namespace desk
