// The program's own integer move codes and the UTF-8 side of the move texts.
#include <string>

#include "base/text.h"
#include "gbk.h"
#include "rules.h"
#include "rules_internal.h"

namespace desk {
using rules::NumberMemo;
using rules::TextMemo;

namespace {

// Reads the byte as unsigned so that bytes above 0x7F give 128..255 rather than negative values in
// the square arithmetic below.
int Code(std::string_view t, size_t i) { return static_cast<unsigned char>(t[i]); }

// Full-width ASCII forms (Ｃ２＝５) and the ideographic space become plain ASCII.
std::string NarrowFullWidth(std::string_view utf8) {
    std::u32string cps = Utf8ToUtf32(utf8);
    for (char32_t& c : cps) {
        // Moves the whole full-width block 0xFF01..0xFF5E onto 0x21..0x7E, so Ｃ (U+FF23) becomes
        // 'C' (0x43).
        if (c >= 0xFF01 && c <= 0xFF5E) c = c - 0xFF01 + 0x21;
        else if (c == 0x3000) c = U' ';
    }
    return Utf32ToUtf8(cps);
}

}  // namespace

Move MirrorMove(Move m) {
    // Keeps the row and reflects the column around 7, so the board's columns 3..11 swap ends: 3
    // becomes 11 and 7 stays 7.
    auto mirror = [](int s) { return 16 * (s / 16) + 14 - (s % 16); };
    const int a = mirror(MoveSource(m)), b = mirror(MoveTarget(m));
    if (a < 0 || a > 255 || b < 0 || b > 255) return 0;
    return MakeMove(a, b);
}

std::string MoveToIccs(Move m) {
    std::string t;
    for (Square s : {MoveSource(m), MoveTarget(m)}) {
        // Lower-case column letter and row digit: column 3 gives 'a', column 11 gives 'i'; row 12
        // (red's back rank) gives '0', row 3 gives '9'.
        t += static_cast<char>(s % 16 + 94);
        t += static_cast<char>(60 - s / 16);
    }
    return t;
}

Move IccsToMove(std::string_view t) {
    if (t.size() <= 3) return 0;
    // Inverts MoveToIccs in one step, because c0 - 16*c1 equals the square minus 866; "a0" gives
    // 97 - 768 + 866 = 195, row 12 column 3. Characters after the fourth are ignored.
    const int a = Code(t, 0) - 16 * Code(t, 1) + 866;
    const int b = Code(t, 2) - 16 * Code(t, 3) + 866;
    if (a < 0 || a > 255 || b < 0 || b > 255) return 0;
    return MakeMove(a, b);
}

std::string MoveToIccsDash(Move m) {
    std::string t;
    const Square s = MoveSource(m), d = MoveTarget(m);
    // The same as MoveToIccs but with upper-case letters, column 3 giving 'A', so the offset is 62
    // instead of 94.
    t += static_cast<char>(s % 16 + 62);
    t += static_cast<char>(60 - s / 16);
    t += '-';
    t += static_cast<char>(d % 16 + 62);
    t += static_cast<char>(60 - d / 16);
    return t;
}

Move IccsDashToMove(std::string_view t) {
    if (t.size() <= 4) return 0;
    // The upper-case offset moves the constant from 866 to 898; the separator at index 2 is
    // skipped and not checked.
    const int a = Code(t, 0) - 16 * Code(t, 1) + 898;
    const int b = Code(t, 3) - 16 * Code(t, 4) + 898;
    if (a < 0 || a > 255 || b < 0 || b > 255) return 0;
    return MakeMove(a, b);
}

WxfText PackWxf(std::string_view utf8) {
    thread_local TextMemo<WxfText> memo;
    // Keeps only the first four GBK bytes, with the first byte lowest in the packed value.
    return memo.Get(utf8, [&] { return static_cast<WxfText>(rules::PackBytes(Utf8ToGbk(NarrowFullWidth(utf8)), 4)); });
}

std::string UnpackWxf(WxfText packed) {
    thread_local NumberMemo<std::string> memo;
    return memo.Get(packed, [&] { return GbkToUtf8(rules::UnpackBytes(packed, 4)); });
}

ChineseMoveText PackChinese(std::string_view utf8) {
    thread_local TextMemo<ChineseMoveText> memo;
    // Eight bytes hold four two-byte GBK characters.
    return memo.Get(utf8, [&] { return rules::PackBytes(rules::MoveTextUtf8ToGbk(utf8), 8); });
}

std::string UnpackChinese(ChineseMoveText packed) {
    thread_local NumberMemo<std::string> memo;
    return memo.Get(packed, [&] { return rules::MoveTextGbkToUtf8(rules::UnpackBytes(packed, 8)); });
}

PlyTexts NewPlyTexts(Move move, const RulesBoard& board) {
    PlyTexts texts;
    texts.iccs = MoveToIccsDash(move);
    // Works out the WXF text first because the Chinese text is derived from it. The board must
    // still hold the moving piece on the source square, otherwise both texts come out empty.
    texts.wxf = UnpackWxf(CchessMove2File(move, board));
    texts.chinese = UnpackChinese(CchessFile2Chin(PackWxf(texts.wxf), SideToMove(board)));
    return texts;
}

WxfText ChineseTextToFile(std::string_view utf8) {
    thread_local TextMemo<WxfText> memo;
    return memo.Get(utf8, [&] {
        std::u32string cps = Utf8ToUtf32(base::Trim(utf8));
        // ASCII digits in the second and fourth places become full-width digits.
        for (size_t i : {size_t{1}, size_t{3}})
            if (i < cps.size() && cps[i] >= U'1' && cps[i] <= U'9') cps[i] = cps[i] - U'1' + U'１';
        // Anything past four characters is dropped, so "炮8平5" becomes "炮８平５" before it is looked
        // up.
        if (cps.size() > 4) cps.resize(4);
        return CchessChin2File(PackChinese(Utf32ToUtf8(cps)));
    });
}

WxfText WxfTextToFile(std::string_view utf8) {
    thread_local TextMemo<WxfText> memo;
    return memo.Get(utf8, [&] { return PackWxf(base::Trim(NarrowFullWidth(utf8))); });
}

Move ChineseTextToMove(std::string_view utf8, const RulesBoard& board) {
    // Gives 0 when the text does not parse or when no legal move on the board matches it.
    return CchessFile2Move(ChineseTextToFile(utf8), board);
}

Move WxfTextToMove(std::string_view utf8, const RulesBoard& board) {
    return CchessFile2Move(WxfTextToFile(utf8), board);
}

}  // namespace desk
