#include "base/system.h"

#include <cstdlib>
#include <system_error>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace desk::base {

std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) return {};
    return self.parent_path();
}

std::string OsUserName() {
    if (const char* user = std::getenv("USER"); user && *user) return user;
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return found->pw_name;
    if (const char* login = std::getenv("LOGNAME"); login && *login) return login;
    return {};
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
    const bool installed = executableFolder.filename() == "bin" && fs::is_directory(share, error);
    folders.shipped = installed ? share.lexically_normal() : executableFolder;
    folders.perUser = installed || !Writable(folders.shipped);
    const fs::path data = XdgDataHome(), config = XdgConfigHome();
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
    if (ec || !fs::is_directory(user, ec)) {
        if (error) *error = "cannot make " + user.string();
        return false;
    }
    // Links left from an earlier layout whose shipped file has gone.
    for (fs::recursive_directory_iterator it(user, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (it->is_symlink(kind) && !fs::exists(it->path(), kind)) {
            const std::string target = fs::read_symlink(it->path(), kind).string();
            if (!kind && target.rfind(shipped.string() + "/", 0) == 0) fs::remove(it->path(), kind);
        }
    }
    ec.clear();
    for (fs::recursive_directory_iterator it(shipped, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        const fs::path relative = it->path().lexically_relative(shipped);
        const fs::path mine = user / relative;
        std::error_code step;
        if (it->is_directory(step)) {
            if (fs::is_symlink(mine, step)) fs::remove(mine, step);
            fs::create_directories(mine, step);
        } else if (!fs::exists(fs::symlink_status(mine, step))) {
            fs::create_symlink(it->path(), mine, step);
        }
    }
    if (ec) {
        if (error) *error = "cannot read " + shipped.string();
        return false;
    }
    return true;
}

}  // namespace desk::base
