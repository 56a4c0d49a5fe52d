#pragma once
// Text in files, on the clipboard and on engine pipes is GBK (code page 936); memory holds UTF-8.
#include <string>
#include <string_view>

namespace desk {

// UTF-8 to GBK. Characters without a GBK form become '?'.
std::string Utf8ToGbk(std::string_view utf8);
// GBK to UTF-8. Bytes that are not valid GBK become U+FFFD.
std::string GbkToUtf8(std::string_view gbk);
// True when the text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);
// UTF-8 to code points; a malformed sequence gives U+FFFD for its first byte and reading
// goes on with the next byte.
std::u32string Utf8ToUtf32(std::string_view utf8);
// Code points to UTF-8.
std::string Utf32ToUtf8(std::u32string_view text);
// Decodes a text of unknown origin: UTF-8 (a leading byte-order mark is dropped) when it is
// well-formed UTF-8, otherwise GBK.
std::string AnyToUtf8(std::string_view bytes);

}  // namespace desk
