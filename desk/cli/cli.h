#pragma once
// chessdesk-cli: the core's operations for scripts. Each command lives in its own source file
// and registers itself with CHESSDESK_CLI_COMMAND.
#include <string>
#include <vector>

namespace cli {

using Args = std::vector<std::string>;
using Handler = int (*)(const Args& args);

struct Command {
    const char* name;
    const char* usage;  // one line: arguments after the command name
    Handler run;
};

bool Register(const Command& command);
const std::vector<Command>& Commands();

// Prints "chessdesk-cli NAME USAGE" to stderr and returns 2.
int UsageError(const char* name);

}  // namespace cli

#define CHESSDESK_CLI_CONCAT2(a, b) a##b
#define CHESSDESK_CLI_CONCAT(a, b) CHESSDESK_CLI_CONCAT2(a, b)
#define CHESSDESK_CLI_COMMAND(name, usage, handler) \
    static const bool CHESSDESK_CLI_CONCAT(registered_, __LINE__) = ::cli::Register({name, usage, handler})
