#pragma once
// Reading the tags of a PGN text, shared by the record reader and the book builder.
#include <string>
#include <string_view>

namespace desk {

// Finds the tag `name` (given in upper case; matched without regard to case) in text, gives its
// value and cuts the tag out of text. Not found: value empty, text unchanged, false. A tag whose
// value has no closing quote and bracket: value empty, text keeps what follows the value's
// first four characters, true.
bool TakePgnTag(std::string& value, std::string& text, std::string_view name);

}  // namespace desk
