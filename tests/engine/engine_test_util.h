#pragma once
// Helpers shared by the engine tests: executable scripts in scratch folders and the fake
// engine of fakes/fake_engine.py under a chosen behaviour.
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "testdata.h"

namespace enginetest {

inline void WriteExecutable(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    testsupport::WriteFileBytes(path, text);
    ::chmod(path.c_str(), 0755);
}

// Puts the fake engine into engineFolder/sub/<behaviour>.py; returns "sub\<behaviour>.py".
inline std::string InstallFakeEngine(const std::filesystem::path& engineFolder, const std::string& sub,
                                     const std::string& behaviour) {
    const std::filesystem::path source = testsupport::SourceDir() / "tests/engine/fakes/fake_engine.py";
    WriteExecutable(engineFolder / sub / (behaviour + ".py"), testsupport::ReadFileBytes(source));
    return sub + "\\" + behaviour + ".py";
}

// True while a process with this id exists (a zombie counts).
inline bool ProcessExists(int pid) { return pid > 0 && ::kill(pid, 0) == 0; }

// True while a process with this id exists and has not ended (zombies waiting for whoever
// adopted them do not count).
inline bool ProcessRunning(int pid) {
    if (!ProcessExists(pid)) return false;
    const std::string stat = testsupport::ReadFileBytes("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    return paren == std::string::npos || paren + 2 >= stat.size() || stat[paren + 2] != 'Z';
}

}  // namespace enginetest
