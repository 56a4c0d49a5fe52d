#pragma once
// The opening book in play: the book moves of a position (BookLookup), the lines the analysis
// panel shows for them (BookStats), the book move an engine side plays, the hint arrows, and the
// list of book files under 开局库 in the 电脑 menu.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "booktable/booktable.h"
#include "core/rules.h"

namespace desk {

using booktable::BookRow;

inline constexpr const char* kDefaultBookFile = "鹤溪开局库.OBK";
inline constexpr int kMaxBookCandidates = 50;
inline constexpr int kBookChoiceWidth = 10;  // a book move is drawn from the first ten
inline constexpr int kHintArrowCount = 8;
inline constexpr uint32_t kHintArrowColour = 0x00C8C8;  // RGB(0, 200, 200) as 0xRRGGBB
inline constexpr const char* kBookMoveNotice = "开局库着法";

// Reads book moves from book files. Keeps the last book's connection and statements open
// between probes; a book file that is replaced (another file under the same name) is opened
// afresh. Holds no lock between probes.
class BookReader {
public:
    BookReader();
    ~BookReader();
    BookReader(const BookReader&) = delete;
    BookReader& operator=(const BookReader&) = delete;

    // The book rows of the position: rows of its PositionKey first, then rows of its
    // MirroredPositionKey with their moves mirrored left-right, at most 50 in all, then sorted
    // by score, highest first, ties in read order. A missing, unreadable or foreign file, or
    // one without the ylobk table, gives no rows.
    std::vector<BookRow> Lookup(const std::filesystem::path& bookFile, const RulesBoard& board);
    // Closes the connection (a book file to be deleted or replaced is then free).
    void Close();

private:
    struct Open;
    std::unique_ptr<Open> open_;
};

// Sorts rows by score, highest first; rows of equal score keep their order.
void SortBookRows(std::vector<BookRow>& rows);

// The value's decimal text right-aligned in `width` characters; a longer text is cut to its
// first width - 3 characters and "...".
std::string AlignRight(const std::string& text, int width);
std::string AlignRight(int64_t value, int width);
// win x 100 / (win + draw + loss) with at least two integer digits and one decimal
// ("05.0", "52.5", "100.0"); halves round away from zero.
std::string WinRateText(int64_t win, int64_t draw, int64_t loss);
// The analysis-panel line of one book move (ending in a line break), its move text in the
// notation of 记谱格式 (0 Chinese, 1 WXF, 2 ICCS with dash) on `board`.
std::string BookEntryText(const BookRow& row, const RulesBoard& board, int notation);

// Where the book lines go: the analysis panel of the main window (or a test's fake).
class AnalysisEntrySink {
public:
    virtual ~AnalysisEntrySink() = default;
    // Replaces all entries; the last one is the newest and is drawn at the top.
    virtual void ReplaceEntries(const std::vector<std::string>& entries) = 0;
    // Redraws the panel (显示分析).
    virtual void Redraw() {}
};

struct HintArrow {
    Move move = 0;
    int place = 0;  // 1..8 in the candidate list
    uint32_t colour = kHintArrowColour;
};

// One item of the book list in the menu.
struct BookMenuItem {
    std::string caption;  // file name & "  ," & whole megabytes & "MB"
    bool checked = false;
};
// The list under 开局库: the placeholder item "开局库列" and the book items after it.
struct BookMenu {
    static constexpr const char* kPlaceholder = "开局库列";
    bool placeholderVisible = true;
    std::vector<BookMenuItem> items;
};

// The caption of a book file of `bytes` bytes: "name  ,3MB" (whole megabytes of 1000000 bytes,
// cut down).
std::string BookMenuCaption(const std::string& fileName, uintmax_t bytes);
// Fills the book list once: every "*.obk" file of the program folder (extension in any case,
// in name order), the one named like activeBook (ignoring case) checked; hides the
// placeholder. Does nothing when the list already holds book items.
void 加载开局菜单(BookMenu& menu, const std::filesystem::path& programDir, const std::string& activeBook);
// The book file named by a caption: the caption up to the first "  ,".
std::string BookFileOfCaption(const std::string& caption);

// The opening book of the main window: the chosen book, the option, the candidates of the
// shown position and the text of the best of them.
class OpeningBook {
public:
    explicit OpeningBook(std::filesystem::path programDir);

    // The book file name relative to the program folder (ActiveBook); an empty name at start-up
    // becomes the default book.
    const std::string& ActiveBook() const { return activeBook_; }
    void SetActiveBook(const std::string& name) { activeBook_ = name; }
    void ApplyStartupDefault() {
        if (activeBook_.empty()) activeBook_ = kDefaultBookFile;
    }
    bool BookOption() const { return bookOption_; }
    void SetBookOption(bool on) { bookOption_ = on; }
    std::filesystem::path ActiveBookPath() const;

    // Looks the position up in the ActiveBook and keeps the candidates; their count. With no
    // ActiveBook the candidates stay as they were and 0 is returned.
    int BookLookup(const RulesBoard& board);
    // BookLookup on the shown position; when the book knows it, the analysis entries become
    // one line per candidate, worst first, so that the best is the newest. BookStatsText is the
    // best candidate's line, empty when the book has nothing.
    void BookStats(const RulesBoard& board, int notation, AnalysisEntrySink& sink);

    const std::vector<BookRow>& Candidates() const { return candidates_; }
    const std::string& BookStatsText() const { return statsText_; }

    // A book move for an engine side: one of the first min(count, 10) candidates, uniformly;
    // random01 gives a number in [0, 1). 0 when there are no candidates.
    Move ChooseBookMove(const std::function<double()>& random01) const;
    // The moves of the first eight candidates for the board's hint arrows.
    std::vector<HintArrow> HintArrows() const;

    // Choosing item `index` of the menu: only that item checked, ActiveBook from its caption.
    // The caller then runs BookStats.
    void ChooseBookItem(BookMenu& menu, size_t index);

    BookReader& Reader() { return reader_; }

private:
    std::filesystem::path programDir_;
    std::string activeBook_;
    bool bookOption_ = true;
    std::vector<BookRow> candidates_;
    std::string statsText_;
    BookReader reader_;
};

// The free forms used by both the window and the command line.
Move ChooseBookMove(const std::vector<BookRow>& candidates, const std::function<double()>& random01);
std::vector<HintArrow> HintArrows(const std::vector<BookRow>& candidates);
// The entry lines of BookStats for candidates, worst first (best last).
std::vector<std::string> BookEntries(const std::vector<BookRow>& candidates, const RulesBoard& board, int notation);

}  // namespace desk
