#include <gtest/gtest.h>

#include <algorithm>

#include "training/text_cipher.h"

using namespace desk;

TEST(TextCipher, EmptyKeyIsStandardBase64) {
    // RFC 4648 test vectors.
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, cipher] : vectors) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(TextCipherEncode(plain, ""), cipher);
        EXPECT_EQ(TextCipherDecode(cipher, ""), plain);
    }
    EXPECT_EQ(TextCipherAlphabet(""), "=ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
}

TEST(TextCipher, AlphabetPicksFromTheRemainingDigitsByKeyBytes) {
    // Key "a" (byte 97) for every pick: 97 mod 64 = 33 -> 'h'; 97 mod 63 = 34 -> 'j' (h is gone);
    // 97 mod 62 = 35 -> 'l'; 97 mod 61 = 36 -> 'n'.
    EXPECT_EQ(TextCipherAlphabet("a").substr(0, 5), "=hjln");
    // Bytes 00 10 83 are the base64 digits 0, 1, 2, 3.
    EXPECT_EQ(TextCipherEncodeBytes(std::string("\x00\x10\x83", 3), "a"), "hjln");

    for (std::string_view key : {PositionCipherKey, FenFieldKey, MovesFieldKey, std::string_view("象棋")}) {
        std::string digits = TextCipherAlphabet(key).substr(1);
        std::sort(digits.begin(), digits.end());
        std::string standard = TextCipherAlphabet("").substr(1);
        std::sort(standard.begin(), standard.end());
        EXPECT_EQ(digits, standard) << key;  // a permutation of the 64 digits
    }
    // Only the first 64 key bytes take part.
    const std::string longKey = std::string(64, 'q') + "tail";
    EXPECT_EQ(TextCipherAlphabet(longKey), TextCipherAlphabet(std::string(64, 'q')));
}

TEST(TextCipher, StoredKeysGiveTheStoredCipherTexts) {
    // Fixtures made independently of this code from the cipher's definition; the endgame database
    // and existing settings files hold texts like these.
    EXPECT_EQ(TextCipherAlphabet(PositionCipherKey),
              "=r36slyA1B+5RV7YSNeiTLdvjxupOXzfZQw9ha8WHnomtEGkgq2MCFcb0DPJK4/IU");
    EXPECT_EQ(TextCipherAlphabet(FenFieldKey), "=yi4v9t+pE7K6M2TLaNdImewf0bC3Q8V5kYzgDjXPxZHnslWBGcROuUh1oJqrSFA/");
    EXPECT_EQ(TextCipherAlphabet(MovesFieldKey), "=tq+l2y8v74OzHEQDSPmLfcpbsoMkFBWGaZId/6XCjniwhrT91AxeRuUN0JY35VgK");
    EXPECT_EQ(
        TextCipherEncode("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1", PositionCipherKey),
        "XWP9xvGwxWPMRCagVvVcxClgXsyqVjr2XsyqRCagYi/NVdr2LsyNVdrgVLVcNClgYi/iTa+3iFy6T8BQzMrGB6FQV6r2");
    EXPECT_EQ(TextCipherEncode("炮二平五 马8进7", MovesFieldKey), "ABiUKhMVeTfa1TR09GaN");
    EXPECT_EQ(TextCipherDecode("ABiUKhMVeTfa1TR09GaN", MovesFieldKey), "炮二平五 马8进7");
}

TEST(TextCipher, RoundTripsEveryLengthWithItsPadding) {
    const std::string text = "rnbakabnr/9/1c5c1 w";
    for (std::size_t length = 0; length <= text.size(); ++length) {
        const std::string plain = text.substr(0, length);
        const std::string cipher = TextCipherEncode(plain, FenFieldKey);
        SCOPED_TRACE(plain);
        EXPECT_EQ(cipher.size(), (length + 2) / 3 * 4);
        const std::size_t pads = length % 3 == 1 ? 2 : length % 3 == 2 ? 1 : 0;
        EXPECT_EQ(cipher.find('='), pads ? cipher.size() - pads : std::string::npos);
        EXPECT_EQ(TextCipherDecode(cipher, FenFieldKey), plain);
    }
    // Chinese text travels as its GBK bytes: 炮二平五 is C5DA B6FE C6BD CEE5.
    EXPECT_EQ(TextCipherEncode("炮二平五", ""), "xdq2/sa9zuU=");
    EXPECT_EQ(TextCipherDecode("xdq2/sa9zuU=", ""), "炮二平五");
}

TEST(TextCipher, ForeignOrDamagedCipherTextNeverFails) {
    // A wrong key gives other text, not an error.
    const std::string cipher = TextCipherEncode("rnbakabnr/9/1c5c1", FenFieldKey);
    EXPECT_NE(TextCipherDecode(cipher, MovesFieldKey), "rnbakabnr/9/1c5c1");
    // Characters outside the alphabet, pads in odd places, a short last group.
    const std::pair<std::string, std::string> cases[] = {
        {"Zg", "f"},          // missing pads read as pads
        {"Z", ""},            // a lone digit gives nothing
        {"=g==", "\xFE"},     // a pad in first place counts as -1: -1 * 4 + 32 div 16 = -2, low byte FE
        {"Zm9v!!!!", "foo"},  // characters outside the alphabet give no bytes
        {"Zm9v\xE4\xB8\xAD", "foo"},
    };
    for (const auto& [cipher, bytes] : cases) EXPECT_EQ(TextCipherDecodeBytes(cipher, ""), bytes) << cipher;
    EXPECT_EQ(TextCipherDecode("", PositionCipherKey), "");
    EXPECT_EQ(TextCipherEncode("", PositionCipherKey), "");
}
