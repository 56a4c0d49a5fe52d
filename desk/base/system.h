#pragma once
// What the operating system says about the running program and its user.
#include <filesystem>
#include <string>

namespace desk::base {

// The folder of the running executable (from /proc/self/exe); empty when it cannot be told.
std::filesystem::path ExecutableFolder();

// The name of the user running the program: $USER when it is set and not empty, else the user
// database's name of the real user, else $LOGNAME; empty when none is known. The bytes as the
// system gives them.
std::string OsUserName();

// The present local time as a date "2026-12-14", a date and time "2026-12-14 09:05:00", or a
// stamp "20261214090500".
enum class TimeText { Date, DateTime, Stamp };
std::string LocalTimeText(TimeText kind);

// Where the program's files are. Run from its build folder (the executables beside their data
// folders, the folder writable) everything is in that folder, as always. Installed (the
// executables in a "bin" folder with the data in ../share/chessdesk), or when the folder of the
// data cannot be written, the program works in the user's folders: `program` is the user's data
// folder ($XDG_DATA_HOME/chessdesk, else ~/.local/share/chessdesk), laid out over the shipped
// one by LayOutUserFolder, and the settings file lives in $XDG_CONFIG_HOME/chessdesk (else
// ~/.config/chessdesk).
struct ProgramFolders {
    std::filesystem::path shipped;   // the data that came with the program (read only when perUser)
    std::filesystem::path program;   // the folder the program reads and writes
    std::filesystem::path settings;  // the folder of the settings file
    bool perUser = false;
};
ProgramFolders FindProgramFolders(const std::filesystem::path& executableFolder);

// $XDG_CONFIG_HOME / $XDG_DATA_HOME when set to an absolute path, else ~/.config and
// ~/.local/share ($HOME, else the user database's home folder); empty when no home is known.
std::filesystem::path XdgConfigHome();
std::filesystem::path XdgDataHome();

// Makes `user` a layer over `shipped`: every folder of `shipped` exists in `user` as a real
// folder (so files the user adds land in the user's folder), and every shipped file the user's
// folder does not have a file of its own for appears there as a link to the shipped one. Links
// whose shipped file has gone are removed; the user's own files are never touched. Nothing is
// written under `shipped`. False (with the reason) when the user's folder cannot be made.
bool LayOutUserFolder(const std::filesystem::path& shipped, const std::filesystem::path& user,
                      std::string* error = nullptr);

// The shipped folder the user's folder is laid over, which this program never writes to: set once
// at start-up by a program that works in the user's folders (empty, the default, protects
// nothing).
void ProtectShippedFolder(const std::filesystem::path& shipped);
// True when the file `path` finally names (links followed) lies in the protected shipped folder.
bool InShippedFolder(const std::filesystem::path& path);

// Called before a file is changed in place (a database): a link of the user's folder into the
// shipped folder is replaced by a copy of the shipped file, writable by the user, so that the
// change lands in the user's own file. A path that names a shipped file in any other way (the
// shipped folder itself, a folder link) is refused. False (with the reason) when refused or when
// the copy cannot be made; the link is then left as it was. Any other path: true, nothing done.
bool MakeOwnCopy(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace desk::base
