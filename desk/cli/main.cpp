/*
 * Runs the command-line tool: each command registers a name, usage text and handler in one shared
 * table, and main runs the handler whose name equals the first argument with the remaining
 * arguments. Exit status is 2 for usage errors and unknown commands, 1 when a handler throws,
 * otherwise the handler's own.
 */
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

#include "base/system.h"
#include "cli.h"

namespace cli {

// A function-local static is built on its first call, so registrations made during static
// initialization find the table ready.
static std::vector<Command>& Table() {
    static std::vector<Command> table;
    return table;
}

bool Register(const Command& command) {
    Table().push_back(command);
    return true;
}

const std::vector<Command>& Commands() { return Table(); }

// Prints the usage of every command with this name and always returns 2, the usage-error exit
// status.
int UsageError(const char* name) {
    for (const Command& c : Commands())
        if (std::strcmp(c.name, name) == 0) std::fprintf(stderr, "usage: chessdesk-cli %s %s\n", c.name, c.usage);
    return 2;
}

}  // namespace cli

static void PrintHelp() {
    std::fprintf(stderr, "usage: chessdesk-cli COMMAND [ARGS]\ncommands:\n");
    for (const cli::Command& c : cli::Commands()) std::fprintf(stderr, "  %s %s\n", c.name, c.usage);
}

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0) {
        PrintHelp();
        // Asking for help succeeds; calling with no command at all is a usage error.
        return argc < 2 ? 2 : 0;
    }
    // Installed, the shipped data is never written, also not through the links of the user's folder.
    if (const std::filesystem::path exe = desk::base::ExecutableFolder(); !exe.empty()) {
        const desk::base::ProgramFolders folders = desk::base::FindProgramFolders(exe);
        if (folders.perUser) desk::base::ProtectShippedFolder(folders.shipped);
    }
    cli::Args args(argv + 2, argv + argc);
    for (const cli::Command& c : cli::Commands()) {
        if (std::strcmp(c.name, argv[1]) != 0) continue;
        // An exception escaping a handler becomes a message naming the command and exit status 1.
        try {
            return c.run(args);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "chessdesk-cli %s: %s\n", c.name, e.what());
            return 1;
        }
    }
    std::fprintf(stderr, "chessdesk-cli: unknown command '%s'\n", argv[1]);
    PrintHelp();
    return 2;
}
