// The engine information view's option list, kind labels and descriptions.
#include <gtest/gtest.h>

#include "engine/options.h"

using namespace desk;

namespace {

// Entries are split on '|', and the empty piece between "||" is dropped. A UCI name runs from
// "name" to " type", so it can contain spaces. A UCCI name is the word after "option", so a bare
// "option" gives an empty name.
TEST(EngineOptions, ListsNamesPerDialect) {
    const auto uci = OptionEntries(
        "option name Hash type spin min 1 max 1024 default 16|option name Clear Hash type button||"
        "option name UCI_Variant type combo default chess var xiangqi|",
        EngineProtocol::UCI);
    ASSERT_EQ(uci.size(), 3u);
    EXPECT_EQ(uci[0].name, "Hash");
    EXPECT_EQ(uci[0].line, "option name Hash type spin min 1 max 1024 default 16");
    EXPECT_EQ(uci[1].name, "Clear Hash");
    EXPECT_EQ(uci[2].name, "UCI_Variant");

    const auto ucci = OptionEntries("option usemillisec type check default false|option 中文选项 type string|option",
                                    EngineProtocol::UCCI);
    ASSERT_EQ(ucci.size(), 3u);
    EXPECT_EQ(ucci[0].name, "usemillisec");
    EXPECT_EQ(ucci[1].name, "中文选项");
    EXPECT_EQ(ucci[2].name, "");
    EXPECT_TRUE(OptionEntries("", EngineProtocol::UCCI).empty());
}

// The label follows the word after "type"; a line with no type gives no label.
TEST(EngineOptions, KindLabels) {
    struct Case {
        const char* line;
        std::optional<std::string> label;
    } cases[] = {
        {"option name Hash type spin min 1 max 1024 default 16", "(整数)，最小：1 最大：1024 默认：16"},
        {"option name Ponder type check default false", "是或非)，检查框，取值只能是true或false；"},
        {"option name Clear Hash type button", "(指令)，按钮，没有取值，仅仅用来触发某个事件；"},
        {"option style type combo var solid var normal var risky default normal",
         "(多选项)，列表框，取值是由var来指定；"},
        {"option bookfiles type string default book.dat", "(字符串)，取值可以是任何字符串。"},
        {"option copyright type label", "标签，非选项，不能修改"},
        {"option name Odd", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(OptionKindLabel(c.line), c.label) << c.line;
}

// The UCI name Hash and the UCCI name hashsize share one description. A name with no entry gets
// the fixed fallback text.
TEST(EngineOptions, DescriptionsAreFoundLowerCased) {
    EXPECT_EQ(OptionDescription("Hash"), OptionDescription("hashsize"));
    EXPECT_NE(OptionDescription("Hash").find("就是引擎的记忆"), std::string::npos);
    EXPECT_EQ(OptionDescription("Clear Hash").rfind("清除Hash表", 0), 0u);
    EXPECT_EQ(OptionDescription("Threads").rfind("支持多处理器", 0), 0u);
    EXPECT_EQ(OptionDescription("Skill Level"), "查不到此参数的说明，如果你知道，请联系鹤溪");
}

// Red comes before black, and with neither side held the caption is empty.
TEST(EngineOptions, InfoViewCaptions) {
    EXPECT_EQ(ProtocolCaption(EngineProtocol::UCCI), "UCCI,中国象棋通用引擎协议");
    EXPECT_EQ(ProtocolCaption(EngineProtocol::UCI), "UCI,国际象棋通用引擎协议");
    EXPECT_EQ(SidesCaption(true, true), "[执红方][执黑方]");
    EXPECT_EQ(SidesCaption(false, true), "[执黑方]");
    EXPECT_EQ(SidesCaption(false, false), "");
}

}  // namespace
