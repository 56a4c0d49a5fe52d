/*
 * Answers what the operating system can tell about the running program: its executable's folder,
 * the user's name and home, the local time and the XDG folders. FindProgramFolders decides whether
 * the program works in the shipped folder or in per-user folders, and LayOutUserFolder then
 * mirrors the shipped tree into the user's folder as real folders and links. ProtectShippedFolder
 * stores the resolved shipped folder in one function-local static that InShippedFolder and
 * MakeOwnCopy read; until it is called with a non-empty path, nothing counts as shipped.
 * MakeOwnCopy turns a link into the shipped folder into the user's own file through CopyOver's
 * temporary file and rename.
 */
#include "base/system.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace desk::base {

std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    // Reading the /proc link gives the executable's absolute path; without /proc the error leaves
    // the result empty.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) return {};
    return self.parent_path();
}

std::string OsUserName() {
    if (const char* user = std::getenv("USER"); user && *user) return user;
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system sets no size; 16384 bytes is used then. Too small a buffer
    // makes getpwuid_r fail, and the name falls back to $LOGNAME.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return found->pw_name;
    if (const char* login = std::getenv("LOGNAME"); login && *login) return login;
    return {};
}

std::string LocalTimeText(TimeText kind) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // 32 bytes hold the longest form, "%Y-%m-%d %H:%M:%S" (19 characters and the terminator);
    // strftime returns 0 when the text does not fit, and the result is then empty.
    char text[32];
    size_t length = 0;
    switch (kind) {
    case TimeText::Date: length = std::strftime(text, sizeof text, "%Y-%m-%d", &local); break;
    case TimeText::DateTime: length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local); break;
    case TimeText::Stamp: length = std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local); break;
    }
    return std::string(text, length);
}

}  // namespace desk::base

namespace desk::base {

namespace fs = std::filesystem;

namespace {

fs::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir)
        return found->pw_dir;
    return {};
}

fs::path XdgFolder(const char* variable, const char* underHome) {
    // Only an absolute value is used: XDG_DATA_HOME=data falls back to $HOME/.local/share.
    if (const char* value = std::getenv(variable); value && *value == '/') return value;
    const fs::path home = HomeFolder();
    return home.empty() ? fs::path() : home / underHome;
}

bool Writable(const fs::path& folder) { return ::access(folder.c_str(), W_OK) == 0; }

}  // namespace

fs::path XdgConfigHome() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }
fs::path XdgDataHome() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

ProgramFolders FindProgramFolders(const fs::path& executableFolder) {
    ProgramFolders folders;
    std::error_code error;
    const fs::path share = executableFolder.parent_path() / "share" / "chessdesk";
    // An executable in /opt/x/bin counts as installed only when /opt/x/share/chessdesk exists as a
    // folder.
    const bool installed = executableFolder.filename() == "bin" && fs::is_directory(share, error);
    folders.shipped = installed ? share.lexically_normal() : executableFolder;
    folders.perUser = installed || !Writable(folders.shipped);
    const fs::path data = XdgDataHome(), config = XdgConfigHome();
    // A build folder that is writable, or a home that cannot be found, puts all three folders at
    // the shipped one, and perUser is then false.
    if (!folders.perUser || data.empty() || config.empty()) {
        // Without a home there is nowhere else to write: the shipped folder it is.
        folders.perUser = false;
        folders.program = folders.settings = folders.shipped;
        return folders;
    }
    folders.program = data / "chessdesk";
    folders.settings = config / "chessdesk";
    return folders;
}

bool LayOutUserFolder(const fs::path& shipped, const fs::path& user, std::string* error) {
    std::error_code ec;
    fs::create_directories(user, ec);
    // create_directories succeeds on a folder that is already there; is_directory catches a file
    // of that name.
    if (ec || !fs::is_directory(user, ec)) {
        if (error) *error = "cannot make " + user.string();
        return false;
    }
    // Links left from an earlier layout whose shipped file has gone.
    for (fs::recursive_directory_iterator it(user, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        // exists follows the link, so only dangling links get here. They are removed only when
        // their text starts with the shipped folder, so the user's own dangling links stay.
        if (it->is_symlink(kind) && !fs::exists(it->path(), kind)) {
            const std::string target = fs::read_symlink(it->path(), kind).string();
            if (!kind && target.rfind(shipped.string() + "/", 0) == 0) fs::remove(it->path(), kind);
        }
    }
    // The first walk's error would otherwise stop the second walk before it starts.
    ec.clear();
    for (fs::recursive_directory_iterator it(shipped, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        const fs::path relative = it->path().lexically_relative(shipped);
        const fs::path mine = user / relative;
        std::error_code step;
        if (it->is_directory(step)) {
            // A link standing where a shipped folder is needed is removed so that a real folder
            // can be made; create_directories leaves an existing folder as it is.
            if (fs::is_symlink(mine, step)) fs::remove(mine, step);
            fs::create_directories(mine, step);
        } else if (!fs::exists(fs::symlink_status(mine, step))) {
            fs::create_symlink(it->path(), mine, step);
        }
    }
    // Only a failure to walk the shipped tree is reported; errors on single entries are passed
    // over.
    if (ec) {
        if (error) *error = "cannot read " + shipped.string();
        return false;
    }
    return true;
}

namespace {

fs::path& ProtectedFolder() {
    static fs::path folder;
    return folder;
}

// The file a path finally names, the links of every part followed; empty when it cannot be told.
fs::path Resolved(const fs::path& path) {
    std::error_code ec;
    // weakly_canonical resolves links in the part of the path that exists and normalizes the rest,
    // so a file not made yet still gets a comparable path.
    fs::path resolved = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? fs::path() : resolved;
}

bool Under(const fs::path& path, const fs::path& folder) {
    if (path.empty() || folder.empty()) return false;
    const fs::path relative = path.lexically_relative(folder);
    // With folder /s, /s/a/b gives "a/b" (under) and /x gives "../x" (not under). The folder
    // itself gives ".", which counts as under. Paths with different roots give an empty result,
    // which counts as not under.
    return !relative.empty() && *relative.begin() != "..";
}

// Copies `from` into a new file beside `to` and renames it over `to` (which may be a link: the
// link is what is replaced). The copy gets the permissions the umask gives a new file.
bool CopyOver(const fs::path& from, const fs::path& to, std::string* error) {
    auto fail = [&](const std::string& why) {
        // strerror reads errno when fail runs, so every caller calls fail before close or unlink
        // can change errno.
        if (error) *error = why + ": " + std::strerror(errno);
        return false;
    };
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return fail("cannot read " + from.string());
    std::string pattern = to.native() + ".copying~XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // The created file is private (0600) and its name unique, so no existing file beside `to` is
    // overwritten.
    const int out = ::mkostemp(name.data(), O_CLOEXEC);
    if (out < 0) {
        const bool failed = fail("cannot create a file beside " + to.string());
        ::close(in);
        return failed;
    }
    auto abandon = [&](const std::string& why) {
        const bool failed = fail(why);
        ::close(in);
        ::close(out);
        ::unlink(name.data());
        return failed;
    };
    // The umask can only be read by setting it, so the old mask is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(out, 0666 & ~mask) != 0) return abandon("cannot set the permissions of " + to.string());
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return abandon("cannot read " + from.string());
        if (got == 0) break;
        // write may take fewer bytes than asked; the loop writes the rest. A write of 0 bytes is
        // turned into EIO so that the error text has a reason.
        for (ssize_t written = 0; written < got;) {
            const ssize_t n = ::write(out, buffer.data() + written, static_cast<std::size_t>(got - written));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n == 0) errno = EIO;
                return abandon("cannot write " + to.string());
            }
            written += n;
        }
    }
    // The copy reaches the disk before the rename puts it in place of `to`.
    if (::fsync(out) != 0) return abandon("cannot write " + to.string());
    ::close(in);
    // rename replaces the link `to` itself; the shipped file it pointed to is not touched.
    if (::close(out) != 0 || ::rename(name.data(), to.c_str()) != 0) {
        const bool failed = fail("cannot replace " + to.string());
        ::unlink(name.data());
        return failed;
    }
    return true;
}

}  // namespace

void ProtectShippedFolder(const fs::path& shipped) {
    // Resolved once here, so that a shipped folder given through a link still matches the resolved
    // paths InShippedFolder compares with it.
    ProtectedFolder() = shipped.empty() ? fs::path() : Resolved(shipped);
}

bool InShippedFolder(const fs::path& path) { return Under(Resolved(path), ProtectedFolder()); }

bool MakeOwnCopy(const fs::path& path, std::string* error) {
    const fs::path target = Resolved(path);
    // A path whose file lies outside the protected folder needs no copy: true, nothing done.
    if (!Under(target, ProtectedFolder())) return true;
    std::error_code ec;
    // A bare file name has an empty parent, and its folder is then the current one.
    const fs::path folder = Resolved(path.parent_path().empty() ? fs::path(".") : path.parent_path());
    // Only a link of the user's own folder is replaced; the shipped files themselves stay as they are.
    if (!fs::is_symlink(path, ec) || Under(folder, ProtectedFolder())) {
        if (error) *error = "a file the program ships is not written: " + path.string();
        return false;
    }
    // Example: user/book.obk, a link to /usr/share/chessdesk/book.obk, in a folder of the user's:
    // the link is replaced by a copy of the shipped file.
    return CopyOver(target, path, error);
}

}  // namespace desk::base
