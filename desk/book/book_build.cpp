#include "book/book_build.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <exception>
#include <fstream>
#include <mutex>
#include <new>
#include <sstream>
#include <thread>
#include <utility>

#include <sys/mman.h>

#include "base/files.h"
#include "base/system.h"
#include "base/text.h"
#include "booktable/booktable.h"
#include "booktable/sqlite.h"
#include "core/gbk.h"
#include "core/pgn_tag.h"

#include "records/cbf.h"
#include "records/conv.h"
#include "records/imported_game.h"
#include "records/legacy.h"

namespace fs = std::filesystem;

namespace desk {

namespace {

using booktable::Layout;

// The page cache of the book during the job (64 MiB).
constexpr const char* kJobCacheSize = "PRAGMA cache_size = -65536;";

// Record files larger than this are not game records; they are passed over unread.
constexpr uintmax_t kMaxRecordFileBytes = 32u << 20;

// The last four characters of a file name, upper-cased (its extension for the usual names).
std::string UpperTail4(const std::string& name) {
    return base::AsciiUpper(name.size() >= 4 ? std::string_view(name).substr(name.size() - 4) : name);
}

// VB's Val for the integers of the dialog and the files: leading blanks, a sign, digits.
int64_t LeadingInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 1000000000) break;  // far beyond every range used here
    }
    return negative ? -value : value;
}

int Clamp999(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, 0, 999)); }

// ---- Code points ----

bool StartsWith(const std::u32string& text, size_t at, std::u32string_view what) {
    return text.size() - at >= what.size() && std::u32string_view(text).substr(at, what.size()) == what;
}

bool IsAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

// The key and the mirrored key of a position, kept up to date move by move.
struct KeyPair {
    uint64_t key = 0, mirrored = 0;

    static void Toggle(KeyPair& k, Square square, int piece) {
        const int t = booktable::PieceTypeIndex(piece);
        if (t < 0) return;
        const int r = square / 16 - 3, f = square % 16 - 3;
        if (r < 0 || r > 9 || f < 0 || f > 8) return;
        const auto& table = booktable::ZobristTable();
        k.key ^= table[static_cast<size_t>((r * 9 + f) * 14 + t)];
        k.mirrored ^= table[static_cast<size_t>((r * 9 + (8 - f)) * 14 + t)];
    }
};

// Makes a move on the walker, keeping the keys up to date: a move the walker's FileToMove gave
// (`found`) as it stands, any other when the rules allow it.
bool MakeMove(MoveWalker& walker, KeyPair& keys, Move move, bool found) {
    const Square s = MoveSource(move), d = MoveTarget(move);
    const int piece = walker.At(s), captured = walker.At(d);
    if (found) walker.MakeFound(move);
    else if (!walker.Make(move)) return false;
    KeyPair::Toggle(keys, s, piece);
    if (captured != 0) KeyPair::Toggle(keys, d, captured);
    KeyPair::Toggle(keys, d, piece);
    keys.key ^= booktable::kSideKey;
    keys.mirrored ^= booktable::kSideKey;
    return true;
}

int64_t NowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// ---- Settings ----

void BookBuildSettings::ApplyDefaults(const fs::path& programDir) {
    if (!recordFolder.empty()) return;
    *this = BookBuildSettings{};
    recordFolder = programDir.string();
}

void BookBuildSettings::Clamp() {
    for (int* v : {&plies, &minPlies, &winWeight, &drawWeight, &lossWeight, &threshold1, &threshold2, &threshold3})
        *v = Clamp999(*v);
}

int ReadBuildField(std::string_view text) { return Clamp999(LeadingInteger(text)); }

fs::path DefaultBuildBookFile(const fs::path& programDir) {
    return programDir / (base::LocalTimeText(base::TimeText::Stamp) + ".obk");
}

// ---- Reading records ----

void 棋谱_读着法(std::string_view text, int format, BookBuildRecord& record) {
    std::u32string t = Utf8ToUtf32(text);
    if (format != 0) {
        // WXF and ICCS are ASCII notations; their full-width forms read as the plain ones.
        for (char32_t& c : t) {
            if (c >= 0xFF01 && c <= 0xFF5E) c = c - 0xFF01 + 0x21;
            else if (c == 0x3000) c = U' ';
        }
    }
    RulesBoard board;
    CchessFen2Board(board, record.startFen);
    KeyPair keys{booktable::PositionKey(board, false), booktable::PositionKey(board, true)};
    // One position for the whole game, moved ply by ply.
    MoveWalker walker(board);
    std::string moveText;
    const size_t n = t.size();
    size_t i = 0;
    auto skipTo = [&](char32_t close) {
        const size_t at = t.find(close, i + 1);
        i = at == std::u32string::npos ? n : at + 1;
    };
    while (i < n) {
        const char32_t c = t[i];
        if (c == U'{') {
            skipTo(U'}');
            continue;
        }
        if (c == U'[') {
            skipTo(U']');
            continue;
        }
        if (c == U'(') {
            // An alternative, with the alternatives and comments inside it: nested parentheses
            // are counted, or the rest of an outer alternative would be read as the main line.
            int depth = 0;
            while (i < n) {
                if (t[i] == U'{') {
                    skipTo(U'}');
                    continue;
                }
                if (t[i] == U'(') ++depth;
                else if (t[i] == U')' && --depth == 0) {
                    ++i;
                    break;
                }
                ++i;
            }
            continue;
        }
        if (c == U'*') {
            record.result = GameResult::Unknown;
            return;
        }
        if (c == U'.') {
            ++i;
            continue;
        }
        if (c == U'0' || c == U'1') {
            if (StartsWith(t, i, U"1/2-1/2")) {
                record.result = GameResult::Draw;
                return;
            }
            if (StartsWith(t, i, U"1-0")) {
                record.result = GameResult::RedWins;
                return;
            }
            if (StartsWith(t, i, U"0-1")) {
                record.result = GameResult::BlackWins;
                return;
            }
            ++i;
            continue;
        }
        size_t length;
        if (format == 1 || format == 2) {
            if (!IsAsciiLetter(c) && c != U'+' && c != U'-' && c != U'=') {
                ++i;
                continue;
            }
            length = format == 1 ? 4 : 5;
        } else {
            if (c < 0x80) {
                ++i;
                continue;
            }
            length = 4;
        }
        if (n - i < length) return;
        moveText = Utf32ToUtf8(std::u32string_view(t).substr(i, length));
        i += length;
        Move move = 0;
        if (format == 1) move = walker.FileToMove(WxfTextToFile(moveText));
        else if (format == 2) move = IccsDashToMove(moveText);
        else move = walker.FileToMove(ChineseTextToFile(moveText));
        // A text that names no legal move ends the line: what follows would be read against a
        // position that was never reached and would put wrong rows into the book. (An ICCS text
        // is only two points: the walker's rules judge it.)
        if (move == 0) return;
        BookBuildPly ply;
        ply.move = move;
        ply.side = walker.SideToMove();
        ply.key = keys.key;
        ply.mirroredKey = keys.mirrored;
        if (!MakeMove(walker, keys, move, format != 2)) return;
        record.plies.push_back(ply);
    }
}

std::optional<BookBuildRecord> ReadBuildPgnText(std::string_view utf8Text) {
    std::string text;
    text.reserve(utf8Text.size());
    for (char c : utf8Text)
        if (c != '\r' && c != '\n') text += c;
    static constexpr std::string_view kGameTag = "[GAME \"CHINESE CHESS\"]";
    if (text.size() < kGameTag.size() || base::AsciiUpper(text.substr(0, kGameTag.size())) != kGameTag)
        return std::nullopt;
    text.erase(0, kGameTag.size());

    BookBuildRecord record;
    std::string value;
    for (const char* ignored :
         {"EVENT", "ROUND", "DATE", "SITE", "REDTEAM", "RED", "BLACKTEAM", "BLACK", "EXPLAINER", "PRODUCER"})
        TakePgnTag(value, text, ignored);
    if (TakePgnTag(value, text, "RESULT"))
        record.result = value == "1-0"       ? GameResult::RedWins
                        : value == "1/2-1/2" ? GameResult::Draw
                        : value == "0-1"     ? GameResult::BlackWins
                                             : GameResult::Unknown;
    for (const char* ignored : {"ECCO", "OPENING", "VARIATION"}) TakePgnTag(value, text, ignored);
    if (TakePgnTag(value, text, "FORMAT")) {
        const std::string upper = base::AsciiUpper(value);
        record.format = upper == "WXF" ? 1 : upper == "ICCS" ? 2 : 0;
    }
    record.startFen = TakePgnTag(value, text, "FEN") ? value : kStandardStartFenShort;

    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    棋谱_读着法(text, record.format, record);
    return record;
}

std::optional<BookBuildRecord> 棋谱_读鹤溪(std::string_view utf8Text) {
    std::vector<std::string_view> lines;
    for (size_t at = 0; at <= utf8Text.size();) {
        size_t end = utf8Text.find('\n', at);
        if (end == std::string_view::npos) end = utf8Text.size();
        std::string_view line = utf8Text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        at = end + 1;
    }
    if (lines.empty() || lines[0] != "格试=鹤溪中国象棋棋谱文件") return std::nullopt;
    auto firstWith = [&lines](std::string_view key) -> std::optional<size_t> {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].substr(0, key.size()) == key) return i;
        return std::nullopt;
    };
    BookBuildRecord record;
    record.format = 1;
    static constexpr std::string_view kResultKey = "结果=", kFenKey = "FEN=", kMovesKey = "棋谱=";
    if (auto at = firstWith(kResultKey))
        record.result = GameResultOfCode(LeadingInteger(lines[*at].substr(kResultKey.size())));
    record.startFen = kStandardStartFenShort;
    if (auto at = firstWith(kFenKey); at && lines[*at].size() > kFenKey.size())
        record.startFen = lines[*at].substr(kFenKey.size());
    std::string moves;
    if (auto at = firstWith(kMovesKey)) {
        moves = lines[*at].substr(kMovesKey.size());
        for (size_t i = *at + 1; i < lines.size(); ++i) {
            moves += "\r\n";
            moves += lines[i];
        }
    }
    棋谱_读着法(moves, 1, record);
    return record;
}

std::optional<std::string> ConvertRecordToPgn(const fs::path& path) {
    // Converted in memory: no shared temporary file, so a failed conversion can never hand on
    // the record converted before it.
    if (UpperTail4(path.filename().string()) == ".CBF") {
        const std::optional<std::string> bytes = base::ReadWholeFile(path, kMaxRecordFileBytes);
        if (!bytes) return std::nullopt;
        return CbfToPgnText(AnyToUtf8(*bytes));
    }
    if (LegacyFormatOfPath(path) == LegacyFormat::Unknown) return std::nullopt;
    ImportedGame game;
    std::string message;
    if (!ReadLegacyRecordFile(path, game, message)) return std::nullopt;
    return ImportedGameToPgn(game).text;
}

bool IsBuildRecordFile(const std::string& fileName) {
    static constexpr const char* kExtensions[] = {".HXC", ".PGN", ".XQF", ".MXQ", ".CHE",
                                                  ".CHN", ".CCM", ".CBF", ".HTM"};
    if (fileName.size() <= 4) return false;  // a name that is only an extension
    const std::string tail = UpperTail4(fileName);
    return std::any_of(std::begin(kExtensions), std::end(kExtensions), [&tail](const char* e) { return tail == e; });
}

// ---- Summary ----

std::string ElapsedClock(double seconds) {
    int64_t s = seconds > 0 ? static_cast<int64_t>(seconds) : 0;
    s %= 24 * 3600;  // a time of day
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                  static_cast<int>(s % 60));
    return text;
}

std::string BookBuildSummary(const BookBuildCounters& c, double seconds) {
    return "棋谱总数.." + std::to_string(c.found) + "\n\n完成：" + std::to_string(c.processed) +
           "\n\n过滤:" + std::to_string(c.processed - c.used) + "\n\n着法:" + std::to_string(c.pliesWritten) +
           "\n\n化费时间:" + ElapsedClock(seconds);
}

// ---- The book being written ----

namespace {

// The slots of a large open-addressing table, zeroed, straight from the system: fresh pages are
// zero already (no pass writing zeros over them), and they come as huge pages where the system
// gives them (one fault per 2 MiB instead of one per 4 KiB). A table of a big build holds
// millions of slots and is touched all over from the start.
template <class Slot>
class ZeroedSlots {
public:
    ZeroedSlots() = default;
    explicit ZeroedSlots(size_t count) : count_(count), bytes_(count * sizeof(Slot)) {
        void* memory = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        madvise(memory, bytes_, MADV_HUGEPAGE);  // advice only
#endif
        slots_ = static_cast<Slot*>(memory);
    }
    ~ZeroedSlots() {
        if (slots_) munmap(slots_, bytes_);
    }
    ZeroedSlots(ZeroedSlots&& other) noexcept
        : slots_(std::exchange(other.slots_, nullptr)),
          count_(std::exchange(other.count_, 0)),
          bytes_(std::exchange(other.bytes_, 0)) {}
    ZeroedSlots& operator=(ZeroedSlots&& other) noexcept {
        if (this != &other) {
            ZeroedSlots gone(std::move(*this));
            slots_ = std::exchange(other.slots_, nullptr);
            count_ = std::exchange(other.count_, 0);
            bytes_ = std::exchange(other.bytes_, 0);
        }
        return *this;
    }

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    Slot& operator[](size_t i) { return slots_[i]; }
    const Slot& operator[](size_t i) const { return slots_[i]; }

private:
    Slot* slots_ = nullptr;
    size_t count_ = 0;
    size_t bytes_ = 0;
};

// The (key, move) pairs the book holds, as 64-bit fingerprints in an open-addressing table.
// Most plies of a build meet a pair the book does not hold yet; the table answers "certainly
// absent" for those without a search of the book. A fingerprint present (rarely by
// coincidence) still asks the book itself, so the rows written are exactly the same.
class PairFingerprints {
public:
    static uint64_t Of(int64_t key, int64_t move) {
        uint64_t h = static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ULL ^ static_cast<uint64_t>(move);
        h ^= h >> 31;
        h *= 0xBF58476D1CE4E5B9ULL;
        h ^= h >> 29;
        return h == 0 ? 1 : h;
    }
    bool Contains(uint64_t fp) const {
        if (slots_.empty()) return false;
        for (size_t i = fp & mask_;; i = (i + 1) & mask_) {
            if (slots_[i] == fp) return true;
            if (slots_[i] == 0) return false;
        }
    }
    void Add(uint64_t fp) {
        if ((count_ + 1) * 2 > slots_.size()) Grow();
        for (size_t i = fp & mask_;; i = (i + 1) & mask_) {
            if (slots_[i] == fp) return;
            if (slots_[i] == 0) {
                slots_[i] = fp;
                ++count_;
                return;
            }
        }
    }

private:
    void Grow() {
        ZeroedSlots<uint64_t> old = std::move(slots_);
        slots_ = ZeroedSlots<uint64_t>(old.empty() ? size_t{1} << 16 : old.size() * 2);
        mask_ = slots_.size() - 1;
        count_ = 0;
        for (size_t i = 0; i < old.size(); ++i)
            if (old[i] != 0) Add(old[i]);
    }
    ZeroedSlots<uint64_t> slots_;
    size_t mask_ = 0;
    size_t count_ = 0;
};

// The rows this job inserted, each under the lesser of its (key, move) pair and the pair's mirror
// image, so that one search finds the row of either. A pair is inserted only when neither it nor
// its mirror image is in the book or among the rows inserted, so its row is the only one of the
// two pairs and the one a search of the book would give.
class InsertedRows {
public:
    int64_t Find(int64_t key, int64_t move) const {
        if (slots_.empty()) return 0;
        for (size_t i = Hash(key, move) & mask_;; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.id == 0) return 0;
            if (slot.key == key && slot.move == move) return slot.id;
        }
    }
    // Starts loading the slot where a search for the pair begins: the table is far larger than
    // the processor's caches, and the search for one ply can load while the ply before it is
    // written.
    void Prefetch(int64_t key, int64_t move) const {
        if (!slots_.empty()) __builtin_prefetch(&slots_[Hash(key, move) & mask_]);
    }
    // Room for `rows` rows without growing, up to a bound: a table grown step by step writes
    // every row again at each step, all over memory far larger than the caches.
    void Reserve(int64_t rows) {
        constexpr int64_t kMostReserved = int64_t{1} << 20;  // 2^21 slots, 48 MiB
        const auto wanted = static_cast<size_t>(std::clamp<int64_t>(rows, 0, kMostReserved));
        size_t size = size_t{1} << 16;
        while (size < 2 * wanted) size *= 2;
        if (size > slots_.size() && count_ == 0) {
            slots_ = ZeroedSlots<Slot>(size);
            mask_ = size - 1;
        }
    }
    void Add(int64_t key, int64_t move, int64_t id) {
        if ((count_ + 1) * 2 > slots_.size()) Grow();
        for (size_t i = Hash(key, move) & mask_;; i = (i + 1) & mask_) {
            Slot& slot = slots_[i];
            if (slot.id == 0) {
                slot = {key, move, id};
                ++count_;
                return;
            }
            if (slot.key == key && slot.move == move) return;
        }
    }

private:
    struct Slot {
        int64_t key, move, id;  // id 0: empty
    };
    static size_t Hash(int64_t key, int64_t move) { return static_cast<size_t>(PairFingerprints::Of(key, move)); }
    void Grow() {
        ZeroedSlots<Slot> old = std::move(slots_);
        slots_ = ZeroedSlots<Slot>(old.empty() ? size_t{1} << 16 : old.size() * 2);
        mask_ = slots_.size() - 1;
        count_ = 0;
        for (size_t i = 0; i < old.size(); ++i)
            if (old[i].id != 0) Add(old[i].key, old[i].move, old[i].id);
    }
    ZeroedSlots<Slot> slots_;
    size_t mask_ = 0;
    size_t count_ = 0;
};

}  // namespace

struct BookBuilder::Writer {
    booktable::Database db;
    booktable::Statement find, insert, update;
    PairFingerprints pairs;  // the pairs the book held before this job
    InsertedRows inserted;
    int64_t descriptionId = 1;
    int win = 1, draw = 0, loss = 1;
    bool inTransaction = false;
    bool keyIndexPending = false;  // an empty book's key index, made when the job ends
    int batch = 2000;
    int pending = 0;

    void Begin() {
        db.Execute("begin transaction;");
        inTransaction = true;
    }
    void Commit() {
        if (!inTransaction) return;
        db.Execute("commit transaction;");
        inTransaction = false;
    }
    void Rollback() noexcept {
        if (!inTransaction) return;
        inTransaction = false;
        try {
            db.Execute("rollback transaction;");
        } catch (...) {}
    }
    // After each record written: commit every `batch` records.
    void RecordDone() {
        if (++pending < batch) return;
        pending = 0;
        Commit();
        Begin();
    }

    // The key column is searched by every lookup; a book made by this builder has no index of
    // its own, so one is added once. An empty book gets it when the job ends (FinishKeyIndex):
    // this job never searches it (every pair it meets is in `inserted`), and one sort of the
    // finished rows costs far less than keeping the index in order row by row, whose pages every
    // batch would rewrite all over again at its commit.
    void EnsureKeyIndex() {
        booktable::Statement list = db.Prepare("PRAGMA index_list('ylobk')");
        std::vector<std::string> names;
        while (list.Step()) names.push_back(list.Text(1));
        list.Finalize();
        for (const std::string& name : names) {
            booktable::Statement info = db.Prepare("select name from pragma_index_info(?1) where seqno=0");
            info.Bind(1, name);
            if (info.Step() && info.Text(0) == "vkey") return;
        }
        if (db.QueryInt("select exists(select 1 from ylobk)") == 0) {
            keyIndexPending = true;
            return;
        }
        CreateKeyIndex();
    }
    void CreateKeyIndex() {
        // SQLite sorts the keys in pieces the size of the page cache, then merges them: pieces
        // of its default size sort in the processor's caches, about twice as fast as one piece
        // the size of the job's large cache.
        db.Execute("PRAGMA cache_size = -2000;");
        db.Execute(db.QueryInt("select count(*) from sqlite_master where name='idxkey'") == 0
                       ? "create index idxkey on ylobk(vkey)"
                       : "create index idxkey_vkey on ylobk(vkey)");
        db.Execute(kJobCacheSize);
        keyIndexPending = false;
    }
    // The index left for the end of the job, made in the open transaction (or on its own).
    void FinishKeyIndex() {
        if (keyIndexPending) CreateKeyIndex();
    }

    // The pair under which InsertedRows keeps the row of (k1, m) or (k2, mm).
    static std::pair<int64_t, int64_t> Canonical(int64_t k1, int64_t m, int64_t k2, int64_t mm) {
        return std::min(std::pair{k1, m}, std::pair{k2, mm});
    }

    // The lowest id of a row of (k1, m) or of its mirror image (k2, mm); 0 when there is none.
    // A row this job inserted is the only one of the two pairs (see InsertedRows).
    int64_t FindRow(int64_t k1, int64_t m, int64_t k2, int64_t mm) {
        const auto [key, move] = Canonical(k1, m, k2, mm);
        if (const int64_t id = inserted.Find(key, move); id != 0) return id;
        int64_t id = FindBookRow(k1, m);
        if (k2 != k1 || mm != m) {
            const int64_t other = FindBookRow(k2, mm);
            if (other != 0 && (id == 0 || other < id)) id = other;
        }
        return id;
    }
    // The lowest id of a row of this key and move the book held before this job; 0 when none.
    int64_t FindBookRow(int64_t key, int64_t move) {
        if (!pairs.Contains(PairFingerprints::Of(key, move))) return 0;
        find.Bind(1, key).Bind(2, move);
        const int64_t id = find.Step() ? find.Int(0) : 0;
        find.Reset();
        return id;
    }

    void LoadPairs() {
        booktable::Statement all = db.Prepare("select vkey, vmove from ylobk");
        while (all.Step()) pairs.Add(PairFingerprints::Of(all.Int(0), all.Int(1)));
    }

    void PrepareStatements() {
        // The row of (k1, m) or of (k2, mm) with the lowest id, as two searches of the key index
        // (each already in id order) instead of one OR that has to sort its matches.
        find = db.Prepare("select id from ylobk where vkey=?1 and vmove=?2 order by id limit 0,1");
        insert = db.Prepare(
            "insert into ylobk(vkey,vmove,vscore,vwin,vdraw,vlost,vvalid,vindex) values "
            "(?1,?2,?3,?4,?5,?6,?7,?8)");
        update =
            db.Prepare("update ylobk set vscore=vscore+?1,vwin=vwin+?2,vdraw=vdraw+?3,vlost=vlost+?4 where  ID=?5");
    }
};

// ---- Reading ahead ----

// Reads the records of the first pass's list on a thread of its own while the job writes the
// ones before them: reading a record (its file, its text, every move checked by the rules) costs
// about as much as writing its rows. The records come back in list order; when the second pass
// reaches a file the list does not have next (the folder changed between the passes) the thread
// stops and the rest is read where it is needed.
class BookBuilder::ReadAhead {
public:
    ReadAhead(const BookBuilder& builder, std::vector<fs::path> paths, size_t from)
        : builder_(builder), paths_(std::move(paths)), next_(std::min(from, paths_.size())) {
        try {
            thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            done_ = true;  // no thread to be had: every record is read when it is needed
        }
    }
    ~ReadAhead() { Stop(); }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The record of `path`, as 棋谱_读N gives it (its exception included).
    std::optional<BookBuildRecord> Take(const fs::path& path) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !ready_.empty() || done_; });
        if (ready_.empty() || ready_.front().path != path) {
            const bool diverged = !ready_.empty();
            lock.unlock();
            if (diverged) Stop();
            return builder_.棋谱_读N(path);
        }
        Item item = std::move(ready_.front());
        ready_.pop_front();
        // The thread is woken when half the records ahead are taken, not for each one.
        const bool wake = ready_.size() == kAhead / 2;
        lock.unlock();
        if (wake) changed_.notify_all();
        if (item.error) std::rethrow_exception(item.error);
        return std::move(item.record);
    }

private:
    // Records read and not yet taken, at most.
    static constexpr size_t kAhead = 64;
    struct Item {
        fs::path path;
        std::optional<BookBuildRecord> record;
        std::exception_ptr error;
    };

    void Run() {
        for (;;) {
            size_t index;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [this] { return stop_ || ready_.size() < kAhead; });
                if (stop_ || next_ >= paths_.size()) break;
                index = next_++;
            }
            Item item{paths_[index], std::nullopt, nullptr};
            try {
                item.record = builder_.棋谱_读N(item.path);
            } catch (...) {
                item.error = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ready_.push_back(std::move(item));
            }
            changed_.notify_all();
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
    }

    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
            ready_.clear();
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
        done_ = true;
    }

    const BookBuilder& builder_;
    const std::vector<fs::path> paths_;
    size_t next_;
    std::deque<Item> ready_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stop_ = false, done_ = false;
    std::thread thread_;
};

// ---- The job ----

BookBuilder::BookBuilder(Callbacks callbacks) : callbacks_(std::move(callbacks)), convert_(ConvertRecordToPgn) {}
BookBuilder::~BookBuilder() = default;

void BookBuilder::Report(const BookBuildProgress& progress) {
    if (callbacks_.progress) callbacks_.progress(progress);
}

void BookBuilder::Pump() {
    if (callbacks_.pumpEvents) callbacks_.pumpEvents();
}

double BookBuilder::Elapsed() const { return static_cast<double>(NowNanoseconds() - started_) / 1e9; }

std::optional<BookBuildRecord> BookBuilder::棋谱_读N(const fs::path& path) const {
    const std::string tail = UpperTail4(path.filename().string());
    if (tail == ".XQF" || tail == ".MXQ" || tail == ".CHE" || tail == ".CHN" || tail == ".CCM" || tail == ".CBF") {
        if (!convert_) return std::nullopt;
        std::optional<std::string> pgn;
        try {
            pgn = convert_(path);
        } catch (const std::exception&) {
            return std::nullopt;
        }
        if (!pgn) return std::nullopt;
        return ReadBuildPgnText(*pgn);
    }
    if (tail != ".PGN" && tail != ".HXC") return std::nullopt;  // .HTM, .UBB and the rest
    const std::optional<std::string> bytes = base::ReadWholeFile(path, kMaxRecordFileBytes);
    if (!bytes) return std::nullopt;
    const std::string text = AnyToUtf8(*bytes);
    if (tail == ".HXC") return 棋谱_读鹤溪(text);
    return ReadBuildPgnText(text);
}

void BookBuilder::写库(const fs::path& path) {
    const std::optional<BookBuildRecord> record = readAhead_ ? readAhead_->Take(path) : 棋谱_读N(path);
    if (!record) return;
    const auto n = static_cast<int64_t>(record->plies.size());
    const int64_t m = job_->settings.minPlies, plies = job_->settings.plies;
    if (2 * m >= n || record->result == GameResult::Unknown) return;
    ++counters_.used;
    Writer& w = *writer_;
    const GameResult result = record->result;
    const int64_t last = std::min(n, 2 * plies);
    struct PlyPairs {
        int64_t k1, k2;
        Move move, mirrored;
    };
    auto pairsOf = [&record](int64_t i) {
        const BookBuildPly& ply = record->plies[static_cast<size_t>(i - 1)];
        return PlyPairs{booktable::LinkedKeyNumber(ply.key), booktable::LinkedKeyNumber(ply.mirroredKey), ply.move,
                        MirrorMove(ply.move)};
    };
    PlyPairs next = pairsOf(1);
    for (int64_t i = 1; i <= last; ++i) {
        ++counters_.pliesWritten;
        const BookBuildPly& ply = record->plies[static_cast<size_t>(i - 1)];
        const auto [k1, k2, move, mirrored] = next;
        if (i < last) {
            next = pairsOf(i + 1);
            const auto [key, canonicalMove] = Writer::Canonical(next.k1, next.move, next.k2, next.mirrored);
            w.inserted.Prefetch(key, canonicalMove);
        }
        int score, win = 0, draw = 0, loss = 0;
        if (result == WinFor(ply.side)) {
            score = w.win;
            win = 1;
        } else if (result == WinFor(Opponent(ply.side))) {
            score = -w.loss;
            loss = 1;
        } else {
            score = w.draw;
            draw = 1;
        }
        const int64_t id = w.FindRow(k1, move, k2, mirrored);
        const bool exists = id != 0;
        if (exists) {
            w.update.Bind(1, int64_t{score})
                .Bind(2, int64_t{win})
                .Bind(3, int64_t{draw})
                .Bind(4, int64_t{loss})
                .Bind(5, id);
            w.update.Run();
            w.update.Reset();
        } else {
            w.insert.Bind(1, k1)
                .Bind(2, int64_t{move})
                .Bind(3, int64_t{score})
                .Bind(4, int64_t{win})
                .Bind(5, int64_t{draw})
                .Bind(6, int64_t{loss})
                .Bind(7, w.descriptionId)
                .Bind(8, i);
            w.insert.Run();
            w.insert.Reset();
            const auto [key, canonicalMove] = Writer::Canonical(k1, move, k2, mirrored);
            w.inserted.Add(key, canonicalMove, w.db.LastInsertRowId());
        }
    }
    w.RecordDone();
}

void BookBuilder::查找棋谱文件(const fs::path& folder, bool secondPass) {
    struct Entry {
        std::string name;
        bool plainDirectory;
        std::optional<bool> folder;  // names a folder; not known for links and unknown types
    };
    std::vector<Entry> entries;
    std::error_code ec;
    int64_t listed = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (++listed % 32 == 0) Pump();
        if (cancel_) return;
        const std::string name = it->path().filename().string();
        // The type the listing gives, without a call to the file system for every file (it is
        // asked only when the listing does not say).
        std::error_code statusEc;
        const bool link = it->is_symlink(statusEc);
        const bool directory = !statusEc && !link && it->is_directory(statusEc);
        // Hidden folders (".name") and links to folders are not entered.
        const bool plainDirectory = !statusEc && directory && name[0] != '.';
        std::optional<bool> isFolder;
        if (!statusEc && !link) isFolder = directory;
        entries.push_back({name, plainDirectory, isFolder});
    }
    // The listing in name order, so that a start number finds the same records again.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    for (const Entry& entry : entries) {
        if (cancel_) return;
        ++entriesSeen_;
        const fs::path path = folder / entry.name;
        if (entry.plainDirectory) {
            查找棋谱文件(path, secondPass);
        } else if (IsBuildRecordFile(entry.name)) {
            std::error_code typeEc;
            // A folder named like a record, or a link to one.
            if (entry.folder ? *entry.folder : fs::is_directory(path, typeEc)) continue;
            if (!secondPass) {
                ++counters_.found;
                recordPaths_.push_back(path);
            } else {
                ++counters_.processed;
                if (counters_.processed >= job_->startNumber) 写库(path);
            }
        }
        if (secondPass) {
            if (counters_.processed % 64 == 0 || counters_.processed > job_->startNumber) {
                BookBuildProgress p;
                p.maximum = counters_.found;
                p.value = counters_.processed;
                p.title = "棋谱总数.." + std::to_string(counters_.found) + "|完成：" +
                          std::to_string(counters_.processed) +
                          " |过滤:" + std::to_string(counters_.processed - counters_.used) +
                          " |着法:" + std::to_string(counters_.pliesWritten) + " |" + ElapsedClock(Elapsed());
                Report(p);
                Pump();
            }
        } else if (entriesSeen_ % 64 == 0) {
            BookBuildProgress p;
            p.endless = true;
            p.title = "获取棋谱文件中..." + std::to_string(counters_.found) + "  |" + ElapsedClock(Elapsed());
            Report(p);
            Pump();
        }
    }
}

BookBuildOutcome BookBuilder::制作开局1(const Job& job) {
    BookBuildOutcome outcome;
    started_ = NowNanoseconds();
    Job settled = job;
    settled.settings.Clamp();
    if (settled.batchRecords < 1) settled.batchRecords = 1;
    settled.description = std::string(base::Trim(settled.description, " "));
    job_ = &settled;

    Writer writer;
    writer_ = &writer;
    writer.win = settled.settings.winWeight;
    writer.draw = settled.settings.drawWeight;
    writer.loss = settled.settings.lossWeight;
    writer.batch = settled.batchRecords;
    cancel_ = false;
    counters_ = {};
    entriesSeen_ = 0;
    recordPaths_.clear();

    try {
        const fs::path root =
            settled.settings.recordFolder.empty() ? fs::path(".") : fs::u8path(settled.settings.recordFolder);
        // A folder that is not there would give an empty book and look like success.
        std::error_code ec;
        if (!fs::is_directory(root, ec)) throw std::runtime_error(kRecordFolderMissing + settled.settings.recordFolder);

        // The book: noted whether it exists, opened (created when absent), checked.
        const bool existed = fs::exists(settled.bookFile, ec);
        bool needTables = !existed;
        // A book of the user's folder that is still the shipped one becomes the user's own copy
        // first: the build never writes into the program's shipped files.
        if (!base::MakeOwnCopy(settled.bookFile))
            throw std::runtime_error("无法打开开局库文件 " + settled.bookFile.string());
        try {
            writer.db.Open(settled.bookFile.string(), booktable::Database::Mode::Create);
        } catch (const booktable::SqliteError&) {
            throw std::runtime_error("无法打开开局库文件 " + settled.bookFile.string());
        }
        if (existed) {
            try {
                const int64_t tables = writer.db.QueryInt("select count(*) from sqlite_master");
                if (tables == 0) {
                    needTables = true;  // an empty file (a job cancelled before any book was made)
                } else {
                    if (!writer.db.TableExists("ylobk")) throw std::runtime_error(kNotABookFile);
                    if (booktable::DetectLayout(writer.db) == Layout::TenColumn)
                        throw std::runtime_error(kTenColumnBookRefused);
                    if (!writer.db.TableExists("ltext")) throw std::runtime_error(kNotABookFile);
                }
            } catch (const booktable::SqliteError&) {
                throw std::runtime_error(kNotABookFile);
            }
        }
        writer.db.Execute(kJobCacheSize);
        // A book that cannot be written (a read-only file, or a folder where its journal cannot
        // be made) is found now, not at the first write after the whole first pass. The trial
        // write is rolled back: the file stays as it was.
        try {
            writer.db.Execute("begin immediate transaction;");
            const int64_t version = writer.db.QueryInt("PRAGMA user_version");
            writer.db.Execute("PRAGMA user_version = " + std::to_string(version) + ";");
            writer.db.Execute("rollback transaction;");
        } catch (const booktable::SqliteError& e) {
            try {
                writer.db.Execute("rollback transaction;");
            } catch (...) {}
            throw std::runtime_error(kBookNotWritable + settled.bookFile.string() + "\n" + e.what());
        }

        Report({build_dialog::kFirstPassTitle, true, 100, 0});
        查找棋谱文件(root, false);

        if (!cancel_) {
            Report({"棋谱总数.." + std::to_string(counters_.found), false, counters_.found, 0});
            writer.Begin();
            if (needTables) booktable::CreateLinkedTextBook(writer.db);
            writer.EnsureKeyIndex();
            {
                booktable::Statement select = writer.db.Prepare("select id from ltext where lma=?1");
                select.Bind(1, settled.description);
                if (select.Step()) {
                    writer.descriptionId = select.Int(0);
                } else {
                    select.Reset();
                    booktable::Statement add = writer.db.Prepare("insert into ltext(lma) values (?1)");
                    add.Bind(1, settled.description);
                    add.Run();
                    writer.descriptionId = select.Step() ? select.Int(0) : 1;
                }
            }
            writer.Commit();
            writer.LoadPairs();
            // At most one row for each ply the job can write.
            writer.inserted.Reserve(counters_.found * 2 * settled.settings.plies);
            writer.PrepareStatements();
            writer.Begin();
            {
                const auto from = static_cast<size_t>(std::max<int64_t>(settled.startNumber - 1, 0));
                ReadAhead reader(*this, std::move(recordPaths_), from);
                readAhead_ = &reader;
                查找棋谱文件(root, true);
                readAhead_ = nullptr;
            }
            if (!cancel_) {
                // The three thresholds, by ply, in one pass over the table.
                booktable::Statement del = writer.db.Prepare(
                    "delete from ylobk where (vindex<5 and vscore<?1) or (vindex>4 and vindex<11 and vscore<?2) "
                    "or (vindex>10 and vscore<?3)");
                del.Bind(1, int64_t{settled.settings.threshold1})
                    .Bind(2, int64_t{settled.settings.threshold2})
                    .Bind(3, int64_t{settled.settings.threshold3});
                del.Run();
            }
            writer.FinishKeyIndex();  // after the clean-up, which then has no index to keep
            writer.Commit();          // also what a cancel leaves: every record written so far
        }
        outcome.end = cancel_ ? BookBuildEnd::Cancelled : BookBuildEnd::Completed;
    } catch (const std::exception& e) {
        readAhead_ = nullptr;  // the reader went with the scope the failure left
        writer.Rollback();
        // The batches committed before the failure stay in the book: they get their key index
        // when that can still be made (a book without it reads the same, only slower, and the
        // next job that appends to it adds it).
        try {
            writer.FinishKeyIndex();
        } catch (...) {}
        outcome.end = BookBuildEnd::Failed;
        outcome.error = e.what();
    }
    writer.find.Finalize();
    writer.insert.Finalize();
    writer.update.Finalize();
    writer.db.Close();
    writer_ = nullptr;
    job_ = nullptr;
    recordPaths_ = {};
    outcome.counters = counters_;
    outcome.seconds = Elapsed();
    return outcome;
}

}  // namespace desk
