// The tables of the two challenge modes: the roster against the database's sections, the
// challenge position arithmetic across a general's last problem, and the solve length text.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "testdata.h"
#include "training/challenge_tables.h"
#include "training/endgame_db.h"

using namespace desk;
namespace fs = std::filesystem;

TEST(GeneralRoster, HasTheEighteenGeneralsWithTheirLabelsAndBiographies) {
    ASSERT_EQ(GeneralRoster.size(), 18u);
    EXPECT_EQ(GeneralOf(1)->name, "袁崇焕");
    EXPECT_EQ(GeneralOf(1)->opponentLabel, "健身房教练(难度低)");
    EXPECT_EQ(GeneralOf(4)->name, "郭子仪");
    EXPECT_EQ(GeneralOf(12)->opponentLabel, "賭場打手(难度高)");
    EXPECT_EQ(GeneralOf(18)->name, "孙武");
    EXPECT_EQ(GeneralOf(18)->opponentLabel, "棋攤大老板(难度高)");
    EXPECT_EQ(GeneralOf(0), nullptr);
    EXPECT_EQ(GeneralOf(19), nullptr);

    // The three texts the program has always shown, to the byte (with their trailing blank).
    EXPECT_EQ(GeneralOf(1)->biography,
              "大明王朝最后的名将 排行榜上第七位被自家人捅黑刀也是死得最惨的 干掉了努尔哈赤，了不得 "
              "中国古代第一炮战行家 ");
    EXPECT_EQ(GeneralOf(2)->biography,
              "阿亮对军事科学影响非凡，所造连弩可谓机关枪前身，八阵图可谓后世阵法重要渊源之 一（李靖六花阵便是嫡传）"
              "。其治军用兵对后代军事家亦极有影响（《唐李问对》中引用 古人语录，阿亮第一） ");
    EXPECT_EQ(GeneralOf(18)->biography,
              "世界第一兵书《孙子兵法》的作者 中国乃至东亚军事学之父，帅三万步卒入郢，创造了军事史上罕见的奇迹 ");

    // Every row: a name, a label with its difficulty, one paragraph of its own about that general.
    std::set<std::string_view> names, labels;
    for (int g = 1; g <= kGenerals; ++g) {
        const GeneralRow& row = *GeneralOf(g);
        names.insert(row.name);
        labels.insert(row.opponentLabel);
        const std::string_view difficulty = row.Difficulty();
        EXPECT_TRUE(difficulty == "难度低" || difficulty == "难度中" || difficulty == "难度高") << g;
        EXPECT_GT(row.biography.size(), 60u) << g;
        EXPECT_EQ(row.biography.back(), ' ') << g;
        EXPECT_EQ(row.biography.find('\n'), std::string_view::npos) << g;
    }
    EXPECT_EQ(names.size(), 18u);
    EXPECT_EQ(labels.size(), 18u);
    EXPECT_EQ(ChallengeSectionText(3), "象棋路边摊:醫生(难度低)");
    EXPECT_EQ(ChallengeSectionText(19), "象棋路边摊:");
}

TEST(ChallengePositions, NumbersGeneralsAndProblemsFromOne) {
    struct Case {
        std::int32_t position;
        int general, problem;
    } cases[] = {{0, 1, 1}, {19, 1, 20}, {10000, 2, 1}, {20004, 3, 5}, {170000, 18, 1}, {-5, 1, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(ChallengeGeneral(c.position), c.general) << c.position;
        EXPECT_EQ(ChallengeProblem(c.position), c.problem) << c.position;
        if (c.position >= 0) {
            EXPECT_EQ(ChallengePosition(c.general, c.problem), c.position);
        }
    }
}

TEST(ChallengePositions, PassingAGeneralsLastProblemLeadsToTheNextGeneral) {
    struct Case {
        std::int32_t position;
        int problemCount;
        std::int32_t next;
        bool generalChanged, allPassed;
    } cases[] = {
        {0, 20, 1, false, false},            // general 1, problem 1 -> problem 2
        {18, 20, 19, false, false},          // problem 19 -> 20
        {19, 20, 10000, true, false},        // general 1's last -> general 2, problem 1
        {20019, 20, 30000, true, false},     // general 3's last -> general 4 (郭子仪)
        {30002, 3, 40000, true, false},      // a general with fewer problems
        {50000, 0, 60000, true, false},      // a general without problems is passed over
        {170018, 20, 170019, false, false},  // general 18, problem 19 -> 20
        {170019, 20, 170000, false, true},   // general 18's last: all passed, back to its problem 1
    };
    for (const Case& c : cases) {
        const ChallengeAdvance a = AdvanceAfterPass(c.position, c.problemCount);
        EXPECT_EQ(a.next, c.next) << c.position;
        EXPECT_EQ(a.generalChanged, c.generalChanged) << c.position;
        EXPECT_EQ(a.allPassed, c.allPassed) << c.position;
    }
}

TEST(ChallengeTables, SolveLengthAndNumberedLists) {
    EXPECT_EQ(SolveLengthText(5), "3步解棋");
    EXPECT_EQ(SolveLengthText(1), "1步解棋");
    EXPECT_EQ(SolveLengthText(4), "3步解棋");
    const NumberedIds ids({7, 3, 9});
    EXPECT_EQ(ids.IdOf(1), 7);
    EXPECT_EQ(ids.IdOf(3), 9);
    EXPECT_EQ(ids.IdOf(0), 0);
    EXPECT_EQ(ids.IdOf(4), 0);
}

TEST(ChallengeTables, EveryGeneralHasItsSectionInTheShippedDatabase) {
    const fs::path file = testsupport::ProgramDir() / std::string(EndgameDatabaseFileName);
    if (!fs::exists(file)) GTEST_SKIP() << "the build made no " << file;
    EndgameDatabase db(file);
    StepLevelList levels;
    ASSERT_TRUE(levels.EnsureRead(db));
    EXPECT_GT(levels.Count(), 1000);
    std::set<std::int32_t> seen;
    for (int g = 1; g <= kGenerals; ++g) {
        ChallengeProblemList problems;
        problems.Read(db, g);
        EXPECT_EQ(problems.Count(), 20) << GeneralOf(g)->opponentLabel;
        for (std::int32_t id : problems.ids()) EXPECT_TRUE(seen.insert(id).second) << "problem " << id << " twice";
        // Shortest first within a general.
        std::int32_t last = 0;
        for (std::int32_t id : problems.ids()) {
            const EndgameProblem p = db.Problem(id);
            EXPECT_NE(p.source.find(ChallengeSectionText(g)), std::string::npos) << id;
            EXPECT_GE(p.plies, last) << id;
            last = p.plies;
        }
    }
}
