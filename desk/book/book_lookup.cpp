/*
 * Looks a position up in an opening-book SQLite file and turns its rows into the analysis panel's
 * lines, an engine's book move, hint arrows and the book menu. BookReader keeps one connection and
 * prepared statement in Open, and reopens them whenever the path or the file's device and inode
 * change. Lookup binds the position's key and mirrored key, reads at most 50 rows and sorts them
 * by score. OpeningBook keeps the active book name and the last candidates. BookStats,
 * ChooseBookMove and HintArrows work on what the latest BookLookup left.
 */
#include "book/book_lookup.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "base/text.h"
#include "booktable/sqlite.h"

namespace fs = std::filesystem;

namespace desk {

namespace {

using booktable::Layout;

// The file's identity, so that a book replaced under the same name is opened afresh.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

// False for a missing path and for anything that is not a regular file, such as a folder; Lookup
// treats both as "no book".
bool IdentifyFile(const fs::path& path, FileId& id) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

}  // namespace

// ---- BookReader ----

struct BookReader::Open {
    fs::path path;
    FileId id;
    booktable::Database db;
    // The layout decides how keys are bound and which column holds the memo text.
    Layout layout = Layout::LinkedText;
    booktable::Statement query;
    // Result columns of the query, found once by name.
    int cPart = -1, cId = -1, cMove = -1, cScore = -1, cWin = -1, cDraw = -1, cLost = -1, cValid = -1, cMemo = -1,
        cIndex = -1;

    // A column index below 0 reads as 0, so a row can still be built when that column was not
    // found.
    int32_t Int(int column) const { return column < 0 ? 0 : static_cast<int32_t>(query.Int(column)); }

    // Reads the rows of the key and then those of the mirrored key (their moves mirrored), up
    // to the cap. One statement, so one read transaction, for both keys.
    void Take(uint64_t key, uint64_t mirroredKey, std::vector<BookRow>& rows) {
        // The ten-column layout binds its keys as text; the linked layout binds them as numbers.
        if (layout == Layout::TenColumn)
            query.Bind(1, booktable::KeyText(key, layout)).Bind(2, booktable::KeyText(mirroredKey, layout));
        else query.Bind(1, booktable::LinkedKeyNumber(key)).Bind(2, booktable::LinkedKeyNumber(mirroredKey));
        // The cap is tested before Step, so no row past 50 is fetched. Each subquery is also
        // limited to 50, so rows of the mirrored key are dropped once the key's own rows fill the
        // cap.
        while (static_cast<int>(rows.size()) < kMaxBookCandidates && query.Step()) {
            BookRow row;
            row.id = Int(cId);
            row.move = booktable::ReadMove(cMove < 0 ? 0 : query.Int(cMove), layout);
            // Part 1 rows were stored for the mirrored position, so their move is mirrored back
            // onto this board.
            if (query.Int(cPart) != 0) row.move = MirrorMove(row.move);
            row.score = Int(cScore);
            row.win = Int(cWin);
            row.draw = Int(cDraw);
            row.loss = Int(cLost);
            row.valid = Int(cValid);
            row.memo = cMemo < 0 ? std::string() : query.Text(cMemo);
            row.index = Int(cIndex);
            rows.push_back(std::move(row));
        }
        // Also needed when the loop stopped at the cap before the statement ran out.
        query.Reset();  // releases the read lock
    }
};

BookReader::BookReader() = default;
BookReader::~BookReader() = default;

void BookReader::Close() { open_.reset(); }

std::vector<BookRow> BookReader::Lookup(const fs::path& bookFile, const RulesBoard& board) {
    std::vector<BookRow> rows;
    FileId id;
    // Dropping the connection when the file is gone leaves nothing open on the old name.
    if (!IdentifyFile(bookFile, id)) {
        open_.reset();
        return rows;
    }
    try {
        // Reopens on a first probe, another file name, or a different file now under the same
        // name.
        if (!open_ || open_->path != bookFile || !(open_->id == id)) {
            open_.reset();
            auto fresh = std::make_unique<Open>();
            fresh->path = bookFile;
            fresh->id = id;
            fresh->db.Open(bookFile.string(), booktable::Database::Mode::ReadOnly);
            // The query text depends on the layout, so the layout must be known before Prepare.
            fresh->layout = booktable::DetectLayout(fresh->db);
            // The rows of the key (part 0), then those of the mirrored key (part 1), each in the
            // order the key index gives them; a symmetric position reads its rows twice.
            fresh->query =
                fresh->db.Prepare(fresh->layout == Layout::TenColumn
                                      ? "select * from (select 0 as part, ylobk.* from ylobk where vkey=?1 limit 50) "
                                        "union all "
                                        "select * from (select 1 as part, ylobk.* from ylobk where vkey=?2 limit 50)"
                                      : "select * from (select 0 as part, ylobk.*, ltext.lma from ylobk,ltext "
                                        "where ylobk.vkey=?1 and ltext.id=ylobk.vvalid limit 50) "
                                        "union all "
                                        "select * from (select 1 as part, ylobk.*, ltext.lma from ylobk,ltext "
                                        "where ylobk.vkey=?2 and ltext.id=ylobk.vvalid limit 50)");
            auto& q = fresh->query;
            fresh->cPart = q.ColumnIndex("part");
            fresh->cId = q.ColumnIndex("id");
            fresh->cMove = q.ColumnIndex("vmove");
            fresh->cScore = q.ColumnIndex("vscore");
            fresh->cWin = q.ColumnIndex("vwin");
            fresh->cDraw = q.ColumnIndex("vdraw");
            fresh->cLost = q.ColumnIndex("vlost");
            fresh->cValid = q.ColumnIndex("vvalid");
            fresh->cMemo = q.ColumnIndex(fresh->layout == Layout::TenColumn ? "vmemo" : "lma");
            fresh->cIndex = q.ColumnIndex("vindex");
            open_ = std::move(fresh);
        }
        // The second key is the mirrored one (true), and its rows come back as part 1.
        open_->Take(booktable::PositionKey(board, false), booktable::PositionKey(board, true), rows);
    } catch (const std::exception&) {
        // Not a book this program can read: no candidates, and the next probe tries again.
        open_.reset();
        // Take may have pushed some rows before it threw, so they are cleared.
        rows.clear();
        return rows;
    }
    SortBookRows(rows);
    return rows;
}

void SortBookRows(std::vector<BookRow>& rows) {
    // Exchange sort from the end: the better of two neighbours moves up, equal ones never swap.
    const size_t count = rows.size();
    // The pass for i leaves the i-th best row at index i - 1. For scores 3, 5a, 5b: first pass
    // gives 5a, 3, 5b; second gives 5a, 5b, 3. The two fives keep their order.
    for (size_t i = 1; i < count; ++i)
        for (size_t j = count - 1; j >= i; --j)
            if (rows[j - 1].score < rows[j].score) std::swap(rows[j - 1], rows[j]);
}

// ---- Entry texts ----

std::string AlignRight(const std::string& text, int width) {
    // A negative width counts as 0.
    const size_t n = static_cast<size_t>(std::max(width, 0));
    // Width 5 and "123456" give "12...". Below width 3 the result is just "...", which is longer
    // than the width.
    if (text.size() > n) return text.substr(0, n >= 3 ? n - 3 : 0) + "...";
    return std::string(n - text.size(), ' ') + text;
}

std::string AlignRight(int64_t value, int width) { return AlignRight(std::to_string(value), width); }

std::string WinRateText(int64_t win, int64_t draw, int64_t loss) {
    const int64_t total = win + draw + loss;
    // No games yet shows as "00.0".
    if (total == 0) return "00.0";
    // Tenths of a per cent, halves away from zero.
    const int64_t numerator = win * 1000;
    // Win 21 of 40: (42000 + 40) / 80 = 525, so "52.5". Win 1 of 20: (2000 + 20) / 40 = 50, so
    // "05.0".
    int64_t tenths = (2 * std::llabs(numerator) + std::llabs(total)) / (2 * std::llabs(total));
    // A minus sign appears only when the counts are negative, and never on a zero result.
    const bool negative = (numerator < 0) != (total < 0) && tenths != 0;
    std::string whole = std::to_string(tenths / 10);
    if (whole.size() < 2) whole.insert(0, 2 - whole.size(), '0');
    return (negative ? "-" : "") + whole + "." + std::to_string(tenths % 10);
}

std::string BookEntryText(const BookRow& row, const RulesBoard& board, int notation) {
    const PlyTexts texts = NewPlyTexts(row.move, board);
    std::string entry = notation == 1 ? texts.wxf : notation == 2 ? texts.iccs : texts.chinese;
    // The counts are widened to 64 bits before they are added.
    if (static_cast<int64_t>(row.win) + row.draw + row.loss != 0) {
        entry += "|胜率:" + AlignRight(WinRateText(row.win, row.draw, row.loss), 5);
        entry += "%|分:" + AlignRight(row.score, 6);
        entry += "|胜:" + AlignRight(row.win, 5);
        entry += "|和:" + AlignRight(row.draw, 5);
        entry += "|负:" + AlignRight(row.loss, 5);
    } else {
        // With no games the rates show 未知, but the score is still printed.
        entry += "|胜率: 未知";
        entry += "%|分:" + AlignRight(row.score, 6);
        entry += "|胜: 未知|和: 未知|负: 未知";
    }
    // The memo ends the line, which closes with CR LF.
    entry += "|" + row.memo + "\r\n";
    return entry;
}

std::vector<std::string> BookEntries(const std::vector<BookRow>& candidates, const RulesBoard& board, int notation) {
    std::vector<std::string> entries;
    entries.reserve(candidates.size());
    // Walks the candidates backwards, so the worst comes first and the best is last, the newest
    // entry.
    for (size_t i = candidates.size(); i-- > 0;) entries.push_back(BookEntryText(candidates[i], board, notation));
    return entries;
}

Move ChooseBookMove(const std::vector<BookRow>& candidates, const std::function<double()>& random01) {
    if (candidates.empty()) return 0;
    // Only the first ten are drawn from, or all of them when there are fewer.
    const size_t width = std::min<size_t>(candidates.size(), kBookChoiceWidth);
    double r = random01 ? random01() : 0.0;
    // Without random01 the best candidate is taken. Negative values and NaN fail the test, so they
    // also pick index 0.
    if (!(r >= 0.0)) r = 0.0;  // also NaN
    size_t pick = static_cast<size_t>(r * static_cast<double>(width));
    // A value of 1.0 or more would point past the range, so it is held to the last index.
    if (pick >= width) pick = width - 1;
    return candidates[pick].move;
}

std::vector<HintArrow> HintArrows(const std::vector<BookRow>& candidates) {
    std::vector<HintArrow> arrows;
    for (size_t i = 0; i < candidates.size() && i < static_cast<size_t>(kHintArrowCount); ++i)
        arrows.push_back({candidates[i].move, static_cast<int>(i) + 1, kHintArrowColour});
    return arrows;
}

// ---- The book menu ----

std::string BookMenuCaption(const std::string& fileName, uintmax_t bytes) {
    // Megabytes of 1000000 bytes, cut down: 3500000 bytes shows as "3MB".
    return fileName + "  ," + std::to_string(bytes / 1000000) + "MB";
}

void 加载开局菜单(BookMenu& menu, const fs::path& programDir, const std::string& activeBook) {
    // The list is built once; later calls keep it as it is.
    if (!menu.items.empty()) return;
    std::vector<std::pair<std::string, uintmax_t>> books;
    std::error_code ec;
    // A folder that cannot be read, or a read that fails partway, just ends the listing.
    for (fs::directory_iterator it(programDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc)) continue;
        const std::string name = it->path().filename().string();
        if (name.size() < 4 || base::AsciiLower(name.substr(name.size() - 4)) != ".obk") continue;
        const uintmax_t bytes = it->file_size(fileEc);
        // A size that cannot be read is shown as 0MB.
        books.emplace_back(name, fileEc ? 0 : bytes);
    }
    // Sorts by byte order of the name, so case matters in the order.
    std::sort(books.begin(), books.end());
    const std::string active = base::AsciiLower(activeBook);
    for (const auto& [name, bytes] : books)
        menu.items.push_back({BookMenuCaption(name, bytes), base::AsciiLower(name) == active});
    // The placeholder is hidden even when no book file was found.
    menu.placeholderVisible = false;
}

std::string BookFileOfCaption(const std::string& caption) {
    const size_t at = caption.find("  ,");
    // A caption without the separator is taken whole as the file name.
    return at == std::string::npos ? caption : caption.substr(0, at);
}

// ---- OpeningBook ----

OpeningBook::OpeningBook(fs::path programDir) : programDir_(std::move(programDir)) {}

// The active name is UTF-8 text, hence u8path.
fs::path OpeningBook::ActiveBookPath() const { return programDir_ / fs::u8path(activeBook_); }

int OpeningBook::BookLookup(const RulesBoard& board) {
    // With no active book the old candidates are kept.
    if (activeBook_.empty()) return 0;
    candidates_ = reader_.Lookup(ActiveBookPath(), board);
    return static_cast<int>(candidates_.size());
}

void OpeningBook::BookStats(const RulesBoard& board, int notation, AnalysisEntrySink& sink) {
    const int n = BookLookup(board);
    statsText_.clear();
    // Clears the candidates left from before. The panel's entries are not replaced, but it is
    // still redrawn.
    if (n == 0) {
        candidates_.clear();
    } else {
        const std::vector<std::string> entries = BookEntries(candidates_, board, notation);
        // The last entry is the best candidate, because BookEntries puts the worst first.
        statsText_ = entries.back();
        sink.ReplaceEntries(entries);
    }
    sink.Redraw();
}

Move OpeningBook::ChooseBookMove(const std::function<double()>& random01) const {
    return desk::ChooseBookMove(candidates_, random01);
}

std::vector<HintArrow> OpeningBook::HintArrows() const { return desk::HintArrows(candidates_); }

void OpeningBook::ChooseBookItem(BookMenu& menu, size_t index) {
    // An index past the list is ignored, and the checks stay as they were.
    if (index >= menu.items.size()) return;
    for (auto& item : menu.items) item.checked = false;
    menu.items[index].checked = true;
    activeBook_ = BookFileOfCaption(menu.items[index].caption);
}

}  // namespace desk
