#include <gtest/gtest.h>

#include <climits>

#include "training/achievements.h"
#include "training/settings_record.h"
#include "training/text_cipher.h"

using namespace desk;

TEST(AchievementCounters, MaskIsFixedForever) {
    // Settings files in users' hands were written with this value; changing it loses every
    // player's achievements.
    EXPECT_EQ(CounterMask, 0x2D6B);
}

TEST(AchievementCounters, AreHeldMasked) {
    MaskedCounter c;
    EXPECT_EQ(c.Value(), 0);
    EXPECT_EQ(c.Stored(), CounterMask);
    c.Increment();
    c.Increment();
    EXPECT_EQ(c.Value(), 2);
    EXPECT_EQ(c.Stored(), 2 ^ CounterMask);
    c.Set(-7);
    EXPECT_EQ(c.Stored(), -7 ^ CounterMask);
    EXPECT_EQ(MaskedCounter::FromStored(c.Stored()).Value(), -7);
    c.Set(INT_MAX);
    c.Increment();  // wraps like the 32-bit word it is, without undefined behaviour
    EXPECT_EQ(c.Value(), INT_MIN);
    // A stored word of 0 (a file that never held the counter) is not a zero count.
    EXPECT_EQ(MaskedCounter::FromStored(0).Value(), CounterMask);
}

TEST(AchievementCounters, FinishedGameIsCountedAndColoursChange) {
    struct Case {
        std::int32_t side;
        int result;
        int wins, losses, draws;
        std::int32_t nextSide;
    } cases[] = {
        {0, 1, 1, 0, 0, 1},                                          // red player, red won
        {0, 3, 0, 1, 0, 1}, {0, 2, 0, 0, 1, 1}, {0, 0, 0, 1, 0, 1},  // no result counts as a loss
        {1, 3, 1, 0, 0, 0},                                          // black player, black won
        {1, 1, 0, 1, 0, 0}, {1, 2, 0, 0, 1, 0},  // a draw with black: the next game is played with red
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("side " + std::to_string(c.side) + " result " + std::to_string(c.result));
        SettingsRecord s;
        s.HumanSide = desk::SideOfCode(c.side);
        s.ResumePosition = "something else";
        CountFinishedGame(s, desk::GameResultOfCode(c.result));
        EXPECT_EQ(s.counters.wins.Value(), c.wins);
        EXPECT_EQ(s.counters.losses.Value(), c.losses);
        EXPECT_EQ(s.counters.draws.Value(), c.draws);
        EXPECT_EQ(s.HumanSide, desk::SideOfCode(c.nextSide));
        EXPECT_EQ(s.ResumePosition, StartResumePosition());
    }
}

TEST(AchievementCounters, EngineLevelRoundsHalvesToEven) {
    const std::pair<int, int> cases[] = {{0, 0},   {1, 0},  {3, 2},   {5, 2},   {19, 10}, {20, 10},
                                         {21, 10}, {-1, 0}, {-3, -2}, {-5, -2}, {-6, -3}};
    for (const auto& [difference, level] : cases)
        EXPECT_EQ(HumanEngineLevel(difference, 0), level) << "wins - losses = " << difference;
    EXPECT_EQ(HumanEngineLevel(10, 13), -2);
    EXPECT_EQ(HumanEngineLevel(INT_MAX, INT_MIN), INT_MAX);  // no overflow
}

TEST(ResumePosition, StoresTheEncipheredFen) {
    EXPECT_EQ(ResumeFen("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w", 1), ResumeStartFen);
    EXPECT_EQ(DecodeResumePosition(StartResumePosition()), ResumeStartFen);
    EXPECT_EQ(StartResumePosition(), TextCipherEncode(ResumeStartFen, "kuvhajtiplgyzbxq"));
    const std::string later = ResumeFen("4k4/9/9/9/9/9/9/9/4A4/4K4 b", 37);
    EXPECT_EQ(later, "4k4/9/9/9/9/9/9/9/4A4/4K4 b - - 0 37");
    EXPECT_EQ(DecodeResumePosition(EncodeResumePosition(later)), later);
}

TEST(PlayerName, ComesFromTheLoginName) {
    const std::string name = PlayerName();
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(name.find('\0'), std::string::npos);
}
