// Strength levels: allowance, grade names, clock and allowance texts, the move-delay menu,
// the per-mode levels and the level dialog's model.
#include <gtest/gtest.h>

#include "engine/levels.h"

using namespace desk;

namespace {

// Levels 0 to 99 give milliseconds from the table, then a formula, and the allowance is not
// monotonic: 38 gives 34000 but 39 gives 30000. From 100 up the allowance is a depth of level
// minus 99, so 129 gives 30. A negative level falls to 1 ms.
TEST(Levels, ThinkingAllowanceFollowsTheTableThenTheFormulaThenDepth) {
    struct Case {
        int level;
        bool byDepth;
        int value;
    } cases[] = {
        {0, false, 1},        {9, false, 130},    {19, false, 880},    {20, false, 1000},
        {38, false, 34000},   {39, false, 30000}, {49, false, 200000}, {50, false, 220000},
        {99, false, 1200000}, {100, true, 1},     {129, true, 30},     {-5, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        const Allowance a = ThinkingAllowance(c.level);
        EXPECT_EQ(a.byDepth, c.byDepth);
        EXPECT_EQ(c.byDepth ? a.depth : a.ms, c.value);
    }
}

// Below 1000 ms the text is in milliseconds. Below one minute it is in seconds with trailing zeros
// dropped, so 1900 gives 1.9 and 1250 gives 1.25. From 60000 it gives minutes and seconds, so
// 61500 gives 1分1.5秒.
TEST(Levels, AllowanceTexts) {
    struct Case {
        int64_t ms;
        const char* text;
    } cases[] = {
        {1, "1毫秒"},        {999, "999毫秒"},     {1000, "1秒"},       {1900, "1.9秒"},
        {12000, "12秒"},     {1250, "1.25秒"},     {59999, "59.999秒"}, {60000, "1分0秒"},
        {102000, "1分42秒"}, {1200000, "20分0秒"}, {61500, "1分1.5秒"},
    };
    for (const auto& c : cases) EXPECT_EQ(AllowanceText(c.ms), c.text) << c.ms;
}

// Each grade covers ten levels with a two-digit step. The last grade keeps counting, so 99 gives
// 59段. -1 has its own name, while -3 uses the depth formula: -3 − 99 = -102.
TEST(Levels, LevelNames) {
    struct Case {
        int level;
        const char* name;
    } cases[] = {
        {-1, "==人类智慧=="}, {0, "初学棋手00段"},   {5, "初学棋手05段"},    {10, "业余棋手00段"}, {29, "专业棋手09段"},
        {30, "象棋大师00段"}, {49, "特级大师09段"},  {50, "特级大师10段"},   {55, "特级大师15段"}, {99, "特级大师59段"},
        {100, "思考步数1步"}, {129, "思考步数30步"}, {-3, "思考步数-102步"},
    };
    for (const auto& c : cases) EXPECT_EQ(LevelName(c.level), c.name) << c.level;
}

// Tenths are truncated rather than rounded: 99 ms shows .0, and 3723987 ms is 1 h 2 min 3.987 s,
// shown as .9.
TEST(Levels, FormatClock) {
    EXPECT_EQ(FormatClock(0, false), "00:00:00");
    EXPECT_EQ(FormatClock(0, true), "00:00:00.0");
    EXPECT_EQ(FormatClock(99, true), "00:00:00.0");
    EXPECT_EQ(FormatClock(1234, true), "00:00:01.2");
    EXPECT_EQ(FormatClock(3723987, true), "01:02:03.9");
    EXPECT_EQ(FormatClock(3723987, false), "01:02:03");
}

// Any delay that is zero or negative settles to 1500; positive values pass through unchanged.
TEST(Levels, SettledMoveDelay) {
    EXPECT_EQ(SettledMoveDelay(0), 1500);
    EXPECT_EQ(SettledMoveDelay(-7), 1500);
    EXPECT_EQ(SettledMoveDelay(250), 250);
}

TEST(Levels, PlayModeLevels) {
    EXPECT_EQ(LevelsForPlayMode(desk::PlayMode::HumanVsComputer).mainLevel, kKeepLevel);
    EXPECT_EQ(LevelsForPlayMode(desk::PlayMode::StepByStep).mainLevel, 32);
    EXPECT_EQ(LevelsForPlayMode(desk::PlayMode::LevelChallenge).secondaryLevel, 32);
    EXPECT_EQ(LevelsForPlayMode(desk::PlayMode::RecordEditing).mainLevel, 29);
    EXPECT_TRUE(LevelsForPlayMode(desk::PlayMode::RecordEditing).freeSides);
    EXPECT_EQ(LevelsForPlayMode(desk::PlayMode::EndgameCollection).secondaryLevel, 36);
    EXPECT_TRUE(LevelsForPlayMode(desk::PlayMode::EngineDebugging).showAnalysisPanel);
    EXPECT_FALSE(LevelsForPlayMode(desk::PlayMode::EndgameCollection).showAnalysisPanel);
    // Only the modes at indexes 3 to 5 allow the level dialog, the same ones IsFreeMode accepts
    // below.
    for (int mode = 0; mode <= 5; ++mode) EXPECT_EQ(LevelDialogAllowed(PlayModeOfIndex(mode)), mode >= 3) << mode;
    EXPECT_FALSE(LevelDialogAllowed(PlayMode::None));
}

TEST(Levels, PlayModeIndexAndGroups) {
    // Menu items, tiles and buttons 0..5 name the six main functions; anything else none.
    for (int index = 0; index < kPlayModes; ++index) EXPECT_EQ(PlayModeIndex(PlayModeOfIndex(index)), index);
    EXPECT_EQ(PlayModeOfIndex(3), PlayMode::RecordEditing);
    for (int index : {-2, -1, 6, 100}) EXPECT_EQ(PlayModeOfIndex(index), PlayMode::None) << index;
    EXPECT_EQ(PlayModeIndex(PlayMode::None), -1);
    // The ranked and the free functions split the six; before the first choice it is neither.
    for (int index = 0; index < kPlayModes; ++index) {
        const PlayMode mode = PlayModeOfIndex(index);
        EXPECT_EQ(IsRankedMode(mode), index <= 2) << index;
        EXPECT_EQ(IsFreeMode(mode), index >= 3) << index;
    }
    EXPECT_FALSE(IsRankedMode(PlayMode::None));
    EXPECT_FALSE(IsFreeMode(PlayMode::None));
}

// The grade caption uses one digit ("0段") where LevelName uses two ("00段"). Level 15 reads 460 ms,
// and a slider value past 129 is clamped to 129.
TEST(LevelDialog, SliderSelectsTheGradeAndRenamesOnlyItsOption) {
    LevelDialogModel dialog(15);
    EXPECT_EQ(dialog.Slider(), 15);
    EXPECT_EQ(dialog.SelectedOption(), 1);
    EXPECT_EQ(dialog.Caption(1), "业余棋手05段");
    EXPECT_EQ(dialog.Caption(0), "初学棋手0段");
    EXPECT_EQ(dialog.TimeLabel(), "思考时间:460毫秒");

    dialog.SetSlider(55);
    EXPECT_EQ(dialog.SelectedOption(), 4);
    EXPECT_EQ(dialog.Caption(4), "特级大师15段");
    EXPECT_EQ(dialog.Caption(1), "业余棋手05段") << "other captions keep their last text";
    EXPECT_EQ(dialog.TimeLabel(), "思考时间:5分20秒");

    dialog.SetSlider(129);
    EXPECT_EQ(dialog.SelectedOption(), 5);
    EXPECT_EQ(dialog.Caption(5), "思考步数30步");
    EXPECT_EQ(dialog.TimeLabel(), "...不限思考时间");

    dialog.SetSlider(500);
    EXPECT_EQ(dialog.Slider(), 129);
}

// Each grade option remembers the step it last showed. One never shown goes to its grade's first
// level, so option 2 gives 20.
TEST(LevelDialog, ClickingAGradeGoesBackToItsShownStep) {
    LevelDialogModel dialog(15);
    dialog.SetSlider(55);  // option 4 now reads 特级大师15段
    dialog.ClickOption(1);
    EXPECT_EQ(dialog.Slider(), 15);
    dialog.ClickOption(4);
    EXPECT_EQ(dialog.Slider(), 55);
    dialog.ClickOption(2);  // never visited: 专业棋手0段
    EXPECT_EQ(dialog.Slider(), 20);
    dialog.ClickOption(5);  // the depth option has no click action
    EXPECT_EQ(dialog.Slider(), 20);
}

}  // namespace
