#include "records/record_files_text.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

namespace {

// The file a path finally names: links are followed (a relative link from its own folder), so
// that a save through a link writes its target and the link stays. Empty for a loop of links.
std::filesystem::path FollowLinks(std::filesystem::path path) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(path, ec)) return path;
        const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
        if (ec) return {};
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return {};
}

}  // namespace

bool ReplaceFileAtomically(const std::filesystem::path& given, std::string_view bytes) {
    const std::filesystem::path path = FollowLinks(given);
    if (path.empty()) return false;
    // A file that is there keeps its permissions and owner; a read-only one is not replaced.
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (exists && (!S_ISREG(old.st_mode) || (old.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0))
        return false;

    std::filesystem::path temporary = path;
    temporary += ".saving~";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = true;
    if (exists) {
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
        if (ok && ::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ok = ::fchmod(fd, 0666 & ~mask) == 0;
    }
    for (size_t written = 0; ok && written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else written += static_cast<size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    std::error_code ec;
    if (ok) std::filesystem::rename(temporary, path, ec);
    if (!ok || ec) {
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
