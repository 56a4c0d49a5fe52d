// chessdesk-cli convert and moves, run as the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <sys/wait.h>

#include "core/gbk.h"
#include "records/hxc.h"
#include "records/pgn.h"
#include "records_test_util.h"
#include "testdata.h"

namespace fs = std::filesystem;

namespace {

// The result of one run of the CLI program. exit is -1 when the pipe could not be opened or the
// program did not end by a normal exit, for example when a signal killed it. out holds what the
// program wrote to both stdout and stderr.
struct CliRun {
    int exit;
    std::string out;
};

// Runs the program found beside the test binary through the shell. The program path is
// single-quoted, but the arguments are passed through as given, so each caller quotes its own
// paths. 2>&1 sends error messages into the same pipe, so tests can look for them in out.
CliRun RunCli(const std::string& arguments) {
    const fs::path cli = testsupport::ProgramDir() / "chessdesk-cli";
    std::string command = "'" + cli.string() + "' " + arguments + " 2>&1";
    CliRun run{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    // If popen fails, the run keeps exit -1 and an empty out, so every check that expects exit 0
    // or 1 fails rather than passing.
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    // pclose waits for the child and returns its wait status. A program killed by a signal maps to
    // -1 instead of a status code that might match an expected 0 or 1.
    const int status = pclose(pipe);
    run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace

TEST(CliConvert, ConvertsByTheTargetsExtensionAndPrintsMoves) {
    if (!fs::exists(testsupport::ProgramDir() / "chessdesk-cli")) GTEST_SKIP() << "chessdesk-cli not built";
    testsupport::ScratchDir dir;
    const std::string source = (dir / "a.PGN").string();
    // The source is a three-ply record written by the PGN writer. Its moves are checked again
    // after going through both formats.
    ASSERT_TRUE(desk::WritePgnFile(recordtest::MakeRecord("C2.5(P7+1)H8+7H2+3"), source));

    // The output format comes only from the target name: ".hxc" gives HXC, and the file must start
    // with the HXC format line encoded in GBK.
    CliRun run = RunCli("convert '" + source + "' '" + (dir / "b.hxc").string() + "'");
    EXPECT_EQ(run.exit, 0) << run.out;
    EXPECT_TRUE(testsupport::ReadFileBytes(dir / "b.hxc").starts_with(desk::Utf8ToGbk(desk::kHxcFormatLine)));
    // Converting back to PGN makes the record pass through the HXC writer and reader as well as
    // the PGN ones.
    run = RunCli("convert '" + (dir / "b.hxc").string() + "' '" + (dir / "c.pgn").string() + "'");
    EXPECT_EQ(run.exit, 0) << run.out;

    run = RunCli("moves '" + (dir / "c.pgn").string() + "'");
    EXPECT_EQ(run.exit, 0);
    // moves prints each main-line ply in lower-case ICCS, then the result code. C2.5, H8+7 and
    // H2+3 become h2e2, h9g7 and h0g2.
    EXPECT_EQ(run.out, "h2e2 h9g7 h0g2\nresult 1\n");

    // A file without a single tag is no record. The conversion must fail with exit 1, name the bad
    // input, and create no output file at all.
    testsupport::WriteFileBytes(dir / "bad.pgn", "no record");
    run = RunCli("convert '" + (dir / "bad.pgn").string() + "' '" + (dir / "d.pgn").string() + "'");
    EXPECT_EQ(run.exit, 1);
    EXPECT_NE(run.out.find("bad.pgn"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "d.pgn"));
}

TEST(CliConvert, ReadsXqfThroughTheConverter) {
    // xqf is the path the macro provides for the shared XQF sample, which is a binary file.
    REQUIRE_SHARED_TESTDATA(xqf, "xqf/v18-game-variations-small.xqf");
    if (!fs::exists(testsupport::ProgramDir() / "chessdesk-cli")) GTEST_SKIP() << "chessdesk-cli not built";
    testsupport::ScratchDir dir;
    CliRun run = RunCli("convert '" + xqf.string() + "' '" + (dir / "x.PGN").string() + "'");
    EXPECT_EQ(run.exit, 0) << run.out;
    run = RunCli("moves '" + (dir / "x.PGN").string() + "'");
    EXPECT_EQ(run.exit, 0);
    // Only the opening plies of the main line are compared; whatever follows them in the sample is
    // not checked.
    EXPECT_TRUE(run.out.starts_with("h2e2 h7e7 h0g2 ")) << run.out;
}

// convert writes only HXC and PGN, chosen by the output's extension, and never over its input:
// each refusal exits non-zero with a message naming the output and leaves every file as it was.
TEST(CliConvert, RefusesOtherExtensionsAndTheInputItself) {
    if (!fs::exists(testsupport::ProgramDir() / "chessdesk-cli")) GTEST_SKIP() << "chessdesk-cli not built";
    testsupport::ScratchDir dir;
    const fs::path input = dir / "a.pgn";
    ASSERT_TRUE(desk::WritePgnFile(recordtest::MakeRecord("C2.5H8+7"), input.string()));
    const std::string inputBytes = testsupport::ReadFileBytes(input);
    const fs::path book = dir / "book.obk";
    // The book file already exists with its own bytes, so the test can show that a refused output
    // is not touched.
    testsupport::WriteFileBytes(book, "SQLite format 3");
    // The link is a second name for the input. Writing to it would overwrite the input.
    fs::create_symlink(input, dir / "link.pgn");
    struct Case {
        const char* name;
        fs::path output;
        const char* says;
    };
    // Three outputs are refused for their extension. Two are refused because they resolve to the
    // input file. Each case carries the text its message must contain.
    const Case cases[] = {
        {"an XQF name", dir / "a.xqf", "只能写出"},
        {"an opening book", book, "只能写出"},
        {"no extension", dir / "plain", "只能写出"},
        {"the input by another spelling", dir / "." / "a.pgn", "输出文件就是输入文件"},
        {"a link to the input", dir / "link.pgn", "输出文件就是输入文件"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The book and the link exist before the run, so their bytes are saved and compared
        // afterwards; the other outputs must still not exist.
        const bool existed = fs::exists(c.output);
        const std::string before = existed ? testsupport::ReadFileBytes(c.output) : std::string();
        CliRun run = RunCli("convert '" + input.string() + "' '" + c.output.string() + "'");
        EXPECT_NE(run.exit, 0);
        EXPECT_NE(run.out.find(c.output.string()), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
        EXPECT_EQ(fs::exists(c.output), existed);
        if (existed) {
            EXPECT_EQ(testsupport::ReadFileBytes(c.output), before);
        }
    }
    // After all the refusals the input still has its bytes, and the link is still a link, not a
    // regular file put in its place.
    EXPECT_EQ(testsupport::ReadFileBytes(input), inputBytes);
    EXPECT_TRUE(fs::is_symlink(dir / "link.pgn"));

    // Upper-case extensions are the same formats.
    CliRun run = RunCli("convert '" + input.string() + "' '" + (dir / "b.PGN").string() + "'");
    EXPECT_EQ(run.exit, 0) << run.out;
    run = RunCli("convert '" + input.string() + "' '" + (dir / "b.HXC").string() + "'");
    EXPECT_EQ(run.exit, 0) << run.out;
    EXPECT_TRUE(testsupport::ReadFileBytes(dir / "b.HXC").starts_with(desk::Utf8ToGbk(desk::kHxcFormatLine)));
}

// A record cut at the limit of a line is converted, and the cut is named on the way.
TEST(CliConvert, SaysWhereALongRecordWasCut) {
    if (!fs::exists(testsupport::ProgramDir() / "chessdesk-cli")) GTEST_SKIP() << "chessdesk-cli not built";
    testsupport::ScratchDir dir;
    // The four knight moves bring both knights back home, so the cycle can repeat and every ply
    // stays legal. 1003 plies means three plies beyond ply 1000.
    std::string text = "[Game \"Chinese Chess\"]\r\n[Format \"ICCS\"]\r\n";
    static const char* const moves[4] = {"H0-G2", "H9-G7", "G2-H0", "G7-H9"};
    for (int k = 0; k < 1003; ++k) text += std::string(moves[k % 4]) + " ";
    testsupport::WriteFileBytes(dir / "long.pgn", text + "*");
    CliRun run = RunCli("convert '" + (dir / "long.pgn").string() + "' '" + (dir / "long.hxc").string() + "'");
    EXPECT_EQ(run.exit, 0) << run.out;
    // The message must name ply 1001 as the first ply cut and 3 as the number of plies cut, while
    // the conversion still succeeds.
    EXPECT_NE(run.out.find("从第 1001 步起共有 3 步着法"), std::string::npos) << run.out;
}
