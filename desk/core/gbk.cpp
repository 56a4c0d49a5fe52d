#include "gbk.h"

#include <iconv.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>

namespace desk {
namespace {

// One converter per direction; iconv descriptors are not thread-safe, so each use is locked.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts text; on a byte sequence the converter rejects, appends `replacement` and skips
    // `skip` input bytes (or one whole UTF-8 character when skip is 0).
    std::string Run(std::string_view in, std::string_view replacement, bool utf8Input) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string out;
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::string(in);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out.reserve(in.size() * 2);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buffer[4096];
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<size_t>(dst - buffer));
            if (r != static_cast<size_t>(-1)) continue;
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: an unconvertible or truncated sequence.
            out.append(replacement);
            size_t skip = 1;
            if (utf8Input) {
                // Skip the lead byte and the continuation bytes that follow it.
                size_t want = 1;
                auto lead = static_cast<unsigned char>(*src);
                if (lead >= 0xC0 && lead < 0xF8) want = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
                while (skip < want && skip < srcLeft && (static_cast<unsigned char>(src[skip]) & 0xC0) == 0x80) ++skip;
            } else if (static_cast<unsigned char>(*src) >= 0x81 && srcLeft >= 2 &&
                       static_cast<unsigned char>(src[1]) >= 0x40) {
                skip = 2;
            }
            src += skip;
            srcLeft -= skip;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        return out;
    }

    // Converts one character; false when the converter rejects it (or there is no converter).
    bool One(std::string_view in, std::string& out) {
        std::lock_guard<std::mutex> lock(mutex_);
        out.clear();
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buffer[16];
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
        if (r == static_cast<size_t>(-1) || srcLeft != 0) return false;
        if (iconv(cd_, nullptr, nullptr, &dst, &dstLeft) == static_cast<size_t>(-1)) return false;
        out.assign(buffer, static_cast<size_t>(dst - buffer));
        return true;
    }

private:
    iconv_t cd_;
    std::mutex mutex_;
};

Converter& ToGbk() {
    static Converter c("CP936", "UTF-8");
    return c;
}

Converter& FromGbk() {
    static Converter c("UTF-8", "CP936");
    return c;
}

bool IsAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// The two encodings are stateless, character by character, so a text converts as the
// concatenation of its characters. Each character the converter is asked for is remembered
// (its bytes packed with their count in the top byte; 0 not asked yet, kRejected refused), and
// a text made only of remembered characters is converted without the converter. Anything the
// tables do not cover (a refused or malformed character, one outside the tables) sends the whole
// text through the converter, so the result is always the converter's own.
constexpr uint32_t kRejected = 0xFFFFFFFFu;

uint32_t Packed(const std::string& bytes) {
    if (bytes.empty() || bytes.size() > 3) return kRejected;
    uint32_t packed = static_cast<uint32_t>(bytes.size()) << 24;
    for (size_t i = 0; i < bytes.size(); ++i)
        packed |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << (8 * i);
    return packed;
}

void AppendPacked(std::string& out, uint32_t packed) {
    const size_t n = packed >> 24;
    for (size_t i = 0; i < n; ++i) out += static_cast<char>((packed >> (8 * i)) & 0xFF);
}

// GBK bytes of the code points below 0x10000.
std::array<std::atomic<uint32_t>, 0x10000>& GbkOfCodePoint() {
    static std::array<std::atomic<uint32_t>, 0x10000> table{};
    return table;
}

// UTF-8 bytes of the two-byte GBK characters, by lead byte * 256 + trail byte.
std::array<std::atomic<uint32_t>, 0x10000>& Utf8OfGbkPair() {
    static std::array<std::atomic<uint32_t>, 0x10000> table{};
    return table;
}

uint32_t Lookup(std::atomic<uint32_t>& slot, Converter& converter, std::string_view character) {
    uint32_t packed = slot.load(std::memory_order_relaxed);
    if (packed != 0) return packed;
    std::string out;
    packed = converter.One(character, out) ? Packed(out) : kRejected;
    slot.store(packed, std::memory_order_relaxed);
    return packed;
}

// Length (1 to 4) and code point of the well-formed UTF-8 sequence at text[i]; 0 for an
// ill-formed one (overlong, a surrogate, beyond U+10FFFF, cut short).
size_t DecodeUtf8(std::string_view text, size_t i, uint32_t& cp) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t len;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + len > text.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto d = static_cast<unsigned char>(text[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// Length and code point of the well-formed multi-byte UTF-8 sequence below 0x10000 at text[i];
// 0 for anything else.
size_t Utf8Sequence(std::string_view text, size_t i, uint32_t& cp) {
    const size_t len = DecodeUtf8(text, i, cp);
    return len == 2 || len == 3 ? len : 0;
}

bool TableUtf8ToGbk(std::string_view utf8, std::string& out) {
    out.reserve(utf8.size());
    auto& table = GbkOfCodePoint();
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        uint32_t cp = 0;
        const size_t len = Utf8Sequence(utf8, i, cp);
        if (len == 0) return false;
        const uint32_t packed = Lookup(table[cp], ToGbk(), utf8.substr(i, len));
        if (packed == kRejected) return false;
        AppendPacked(out, packed);
        i += len;
    }
    return true;
}

bool TableGbkToUtf8(std::string_view gbk, std::string& out) {
    out.reserve(gbk.size() * 3 / 2);
    auto& table = Utf8OfGbkPair();
    for (size_t i = 0; i < gbk.size();) {
        const auto c = static_cast<unsigned char>(gbk[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (c < 0x81 || c > 0xFE || i + 1 >= gbk.size()) return false;
        const auto trail = static_cast<unsigned char>(gbk[i + 1]);
        const uint32_t packed = Lookup(table[c * 256u + trail], FromGbk(), gbk.substr(i, 2));
        if (packed == kRejected) return false;
        AppendPacked(out, packed);
        i += 2;
    }
    return true;
}

}  // namespace

std::string Utf8ToGbk(std::string_view utf8) {
    if (IsAscii(utf8)) return std::string(utf8);
    std::string out;
    if (TableUtf8ToGbk(utf8, out)) return out;
    return ToGbk().Run(utf8, "?", true);
}

std::string GbkToUtf8(std::string_view gbk) {
    if (IsAscii(gbk)) return std::string(gbk);
    std::string out;
    if (TableGbkToUtf8(gbk, out)) return out;
    return FromGbk().Run(gbk, "\xEF\xBF\xBD", false);
}

bool IsValidUtf8(std::string_view text) {
    uint32_t cp;
    for (size_t i = 0; i < text.size();) {
        const size_t len = DecodeUtf8(text, i, cp);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::u32string Utf8ToUtf32(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        uint32_t cp;
        const size_t len = DecodeUtf8(s, i, cp);
        out.push_back(len == 0 ? U'\uFFFD' : static_cast<char32_t>(cp));
        i += len == 0 ? 1 : len;
    }
    return out;
}

std::string Utf32ToUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string AnyToUtf8(std::string_view bytes) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return GbkToUtf8(bytes);
}

}  // namespace desk
