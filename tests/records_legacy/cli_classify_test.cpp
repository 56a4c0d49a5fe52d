// chessdesk-cli classify: one line "CODE<TAB>opening<TAB>variation".
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "testdata.h"

namespace {

// Returns everything the command writes to standard output until end of file, or an empty string
// if popen fails. The exit status is ignored and standard error is not captured.
std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

TEST(CliClassify, PrintsCodeOpeningAndVariation) {
    const std::filesystem::path cli = testsupport::ProgramDir() / "chessdesk-cli";
    if (!std::filesystem::exists(cli)) GTEST_SKIP() << "chessdesk-cli not built";
    // The output must match exactly, including the trailing newline; this opening has no variation
    // name, so nothing follows the second tab.
    EXPECT_EQ(RunCommand(cli.string() + " classify C2.5 H8+7 H2+3 H2+3 A4+5"), "C00\t中炮对屏风马\t\n");
    // The moves can also be given glued together as one argument.
    EXPECT_EQ(RunCommand(cli.string() + " classify C2.5C8.5H2+3H8+7R1.2R9+1A4+5"), "D21\t顺炮直车对横车\t红先上仕\n");
}

}  // namespace
