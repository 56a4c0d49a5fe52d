#pragma once
// The one game in memory: header, every ply of the current line and of all variations,
// comments, the rules board of the shown position, painter markers and thinking clocks.
//
// Layout of `plies`: entry 0 is the start position; block 0 (entries 1..1000) is the current
// line; block k >= 1 (entries k*1000+1 .. k*1000+1000) holds one variation line. A ply's
// `nextAlternative` names the block whose first ply is another move from the same position;
// that ply names the next, and so on (a chain). A variation is shown by swapping it into block 0
// (交换变着), so the cursor always lies in 0..lineEndIndex.
//
// Copies of a GameRecord are cheap: the plies live in shared pages that are copied only when
// a copy is written to. Undo snapshots keep only what changed from one snapshot to the next.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/game_result.h"
#include "core/rules.h"

namespace desk {

inline constexpr std::string_view kStandardStartFen =
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";
// The placement and side whose presence makes a start FEN "standard".
inline constexpr std::string_view kStandardPlacementAndSide =
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w";

inline constexpr int kBlockSize = 1000;      // entries per block of plies
inline constexpr int kMaxLinePly = 1000;     // last entry of block 0
inline constexpr int kMaxBlocks = 32767;     // block numbers travel as signed 16-bit links
inline constexpr int kMaxRound = 1000;       // a move at this move number is refused
inline constexpr int kMaxBoardMoves = 2000;  // nor when the board holds more moves than this

// A short text held inline (UTF-8), so that plies copy without allocating. Longer input is cut
// at a character boundary.
template <size_t N>
class InlineText {
public:
    InlineText() = default;
    InlineText(std::string_view text) { assign(text); }  // NOLINT: implicit on purpose
    InlineText& operator=(std::string_view text) {
        assign(text);
        return *this;
    }
    void assign(std::string_view text) {
        size_t n = text.size() < N ? text.size() : N;
        // Do not split a UTF-8 sequence.
        while (n < text.size() && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
        std::memcpy(data_, text.data(), n);
        size_ = static_cast<uint8_t>(n);
    }
    std::string_view view() const { return {data_, size_}; }
    operator std::string_view() const { return view(); }  // NOLINT
    std::string str() const { return std::string(view()); }
    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    void clear() { size_ = 0; }
    friend bool operator==(const InlineText& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const InlineText& a, const InlineText& b) { return a.view() == b.view(); }

private:
    static_assert(N < 256);
    char data_[N]{};
    uint8_t size_ = 0;
};

using MoveTextField = InlineText<23>;  // "炮二平五", "C2.5", "H2-E2"
using FenField = InlineText<135>;      // placement and side, " - - 0 ", a number

struct PlyRecord {
    Move move = 0;
    MoveTextField chinese;  // shown with notationFormat 0
    MoveTextField wxf;      // 1
    MoveTextField iccs;     // 2, "H2-E2"
    std::string comment;
    int16_t nextAlternative = 0;  // block number of the next alternative, 0 none
    Side sideToMove = Side::Red;  // side to move before the ply
    uint8_t ordinal = 0;          // variation number of the line this ply heads
    int16_t capture = 0;          // non-zero when the move captured (entry 0: always)
    int16_t endOfLine = 0;        // 1 on the last ply of a line
    FenField fen;                 // the position before the ply

    bool operator==(const PlyRecord&) const = default;

    // The move text in notation 0 (Chinese), 1 (WXF) or 2 (ICCS).
    std::string_view Text(int notation) const {
        return notation == 1 ? wxf.view() : notation == 2 ? iccs.view() : chinese.view();
    }
};

// The entries of a record: an array with lower bound 0 that only grows by whole blocks (or is
// reset). Reading is plain indexing; writing goes through Edit. Entries are held by shared
// pointers in pages of pointers, and a copy of the store shares everything until one side
// writes: then only the written entry and the pages on its path are copied, and swapping two
// entries only exchanges pointers. Unwritten entries read as blank, and so does any index
// outside the array, so damaged links never read out of bounds.
class PlyStore {
public:
    PlyStore() { ResetToStart(); }
    // A copy holds the same entries. It continues the source's undo bookkeeping only when the
    // source has no edits pending for it (see SyncToken).
    PlyStore(const PlyStore& other) : table_(other.table_), size_(other.size_), token_(CopiedToken(other)) {}
    PlyStore& operator=(const PlyStore& other) {
        if (this != &other) {
            table_ = other.table_;
            size_ = other.size_;
            token_ = CopiedToken(other);
            touched_.clear();
        }
        return *this;
    }
    int size() const { return size_; }
    int upperBound() const { return size_ - 1; }
    const PlyRecord& operator[](int index) const {
        const std::shared_ptr<PlyRecord>* entry = Find(index);
        return entry && *entry ? **entry : Blank();
    }
    // A writable entry; index must lie inside the array (others write entry 0).
    PlyRecord& Edit(int index);
    // Grows the array to `count` entries (new entries blank); never shrinks.
    void GrowTo(int count);
    // Back to entry 0 only, blank.
    void ResetToStart();
    // Exchanges two entries.
    void Swap(int a, int b) { SwapRun(a, b, 1); }
    // Exchanges the entries a + j and b + j for j from 0 to count - 1, in that order. Two runs
    // apart inside the array are exchanged page by page and noted as one run.
    void SwapRun(int a, int b, int count);
    // The same, not noted in Journal (for the undo history).
    void SwapEntries(int a, int b, int count = 1);
    // The same run taken back (its swaps in the reverse order).
    void UnswapEntries(int a, int b, int count);

    static const PlyRecord& Blank();
    // The first index in from..last (inside the array) whose entry satisfies pred; -1 when none.
    // Walks the pages directly, so a long stretch costs little more than the entries themselves.
    template <class Pred>
    int FindFirst(int from, int last, Pred pred) const {
        if (from < 0) from = 0;
        if (last > size_ - 1) last = size_ - 1;
        const PlyRecord& blank = Blank();
        const bool blankMatches = pred(blank);
        int i = from;
        while (i <= last) {
            const auto u = static_cast<size_t>(i);
            const Chunk* chunk = (*table_)[u >> kChunkShift].get();
            const Page* page = chunk ? chunk->pages[(u >> kPageShift) & (kChunkPages - 1)].get() : nullptr;
            const int pageLast = std::min(last, static_cast<int>(u | (kPageSize - 1)));
            if (!page) {
                if (blankMatches) return i;
                i = pageLast + 1;
                continue;
            }
            for (; i <= pageLast; ++i) {
                const std::shared_ptr<PlyRecord>& entry = page->entries[static_cast<size_t>(i) & (kPageSize - 1)];
                if (pred(entry ? *entry : blank)) return i;
            }
        }
        return -1;
    }

    // ---- For the undo history ----
    using EntryPointer = std::shared_ptr<PlyRecord>;
    // The entry object at index (null when unwritten or outside the array). Entry objects may be
    // shared between stores; Edit copies a shared one before writing it.
    EntryPointer EntryAt(int index) const {
        const EntryPointer* entry = Find(index);
        return entry ? *entry : nullptr;
    }
    // Puts an entry object (null: blank) at index, which must lie inside the array; not an edit.
    void SetEntry(int index, EntryPointer entry);
    // Drops the entries from `count` on (the array has `count` entries afterwards).
    void ShrinkTo(int count);
    // The undo history marks the state it last saw with a token; the store then notes in its
    // journal, in order, the index of every Edit and every swap run (a run of count swaps from a
    // and b as -1 - a, b, count) until the history takes them. Token 0: unknown, the history compares the whole store.
    // A reset, or too many edits, drops the token.
    uint64_t SyncToken() const { return token_; }
    void SetSyncToken(uint64_t token) {
        token_ = token;
        touched_.clear();
    }
    const std::vector<int>& Journal() const { return touched_; }

private:
    static constexpr size_t kPageShift = 5;
    static constexpr size_t kPageSize = size_t{1} << kPageShift;
    static constexpr size_t kChunkPages = 64;
    static constexpr size_t kChunkShift = 11;  // 32 * 64 entries per chunk
    static constexpr size_t kMaxTouched = size_t{1} << 16;
    struct Page {
        std::array<std::shared_ptr<PlyRecord>, kPageSize> entries;
    };
    struct Chunk {
        std::array<std::shared_ptr<Page>, kChunkPages> pages;
    };
    using Table = std::vector<std::shared_ptr<Chunk>>;
    static uint64_t CopiedToken(const PlyStore& other) { return other.touched_.empty() ? other.token_ : 0; }
    const std::shared_ptr<PlyRecord>* Find(int index) const {
        if (index < 0 || index >= size_) return nullptr;
        const auto u = static_cast<size_t>(index);
        const Chunk* chunk = (*table_)[u >> kChunkShift].get();
        if (!chunk) return nullptr;
        const Page* page = chunk->pages[(u >> kPageShift) & (kChunkPages - 1)].get();
        if (!page) return nullptr;
        return &page->entries[u & (kPageSize - 1)];
    }
    // The pointer slot of an entry, with every node on its path unshared.
    std::shared_ptr<PlyRecord>& Slot(int index);
    // True when the runs of count entries from a and from b both lie inside the array, apart.
    bool RunsApart(int a, int b, int count) const {
        return count > 0 && a >= 0 && b >= 0 && a <= size_ - count && b <= size_ - count &&
               (a + count <= b || b + count <= a);
    }
    // Exchanges two runs for which RunsApart holds.
    void ExchangeRuns(int a, int b, int count);
    void Note(int value) {
        if (token_ == 0) return;
        if (touched_.size() >= kMaxTouched) {
            SetSyncToken(0);
            return;
        }
        touched_.push_back(value);
    }

    std::shared_ptr<Table> table_;
    int size_ = 0;
    uint64_t token_ = 0;
    std::vector<int> touched_;
};

// What a reader could not take into the record, for the user to be told once the load is done.
struct ReadNotes {
    int32_t gamesInFile = 1;      // games the text holds; only the first one is read
    int32_t droppedPlies = 0;     // plies left out because their line had no room for them
    int32_t firstDroppedPly = 0;  // game ply number of the first of them (1001 past the limit)
};

// The texts of a record's header and its file.
struct RecordTexts {
    std::string Event, Round, Date, Site, RedTeam, BlackTeam, Red, Black;
    std::string ECCO, Opening, Variation, Explainer, Producer;
    std::string filePath;
    bool operator==(const RecordTexts&) const = default;
};

// The small fields of a record.
struct RecordState {
    int32_t redLevel = -1, blackLevel = -1;
    GameResult Result = GameResult::Unknown;
    bool standardStart = true;
    int16_t startRound = 1;
    Side startSide = Side::Red;
    int16_t roundCounter = 1;
    int16_t notationFormat = 0;  // 0 Chinese, 1 WXF, 2 ICCS
    Square matedKing = 0, checkedKing = 0, selectedSquare = 0, lastFrom = 0, lastTo = 0;
    int32_t cursor = 0;
    int32_t lineEndIndex = 0;
    std::array<int32_t, 2> thinkingTime{0, 0};
    int32_t turnStartTick = 0;
    bool clockRunning = false;
    bool autoEcco = true;
    ReadNotes readNotes;  // set by the record readers, cleared by every reset
};

// Everything a GameRecord holds but its rules board.
struct RecordFields : RecordTexts, RecordState {
    PlyStore plies;
};

struct GameRecord : RecordFields {
    RulesBoard board{};  // the position at the cursor, with the moves it holds
};

// ---- Small helpers over the layout ----

inline constexpr int BlockOf(int index) { return index <= kMaxLinePly ? 0 : (index - 1) / kBlockSize; }
inline constexpr int FirstEntryOfBlock(int block) { return block * kBlockSize + 1; }
inline constexpr int LastEntryOfBlock(int block) { return block * kBlockSize + kBlockSize; }
// The placement and side of a FEN text, " - - 0 ", and the number.
std::string PlyFen(const RulesBoard& board, int number);
// The move number after the first " - - 0 " of a FEN, clamped to 1..999; 1 when absent.
int RoundOfFen(std::string_view fen);
// True when the FEN contains the standard placement followed by " w".
bool IsStandardStartFen(std::string_view fen);
// The opening caption: opening, "——", variation, then the code in brackets (or
// "(ECCO开局编号：code)" when there is no name).
std::string OpeningTitle(const GameRecord& record);
// Square of the king of `side` on the board (0 when it is not on the board).
Square KingSquare(const RulesBoard& board, Side side);
// Left-right mirror of a Square (0 stays 0).
Square MirrorSquare(Square s);
// The last entry of the line that starts at `first`: the first entry from there with endOfLine
// set, never past the end of first's block (nor the array).
int LineEnd(const GameRecord& record, int first);
// Calls visit(index) for every entry a record writer reaches, line by line from the main line
// through every chain of alternatives (each block once, in no particular order); stops when
// visit returns false. Returns false when it was stopped.
bool ForEachWrittenEntry(const GameRecord& record, const std::function<bool(int)>& visit);
// The first entries of the chain members starting with the ply at `index` (itself first).
// A damaged chain that loops is cut at the first repeat.
std::vector<int> ChainMembers(const GameRecord& record, int index);

// A walk along the chain of one ply that a record reader keeps while it attaches variation
// after variation to that ply: each attachment goes on from the last member met instead of
// walking the whole chain again, so a ply with many alternatives is read in linear time.
// Only blocks added during the read (from `freshFrom` on) are trusted to keep their links
// while the walk is kept; a chain that reaches an older block is walked afresh every time,
// exactly as ChainMembers would.
class ChainWalk {
public:
    // For a reader that starts on `record` as it is now.
    explicit ChainWalk(const GameRecord& record);
    // The members of the chain of the ply at `index` as it stands now.
    const std::vector<int>& Members(const GameRecord& record, int index);
    // A new last member `first` was linked on.
    void Added(int first);
    // The last member `first` was taken off again.
    void Removed(int first);

private:
    friend void DetachVariation(GameRecord& record, int index, int first, ChainWalk& walk);
    int freshFrom_;
    int index_ = -1;
    bool trusted_ = false;
    std::vector<int> members_;
    std::unordered_set<int> seen_;
};
// lineEndIndex = the first entry from 1 whose endOfLine is 1 (0 when there is none).
void SetLineEndFromFlags(GameRecord& record);

// ---- Operations on the plies ----

// Where the ply of `move` played at the cursor is written (the five cases); 0 when the record
// has no room for another block (the caller refuses the move).
int AddPly(GameRecord& record, Move move);
// Exchanges the current line's tail from `index` with the line of a member of its chain: with
// byCount the member `n` links on, else the member whose ordinal is n (or the chain's last).
void 交换变着(GameRecord& record, int index, int n, bool byCount);
// Removes the line after the cursor (see the delete command): the last alternative of the next
// ply takes its place, or the line ends at the cursor.
void CutLine(GameRecord& record);
// Stores a read move at `index` from the reader board, makes it there and advances the index.
void WritePly(GameRecord& record, int& index, Move move, RulesBoard& readerBoard);
// The entry WritePly stores, for a reader that makes its moves on its own board: the move's texts
// (NewPlyTexts), the side to move and CchessBoard2Fen of the position before the move. Neither
// makes the move nor advances the index.
void StoreReadPly(GameRecord& record, int index, Move move, const PlyTexts& texts, Side side,
                  std::string_view boardFen);
// Links a new block from the end of the chain of the ply at `index`; returns the block's first
// entry, or 0 when the record has no room for another block.
int AttachVariation(GameRecord& record, int index);
// The same, finding the chain's end through a walk the reader keeps for that ply.
int AttachVariation(GameRecord& record, int index, ChainWalk& walk);
// Takes the block of `first`, just attached to the chain of `index` and left empty, out of that
// chain again (the member that links to it gets no link).
void DetachVariation(GameRecord& record, int index, int first, ChainWalk& walk);
// Mirrors every ply reachable from the current line, the start FEN, the board and its markers.
void MirrorRecord(GameRecord& record);

// ---- Header and start position ----

struct RecordDefaults {
    std::string playerName;  // Red, Black, Explainer, Producer on a reset with tags
    std::string today;       // Date
    int32_t redLevel = -1;   // strength level of the engine playing red, -1 human
    int32_t blackLevel = -1;
};
// The record part of ResetRecord: one start entry with the standard FEN, board loaded, fields
// reset (with resetTags, the header too).
void ResetRecordFields(GameRecord& record, bool resetTags, const RecordDefaults& defaults);
// The record part of NewGameFromFen after the reset: start FEN, board, move number, side.
void SetStartFen(GameRecord& record, std::string_view fen);
// Loads the board of the ply at index (FEN, then its move) and sets roundCounter. The board's
// held moves are rebuilt by replaying the line from the last capture at or before the ply (or
// from the start), so that repetition and natural-draw rulings go on as after playing the line.
void LoadPlyPosition(GameRecord& record, int index);

// ---- The new-game menu ----

struct NewGameItem {
    int item;  // menu item number
    std::string_view caption;
    std::string_view fen;
    std::string_view moves;  // comma-separated decimal Moves
};
const std::vector<NewGameItem>& NewGameItems();
const NewGameItem* FindNewGameItem(int item);
std::vector<Move> ParseMoveList(std::string_view moves);

}  // namespace desk
