#include <gtest/gtest.h>

#include "core/gbk.h"

using desk::GbkToUtf8;
using desk::Utf8ToGbk;

TEST(Gbk, RoundTripsChineseAndAscii) {
    const std::string text = "炮二平五 C2.5 １２ 車馬";
    const std::string gbk = Utf8ToGbk(text);
    EXPECT_EQ(gbk.substr(0, 2), "\xC5\xDA");  // 炮
    EXPECT_EQ(GbkToUtf8(gbk), text);
}

TEST(Gbk, DamagedInputIsReplacedNotDropped) {
    // A lone lead byte at the end and an invalid pair in the middle.
    EXPECT_EQ(GbkToUtf8(std::string("a\xC5")), "a\xEF\xBF\xBD");
    EXPECT_EQ(Utf8ToGbk("x\xF0\x9F\x98\x80y"), "x?y");  // an emoji has no GBK form
    EXPECT_EQ(Utf8ToGbk(std::string("\xFF\xFEz")), "??z");
}

TEST(Gbk, AnyToUtf8TellsTheEncodings) {
    EXPECT_EQ(desk::AnyToUtf8("\xEF\xBB\xBF"
                              "abc"),
              "abc");
    EXPECT_EQ(desk::AnyToUtf8("炮"), "炮");
    EXPECT_EQ(desk::AnyToUtf8("\xC5\xDA"), "炮");
}
