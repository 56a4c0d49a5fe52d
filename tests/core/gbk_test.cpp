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

// The validity test and the decoder to code points judge UTF-8 alike: what one refuses the other
// replaces, and an overlong or surrogate form never decodes to the character it imitates.
TEST(Gbk, Utf8ValidityAndDecodingAgree) {
    struct Case {
        const char* what;
        std::string bytes;
        bool valid;
        std::u32string decoded;
    } cases[] = {
        {"ascii and chinese", "a炮", true, U"a炮"},
        {"four bytes", "\xF0\x9F\x98\x80", true, U"\U0001F600"},
        {"overlong slash", "\xC0\xAF", false, U"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", false, U"\uFFFD\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", false, U"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false, U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"cut short at the end", "x\xE7\x82", false, U"x\uFFFD\uFFFD"},
        {"lead byte without followers", "\xE7x", false, U"\uFFFDx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(desk::IsValidUtf8(c.bytes), c.valid);
        EXPECT_EQ(desk::Utf8ToUtf32(c.bytes), c.decoded);
    }
}
