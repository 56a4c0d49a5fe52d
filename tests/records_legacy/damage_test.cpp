// Damaged input: every reader survives truncation at every length, random bytes and
// absurd counts, without crashing, hanging or growing without bound.
#include <random>

#include <gtest/gtest.h>

#include "records/conv.h"
#include "records/legacy.h"
#include "records/xqf.h"
#include "testdata.h"

namespace {

using desk::ImportedGame;
using desk::LegacyFormat;

struct Sample {
    const char* file;
    LegacyFormat format;
};

const Sample kSamples[] = {
    {"xqf/v10-game-variations-comments.xqf", LegacyFormat::Xqf},
    {"xqf/v18-game-variations-comments.xqf", LegacyFormat::Xqf},
    {"xqf/v12-setup-variations-comments.xqf", LegacyFormat::Xqf},
    {"legacy/mxq-2003-checkmated.mxq", LegacyFormat::Mxq},
    {"legacy/che-qqchess-sample.che", LegacyFormat::Che},
    {"legacy/chn-ourgame-sample.chn", LegacyFormat::Chn},
    {"legacy/ccm-17pk-sample.ccm", LegacyFormat::Ccm},
};

// A decoded game never holds more nodes than its bytes could describe, and converts to a PGN
// text whatever its moves are.
void ExpectBounded(const ImportedGame& game, size_t bytes, bool convert = true) {
    EXPECT_LE(game.nodes.size(), bytes / 4 + 2);
    if (!convert) return;
    const desk::PgnConversion pgn = desk::ImportedGameToPgn(game);
    EXPECT_EQ(pgn.text.rfind("[Game \"Chinese Chess\"]", 0), 0u);
    EXPECT_EQ(pgn.plies + pgn.droppedMoves, game.MoveCount());
}

TEST(LegacyDamage, EveryTruncationReadsOrFailsCleanly) {
    for (const Sample& sample : kSamples) {
        REQUIRE_SHARED_TESTDATA(path, sample.file);
        const std::string bytes = testsupport::ReadFileBytes(path);
        int read = 0;
        for (size_t length = 0; length < bytes.size(); ++length) {
            ImportedGame game;
            std::string error;
            if (desk::ReadLegacyBytes(sample.format, std::string_view(bytes).substr(0, length), game, error)) {
                ++read;
                ExpectBounded(game, length, length % 29 == 0);
            } else {
                EXPECT_FALSE(error.empty());
            }
        }
        // A cut XQF tree is kept as far as it goes, and marked.
        if (sample.format == LegacyFormat::Xqf) {
            ImportedGame game;
            std::string error;
            ASSERT_TRUE(desk::ReadXqfBytes(std::string_view(bytes).substr(0, bytes.size() - 5), game, error));
            EXPECT_TRUE(game.damaged);
            EXPECT_GT(game.MoveCount(), 0);
        }
        EXPECT_GT(read, 0) << sample.file;
    }
}

TEST(LegacyDamage, RandomBytesAndFlippedBytes) {
    std::mt19937 random(20261213);
    for (const Sample& sample : kSamples) {
        REQUIRE_SHARED_TESTDATA(path, sample.file);
        const std::string original = testsupport::ReadFileBytes(path);
        for (int round = 0; round < 300; ++round) {
            std::string bytes = original;
            const int flips = 1 + static_cast<int>(random() % 20);
            for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] = static_cast<char>(random());
            ImportedGame game;
            std::string error;
            if (desk::ReadLegacyBytes(sample.format, bytes, game, error))
                ExpectBounded(game, bytes.size(), round % 5 == 0);
        }
    }
    for (int round = 0; round < 300; ++round) {
        std::string bytes(random() % 4000, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        if (round % 2 == 0 && bytes.size() > 2) bytes[0] = 'X', bytes[1] = 'Q', bytes[2] = 10;
        for (LegacyFormat format :
             {LegacyFormat::Xqf, LegacyFormat::Mxq, LegacyFormat::Che, LegacyFormat::Chn, LegacyFormat::Ccm}) {
            ImportedGame game;
            std::string error;
            if (desk::ReadLegacyBytes(format, bytes, game, error)) ExpectBounded(game, bytes.size());
        }
    }
}

TEST(LegacyDamage, HugeCountsAndLengthsAreNotTrusted) {
    // CHE claiming a trillion plies with three given.
    std::string che = "1 1000000000000";
    for (int i = 0; i < 3; ++i) che += " 1 32 1 0 0 2 0 0 1 0";
    ImportedGame game;
    std::string error;
    ASSERT_TRUE(desk::ReadCheBytes(che, game, error)) << error;
    EXPECT_EQ(game.MoveCount(), 3);
    EXPECT_TRUE(game.damaged);

    // CCM claiming 4 billion plies with one given.
    std::string ccm("\x01\x00\x12\x00\x00\x00\x00\x00\xFF\xFF\xFF\xFF", 12);
    ccm += std::string("\x01\x01\x06\x07\x07\x04\x07\x00\x00", 9);
    ASSERT_TRUE(desk::ReadCcmBytes(ccm, game, error)) << error;
    EXPECT_EQ(game.MoveCount(), 1);
    EXPECT_TRUE(game.damaged);

    // XQF 1.0 whose root comment claims 2 GB.
    std::string xqf(1024, '\0');
    xqf[0] = 'X', xqf[1] = 'Q', xqf[2] = 10;
    xqf += std::string("\x18\x20\xF0\x00\xFF\xFF\xFF\x7F", 8);
    ASSERT_TRUE(desk::ReadXqfBytes(xqf, game, error)) << error;
    EXPECT_EQ(game.MoveCount(), 0);
    EXPECT_TRUE(game.damaged);
    // ... and a negative one.
    xqf[1024 + 7] = '\xFF';
    ASSERT_TRUE(desk::ReadXqfBytes(xqf, game, error)) << error;
    EXPECT_TRUE(game.damaged);
}

TEST(LegacyDamage, LongChainsAreReadWithoutDeepRecursion) {
    // 200,000 records, each with a next move: a main line far deeper than any call stack.
    std::string xqf(1024, '\0');
    xqf[0] = 'X', xqf[1] = 'Q', xqf[2] = 10;
    const std::string record("\x18\x20\xF0\x00\x00\x00\x00\x00", 8);
    for (int i = 0; i < 200000; ++i) xqf += record;
    ImportedGame game;
    std::string error;
    ASSERT_TRUE(desk::ReadXqfBytes(xqf, game, error)) << error;
    EXPECT_EQ(game.MoveCount(), 199999);
    EXPECT_TRUE(game.damaged);  // the last record still promises a move
}

}  // namespace
