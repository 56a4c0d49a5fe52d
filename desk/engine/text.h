#pragma once
// Small text helpers of the engine code. Texts are UTF-8; "characters" are code points.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.h"

namespace desk {

// The text after its first n characters (empty when it is shorter).
std::string SkipChars(std::string_view text, size_t n);
// Number of characters.
size_t CharCount(std::string_view text);
// The last n characters.
std::string LastChars(std::string_view text, size_t n);
using base::AsciiLower;
using base::AsciiUpper;
bool StartsWith(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);

// Reads a number at the start of `text` the way the engine lines are read: blanks skipped,
// an optional sign, digits, an optional fraction, rounded to a whole number. 0 when no number
// is there. Values beyond the 64-bit range are held at its ends.
int64_t LeadingNumber(std::string_view text);

}  // namespace desk
