// The news strip under the start page advises what the page offers: its six tiles and F1, and
// that the toolbar and the main menu come with a chosen function.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "testdata.h"

namespace fs = std::filesystem;

TEST(StartPageStrip, AdvisesWhatTheStartPageOffers) {
    const fs::path page = fs::path(testsupport::SourceDir()) / "tools" / "program_files" / "帮助" / "首页.html";
    std::ifstream in(page);
    ASSERT_TRUE(in) << page;
    std::stringstream read;
    read << in.rdbuf();
    const std::string text = read.str();
    // The six tiles are what the page offers, and F1 works on it.
    for (const char* tile : {"人机大战", "循序渐进", "过关斩将", "棋谱编辑", "残局大全", "调试引擎", "F1"})
        EXPECT_NE(text.find(tile), std::string::npos) << tile;
    // The toolbar and the main menu are not there before a tile is chosen: the strip says so
    // rather than sending the player to them.
    EXPECT_EQ(text.find("右键单击棋盘可打开主菜单"), std::string::npos);
    EXPECT_NE(text.find("进入功能以后"), std::string::npos);
}
