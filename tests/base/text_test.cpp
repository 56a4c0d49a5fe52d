#include "base/text.h"

#include <gtest/gtest.h>

namespace desk::base {
namespace {

TEST(AsciiCase, ChangesAsciiLettersOnly) {
    // UTF-8 and GBK bytes (high bit set) and the neighbours of the letters stay as they are.
    const std::string mixed = "aZ@[`{09 红\xBA\xEC\xC0\xDA";
    EXPECT_EQ(AsciiUpper(mixed), "AZ@[`{09 红\xBA\xEC\xC0\xDA");
    EXPECT_EQ(AsciiLower(mixed), "az@[`{09 红\xBA\xEC\xC0\xDA");
    EXPECT_EQ(AsciiUpper('\xE1'), '\xE1');
}

TEST(AsciiCase, ComparesWithoutRegardToCase) {
    struct Case {
        std::string_view a, b;
        bool equal, endsWith;
    };
    const Case cases[] = {
        {"File.PGN", "file.pgn", true, true},
        {"a.pgn", ".PGN", false, true},
        {"ab", "abc", false, false},
        {"[", "{", false, false},  // '[' and '{' differ by 0x20 but are no letters
        {"红.Pgn", "红.pGN", true, true},
        {"", "", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EqualsIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(EndsWithIgnoringAsciiCase(c.a, c.b), c.endsWith) << c.a << " / " << c.b;
    }
}

TEST(AsciiCase, FindsWithoutRegardToCase) {
    constexpr auto npos = std::string_view::npos;
    EXPECT_EQ(FindNoCase("[game \"x\"][Game \"y\"]", "[GAME \""), 0u);
    EXPECT_EQ(FindNoCase("[game \"x\"][Game \"y\"]", "[GAME \"", 1), 10u);
    EXPECT_EQ(FindNoCase("abc", "C", 2), 2u);
    EXPECT_EQ(FindNoCase("abc", "abcd"), npos);
    EXPECT_EQ(FindNoCase("abc", "", 3), 3u);
    EXPECT_EQ(FindNoCase("abc", "", 4), npos);
    EXPECT_EQ(FindNoCase("abc", "b", 5), npos);
}

TEST(Utf8Chars, SplitsWholeCharactersAndNeverSwallowsTheNextOne) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(SplitUtf8Chars("a红😀b"), (V{"a", "红", "😀", "b"}));
    // A lead byte whose sequence is cut short keeps only its continuation bytes; the next
    // character stays whole, as does a stray continuation byte and a cut end.
    EXPECT_EQ(SplitUtf8Chars("\xE7\xBAX"), (V{"\xE7\xBA", "X"}));
    EXPECT_EQ(SplitUtf8Chars("\x80红"), (V{"\x80", "红"}));
    EXPECT_EQ(SplitUtf8Chars("a\xF0\x9F"), (V{"a", "\xF0\x9F"}));
    EXPECT_TRUE(SplitUtf8Chars("").empty());
    EXPECT_EQ(Utf8CharLength("红", 0), 3u);
}

TEST(Trim, CutsTheGivenBlanksAtBothEnds) {
    EXPECT_EQ(Trim(" \t\r\n key = v \r\n"), "key = v");
    EXPECT_EQ(Trim(" \t "), "");
    EXPECT_EQ(Trim(""), "");
    EXPECT_EQ(Trim("  a b  ", " "), "a b");
    EXPECT_EQ(Trim("\ta\t", " "), "\ta\t");
}

}  // namespace
}  // namespace desk::base
