#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "fixture_bytes.h"
#include "testdata.h"
#include "training/achievements.h"

using namespace desk;
using fixture::Bool;
using fixture::I32;
using fixture::Text;
namespace fs = std::filesystem;

namespace {

RankingSet SampleBoards() {
    RankingSet set;
    RankingBoard& level = set[0];
    level.names[0] = "张三";
    level.names[1] = "李四";
    level.scores[0] = 20005;
    level.scores[1] = 10001;
    level.ranks[0] = 1;
    level.ranks[1] = 2;
    level.fetchedAt = "2026/12/13 18:40:05";
    level.fetched = true;
    set[2].names[10] = "王五";
    set[2].scores[10] = -3;
    set[2].ranks[10] = 99;
    return set;
}

std::string SampleBytes() {
    std::string board0 = Text("\xD5\xC5\xC8\xFD") + Text("\xC0\xEE\xCB\xC4");  // 张三, 李四
    for (int i = 2; i < 11; ++i) board0 += Text("");
    board0 += I32(20005) + I32(10001);
    for (int i = 2; i < 11; ++i) board0 += I32(0);
    board0 += I32(1) + I32(2);
    for (int i = 2; i < 11; ++i) board0 += I32(0);
    board0 += Text("2026/12/13 18:40:05") + Bool(true);

    std::string board1;
    for (int i = 0; i < 11; ++i) board1 += Text("");
    for (int i = 0; i < 22; ++i) board1 += I32(0);
    board1 += Text("") + Bool(false);

    std::string board2;
    for (int i = 0; i < 10; ++i) board2 += Text("");
    board2 += Text("\xCD\xF5\xCE\xE5");  // 王五
    for (int i = 0; i < 10; ++i) board2 += I32(0);
    board2 += I32(-3);
    for (int i = 0; i < 10; ++i) board2 += I32(0);
    board2 += I32(99) + Text("") + Bool(false);
    return board0 + board1 + board2;
}

RankingBoard Board(std::initializer_list<std::pair<const char*, int>> rows) {
    RankingBoard b;
    std::size_t i = 0;
    for (const auto& [name, score] : rows) {
        b.names[i] = name;
        b.scores[i] = score;
        b.ranks[i] = static_cast<std::int32_t>(i + 1);
        ++i;
    }
    b.fetchedAt = "2026/12/13 08:00:00";
    b.fetched = true;
    return b;
}

}  // namespace

TEST(RankingFile, LayoutIsTheThreeBoardsFieldByField) {
    EXPECT_EQ(SerializeRankingFile(SampleBoards()), SampleBytes());
    EXPECT_EQ(ParseRankingFile(SampleBytes()), SampleBoards());

    testsupport::ScratchDir dir;
    const fs::path file = dir / std::string(RankingFileName);
    ASSERT_TRUE(WriteRankingFile(file, SampleBoards()));
    EXPECT_EQ(testsupport::ReadFileBytes(file), SampleBytes());
    EXPECT_EQ(ReadRankingFile(file), SampleBoards());
}

TEST(RankingFile, MissingShortOrDamagedFileReadsWhatIsThere) {
    testsupport::ScratchDir dir;
    EXPECT_EQ(ReadRankingFile(dir / "absent"), RankingSet{});

    // Cut inside the first board's third score: names, the first two scores and nothing else.
    const std::string bytes = SampleBytes();
    const std::size_t scoresStart = 2 + 4 + 2 + 4 + 9 * 2;
    const RankingSet cut = ParseRankingFile(bytes.substr(0, scoresStart + 4 * 2 + 3));
    EXPECT_EQ(cut[0].names[0], "张三");
    EXPECT_EQ(cut[0].scores[1], 10001);
    EXPECT_EQ(cut[0].scores[2], 0);
    EXPECT_EQ(cut[0].ranks[0], 0);
    EXPECT_EQ(cut[1], RankingBoard{});
    EXPECT_EQ(cut[2], RankingBoard{});

    // A text whose count runs past the end of the file.
    const RankingSet overlong =
        ParseRankingFile(std::string("\xFF\xFF"
                                     "abc",
                                     5));
    EXPECT_EQ(overlong, RankingSet{});

    std::mt19937 random(5);
    for (int round = 0; round < 50; ++round) {
        std::string noise(random() % 2000, '\0');
        for (char& c : noise) c = static_cast<char>(random() % 7 == 0 ? 0 : random());
        const RankingSet read = ParseRankingFile(noise);  // must not crash, whatever it holds
        for (const RankingBoard& b : read)
            for (const std::string& name : b.names) EXPECT_LE(name.size(), 3u * 0xFFFF);
    }
}

TEST(RankingBoard, MergeMovesOnlyThePlayersRowUp) {
    // The player in row 5 with a new score above row 4's: the two rows swap names and scores.
    RankingBoard b = Board({{"a", 90}, {"b", 80}, {"c", 70}, {"d", 60}, {"e", 50}, {"棋手", 40}, {"g", 30}});
    EXPECT_TRUE(MergePlayerScore(b, "棋手", 55));
    EXPECT_EQ(b.names[4], "棋手");
    EXPECT_EQ(b.scores[4], 55);
    EXPECT_EQ(b.names[5], "e");
    EXPECT_EQ(b.scores[5], 50);
    EXPECT_EQ(b.ranks[4], 5);  // rank numbers stay with their rows
    EXPECT_EQ(b.ranks[5], 6);

    // An equal score moves up too; it stops below a higher one.
    b = Board({{"a", 90}, {"b", 80}, {"棋手", 10}});
    EXPECT_TRUE(MergePlayerScore(b, "棋手", 80));
    EXPECT_EQ(b.names[1], "棋手");
    EXPECT_EQ(b.names[0], "a");

    // Other players with equal scores keep the order the service gave them.
    b = Board({{"a", 50}, {"b", 50}, {"棋手", 10}});
    const RankingBoard before = b;
    EXPECT_FALSE(MergePlayerScore(b, "棋手", 10));
    EXPECT_EQ(b, before);

    // The top row takes the new score in place; a player not on the board is not added.
    b = Board({{"棋手", 90}, {"b", 80}});
    EXPECT_TRUE(MergePlayerScore(b, "棋手", 95));
    EXPECT_EQ(b.scores[0], 95);
    const RankingBoard unchanged = b;
    EXPECT_FALSE(MergePlayerScore(b, "stranger", 1000));
    EXPECT_EQ(b, unchanged);

    // "鹤溪9" is listed as "鹤溪".
    b = Board({{"x", 9}, {"鹤溪", 1}});
    EXPECT_TRUE(MergePlayerScore(b, "鹤溪9", 10));
    EXPECT_EQ(b.names[0], "鹤溪");
}

TEST(RankingBoard, RowsShowMovementAndChangedScores) {
    const RankingBoard previous = Board({{"a", 90}, {"b", 80}, {"棋手", 70}, {"d", 60}});
    RankingBoard current = previous;
    MergePlayerScore(current, "棋手", 85);  // 棋手 passes b
    current.names[4] = "new";

    struct Case {
        int row;
        const char* arrow;
        RankingRowColour colour;
    } cases[] = {
        {0, "", RankingRowColour::Black},                                     // unchanged
        {1, "↑", RankingRowColour::Blue},                                     // the player moved up with a new score
        {2, "↓", RankingRowColour::Black},                                    // b moved down, same score
        {3, "", RankingRowColour::Black},  {4, "", RankingRowColour::Black},  // not on the board at start-up: no arrow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const RankingRowStyle look = RankingRowLook(current, previous, c.row, "棋手");
        EXPECT_EQ(look.arrow, c.arrow);
        EXPECT_EQ(look.colour, c.colour);
    }
    // The player's row in place with its old score is dark red.
    EXPECT_EQ(RankingRowLook(previous, previous, 2, "棋手").colour, RankingRowColour::DarkRed);
}

TEST(RankingBoard, PlayerScoreOfEachKind) {
    AchievementCounters c;
    c.challengePosition.Set(10004);
    c.stepLevelsUnlocked.Set(12);
    c.wins.Set(3);
    c.losses.Set(4);
    c.draws.Set(5);
    EXPECT_EQ(PlayerRankingScore(RankingKind::LevelChallenge, c), 10004);
    EXPECT_EQ(PlayerRankingScore(RankingKind::HumanVsComputer, c), 12);
    EXPECT_EQ(PlayerRankingScore(RankingKind::StepByStep, c), 12);
}
