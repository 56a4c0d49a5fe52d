/*
 * Small text helpers the record readers share: reading a whole file under the record size limit,
 * decoding bytes to UTF-8, replacing and splitting substrings, taking file names and endings from
 * paths by UTF-8 characters, spotting paste paths and parsing a leading integer.
 */
#include "records/record_files_text.h"

#include <optional>
#include <utility>

#include "base/files.h"
#include "core/gbk.h"

namespace desk {

// On failure bytes is emptied rather than left with older content; the limit is
// kMaxRecordFileBytes, and tooLarge, when given, is filled by the base reader.
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes, bool* tooLarge) {
    std::optional<std::string> read = base::ReadWholeFile(path, kMaxRecordFileBytes, tooLarge);
    bytes = read ? std::move(*read) : std::string();
    return read.has_value();
}

std::string DecodeRecordText(std::string_view bytes) { return AnyToUtf8(bytes); }

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    // An empty pattern would match everywhere, so the text is returned unchanged.
    if (from.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    // Matches are taken left to right without overlap: replacing "aa" with "b" in "aaa" gives
    // "ba".
    while (true) {
        size_t at = text.find(from, pos);
        if (at == std::string_view::npos) break;
        out.append(text, pos, at - pos);
        out += to;
        pos = at + from.size();
    }
    out.append(text, pos, std::string_view::npos);
    return out;
}

std::string RemoveCrLf(std::string_view text) { return ReplaceAll(text, kCrLf, ""); }

std::vector<std::string> SplitText(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    size_t pos = 0;
    while (true) {
        size_t at = text.find(separator, pos);
        if (at == std::string_view::npos) break;
        pieces.emplace_back(text.substr(pos, at - pos));
        pos = at + separator.size();
    }
    // The piece after the last separator is always kept, so "a,b," split on "," gives "a", "b" and
    // "", and text without the separator gives one piece.
    pieces.emplace_back(text.substr(pos));
    return pieces;
}

std::string FileNameOfPath(std::string_view path) {
    // Both separators count, so Windows and POSIX paths alike give their last component.
    size_t at = path.find_last_of("\\/");
    return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

namespace {
// Byte position where the last `count` UTF-8 characters of text begin (0 when it has fewer).
size_t StartOfLastChars(std::string_view text, int count) {
    size_t pos = text.size();
    while (count > 0 && pos > 0) {
        --pos;
        while (pos > 0 && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) --pos;
        --count;
    }
    return pos;
}
}  // namespace

std::string FileNameLessExtension(std::string_view path) {
    std::string name = FileNameOfPath(path);
    // Exactly four characters are dropped, dot or not: "game.pgn" gives "game" and "ab" gives "".
    name.resize(StartOfLastChars(name, 4));
    return name;
}

std::string LastFourUpper(std::string_view path) { return AsciiUpper(path.substr(StartOfLastChars(path, 4))); }

bool IsPastePath(std::string_view path) {
    // Both separator forms are checked so the paste folder is recognized whichever separator the
    // path uses.
    return path.find("棋谱\\粘贴") != std::string_view::npos || path.find("棋谱/粘贴") != std::string_view::npos;
}

long long LeadingInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Digits past ten billion are still consumed but no longer added, so the value cannot
        // overflow before it is clamped to the int range below; " -12x" gives -12.
        if (value < 10'000'000'000LL) value = value * 10 + (text[i] - '0');
        ++i;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) value = 2147483647LL;
    if (value < -2147483648LL) value = -2147483648LL;
    return value;
}

}  // namespace desk
