// The MXQ, CHE, CHN/XQI and CCM samples of the shared test data, and the reader's answer to
// files it cannot read.
#include <fstream>

#include <gtest/gtest.h>

#include "legacy_test_util.h"
#include "records/legacy.h"
#include "records/xqf.h"
#include "testdata.h"

namespace {

using desk::ImportedGame;
using legacytest::IccsLine;

// Reads each MXQ, CHE, CHN, XQI and CCM sample through the reader chosen by its extension. Ply
// count, opening plies, result, players and start position are compared with a table, and single
// samples are checked for further header fields. The error tests write small files into a scratch
// folder and require the message to name the file and the format, including a missing file, an
// unknown extension and an oversized file. Hand-built byte strings cover older CHN, CCM and CHE
// layouts, and a patched XQF sample covers refused header values.
constexpr const char* kStandard = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w";

// One row per sample. plies is also the main-line length, because the test requires MoveCount and
// MainLine to agree. mainBegins holds at most the first three plies, and is empty when there are
// none.
struct LegacyCase {
    const char* file;
    int plies;
    const char* mainBegins;
    // Result in the program's codes: 1 red wins, 2 draw, 3 black wins, matching the XQF result
    // mapping.
    int result;
    const char* red;
    const char* black;
};

const LegacyCase kLegacyCases[] = {
    {"mxq-2002-no-moves-judged-loss.mxq", 0, "", 1, "快乐宝贝(2弦)", "大砍刀(6f)"},
    {"mxq-2003-red-wins.mxq", 23, "c0e2 h7e7 h0g2", 1, "东方剑客(2星)", "风摆柳(2星)"},
    {"mxq-2002-red-resigns.mxq", 32, "h2e2 h9g7 h0g2", 3, "李宗仁(8弦)", "雷神(9弦)"},
    {"mxq-2002-red-loses-on-time.mxq", 60, "g0e2 b7d7 b0a2", 3, "雷神(9弦)", "日帅(2弦)"},
    {"mxq-2002-agreed-draw.mxq", 87, "g0e2 b9c7 c3c4", 2, "雷神(9弦)", "昌镐(9弦)"},
    {"mxq-2003-longest-draw.mxq", 245, "h2e2 h9g7 h0g2", 2, "东方剑客(2星)", "双枪陆文龙(2星)"},
    {"mxq-2003-checkmated.mxq", 72, "h2e2 b9c7 h0g2", 3, "relativity(3弦)", "双子座撒加(1弦)"},
    {"mxq-2016-movesky-sample.mxq", 68, "h2e2 h9g7 h0g2", 3, "guest96928(5r)", "zzxxbb(3r)"},
    {"che-qqchess-sample.che", 62, "b0c2 h7e7 h2f2", 0, "", ""},
    {"chn-ourgame-sample.chn", 45, "h2e2 b9c7 h0g2", 0, "木易四郎", "温柔一刀"},
    {"xqi-ourgame-sample.xqi", 44, "h2e2 b9c7 h0g2", 0, "木易四郎", "温柔一刀"},
    {"ccm-17pk-sample.ccm", 100, "h2d2 b7e7 h0g2", 0, "", ""},
};

class LegacyFileTest : public testing::TestWithParam<LegacyCase> {};

TEST_P(LegacyFileTest, DecodesMainLineAndHeader) {
    const LegacyCase& c = GetParam();
    REQUIRE_SHARED_TESTDATA(path, std::string("legacy/") + c.file);
    ImportedGame game;
    std::string message;
    ASSERT_TRUE(desk::ReadLegacyRecordFile(path, game, message)) << message;
    EXPECT_EQ(game.MoveCount(), c.plies);
    EXPECT_EQ(static_cast<int>(game.MainLine().size()), c.plies);
    // Only the first three plies are compared, as blank-separated ICCS text.
    EXPECT_EQ(IccsLine(game.MainLine(), 3), c.mainBegins);
    EXPECT_EQ(legacytest::FenHead(game.startFen), kStandard);
    EXPECT_EQ(game.result, c.result);
    EXPECT_EQ(game.red, c.red);
    EXPECT_EQ(game.black, c.black);
    EXPECT_FALSE(game.damaged);
}

// Each test is named after its file, with every character other than a letter or digit turned into
// an underscore, so mxq-2003-red-wins.mxq runs as mxq_2003_red_wins_mxq; gtest needs these names
// to be unique.
INSTANTIATE_TEST_SUITE_P(SharedSamples, LegacyFileTest, testing::ValuesIn(kLegacyCases),
                         [](const testing::TestParamInfo<LegacyCase>& info) {
                             std::string name = info.param.file;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(MxqHeader, SiteDateTitleAndEndingComment) {
    REQUIRE_SHARED_TESTDATA(path, "legacy/mxq-2003-checkmated.mxq");
    ImportedGame game;
    std::string message;
    ASSERT_TRUE(desk::ReadLegacyRecordFile(path, game, message)) << message;
    EXPECT_EQ(game.site, "聚义堂");
    EXPECT_EQ(game.date, "2003年5月21日 16点10分");
    EXPECT_EQ(game.title, "relativity(3弦)-负-双子座撒加(1弦)");
    // How the game ended stands after the last move.
    EXPECT_EQ(game.nodes.back().comment, "红方被绝杀");
}

TEST(ChnSample, SameGameAsTheXqiSampleWithOnePlyMore) {
    REQUIRE_SHARED_TESTDATA(chn, "legacy/chn-ourgame-sample.chn");
    REQUIRE_SHARED_TESTDATA(xqi, "legacy/xqi-ourgame-sample.xqi");
    ImportedGame a, b;
    std::string message;
    ASSERT_TRUE(desk::ReadLegacyRecordFile(chn, a, message)) << message;
    ASSERT_TRUE(desk::ReadLegacyRecordFile(xqi, b, message)) << message;
    // The CHN game holds one ply more, so its main line is cut to 44 before comparing. If it held
    // fewer, resize would pad with default moves and the comparison would fail.
    std::vector<desk::Move> first44 = a.MainLine();
    first44.resize(44);
    EXPECT_EQ(first44, b.MainLine());
    EXPECT_EQ(b.title, "红方[689] - 黑方[811]");
    EXPECT_EQ(a.date, "Tue Dec 27 20:57:56 2016");
}

TEST(LegacyErrors, MessageNamesFileAndFormat) {
    testsupport::ScratchDir dir;
    struct Bad {
        const char* name;
        std::string bytes;
        const char* format;
    };
    const Bad cases[] = {
        {"a.xqf", "PK\x03\x04 not a record", "XQF"},
        {"b.XQF", std::string("XQ\x12") + std::string(100, '\0'), "XQF"},  // header cut short
        {"c.mxq", "\x05hello", "MXQ"},
        {"d.che", "hello world", "CHE"},
        {"e.chn", std::string(37, 'x'), "CHN"},
        {"f.ccm", std::string(13, 'x'), "CCM"},
        {"g.xqf", "", "XQF"},
    };
    for (const Bad& bad : cases) {
        testsupport::WriteFileBytes(dir / bad.name, bad.bytes);
        ImportedGame game;
        std::string message;
        EXPECT_FALSE(desk::ReadLegacyRecordFile(dir / bad.name, game, message)) << bad.name;
        // For every case, including the empty file and the upper-case extension, the message must
        // carry both the file name and the format name.
        EXPECT_NE(message.find(bad.name), std::string::npos) << message;
        EXPECT_NE(message.find(bad.format), std::string::npos) << message;
    }
    ImportedGame game;
    std::string message;
    // A file that does not exist and an extension no reader claims both fail with a message naming
    // the file.
    EXPECT_FALSE(desk::ReadLegacyRecordFile(dir / "missing.xqf", game, message));
    EXPECT_NE(message.find("missing.xqf"), std::string::npos);
    EXPECT_FALSE(desk::ReadLegacyRecordFile(dir / "x.doc", game, message));
    EXPECT_NE(message.find("x.doc"), std::string::npos);
}

TEST(LegacyFormats, ExtensionsChooseTheReader) {
    EXPECT_EQ(desk::LegacyFormatOfPath("a/b.XQF"), desk::LegacyFormat::Xqf);
    // An .xqi path goes to the CHN reader, extensions match in any case, and .pgn gets no legacy
    // format.
    EXPECT_EQ(desk::LegacyFormatOfPath("b.xqi"), desk::LegacyFormat::Chn);
    EXPECT_EQ(desk::LegacyFormatOfPath("b.Ccm"), desk::LegacyFormat::Ccm);
    EXPECT_EQ(desk::LegacyFormatOfPath("b.pgn"), desk::LegacyFormat::Unknown);
}

}  // namespace

namespace {

TEST(LegacyErrors, OversizedFileIsRefusedWithoutReadingIt) {
    testsupport::ScratchDir dir;
    const auto big = dir / "big.xqf";
    {
        std::ofstream out(big, std::ios::binary);
        out << "XQ";
        // Seeking past the limit and writing one byte makes a file kMaxLegacyFileBytes + 11 bytes
        // long that begins with XQ.
        out.seekp(static_cast<std::streamoff>(desk::kMaxLegacyFileBytes) + 10);
        out << 'x';
    }
    desk::ImportedGame game;
    std::string message;
    EXPECT_FALSE(desk::ReadLegacyRecordFile(big, game, message));
    EXPECT_NE(message.find("big.xqf"), std::string::npos);
    EXPECT_NE(message.find("XQF"), std::string::npos);
}

}  // namespace

namespace {

// Two bytes, low byte first: U16(7) gives 0x07 then 0x00. Only values up to 0xFFFF fit.
std::string U16(int v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

// The older CHN and CCM layouts have no public sample: small files built after their
// description, in both orientations (stored from Red's side, and turned round).
TEST(OlderLayouts, ChnAndCcmRecordsInBothOrientations) {
    // 炮二平五 then 马８进７: h2e2 h9g7; ranks counted from the top of the board.
    struct Point {
        int file, rankFromTop;
    };
    // Each ply is a from point and a to point. (file 7, rank 7 from top) is h2, since rank 7 from
    // the top is rank 2 from Red's side. (7, 0) to (6, 2) is h9 to g7.
    const Point plies[2][2] = {{{7, 7}, {4, 7}}, {{7, 0}, {6, 2}}};
    for (bool turned : {false, true}) {
        // Turning maps file f to 8 - f and rank r to 9 - r, so (7, 7) becomes (1, 2); both
        // orientations must read as the same ICCS line.
        const auto p = [&](Point q) { return turned ? Point{8 - q.file, 9 - q.rankFromTop} : q; };
        std::string chn(188, '\0'), ccm;
        for (const auto& ply : plies) {
            const Point from = p(ply[0]), to = p(ply[1]);
            // After a zero-filled 188-byte prefix, each CHN ply takes 32 bytes. These are six
            // little-endian 16-bit values (two zeros, then from file, from rank, to file, to rank)
            // and 20 zero bytes.
            std::string record = U16(0) + U16(0) + U16(from.file) + U16(from.rankFromTop) + U16(to.file) +
                                 U16(to.rankFromTop) + std::string(20, '\0');
            chn += record;
            // Each CCM ply takes seven bytes: three zeros, the two files, then the two ranks.
            ccm += std::string(3, '\0') + static_cast<char>(from.file) + static_cast<char>(to.file) +
                   static_cast<char>(from.rankFromTop) + static_cast<char>(to.rankFromTop);
        }
        ImportedGame game;
        std::string error;
        ASSERT_TRUE(desk::ReadChnBytes(chn, game, error)) << error;
        EXPECT_EQ(IccsLine(game.MainLine()), "h2e2 h9g7") << "turned " << turned;
        ASSERT_TRUE(desk::ReadCcmBytes(ccm, game, error)) << error;
        EXPECT_EQ(IccsLine(game.MainLine()), "h2e2 h9g7") << "turned " << turned;
    }
}

TEST(OlderLayouts, CheTypeZeroCountsPointsFromOne) {
    ImportedGame game;
    std::string error;
    // h2e2 as (rank, file): (2, 7) -> (2, 4); type 0 files add one to each.
    ASSERT_TRUE(desk::ReadCheBytes("0 1 26 32 1 3 8 3 5 0 1 0\n", game, error)) << error;
    EXPECT_EQ(IccsLine(game.MainLine()), "h2e2");
    // Type 1 gives the same points counted from zero, and the markup after the last ply does not
    // stop the read.
    ASSERT_TRUE(desk::ReadCheBytes("1 1 26 32 1 2 7 2 4 0 1 0 <xml/>", game, error)) << error;
    EXPECT_EQ(IccsLine(game.MainLine()), "h2e2");
}

TEST(XqfHeaderChecks, NewerVersionAndBrokenKeysAreRefused) {
    REQUIRE_SHARED_TESTDATA(path, "xqf/v18-vschess-writer.xqf");
    const std::string good = testsupport::ReadFileBytes(path);
    ImportedGame game;
    std::string error;
    std::string newer = good;
    // Byte 2 holds the version; 19 is refused, and the message names it.
    newer[2] = 19;
    EXPECT_FALSE(desk::ReadXqfBytes(newer, game, error));
    EXPECT_NE(error.find("19"), std::string::npos);
    std::string broken = good;
    // Raising the byte at offset 0x0D by one is enough for the reader to refuse the file with a
    // message.
    broken[0x0D] = static_cast<char>(broken[0x0D] + 1);
    EXPECT_FALSE(desk::ReadXqfBytes(broken, game, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
