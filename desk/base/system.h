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

}  // namespace desk::base
