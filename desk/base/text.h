#pragma once
// Small text helpers. Texts are bytes, UTF-8 where it matters; case rules touch ASCII letters only,
// whatever the locale, so multi-byte characters and GBK bytes are never changed.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace desk::base {

char AsciiLower(char c);
char AsciiUpper(char c);
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);
// Equal when ASCII letters are compared without regard to case.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
// True when text ends in suffix, ASCII letters compared without regard to case.
bool EndsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix);
// Position of `what` in text at or after `from`, ASCII letters compared without regard to case;
// npos when it is not there.
std::size_t FindNoCase(std::string_view text, std::string_view what, std::size_t from = 0);

// Byte length of the UTF-8 character that starts at text[pos]: what its lead byte announces, cut
// short at the first byte that is not a continuation byte and at the end of the text. A stray
// byte is a character of its own. pos must be inside text.
std::size_t Utf8CharLength(std::string_view text, std::size_t pos);
// The characters of a UTF-8 text, each as its bytes (see Utf8CharLength).
std::vector<std::string_view> SplitUtf8Chars(std::string_view text);

// Blanks as the files and command lines use them.
inline constexpr std::string_view kBlanks = " \t\r\n";
// text less the leading and trailing characters found in `blanks`.
std::string_view Trim(std::string_view text, std::string_view blanks = kBlanks);

}  // namespace desk::base
