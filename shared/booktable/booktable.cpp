/*
 * Converts position keys to the vkey text of either book layout, decodes stored moves, prepares or
 * creates the ylobk tables and reads rows back. DetectLayout tells the layout of an open database.
 * KeyText, ReadMove, ReadMemo and ReadBookRow take that layout on each call, and ReadBookRow goes
 * through ReadMove and ReadMemo.
 */
#include "booktable/booktable.h"

namespace booktable {

std::string KeyText(uint64_t key, Layout layout) {
    if (layout == Layout::TenColumn) return std::to_string(key);
    const bool negative = static_cast<int64_t>(key) < 0;
    const uint64_t magnitude = negative ? ~key + 1 : key;  // also right for -2^63
    std::string text = negative ? "-" : "";
    // Example: 1234567890 gives quotient 123456 and fraction 7890, padded to four digits with its
    // trailing zero dropped, so "123456789". -5 gives "-" + "0" + "0005" = "-00005".
    text += std::to_string(magnitude / 10000);
    uint64_t fraction = magnitude % 10000;
    if (fraction != 0) {
        std::string digits = std::to_string(fraction);
        // The padding keeps the fraction's place value: a fraction of 5 must read 0005, not 5.
        digits.insert(0, 4 - digits.size(), '0');
        digits.erase(digits.find_last_not_of('0') + 1);
        text += digits;
    }
    return text;
}

int64_t LinkedKeyNumber(uint64_t key) {
    // The digits of the text read as one number, without making the text: the quotient, then
    // the four-digit fraction with its trailing zeros dropped. The number never exceeds the
    // magnitude of the key, so it always fits a signed 64-bit number.
    const bool negative = static_cast<int64_t>(key) < 0;
    const uint64_t magnitude = negative ? ~key + 1 : key;
    uint64_t value = magnitude / 10000;
    uint64_t fraction = magnitude % 10000, scale = 10000;
    if (fraction != 0) {
        // Each trailing zero dropped from the text divides the place value by ten. 7890 becomes
        // 789 with scale 1000, so 123456 * 1000 + 789 = 123456789, the same digits KeyText writes.
        for (; fraction % 10 == 0; fraction /= 10) scale /= 10;
        value = value * scale + fraction;
    }
    return negative ? static_cast<int64_t>(~value + 1) : static_cast<int64_t>(value);
}

int32_t ReadMove(int64_t vmove, Layout layout) {
    const auto v = static_cast<uint32_t>(vmove);
    if (layout == Layout::LinkedText) return static_cast<int32_t>(v);
    // Example: 0x00AB3344 becomes 0x00AB4433. The two low bytes swap, the third byte is kept and
    // the top byte is cleared.
    return static_cast<int32_t>(((v & 0xFFu) << 8) | ((v >> 8) & 0xFFu) | (v & 0x00FF0000u));
}

void PrepareTenColumnBook(Database& db) {
    for (const char* sql : kTenColumnOpenPragmas) db.Execute(sql);
    if (db.TableExists("ylobk")) return;
    for (const char* sql : kTenColumnNewFileStatements) db.Execute(sql);
}

void CreateLinkedTextBook(Database& db) {
    for (const char* sql : kLinkedTextCreateStatements) db.Execute(sql);
}

Layout DetectLayout(Database& db) {
    Statement probe = db.Prepare("select * from ylobk where id=1");
    // No row is fetched: the column count of the prepared statement alone tells the two layouts
    // apart.
    return probe.ColumnCount() == 10 ? Layout::TenColumn : Layout::LinkedText;
}

std::string ReadMemo(Database& db, const Statement& row, Layout layout) {
    if (layout == Layout::TenColumn) {
        const int column = row.ColumnIndex("vmemo");
        return column < 0 ? std::string() : row.Text(column);
    }
    const int column = row.ColumnIndex("vvalid");
    // A NULL vvalid names no ltext row, so no second query is made.
    if (column < 0 || row.IsNull(column)) return {};
    Statement text = db.Prepare("select lma from ltext where id=?");
    text.Bind(1, row.Int(column));
    return text.Step() ? text.Text(0) : std::string();
}

BookRow ReadBookRow(Database& db, const Statement& row, Layout layout) {
    auto value = [&row](const char* name) -> int64_t {
        const int column = row.ColumnIndex(name);
        // A column the row lacks reads as 0, so one reader serves both layouts.
        return column < 0 ? 0 : row.Int(column);
    };
    BookRow result;
    result.id = static_cast<int32_t>(value("id"));
    result.move = ReadMove(value("vmove"), layout);
    result.score = static_cast<int32_t>(value("vscore"));
    result.win = static_cast<int32_t>(value("vwin"));
    result.draw = static_cast<int32_t>(value("vdraw"));
    result.loss = static_cast<int32_t>(value("vlost"));
    result.valid = static_cast<int32_t>(value("vvalid"));
    result.index = static_cast<int32_t>(value("vindex"));
    result.memo = ReadMemo(db, row, layout);
    return result;
}

}  // namespace booktable
