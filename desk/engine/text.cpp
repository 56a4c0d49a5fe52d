/*
 * UTF-8 helpers that count code points by their lead bytes, plus prefix and suffix tests and a
 * lenient reader of a leading number. SkipChars and CharCount both skip continuation bytes, and
 * LastChars builds on the two by counting first and then skipping the surplus.
 */
#include "engine/text.h"

#include <cmath>
#include <limits>

namespace desk {
namespace {

// A byte of the form 10xxxxxx continues a multi-byte sequence; every other byte starts a
// character.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string SkipChars(std::string_view text, size_t n) {
    size_t i = 0;
    while (n > 0 && i < text.size()) {
        // One step takes a lead byte and then every continuation byte after it: for a three-byte
        // character followed by "a" and n = 1, i goes from 0 to 3 and "a" is returned.
        ++i;
        while (i < text.size() && IsContinuation(static_cast<unsigned char>(text[i]))) ++i;
        --n;
    }
    return std::string(text.substr(i));
}

size_t CharCount(std::string_view text) {
    size_t count = 0;
    for (char c : text)
        if (!IsContinuation(static_cast<unsigned char>(c))) ++count;
    return count;
}

std::string LastChars(std::string_view text, size_t n) {
    const size_t total = CharCount(text);
    // For 5 characters and n = 2, the first 3 are skipped; n at or above the count returns the
    // whole text.
    return total <= n ? std::string(text) : SkipChars(text, total - n);
}

// substr stops at the end of the text, so a text shorter than the prefix compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

int64_t LeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long double value = 0;
    bool any = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i++] - '0');
        any = true;
    }
    // Fraction digits add at a falling scale: "2.75" becomes 2.75 before rounding.
    if (i < text.size() && text[i] == '.') {
        long double scale = 0.1L;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10) {
            value += (text[i] - '0') * scale;
            any = true;
        }
    }
    // A bare sign, a bare "." or text without digits reads as 0.
    if (!any) return 0;
    // Under the default rounding mode ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    value = std::nearbyint(negative ? -value : value);
    constexpr long double kMax = static_cast<long double>(std::numeric_limits<int64_t>::max());
    // The limits are compared as long double, so anything at or past them is held at the int64
    // ends.
    if (value >= kMax) return std::numeric_limits<int64_t>::max();
    if (value <= -kMax) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

}  // namespace desk
