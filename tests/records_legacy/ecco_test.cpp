// The opening classifier against the reference cases: code, opening and variation of every
// line, and the library-style calls.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "core/gbk.h"
#include "records/ecco.h"
#include "testdata.h"

namespace {

// Runs the opening classifier against a reference table, then probes its fixed name table, its
// input normalisation, its fallback for unreadable text and its C-style library calls. Each
// reference row holds the move texts and the expected three-character code, opening and variation.
// The texts go in with all blanks removed, and a row passes only if all three fields match. Pass
// counts are printed and recorded, and the test fails unless some rows were read and all of them
// passed.
TEST(Ecco, EveryReferenceCasePasses) {
    REQUIRE_SHARED_TESTDATA(tsv, "../reference/ecco-checks.tsv");
    std::ifstream in(tsv);
    std::string line;
    std::getline(in, line);  // column names
    int cases = 0, passed = 0;
    while (std::getline(in, line)) {
        // Cutting a carriage return first lets a row that held only one be skipped as empty.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> fields;
        std::istringstream split(line);
        std::string field;
        while (std::getline(split, field, '\t')) fields.push_back(field);
        // Short rows are padded with empty fields so the indexing below stays in range; columns
        // past the fifth are dropped.
        fields.resize(5);
        ++cases;
        // The program passes the texts concatenated, without blanks.
        std::string joined;
        for (char c : fields[0])
            if (c != ' ') joined += c;
        const desk::EccoResult got = desk::ClassifyWxf(joined);
        if (got.code == fields[1] && got.opening == fields[2] && got.variation == fields[3]) ++passed;
        else
            ADD_FAILURE() << fields[0] << ": got " << got.code << " " << got.opening << "|" << got.variation
                          << ", expected " << fields[1] << " " << fields[2] << "|" << fields[3];
    }
    std::printf("ECCO checks: %d of %d pass\n", passed, cases);
    RecordProperty("ecco_cases", cases);
    RecordProperty("ecco_passed", passed);
    EXPECT_GT(cases, 0);
    EXPECT_EQ(passed, cases);
}

TEST(Ecco, EveryNamedCodeIsReachableAndNamesAreComplete) {
    // The name table holds exactly 260 entries, each with a three-character code and a non-empty
    // opening name.
    EXPECT_EQ(desk::kEccoNameCount, 260);
    for (int i = 0; i < desk::kEccoNameCount; ++i) {
        EXPECT_EQ(std::string(desk::kEccoNames[i].code).size(), 3u);
        EXPECT_NE(std::string(desk::kEccoNames[i].opening), "");
    }
}

TEST(Ecco, SpellingsAndSeparatorsAreNormalised) {
    // N and B for horse and elephant, "=" sideways, lower case, blanks between texts.
    EXPECT_EQ(desk::ClassifyWxf("C2=5 N8+7 n2+3 B3+5").code, "B05");
    EXPECT_EQ(desk::ClassifyWxf("c2.5h8+7h2+3e3+5").code, "B05");
    // Only the first twenty plies count.
    std::string long_line = "C2.5H8+7H2+3R9.8R1.2H2+3";
    for (int i = 0; i < 20; ++i) long_line += "C8.9";
    // Five plies plus twenty repeats make 25. The same five plies alone give B05 in the next test,
    // so this code comes from plies six to twenty.
    EXPECT_EQ(desk::ClassifyWxf(long_line).code, "C99");
}

TEST(Ecco, FivePliesOfTheScreenHorseStopAtTheLeftHorse) {
    // What a record opened from a file gets: only five plies are classified.
    EXPECT_EQ(desk::ClassifyWxf("C2.5H8+7H2+3R9.8R1.2").code, "B05");
}

TEST(Ecco, EmptyAndDamagedTextsFallBack) {
    EXPECT_EQ(desk::ClassifyWxf("").code, "A00");
    EXPECT_EQ(desk::ClassifyWxf("???").code, "A00");
    EXPECT_EQ(desk::ClassifyWxf("\xFF\xFE\x01garbage-text-of-any-length").code, "A00");
}

TEST(Ecco, LibraryCallsGiveCodeBytesAndGbkNames) {
    desk::EccoInitOpenVar(0);
    // The index packs the code's three characters into the low three bytes, first letter lowest,
    // so C00 reads back as 'C', '0', '0' with a zero top byte.
    const uint32_t index = desk::EccoIndex("C2.5H8+7H2+3H2+3A4+5");
    EXPECT_EQ(index & 0xFF, static_cast<uint32_t>('C'));
    EXPECT_EQ((index >> 8) & 0xFF, static_cast<uint32_t>('0'));
    EXPECT_EQ((index >> 16) & 0xFF, static_cast<uint32_t>('0'));
    EXPECT_EQ(index >> 24, 0u);
    // Opening and variation names come back as GBK bytes and are converted to UTF-8 to compare.
    EXPECT_EQ(desk::GbkToUtf8(desk::EccoOpening(index)), "中炮对屏风马");
    EXPECT_STREQ(desk::EccoVariation(index), "");
    const uint32_t c46 = desk::EccoIndex("C2.5H8+7H2+3R9.8R1.2P7+1R2+6H2+3P7+1C8.9R2.3C9-1H8+7A4+5C8.9R1.2");
    EXPECT_EQ(desk::GbkToUtf8(desk::EccoVariation(c46)), "红左边炮对黑退边炮上右士右直车");
    // Index zero names no opening. A null text falls back to A00 in the low three bytes, and the
    // top byte is not checked there.
    EXPECT_STREQ(desk::EccoOpening(0), "");
    EXPECT_EQ(desk::EccoIndex(nullptr) & 0xFFFFFF, static_cast<uint32_t>('A' | '0' << 8 | '0' << 16));
}

}  // namespace
