#include "records/record_files_text.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "core/gbk.h"

namespace desk {

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes, bool* tooLarge) {
    if (tooLarge) *tooLarge = false;
    bytes.clear();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return false;
    if (size > kMaxRecordFileBytes) {
        if (tooLarge) *tooLarge = true;
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.resize(static_cast<size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return !in.bad();
}

bool ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::path temporary = path;
    temporary += ".saving~";
    {
        std::FILE* file = std::fopen(temporary.c_str(), "wb");
        if (!file) return false;
        bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        ok = std::fflush(file) == 0 && ok;
        ok = ::fsync(fileno(file)) == 0 && ok;
        ok = std::fclose(file) == 0 && ok;
        if (!ok) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

std::string DecodeRecordText(std::string_view bytes) { return AnyToUtf8(bytes); }

std::string AsciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

namespace {
inline char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

size_t FindNoCase(std::string_view text, std::string_view what, size_t from) {
    if (what.empty()) return from <= text.size() ? from : std::string_view::npos;
    if (text.size() < what.size()) return std::string_view::npos;
    const char first = FoldAscii(what[0]);
    const size_t last = text.size() - what.size();
    for (size_t i = from; i <= last; ++i) {
        if (FoldAscii(text[i]) != first) continue;
        size_t k = 1;
        while (k < what.size() && FoldAscii(text[i + k]) == FoldAscii(what[k])) ++k;
        if (k == what.size()) return i;
    }
    return std::string_view::npos;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    return AsciiUpper(text.substr(text.size() - suffix.size())) == AsciiUpper(suffix);
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    if (from.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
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
    pieces.emplace_back(text.substr(pos));
    return pieces;
}

std::string FileNameOfPath(std::string_view path) {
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
    name.resize(StartOfLastChars(name, 4));
    return name;
}

std::string LastFourUpper(std::string_view path) { return AsciiUpper(path.substr(StartOfLastChars(path, 4))); }

bool IsPastePath(std::string_view path) {
    return path.find("棋谱\\粘贴") != std::string_view::npos || path.find("棋谱/粘贴") != std::string_view::npos;
}

long long LeadingInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (value < 10'000'000'000LL) value = value * 10 + (text[i] - '0');
        ++i;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) value = 2147483647LL;
    if (value < -2147483648LL) value = -2147483648LL;
    return value;
}

}  // namespace desk
