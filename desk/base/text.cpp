/*
 * Case changes, comparisons, searching, UTF-8 splitting and trimming on byte strings. Only ASCII
 * letters change case, so multi-byte UTF-8 and other non-ASCII bytes pass through every function
 * unchanged. The string forms apply the char forms byte by byte.
 */
#include "base/text.h"

namespace desk::base {

// 'G' becomes 'g'; a byte such as 0xC4 lies outside 'A'..'Z' whether char is signed or not, so it
// stays.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

std::string AsciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiUpper(c);
    return out;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

bool EndsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && EqualsIgnoringAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

std::size_t FindNoCase(std::string_view text, std::string_view what, std::size_t from) {
    // An empty `what` is found at `from` itself when that is inside or at the end: ("abc", "", 3)
    // gives 3, and ("abc", "", 4) gives npos.
    if (what.empty()) return from <= text.size() ? from : std::string_view::npos;
    if (text.size() < what.size()) return std::string_view::npos;
    const char first = AsciiUpper(what[0]);
    // The last start where `what` still fits; a `from` beyond it skips the loop and gives npos.
    const std::size_t last = text.size() - what.size();
    for (std::size_t i = from; i <= last; ++i) {
        // The first byte is checked alone, so most starts are rejected without the inner loop.
        if (AsciiUpper(text[i]) != first) continue;
        std::size_t k = 1;
        while (k < what.size() && AsciiUpper(text[i + k]) == AsciiUpper(what[k])) ++k;
        if (k == what.size()) return i;
    }
    return std::string_view::npos;
}

std::size_t Utf8CharLength(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    // Below 0xC0 (ASCII or a stray continuation byte) is 1 byte, 0xC0–0xDF 2, 0xE0–0xEF 3, and
    // anything higher 4. The lead byte E4 of "中" (E4 B8 AD) announces 3.
    const std::size_t want = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::size_t n = 1;
    while (n < want && pos + n < text.size() && (static_cast<unsigned char>(text[pos + n]) & 0xC0) == 0x80) ++n;
    return n;
}

std::vector<std::string_view> SplitUtf8Chars(std::string_view text) {
    std::vector<std::string_view> out;
    // Each step advances by at least one byte, so malformed text still ends the loop.
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t n = Utf8CharLength(text, pos);
        out.push_back(text.substr(pos, n));
        pos += n;
    }
    return out;
}

std::string_view Trim(std::string_view text, std::string_view blanks) {
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    // For "  ab \n", first is 2 and the last non-blank is 3, giving "ab".
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace desk::base
