#include "base/files.h"

#include "base/system.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace desk::base {

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::uintmax_t maxBytes, bool* tooLarge) {
    if (tooLarge) *tooLarge = false;
    // One open, one fstat, the reads: readers of record folders call this for every file.
    // Without blocking, so that a named pipe under a record's name cannot hold the reader up.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    if (size > maxBytes) {
        if (tooLarge) *tooLarge = true;
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;  // the file became shorter since fstat
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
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

std::string Why(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

bool ReplaceFileContents(const std::filesystem::path& given, std::string_view bytes, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::filesystem::path path = FollowLinks(given);
    if (path.empty()) return fail("cannot follow the links of " + given.string());
    // A link of the user's folder into the shipped files is replaced by the user's own file; the
    // shipped files themselves are never written.
    const bool replaceLink = InShippedFolder(path);
    if (replaceLink) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(given, ec) ||
            InShippedFolder(given.parent_path().empty() ? std::filesystem::path(".") : given.parent_path()))
            return fail("a file the program ships is not written: " + given.string());
        path = given;
    }
    // A file that is there keeps its permissions and owner; a read-only one is not replaced.
    struct stat old {};
    const bool exists = !replaceLink && ::stat(path.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return fail("not a regular file: " + path.string());
    if (exists && ((old.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0))
        return fail("read-only file: " + path.string());

    // mkstemp makes a name no file has, so nothing in the folder is ever overwritten but the target.
    std::string pattern = path.native() + ".saving~XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return fail(Why("cannot create a file beside " + path.string()));
    const std::string temp(name.data());
    auto abandon = [&](const std::string& why) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(why);
    };

    // mkstemp makes the file private: keep the permissions of the file it replaces, or give a new
    // file the ordinary ones.
    if (exists) {
        if (::fchmod(fd, old.st_mode & 07777) != 0) return abandon(Why("cannot set the permissions of " + temp));
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(fd, 0666 & ~mask) != 0) return abandon(Why("cannot set the permissions of " + temp));
    }

    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return abandon(Why("cannot write " + temp));
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return abandon(Why("cannot write " + temp));
    if (::close(fd) != 0) {
        const std::string why = Why("cannot write " + temp);
        ::unlink(temp.c_str());
        return fail(why);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string why = Why("cannot replace " + path.string());
        ::unlink(temp.c_str());
        return fail(why);
    }
    return true;
}

}  // namespace desk::base
