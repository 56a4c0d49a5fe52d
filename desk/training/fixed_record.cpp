/*
 * Writes and reads the fixed field layout described in the header. RecordWriter appends each field
 * to its byte string in call order. RecordReader takes the same fields from a byte view with a
 * moving cursor, so a record round-trips only when both sides call matching methods in the same
 * order. All reads share one failure state: the first field that runs short sends the cursor to
 * the end, and every later read then fails as well.
 */
#include "fixed_record.h"

#include "core/gbk.h"

namespace desk {
namespace {

constexpr std::size_t kMaxTextBytes = 0xFFFF;

// Length of the longest prefix of a GBK text that fits the count and ends on a character boundary.
std::size_t FittingGbkLength(std::string_view gbk) {
    // Texts within the limit are kept whole without scanning.
    if (gbk.size() <= kMaxTextBytes) return gbk.size();
    std::size_t i = 0;
    while (i < gbk.size()) {
        const auto lead = static_cast<unsigned char>(gbk[i]);
        // A lead byte 0x81..0xFE starts a two-byte character unless it is the last byte, which
        // then counts alone.
        const std::size_t width = (lead >= 0x81 && lead <= 0xFE && i + 1 < gbk.size()) ? 2 : 1;
        // Example: a two-byte character at offsets 65534 and 65535 would end at 65536, so the
        // result stops at 65534.
        if (i + width > kMaxTextBytes) break;
        i += width;
    }
    return i;
}

}  // namespace

void RecordWriter::Int32(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) data_.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

void RecordWriter::Boolean(bool value) {
    const char byte = value ? '\xFF' : '\0';
    data_.push_back(byte);
    data_.push_back(byte);
}

void RecordWriter::Text(std::string_view utf8) { RawText(Utf8ToGbk(utf8)); }

void RecordWriter::RawText(std::string_view bytes) {
    const std::size_t length = FittingGbkLength(bytes);
    data_.push_back(static_cast<char>(length & 0xFF));
    data_.push_back(static_cast<char>((length >> 8) & 0xFF));
    data_.append(bytes.substr(0, length));
}

void RecordWriter::Bytes(std::string_view bytes) { data_.append(bytes); }

bool RecordReader::Take(std::size_t count, std::string_view& out) {
    // pos_ never passes data_.size(), so the subtraction cannot wrap.
    if (!complete_ || data_.size() - pos_ < count) {
        complete_ = false;
        pos_ = data_.size();
        return false;
    }
    out = data_.substr(pos_, count);
    pos_ += count;
    return true;
}

std::int32_t RecordReader::Int32() {
    std::string_view b;
    if (!Take(4, b)) return 0;
    std::uint32_t bits = 0;
    for (int i = 3; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(b[static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(bits);
}

bool RecordReader::Boolean() {
    std::string_view b;
    if (!Take(2, b)) return false;
    return b[0] != 0 || b[1] != 0;
}

std::string RecordReader::RawText() {
    std::string_view b;
    if (!Take(2, b)) return {};
    const std::size_t length =
        static_cast<unsigned char>(b[0]) | (static_cast<std::size_t>(static_cast<unsigned char>(b[1])) << 8);
    std::string_view text;
    if (!Take(length, text)) return {};
    return std::string(text);
}

std::string RecordReader::Text() { return GbkToUtf8(RawText()); }

std::string RecordReader::Bytes(std::size_t count) {
    std::string_view b;
    if (!Take(count, b)) return std::string(count, '\0');
    return std::string(b);
}

}  // namespace desk
