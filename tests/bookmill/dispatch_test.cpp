/*
 * Unit tests for the checks that run before a job starts: path checks for conversions and merges,
 * the allowed pairs of input and output kinds, and parsing of the threshold text. The path checks
 * return no value when the paths are accepted, and the refusal message otherwise. The kind check
 * returns a refusal text, empty when the pair is accepted, together with the input kind the job
 * will use.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "dispatch.h"
#include "jobs.h"
#include "testdata.h"

using namespace bookmill;

TEST(Dispatch, PathChecks) {
    // An empty path and a path of only spaces both count as missing, and both give the
    // missing-path message.
    EXPECT_EQ(CheckConversionPaths("a.obk", "  "), "请先选择输入输出文件！");
    EXPECT_EQ(CheckConversionPaths("", "b.obk"), "请先选择输入输出文件！");
    // Surrounding blanks and a tab are ignored and letter case does not matter, so these two
    // spellings name the same file.
    EXPECT_EQ(CheckConversionPaths(" /x/Book.OBK", "/x/book.obk\t"),
              "输出文件不能与输入文件相同，请重新选择输出文件！");
    EXPECT_EQ(CheckConversionPaths("/x/开局.obk", "/x/开局2.obk"), std::nullopt);
    EXPECT_EQ(CheckMergePaths("a", "b", ""), "请先选择输入输出文件！");
    EXPECT_EQ(CheckMergePaths("a", "B", "b"), "输出文件不能与输入文件相同，请重新选择输出文件！");
    EXPECT_EQ(CheckMergePaths("same", "same", "other"), std::nullopt);  // a book with itself
}

// The same file spelled another way is refused as the output of a conversion and of a merge,
// whichever input it is; another file of the same folder is not.
TEST(Dispatch, TheSameFileUnderAnotherNameIsRefused) {
    namespace fs = std::filesystem;
    testsupport::ScratchDir dir;
    const fs::path book = dir / "a.obk";
    testsupport::WriteFileBytes(book, "book");
    testsupport::WriteFileBytes(dir / "b.obk", "other");
    const std::string second = (dir / "c.obk").string();  // the merges' other input
    testsupport::WriteFileBytes(second, "second");
    // The folder is created so that the sub/.. spelling passes through a real directory.
    fs::create_directories(dir / "sub");
    fs::create_symlink(book, dir / "link.obk");
    fs::create_hard_link(book, dir / "hard.obk");
    const std::string same = kSamePath;
    const struct {
        std::string output;
        bool refused;
    } cases[] = {
        {(dir / "." / "a.obk").string(), true},
        {(dir / "sub" / ".." / "a.obk").string(), true},
        {fs::relative(book, fs::current_path()).string(), true},
        {(dir / "link.obk").string(), true},
        {(dir / "hard.obk").string(), true},
        {(dir / "b.obk").string(), false},
        {(dir / "new.obk").string(), false},  // not there yet
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        // A refused output must give exactly kSamePath; an accepted one gives no message at all.
        const std::optional<std::string> expected = c.refused ? std::optional(same) : std::nullopt;
        EXPECT_EQ(CheckConversionPaths(book.string(), c.output), expected);
        // Each case is also run as a merge, with the book first here and second on the next line.
        EXPECT_EQ(CheckMergePaths(book.string(), second, c.output), expected);
        EXPECT_EQ(CheckMergePaths(second, book.string(), c.output), expected);
    }
}

TEST(Dispatch, KindCombinations) {
    const std::string none;
    const struct {
        int in, out;
        bool v190;
        std::string refusal;
        int jobIn;
    } cases[] = {
        {0, 0, false, none, 0},
        {0, 1, false, none, 0},
        {0, 2, false, none, 0},
        {1, 0, false, none, 1},
        {1, 2, false, none, 1},
        {2, 0, false, none, 2},
        {3, 0, false, none, 3},
        {1, 1, false, "只支持云垒开局库转换为旋风开局库，先转换为云垒开局库！", 1},
        {2, 1, false, "只支持云垒开局库转换为旋风开局库，先转换为云垒开局库！", 2},
        {3, 1, false, "只支持云垒开局库转换为旋风开局库，先转换为云垒开局库！", 3},
        {3, 2, false, "只支持旋风BIN库转换为云垒开局库！", 3},
        {2, 2, false, "只支持云垒、旋风开局库转换为旋风BIN库！", 2},
        {0, 0, true, none, 9},
        {0, 1, true, "请选择输入输出文件类型为'云垒开局库'！", 0},
        {1, 0, true, "请选择输入输出文件类型为'云垒开局库'！", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.in) + "->" + std::to_string(c.out) + (c.v190 ? " v190" : ""));
        // Without the v190 flag, an accepted pair keeps its input kind as the job's kind. With the
        // flag, only 0 to 0 is accepted, and the job then reads kind 9.
        const ConversionKinds kinds = CheckConversionKinds({c.in, c.out, c.v190});
        EXPECT_EQ(kinds.refusal, c.refusal);
        if (c.refusal.empty()) {
            // jobIn is compared only for accepted pairs; the jobIn of refused rows is not checked.
            EXPECT_EQ(kinds.inputKind, c.jobIn);
        }
    }
}

TEST(Dispatch, ThresholdMustBeA32BitInteger) {
    EXPECT_EQ(ParseThreshold("0"), 0);
    // Spaces around the number are skipped and a leading minus or plus sign is accepted. Both ends
    // of the 32-bit range are accepted.
    EXPECT_EQ(ParseThreshold(" -15 "), -15);
    EXPECT_EQ(ParseThreshold("+7"), 7);
    EXPECT_EQ(ParseThreshold("-2147483648"), INT32_MIN);
    EXPECT_EQ(ParseThreshold("2147483647"), INT32_MAX);
    // Rejected inputs are: empty text, a lone sign, a fraction, letters, trailing letters, one
    // past INT32_MAX, and a value beyond even 64 bits.
    for (const char* bad : {"", "-", "1.5", "abc", "12a", "2147483648", "99999999999999999999"})
        EXPECT_EQ(ParseThreshold(bad), std::nullopt) << bad;
}
