/*
 * Tests the record codecs and key texts. It covers encoding a row into a 16-byte Cyclone BIN
 * record, decoding that record and the Yitian and V190 records into MillRow, and parsing and
 * re-keying the key texts of own books. Inputs are built byte by byte with fixtures::Le, so each
 * field's offset and width is fixed by the test rather than by the code under test. Clamping of
 * out-of-range scores, truncated percentages and sign extension are each checked with worked
 * values.
 */
#include <gtest/gtest.h>

#include "fixtures.h"
#include "formats.h"

using namespace bookmill;

namespace {

// Every case shares this key, move and valid, so only the score and the counts vary.
MillRow Counts(int64_t score, int64_t win, int64_t draw, int64_t loss) {
    MillRow row;
    row.key = 0x0123456789ABCDEFULL;
    row.move = 0x12A4A7;  // only the low 16 bits travel
    row.score = score;
    row.win = win;
    row.draw = draw;
    row.loss = loss;
    row.valid = 0x101;  // only the low byte travels
    return row;
}

}  // namespace

TEST(CycloneBinRecord, ClampsScoresAndTruncatesPercentages) {
    const struct {
        MillRow row;
        int16_t score;
        int win, draw, loss;
    } cases[] = {
        {Counts(40000, 1, 1, 1), 32767, 33, 33, 33}, {Counts(-40000, 0, 0, 0), -32768, 0, 0, 0},
        {Counts(32767, 2, 1, 0), 32767, 66, 33, 0},  {Counts(-32768, 1, 0, 0), -32768, 100, 0, 0},
        {Counts(-7, 0, 3, 7), -7, 0, 30, 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.score);
        unsigned char record[16];
        EncodeCycloneBin(c.row, record);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(record), 8), fixtures::Le(0x0123456789ABCDEFULL, 8));
        // Bytes 8 and 9 hold the low 16 bits of the move: 0xA4A7 out of 0x12A4A7.
        EXPECT_EQ(record[8] | record[9] << 8, 0xA4A7);
        EXPECT_EQ(static_cast<int16_t>(record[10] | record[11] << 8), c.score);
        EXPECT_EQ(record[12], c.win);
        EXPECT_EQ(record[13], c.draw);
        EXPECT_EQ(record[14], c.loss);
        // Byte 15 is the low byte of valid 0x101, which is 1.
        EXPECT_EQ(record[15], 1);
    }
}

TEST(CycloneBinRecord, ReadsPercentagesAsCountsAndSignExtendsTheScore) {
    // This key equals 0xA0CE2AF90C452F58, as the key-text cases show. The score bytes 0xFFF6 read
    // as the signed 16-bit value -10.
    const std::string bytes = fixtures::Le(11587246140411948888ULL, 8) + fixtures::Le(0xA4A7, 2) +
                              fixtures::Le(0xFFF6, 2) + "\x32\x1E\x14\x01";
    const MillRow row = DecodeCycloneBin(reinterpret_cast<const unsigned char*>(bytes.data()));
    EXPECT_EQ(row.key, 11587246140411948888ULL);
    EXPECT_EQ(row.keyText, "11587246140411948888");
    EXPECT_EQ(row.move, 0xA4A7);
    EXPECT_EQ(row.score, -10);
    // The last four bytes come back unchanged as win, draw, loss and valid, so stored percentages
    // become counts.
    EXPECT_EQ(row.win, 50);
    EXPECT_EQ(row.draw, 30);
    EXPECT_EQ(row.loss, 20);
    EXPECT_EQ(row.valid, 1);
}

TEST(YitianRecord, StateWordFiveDisablesAndDrawsAreTheRest) {
    for (int state : {5, 0, 4}) {
        SCOPED_TRACE(state);
        // After the key, the move and the state word come four 32-bit fields: 10, 6, 3 and -150.
        // Draws come out as 10 - 6 - 3 = 1, so the first field acts as the total.
        const std::string bytes = fixtures::Le(42, 8) + fixtures::Le(0x8786, 2) + fixtures::Le(state, 2) +
                                  fixtures::Le(10, 4) + fixtures::Le(6, 4) + fixtures::Le(3, 4) +
                                  fixtures::Le(static_cast<uint32_t>(-150), 4);
        const MillRow row = DecodeYitian(reinterpret_cast<const unsigned char*>(bytes.data()));
        EXPECT_EQ(row.key, 42u);
        EXPECT_EQ(row.move, 0x8786);
        EXPECT_EQ(row.win, 6);
        EXPECT_EQ(row.draw, 1);
        EXPECT_EQ(row.loss, 3);
        EXPECT_EQ(row.score, -150);
        // Only state 5 clears valid; states 0 and 4 leave it at 1.
        EXPECT_EQ(row.valid, state == 5 ? 0 : 1);
    }
}

TEST(V190Record, MapsItsFields) {
    // The record is 64 bytes: an 8-byte key, a 32-bit move of which only the low 16 bits are kept,
    // five 32-bit fields 4, 9, 2, 77 and 1, and 32 filler bytes. Draws come out as 3, which is 9 -
    // 4 - 2.
    const std::string bytes = fixtures::Le(7, 8) + fixtures::Le(0x0003A4A7, 4) + fixtures::Le(4, 4) +
                              fixtures::Le(9, 4) + fixtures::Le(2, 4) + fixtures::Le(77, 4) + fixtures::Le(1, 4) +
                              std::string(32, '\xEE');
    const MillRow row = DecodeV190(reinterpret_cast<const unsigned char*>(bytes.data()));
    EXPECT_EQ(row.key, 7u);
    EXPECT_EQ(row.move, 0xA4A7);
    EXPECT_EQ(row.win, 4);
    EXPECT_EQ(row.draw, 3);
    EXPECT_EQ(row.loss, 2);
    EXPECT_EQ(row.score, 77);
    EXPECT_EQ(row.valid, 1);
}

TEST(OwnKeyText, DecimalHexadecimalAndDamagedTexts) {
    const struct {
        const char* text;
        uint64_t key;
        const char* rekeyed;
    } cases[] = {
        {"11587246140411948888", 11587246140411948888ULL, "11587246140411948888"},
        {"A0CE2AF90C452F58", 0xA0CE2AF90C452F58ULL, "11587246140411948888"},
        {"a0ce2af90c452f58", 0xA0CE2AF90C452F58ULL, "11587246140411948888"},
        // 16 decimal digits: a decimal key toward foreign books; own books re-key them as
        // hexadecimal (the text 16 characters long), as they always did.
        {"0000000000000010", 10, "16"},
        {"1234567890123456", 1234567890123456ULL, "1311768467284833366"},
        {"9999999999999999", 9999999999999999ULL, "11068046444225730969"},
        {"00000000000000aB", 0xAB, "171"},  // a letter: hexadecimal
        {"000000000000000000000123", 123, "000000000000000000000123"},
        {"123abc", 123, "123abc"},                    // digits up to the first other character
        {"G0CE2AF90C452F58", 0, "G0CE2AF90C452F58"},  // 16 characters but not hexadecimal
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseOwnKeyText(c.text), c.key);
        EXPECT_EQ(RekeyOwnKeyText(c.text), c.rekeyed);
    }
    // Cyclone key text is 16 upper-case hexadecimal digits, zero-padded on the left, as 0x1F
    // shows.
    EXPECT_EQ(CycloneKeyText(0xA0CE2AF90C452F58ULL), "A0CE2AF90C452F58");
    EXPECT_EQ(CycloneKeyText(0x1F), "000000000000001F");
}
