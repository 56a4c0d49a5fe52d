#include "fixed_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/gbk.h"

namespace desk {
namespace {

constexpr std::size_t kMaxTextBytes = 0xFFFF;

// Length of the longest prefix of a GBK text that fits the count and ends on a character boundary.
std::size_t FittingGbkLength(std::string_view gbk) {
    if (gbk.size() <= kMaxTextBytes) return gbk.size();
    std::size_t i = 0;
    while (i < gbk.size()) {
        const auto lead = static_cast<unsigned char>(gbk[i]);
        const std::size_t width = (lead >= 0x81 && lead <= 0xFE && i + 1 < gbk.size()) ? 2 : 1;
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
    const std::size_t length = static_cast<unsigned char>(b[0]) | (static_cast<std::size_t>(static_cast<unsigned char>(b[1])) << 8);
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

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::string pattern = path.native() + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) return fail("cannot create a file beside " + path.string() + ": " + std::strerror(errno));
    const std::string temp(name.data());

    auto abandon = [&](const std::string& why) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(why);
    };
    // mkstemp makes the file private: keep the permissions of the file it replaces, or give a new
    // file the ordinary ones.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }

    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("cannot write " + temp + ": " + std::strerror(errno));
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return abandon("cannot write " + temp + ": " + std::strerror(errno));
    if (::close(fd) != 0) {
        ::unlink(temp.c_str());
        return fail("cannot write " + temp + ": " + std::strerror(errno));
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string why = "cannot replace " + path.string() + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return fail(why);
    }
    return true;
}

}  // namespace desk
