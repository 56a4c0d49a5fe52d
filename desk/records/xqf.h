#pragma once
// XQF records (XQStudio and the programs that copied its format), versions 1.0 to 1.8, the
// enciphered ones included: header texts, start position, the move tree with comments.
#include <string>
#include <string_view>

#include "records/imported_game.h"

namespace desk {

// Reads the bytes of an XQF file into game. False, with the reason in error (UTF-8, without
// the file name), when the bytes are not an XQF record that can be read. A file that breaks off
// inside the move tree is read as far as it goes and marked damaged.
bool ReadXqfBytes(std::string_view bytes, ImportedGame& game, std::string& error);

}  // namespace desk
