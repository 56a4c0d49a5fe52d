// chessdesk-cli play: scripts read its output, so it is pinned here line by line.
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "testdata.h"

namespace {

// Runs chessdesk-cli from ProgramDir through the shell and returns everything it prints. If popen
// fails, the result is an empty string. The arguments reach the shell unquoted, so a FEN
// containing blanks must carry its own single quotes.
std::string Cli(const std::string& arguments) {
    const std::filesystem::path cli = testsupport::ProgramDir() / "chessdesk-cli";
    std::string out;
    // Redirecting stderr into the pipe makes error messages part of the pinned text.
    FILE* pipe = popen((cli.string() + " " + arguments + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

TEST(CliPlay, MovesFenAndResult) {
    // When the binary was not built, the test skips instead of failing.
    if (!std::filesystem::exists(testsupport::ProgramDir() / "chessdesk-cli"))
        GTEST_SKIP() << "chessdesk-cli not built";
    // Each move prints a line of ICCS, Chinese and WXF text followed by a number or "refused".
    // After the moves come a fen line and a result line.
    EXPECT_EQ(Cli("play h2e2 h9g7 e2e6 a0a5"),
              "h2e2 炮二平五 C2.5 0\n"
              "h9g7 马８进７ H8+7 0\n"
              "e2e6 炮五进四 C5+4 1\n"
              "a0a5 车９进５ R9+5 refused\n"  // texts are taken for the side to move
              "fen rnbakab1r/9/1c4nc1/p1p1C1p1p/9/9/P1P1P1P1P/1C7/9/RNBAKABNR b\n"
              "result 0 -\n");
    EXPECT_EQ(Cli("play --fen '4k4/1R7/9/9/9/9/9/9/9/R2K5 w - - 0 1' a0a9"),
              "a0a9 车九进九 R9+9 6\n"
              "fen R3k4/1R7/9/9/9/9/9/9/9/3K5 b\n"
              "result 1 红胜\n");
    // The black rook shuttles while the red king steps back and forth. The ninth move ends the run
    // with result 1.
    EXPECT_EQ(Cli("play --fen '5k3/9/9/9/r8/9/9/9/9/3K5 b' a5a0 d0d1 a0a1 d1d0 a1a0 d0d1 a0a1 d1d0 a1a0"),
              "a5a0 车１进５ R1+5 2\n"
              "d0d1 帅六进一 K6+1 0\n"
              "a0a1 车１退１ R1-1 2\n"
              "d1d0 帅六退一 K6-1 0\n"
              "a1a0 车１进１ R1+1 2\n"
              "d0d1 帅六进一 K6+1 0\n"
              "a0a1 车１退１ R1-1 2\n"
              "d1d0 帅六退一 K6-1 0\n"
              "a1a0 车１进１ R1+1 42\n"
              "fen 5k3/9/9/9/9/9/9/9/9/r2K5 w\n"
              "result 1 黑方长打作负\n");
    // With no moves, only the start fen and the result line are printed.
    EXPECT_EQ(Cli("play"), "fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w\nresult 0 -\n");
    // An unreadable token prints "- -" for its texts and is refused, and the board stays at the
    // start.
    EXPECT_EQ(Cli("play xx"),
              "xx - - refused\nfen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w\nresult 0 -\n");
}

}  // namespace
