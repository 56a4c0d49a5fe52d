/*
 * Runs the command-line front end in process, capturing its output and error streams, and checks
 * exit codes, the last line of each message, and which files exist afterwards. Conversions and a
 * merge succeed with exit 0. Refused arguments, unreadable inputs, and outputs that name the input
 * in another spelling all exit with 1 and leave the files as they were.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "command_line.h"
#include "fixtures.h"
#include "testdata.h"

using namespace bookmill;

namespace {

struct Outcome {
    int exit;
    std::string out, err;
};

// The terminal flag decides whether a progress bar is written to the error stream.
Outcome Bookmill(const std::vector<std::string>& args, bool terminal = false) {
    std::ostringstream out, err;
    const int exit = RunCommandLine(args, out, err, terminal);
    return {exit, out.str(), err.str()};
}

// Drops trailing newlines and returns what follows the last remaining one, so "a\nb\n\n" gives
// "b", and text with no newline comes back whole.
std::string LastLine(const std::string& text) {
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
    return trimmed.substr(trimmed.rfind('\n') == std::string::npos ? 0 : trimmed.rfind('\n') + 1);
}

}  // namespace

TEST(CommandLine, ConvertsAndMergesLikeTheWindow) {
    testsupport::ScratchDir dir;
    const std::string own = (dir / "own.obk").string();
    fixtures::WriteOwnBook(own, {{"7", 0xA4A7, -5, 1, 1, 1, 1, {}}, {"8", 0xA4A7, 5, 1, 1, 1, 1, {}}});

    Outcome o = Bookmill({"convert", "--from", "own", "--to", "cyclone-bin", own, (dir / "b.bin").string()}, true);
    EXPECT_EQ(o.exit, 0) << o.err;
    EXPECT_EQ(LastLine(o.out), "开局库转换完毕！");
    EXPECT_NE(o.err.find("] 2/2"), std::string::npos) << o.err;  // the bar on a terminal

    // With filter threshold 0, the row scored -5 is dropped and the row scored 5 is kept, leaving
    // one row.
    o = Bookmill({"convert", "--from", "cyclone-bin", "--to", "own", "--filter", "0", (dir / "b.bin").string(),
                  (dir / "back.obk").string()});
    EXPECT_EQ(o.exit, 0) << o.err;
    EXPECT_TRUE(o.err.empty());  // no bar without a terminal
    EXPECT_EQ(fixtures::ReadOwnBook((dir / "back.obk").string()).size(), 1u);

    // Merging a book with itself adds the counts of matching rows, so a win of 1 becomes 2.
    o = Bookmill({"merge", "--kinds", "own,own", own, own, (dir / "m.obk").string()});
    EXPECT_EQ(o.exit, 0) << o.err;
    EXPECT_EQ(LastLine(o.out), "开局库合并完毕！");
    EXPECT_EQ(fixtures::ReadOwnBook((dir / "m.obk").string())[0].win, 2);
}

TEST(CommandLine, RefusalsAndFailuresExitOneWithTheMessage) {
    testsupport::ScratchDir dir;
    const std::string in = (dir / "in.obk").string();
    const std::string out = (dir / "out.obk").string();
    // A null last marks a usage error. For the other cases, the last line of the error stream must
    // equal last and nothing may reach the output stream. A name that differs from the input only
    // in letter case also counts as the input.
    const struct {
        std::vector<std::string> args;
        const char* last;
    } cases[] = {
        {{"convert", "--from", "yitian", "--to", "cyclone", in, out},
         "只支持云垒开局库转换为旋风开局库，先转换为云垒开局库！"},
        {{"convert", "--from", "cyclone-bin", "--to", "cyclone-bin", in, out}, "只支持旋风BIN库转换为云垒开局库！"},
        {{"convert", "--from", "yitian", "--to", "cyclone-bin", in, out}, "只支持云垒、旋风开局库转换为旋风BIN库！"},
        {{"convert", "--v190", "--from", "own", "--to", "cyclone", in, out}, "请选择输入输出文件类型为'云垒开局库'！"},
        {{"convert", "--from", "own", "--to", "own", in, (dir / "IN.OBK").string()},
         "输出文件不能与输入文件相同，请重新选择输出文件！"},
        {{"convert", "--from", "own", "--to", "own", "--filter", "1.5", in, out}, "剔除着法的分数必须是整数！"},
        {{"convert", "--from", "own", "--to", "own", in, out}, "开局库格式有误?"},  // in.obk does not exist
        {{"merge", "--kinds", "own,yitian", in, in, out}, nullptr},
        {{"merge", "--kinds", "cyclone,own", in, in, out}, "开局库格式有误?"},
        {{"convert", "--from", "own", in}, nullptr},
        {{"shrink"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const Outcome o = Bookmill(c.args);
        EXPECT_EQ(o.exit, 1);
        if (!c.last) continue;  // usage errors
        EXPECT_EQ(LastLine(o.err), c.last);
        EXPECT_TRUE(o.out.empty());
    }
    // No case, whether failed or refused, leaves the output file behind.
    EXPECT_FALSE(std::filesystem::exists(out));
}

// The input spelled another way as the output: refused before anything is written, and the
// book is still the book it was.
TEST(CommandLine, TheInputUnderAnotherNameIsNotOverwritten) {
    testsupport::ScratchDir dir;
    const std::string in = (dir / "in.obk").string();
    fixtures::WriteOwnBook(in, {{"7", 0xA4A7, -5, 1, 1, 1, 1, {}}, {"8", 0xA4A7, 5, 1, 1, 1, 1, {}}});
    std::filesystem::create_symlink(in, dir / "link.obk");
    const std::string other = (dir / "other.obk").string();
    fixtures::WriteOwnBook(other, {{"9", 0xA4A7, 1, 1, 0, 0, 1, {}}});
    const std::vector<std::vector<std::string>> runs = {
        {"convert", "--from", "own", "--to", "cyclone-bin", in, (dir / "." / "in.obk").string()},
        {"convert", "--from", "own", "--to", "own", (dir / "link.obk").string(), in},
        {"merge", other, in, (dir / "sub" / ".." / "in.obk").string()},
    };
    // The sub folder is made before the runs, because the path through sub/.. can only resolve to
    // the input once sub exists.
    std::filesystem::create_directories(dir / "sub");
    for (const auto& args : runs) {
        SCOPED_TRACE(args.back());
        const Outcome o = Bookmill(args);
        EXPECT_EQ(o.exit, 1);
        EXPECT_EQ(LastLine(o.err), "输出文件不能与输入文件相同，请重新选择输出文件！");
        // The input still holds both of its rows after each refusal.
        const auto rows = fixtures::ReadOwnBook(in);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1].keyText, "8");
    }
}
