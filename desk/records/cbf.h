#pragma once
// CBF, the XML record format of 象棋桥: read only, by turning it into PGN text with ICCS moves.
#include <string>
#include <string_view>

namespace desk {

// PGN text (Format ICCS) of a CBF text. The caller decodes the file as a whole (UTF-8 when it is
// well-formed UTF-8, which the files of that program are, else GBK), so header and move list are
// read alike. XML character references and the five predefined entities are decoded in the
// header elements; CDATA comments are taken as they stand. Never fails: a file without moves
// gives a header and the result only.
std::string CbfToPgnText(std::string_view text);

// The text with "&lt;", "&gt;", "&amp;", "&quot;", "&apos;" and "&#N;"/"&#xN;" decoded; anything
// else that begins with "&" is kept.
std::string DecodeXmlEntities(std::string_view text);

}  // namespace desk
