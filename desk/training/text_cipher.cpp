#include "text_cipher.h"

#include <array>

#include "core/gbk.h"

namespace desk {
namespace {

constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Digit value of each byte in an alphabet: position of its first occurrence minus one, so the pad
// character is -1; -2 for a byte that is not in the alphabet.
std::array<int, 256> DigitValues(const std::string& alphabet) {
    std::array<int, 256> values;
    values.fill(-2);
    for (std::size_t i = alphabet.size(); i-- > 0;)
        values[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i) - 1;
    return values;
}

}  // namespace

std::string TextCipherAlphabet(std::string_view keyUtf8) {
    std::string remaining(kDigits);
    std::string alphabet = "=";
    const std::string key = Utf8ToGbk(keyUtf8);
    if (key.empty()) return alphabet + remaining;
    std::size_t i = 0;
    for (std::size_t n = 64; n >= 1; --n) {
        const std::size_t p = static_cast<unsigned char>(key[i]) % n;
        alphabet.push_back(remaining[p]);
        remaining.erase(p, 1);
        if (++i >= key.size()) i = 0;
    }
    return alphabet;
}

std::string TextCipherEncodeBytes(std::string_view bytes, std::string_view keyUtf8) {
    if (bytes.empty()) return {};
    const std::string a = TextCipherAlphabet(keyUtf8);
    if (a.size() < 65) return {};
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t g = 0; g < bytes.size(); g += 3) {
        auto byteAt = [&](std::size_t k) -> unsigned {
            return k < bytes.size() ? static_cast<unsigned char>(bytes[k]) : 0u;
        };
        const unsigned x = byteAt(g), y = byteAt(g + 1), z = byteAt(g + 2);
        out.push_back(a[1 + x / 4]);
        out.push_back(a[1 + (x % 4) * 16 + y / 16]);
        out.push_back(g + 1 >= bytes.size() ? a[0] : a[1 + (y % 16) * 4 + z / 64]);
        out.push_back(g + 2 >= bytes.size() ? a[0] : a[1 + z % 64]);
    }
    return out;
}

std::string TextCipherDecodeBytes(std::string_view cipher, std::string_view keyUtf8) {
    const std::array<int, 256> value = DigitValues(TextCipherAlphabet(keyUtf8));
    std::string out;
    out.reserve(cipher.size() / 4 * 3 + 3);
    // The low eight bits of each sum: a value computed from a pad or foreign character in the
    // first place of a group can be negative, and still gives a byte.
    auto emit = [&](int v) { out.push_back(static_cast<char>(static_cast<unsigned>(v) & 0xFFu)); };
    for (std::size_t g = 0; g < cipher.size(); g += 4) {
        int s[4];
        for (std::size_t k = 0; k < 4; ++k)
            s[k] = g + k < cipher.size() ? value[static_cast<unsigned char>(cipher[g + k])] : -1;
        if (s[1] >= 0) emit(s[0] * 4 + s[1] / 16);
        if (s[2] >= 0) emit(s[1] * 16 + s[2] / 4);
        if (s[3] >= 0) emit(s[2] * 64 + s[3]);
    }
    return out;
}

std::string TextCipherEncode(std::string_view textUtf8, std::string_view keyUtf8) {
    if (textUtf8.empty()) return {};
    return TextCipherEncodeBytes(Utf8ToGbk(textUtf8), keyUtf8);
}

std::string TextCipherDecode(std::string_view cipher, std::string_view keyUtf8) {
    return GbkToUtf8(TextCipherDecodeBytes(cipher, keyUtf8));
}

}  // namespace desk
