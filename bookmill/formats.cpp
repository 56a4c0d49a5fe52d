/*
 * Reads and writes opening books as streams of MillRow. A source reports its row count through
 * Total and yields rows through Next until that returns false. There are SQLite readers for the
 * own ten-column book and the Cyclone book, and FlatSource reads fixed-size binary records through
 * a decoder function. Sinks write into a TempFile beside the requested path and rename it into
 * place only in Finish, so an abandoned job leaves no file under the final name. Keys travel as
 * uint64 together with their ten-column text; failures are rethrown as BookError with a readable
 * message.
 */
#include "formats.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bookmill {

namespace fs = std::filesystem;
using booktable::Database;
using booktable::Layout;
using booktable::SqliteError;
using booktable::Statement;

// ---- Keys ----

static int HexDigit(char c) {
    // Returns -1 for any character that is not a hexadecimal digit, in either letter case.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// 1..16 hexadecimal digits.
static std::optional<uint64_t> ParseHexDigits(std::string_view text) {
    // At most sixteen digits fit 64 bits, since each digit shifts the value by 4 bits. Example:
    // "1F" gives 31.
    if (text.empty() || text.size() > 16) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0) return std::nullopt;
        value = value << 4 | static_cast<uint64_t>(digit);
    }
    return value;
}

std::optional<uint64_t> ParseHexKey(std::string_view text) {
    // Only exactly sixteen digits count as a hex key.
    if (text.size() != 16) return std::nullopt;
    return ParseHexDigits(text);
}

uint64_t ParseOwnKeyText(std::string_view text) {
    // Sixteen characters are hexadecimal only when a letter says so: sixteen decimal digits are
    // an ordinary key text (every key from 10^15 to 10^16 - 1 has one).
    if (text.size() == 16 && text.find_first_not_of("0123456789") != std::string_view::npos)
        if (auto hex = ParseHexKey(text)) return *hex;
    // Decimal path: leading zeros are skipped, then digits are read up to the first non-digit.
    // Example: "00123abc" gives 123; empty text or text starting with a letter gives 0.
    size_t i = 0;
    while (i < text.size() && i < 21 && text[i] == '0') ++i;
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    return value;
}

std::string RekeyOwnKeyText(const std::string& text) {
    // Text ParseHexKey accepts, meaning exactly sixteen hex digits, is rewritten as the ten-column
    // text of its value. Anything else is kept as it was.
    if (auto hex = ParseHexKey(text)) return booktable::KeyText(*hex, Layout::TenColumn);
    return text;
}

// Always sixteen uppercase digits, zero-padded, with the lowest nibble written last. Example: 255
// becomes "00000000000000FF".
std::string CycloneKeyText(uint64_t key) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, key >>= 4) text[static_cast<size_t>(i)] = digits[key & 0xF];
    return text;
}

// ---- Record codecs ----

namespace {

// Little-endian: p[7] is the most significant byte.
uint64_t Le64(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}
uint32_t Le32(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Sign-extends a little-endian 32-bit field to int64.
int64_t S32(const unsigned char* p) { return static_cast<int32_t>(Le32(p)); }

void Put64(unsigned char* p, uint64_t v) {
    for (int i = 0; i < 8; ++i, v >>= 8) p[i] = static_cast<unsigned char>(v);
}
void Put16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

// Truncates rather than rounds, and clamps to 0..255. Example: win 2 of total 3 gives 66. A total
// below 1 gives 0 for every share.
unsigned char Percentage(int64_t count, int64_t total) {
    if (total < 1) return 0;
    const double value = std::trunc(static_cast<double>(count) * 100.0 / static_cast<double>(total));
    // Counts are never negative in a sound book; a damaged one must not wrap around.
    return static_cast<unsigned char>(value < 0 ? 0 : value > 255 ? 255 : value);
}

MillRow KeyedRow(uint64_t key) {
    MillRow row;
    row.key = key;
    row.keyText = booktable::KeyText(key, Layout::TenColumn);
    return row;
}

}  // namespace

// Reads bytes 0 to 15: key, move, a signed 16-bit score, three result bytes and the valid byte.
MillRow DecodeCycloneBin(const unsigned char* r) {
    MillRow row = KeyedRow(Le64(r));
    row.move = Le16(r + 8);
    row.score = static_cast<int16_t>(Le16(r + 10));
    row.win = r[12];
    row.draw = r[13];
    row.loss = r[14];
    row.valid = r[15];
    return row;
}

// The score is clamped to the int16 range. Win, draw and loss are stored as percentages of their
// sum, so decoding gives back percentages, not the original counts. Only the low 16 bits of move
// and the low byte of valid are kept.
void EncodeCycloneBin(const MillRow& row, unsigned char* r) {
    Put64(r, row.key);
    Put16(r + 8, static_cast<uint16_t>(row.move & 0xFFFF));
    const int64_t score = row.score > 32767 ? 32767 : row.score < -32768 ? -32768 : row.score;
    Put16(r + 10, static_cast<uint16_t>(static_cast<int16_t>(score)));
    const int64_t total = row.win + row.draw + row.loss;
    r[12] = Percentage(row.win, total);
    r[13] = Percentage(row.draw, total);
    r[14] = Percentage(row.loss, total);
    r[15] = static_cast<unsigned char>(row.valid & 0xFF);
}

// The record stores a total rather than a draw count, so draw is derived as total - win - loss. A
// state field equal to 5 makes the row invalid; any other value makes it valid.
MillRow DecodeYitian(const unsigned char* r) {
    MillRow row = KeyedRow(Le64(r));
    row.move = Le16(r + 8);
    const int16_t state = static_cast<int16_t>(Le16(r + 10));
    const int64_t total = S32(r + 12);
    row.win = S32(r + 16);
    row.loss = S32(r + 20);
    row.score = S32(r + 24);
    row.draw = total - row.win - row.loss;
    row.valid = state == 5 ? 0 : 1;
    return row;
}

MillRow DecodeV190(const unsigned char* r) {
    MillRow row = KeyedRow(Le64(r));
    // The move is the low 16 bits of a 32-bit field. Note the field order differs from Yitian: win
    // comes before total.
    row.move = Le32(r + 8) & 0xFFFF;
    row.win = S32(r + 12);
    const int64_t total = S32(r + 16);
    row.loss = S32(r + 20);
    row.score = S32(r + 24);
    row.valid = S32(r + 28);
    row.draw = total - row.win - row.loss;
    return row;
}

// ---- Readers ----

namespace {

std::string SqliteReason(const SqliteError& e) { return e.what(); }

// Reads columns by position 1 to 8, skipping column 0, which is why at least nine columns are
// required. Nine-column books are refused because their keys cannot be converted.
class OwnBookSource : public RowSource {
public:
    OwnBookSource(const std::string& path, const char* countSql, OwnOrder order) : path_(path) {
        try {
            db_.Open(path, Database::Mode::ReadOnly);
            if (booktable::DetectLayout(db_) != Layout::TenColumn)
                throw BookError(path + "：这是鹤溪棋谱制作的开局库（九列），其键值不能转换", true);
            // Total comes from the caller's countSql, not from the select that yields the rows.
            total_ = db_.QueryInt(countSql);
            select_ =
                db_.Prepare(order == OwnOrder::ByKeyText ? "select * from ylobk order by vkey" : "select * from ylobk");
            if (select_.ColumnCount() < 9) throw BookError(path + "：ylobk 表的列数不对", true);
        } catch (const SqliteError& e) {
            throw BookError(path + "：" + SqliteReason(e), true);
        }
    }
    int64_t Total() const override { return total_; }
    bool Next(MillRow& row) override {
        try {
            if (!select_.Step()) return false;
            const std::string text = select_.Text(1);
            row.key = ParseOwnKeyText(text);
            row.keyText = RekeyOwnKeyText(text);
            // Only the low 16 bits of the stored move are kept.
            row.move = select_.Int(2) & 0xFFFF;
            row.score = select_.Int(3);
            row.win = select_.Int(4);
            row.draw = select_.Int(5);
            row.loss = select_.Int(6);
            row.valid = select_.Int(7);
            row.memo = select_.TextOrNull(8);
            return true;
        } catch (const SqliteError& e) {
            throw BookError("读取开局库失败：" + path_ + "\n" + SqliteReason(e), false);
        }
    }
    Database* database() override { return &db_; }

private:
    std::string path_;
    Database db_;
    Statement select_;
    int64_t total_ = 0;
};

// Columns are looked up by name, so their order in obk does not matter. Rows come in pkey order.
class CycloneBookSource : public RowSource {
public:
    explicit CycloneBookSource(const std::string& path) : path_(path) {
        try {
            db_.Open(path, Database::Mode::ReadOnly);
            total_ = db_.QueryInt("select count(*) from obk");
            select_ = db_.Prepare("select * from obk order by pkey");
            const char* names[] = {"pkey", "move", "score", "win", "draw", "lost", "enable"};
            for (int i = 0; i < 7; ++i) {
                columns_[i] = select_.ColumnIndex(names[i]);
                if (columns_[i] < 0) throw BookError(path + "：obk 表没有 " + names[i] + " 列", true);
            }
        } catch (const SqliteError& e) {
            throw BookError(path + "：" + SqliteReason(e), true);
        }
    }
    int64_t Total() const override { return total_; }
    bool Next(MillRow& row) override {
        try {
            if (!select_.Step()) return false;
            const std::string pkey = select_.Text(columns_[0]);
            // pkey may have 1 to 16 hex digits; anything else stops the read with a BookError.
            const auto key = ParseHexDigits(pkey);
            if (!key) throw BookError(path_ + "：pkey 不是十六进制键值：" + pkey, true);
            row.key = *key;
            row.keyText = booktable::KeyText(*key, Layout::TenColumn);
            row.move = select_.Int(columns_[1]) & 0xFFFF;
            row.score = select_.Int(columns_[2]);
            row.win = select_.Int(columns_[3]);
            row.draw = select_.Int(columns_[4]);
            row.loss = select_.Int(columns_[5]);
            row.valid = select_.Int(columns_[6]);
            // The caller may reuse the same row object, so a memo from an earlier row must not
            // carry over.
            row.memo.reset();
            return true;
        } catch (const SqliteError& e) {
            throw BookError("读取开局库失败：" + path_ + "\n" + SqliteReason(e), false);
        }
    }
    Database* database() override { return &db_; }

private:
    std::string path_;
    Database db_;
    Statement select_;
    int columns_[7] = {};
    int64_t total_ = 0;
};

using Decoder = MillRow (*)(const unsigned char*);

// The file size must be the header plus a whole number of records, and Total is their count.
// Example: with no header and 16-byte records, a 3200-byte file holds 200 records. Reads go
// through a 1 MiB stdio buffer.
class FlatSource : public RowSource {
public:
    FlatSource(const std::string& path, size_t header, size_t record, Decoder decode, const char* what)
        : path_(path), record_(record), decode_(decode), buffer_(record) {
        std::error_code ec;
        const uintmax_t size = fs::file_size(path, ec);
        if (ec || !fs::is_regular_file(path, ec)) throw BookError(path + "：无法打开文件", true);
        if (size < header) throw BookError(path + "：文件比" + what + "的文件头还短", true);
        if ((size - header) % record != 0)
            throw BookError(path + "：文件大小不是" + what + "记录长度（" + std::to_string(record) + "字节）的整数倍",
                            true);
        total_ = static_cast<int64_t>((size - header) / record);
        file_ = std::fopen(path.c_str(), "rb");
        if (!file_) throw BookError(path + "：无法打开文件：" + std::strerror(errno), true);
        std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
        if (header && std::fseek(file_, static_cast<long>(header), SEEK_SET) != 0)
            throw BookError(path + "：无法跳过文件头", true);
    }
    ~FlatSource() override {
        if (file_) std::fclose(file_);
    }
    int64_t Total() const override { return total_; }
    bool Next(MillRow& row) override {
        // Stops after total_ records even if the file has since grown; a short read is an error.
        if (read_ >= total_) return false;
        if (std::fread(buffer_.data(), 1, record_, file_) != record_) throw BookError("读取文件失败：" + path_, false);
        ++read_;
        // The decoder returns a whole new row, so nothing from the previous row survives.
        row = decode_(buffer_.data());
        return true;
    }

private:
    std::string path_;
    size_t record_;
    Decoder decode_;
    std::vector<unsigned char> buffer_;
    std::FILE* file_ = nullptr;
    int64_t total_ = 0;
    int64_t read_ = 0;
};

}  // namespace

std::unique_ptr<RowSource> OpenOwnBook(const std::string& path, const char* countSql, OwnOrder order) {
    return std::make_unique<OwnBookSource>(path, countSql, order);
}
std::unique_ptr<RowSource> OpenCycloneBook(const std::string& path) {
    return std::make_unique<CycloneBookSource>(path);
}
std::unique_ptr<RowSource> OpenCycloneBinBook(const std::string& path) {
    return std::make_unique<FlatSource>(path, 0, kCycloneBinRecord, DecodeCycloneBin, "旋风BIN库");
}
std::unique_ptr<RowSource> OpenYitianBook(const std::string& path) {
    return std::make_unique<FlatSource>(path, 0, kYitianRecord, DecodeYitian, "倚天开局库");
}
std::unique_ptr<RowSource> OpenV190Book(const std::string& path) {
    return std::make_unique<FlatSource>(path, kV190Header, kV190Record, DecodeV190, "云垒V190开局库");
}

// ---- Output files ----

static void RemoveQuietly(const std::string& path) {
    // Also removes the "-journal" companion SQLite may leave beside the file; errors are ignored.
    std::error_code ec;
    fs::remove(path, ec);
    fs::remove(path + "-journal", ec);
}

// The process's file creation mask, read without changing it (umask() would, for a moment,
// for every thread).
static mode_t CurrentUmask() {
    // Reads the "Umask:" line of /proc/self/status, falling back to 022 when the file or the line
    // is absent.
    std::FILE* status = std::fopen("/proc/self/status", "r");
    mode_t mask = 022;
    if (!status) return mask;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        unsigned value = 0;
        if (std::sscanf(line, "Umask: %o", &value) == 1) {
            mask = static_cast<mode_t>(value);
            break;
        }
    }
    std::fclose(status);
    return mask;
}

TempFile::TempFile(const std::string& finalPath) : finalPath_(finalPath) {
    // A name of our own beside the final one, made by mkstemp: it never names a file that
    // exists, so no input (nor anything else in the folder) can be taken for it.
    std::string pattern = finalPath + ".bookmill-XXXXXX";
    // mkstemp replaces the trailing XXXXXX in place, so pattern then holds the created name.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw BookError("无法创建文件：" + finalPath + "\n" + std::strerror(errno), false);
    // mkstemp makes the file private; a book gets the permissions a new file gets.
    ::fchmod(fd, 0666 & ~CurrentUmask());
    ::close(fd);
    tempPath_ = pattern;
}

// Without a successful Commit, the temporary file and its journal are deleted.
TempFile::~TempFile() {
    if (!committed_) RemoveTemp();
}

void TempFile::RemoveTemp() noexcept { RemoveQuietly(tempPath_); }

void TempFile::Commit() {
    // The data reaches the disk before the name does, so a crash never leaves a torn book
    // under the final name.
    const int fd = ::open(tempPath_.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    std::error_code ec;
    // Rename replaces any existing file at the final path in one step.
    fs::rename(tempPath_, finalPath_, ec);
    if (ec) throw BookError("无法写入文件：" + finalPath_ + "\n" + ec.message(), false);
    committed_ = true;
}

// Returns the open database; the caller passes the temporary path, not the final one.
Database CreateOwnBook(const std::string& path) {
    try {
        Database db(path, Database::Mode::Create);
        booktable::PrepareTenColumnBook(db);
        // The file is a temporary one until the job ends; a lost job simply drops it.
        db.Execute("PRAGMA journal_mode = MEMORY;");
        return db;
    } catch (const SqliteError& e) {
        throw BookError("无法创建文件：" + path + "\n" + e.what(), false);
    }
}

// ---- Writers ----

namespace {

class OwnBookSink : public RowSink {
public:
    // temp_ is declared before db_, so the temporary file exists before CreateOwnBook opens it,
    // and db_ is destroyed before temp_ deletes the file.
    explicit OwnBookSink(const std::string& path) : temp_(path), db_(CreateOwnBook(temp_.path())) {
        insert_ = db_.Prepare(booktable::kTenColumnInsert);
    }
    void Write(const MillRow& row) override {
        try {
            insert_.Bind(1, row.keyText).Bind(2, row.move).Bind(3, row.score).Bind(4, row.win);
            insert_.Bind(5, row.draw).Bind(6, row.loss).Bind(7, row.valid).Bind(8, row.memo);
            insert_.Run();
            insert_.Reset();
            ++written_;
        } catch (const SqliteError& e) {
            throw BookError("写入开局库失败：" + temp_.finalPath() + "\n" + e.what(), false);
        }
    }
    // The statement is finalized and the database closed before the rename, so the committed file
    // is complete.
    void Finish() override {
        insert_.Finalize();
        db_.Close();
        temp_.Commit();
    }
    Database* database() override { return &db_; }

private:
    TempFile temp_;
    Database db_;
    Statement insert_;
};

class CycloneBookSink : public RowSink {
public:
    // A commitEvery of zero or less means batches of 200000. commits, when not null, counts each
    // commit. Example: 450000 rows with the default commit after rows 200000 and 400000, and once
    // more in Finish, for 3 commits.
    CycloneBookSink(const std::string& path, int commitEvery, int* commits)
        : temp_(path), commitEvery_(commitEvery > 0 ? commitEvery : 200000), commits_(commits) {
        try {
            db_.Open(temp_.path(), Database::Mode::Create);
            db_.Execute(kCycloneCreateTable);
            db_.Execute(kCycloneCreateIndex);
            // Batches are committed without waiting for the disk; the finished file is synced
            // once before it takes its name.
            db_.Execute("PRAGMA synchronous = 0; PRAGMA journal_mode = MEMORY;");
            insert_ = db_.Prepare(kCycloneInsert);
            const char* names[] = {":pkey", ":move", ":score", ":win", ":draw", ":lost", ":enable", ":flag"};
            for (int i = 0; i < 8; ++i) parameters_[i] = insert_.ParameterIndex(names[i]);
            db_.Execute("begin transaction;");
        } catch (const SqliteError& e) {
            throw BookError("无法创建文件：" + path + "\n" + e.what(), false);
        }
    }
    void Write(const MillRow& row) override {
        try {
            insert_.Bind(parameters_[0], CycloneKeyText(row.key));
            insert_.Bind(parameters_[1], row.move & 0xFFFF);
            insert_.Bind(parameters_[2], row.score);
            insert_.Bind(parameters_[3], row.win);
            insert_.Bind(parameters_[4], row.draw);
            insert_.Bind(parameters_[5], row.loss);
            insert_.Bind(parameters_[6], row.valid);
            // The flag column is always written as 2.
            insert_.Bind(parameters_[7], int64_t{2});
            insert_.Run();
            insert_.Reset();
            // Every commitEvery_ rows the open transaction is committed and a new one begun, which
            // keeps the in-memory journal bounded.
            if (++written_ % commitEvery_ == 0) {
                Commit();
                db_.Execute("begin transaction;");
            }
        } catch (const SqliteError& e) {
            throw BookError("写入开局库失败：" + temp_.finalPath() + "\n" + e.what(), false);
        }
    }
    void Finish() override {
        try {
            Commit();
            insert_.Finalize();
            db_.Close();
        } catch (const SqliteError& e) {
            throw BookError("写入开局库失败：" + temp_.finalPath() + "\n" + e.what(), false);
        }
        temp_.Commit();
    }

private:
    // Also counts the commit for the caller, when a counter was given.
    void Commit() {
        db_.Execute("commit transaction;");
        if (commits_) ++*commits_;
    }
    TempFile temp_;
    Database db_;
    Statement insert_;
    int parameters_[8] = {};
    int64_t commitEvery_;
    int* commits_;
};

class CycloneBinSink : public RowSink {
public:
    explicit CycloneBinSink(const std::string& path) : temp_(path) {
        file_ = std::fopen(temp_.path().c_str(), "wb");
        if (!file_) throw BookError("无法创建文件：" + path + "\n" + std::strerror(errno), false);
        std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
    }
    ~CycloneBinSink() override {
        if (file_) std::fclose(file_);
    }
    void Write(const MillRow& row) override {
        unsigned char record[kCycloneBinRecord];
        EncodeCycloneBin(row, record);
        if (std::fwrite(record, 1, sizeof record, file_) != sizeof record)
            throw BookError("写入文件失败：" + temp_.finalPath() + "\n" + std::strerror(errno), false);
        ++written_;
    }
    void Finish() override {
        // Flush and stream errors are checked before closing, and file_ is cleared so the
        // destructor never closes it a second time.
        const bool ok = std::fflush(file_) == 0 && std::ferror(file_) == 0;
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        if (!ok || !closed) throw BookError("写入文件失败：" + temp_.finalPath(), false);
        temp_.Commit();
    }

private:
    TempFile temp_;
    std::FILE* file_ = nullptr;
};

}  // namespace

std::unique_ptr<RowSink> CreateOwnBookSink(const std::string& path) { return std::make_unique<OwnBookSink>(path); }
std::unique_ptr<RowSink> CreateCycloneBookSink(const std::string& path, int commitEvery, int* commits) {
    return std::make_unique<CycloneBookSink>(path, commitEvery, commits);
}
std::unique_ptr<RowSink> CreateCycloneBinSink(const std::string& path) {
    return std::make_unique<CycloneBinSink>(path);
}

}  // namespace bookmill
