#include <gtest/gtest.h>

#include "dispatch.h"
#include "jobs.h"

using namespace bookmill;

TEST(Dispatch, PathChecks) {
    EXPECT_EQ(CheckConversionPaths("a.obk", "  "), "请先选择输入输出文件！");
    EXPECT_EQ(CheckConversionPaths("", "b.obk"), "请先选择输入输出文件！");
    EXPECT_EQ(CheckConversionPaths(" /x/Book.OBK", "/x/book.obk\t"), "输出文件不能与输入文件相同，请重新选择输出文件！");
    EXPECT_EQ(CheckConversionPaths("/x/开局.obk", "/x/开局2.obk"), std::nullopt);
    EXPECT_EQ(CheckMergePaths("a", "b", ""), "请先选择输入输出文件！");
    EXPECT_EQ(CheckMergePaths("a", "B", "b"), "输出文件不能与输入文件相同，请重新选择输出文件！");
    EXPECT_EQ(CheckMergePaths("same", "same", "other"), std::nullopt);  // a book with itself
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
        const ConversionKinds kinds = CheckConversionKinds({c.in, c.out, c.v190});
        EXPECT_EQ(kinds.refusal, c.refusal);
        if (c.refusal.empty()) {
            EXPECT_EQ(kinds.inputKind, c.jobIn);
        }
    }
}

TEST(Dispatch, ThresholdMustBeA32BitInteger) {
    EXPECT_EQ(ParseThreshold("0"), 0);
    EXPECT_EQ(ParseThreshold(" -15 "), -15);
    EXPECT_EQ(ParseThreshold("+7"), 7);
    EXPECT_EQ(ParseThreshold("-2147483648"), INT32_MIN);
    EXPECT_EQ(ParseThreshold("2147483647"), INT32_MAX);
    for (const char* bad : {"", "-", "1.5", "abc", "12a", "2147483648", "99999999999999999999"})
        EXPECT_EQ(ParseThreshold(bad), std::nullopt) << bad;
}
