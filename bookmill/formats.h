#pragma once
// Readers and writers of the books bookmill moves rows between: the own SQLite book (ylobk in
// the ten-column layout), the Cyclone database book (table obk, kept in an SQLite file), the
// Cyclone BIN book (16-byte records), the YiTian book (28-byte records, read only) and the old
// V190 own book (80000-byte header, 64-byte records, read only).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "booktable/booktable.h"

namespace bookmill {

// One book row on its way between formats.
struct MillRow {
    uint64_t key = 0;
    std::string keyText;  // the own-book vkey text the row is stored under
    int64_t move = 0;     // move code, low 16 bits
    int64_t score = 0;
    int64_t win = 0;
    int64_t draw = 0;
    int64_t loss = 0;
    int64_t valid = 0;
    std::optional<std::string> memo;  // own books only
};

// A failure of a reader or writer. `inputUnreadable` marks an input that cannot be opened as
// its kind (the caller turns it into its format error code); other failures happened while
// creating, reading or writing a file.
class BookError : public std::runtime_error {
public:
    BookError(std::string message, bool inputUnreadable)
        : std::runtime_error(std::move(message)), inputUnreadable_(inputUnreadable) {}
    bool inputUnreadable() const { return inputUnreadable_; }

private:
    bool inputUnreadable_;
};

// ---- Keys ----

// 16 hexadecimal digits (either case) -> key; nullopt for anything else.
std::optional<uint64_t> ParseHexKey(std::string_view text);
// Key text of an own book -> key, as the conversions toward foreign books read it: 16
// hexadecimal digits with at least one letter among them are the key in hexadecimal; otherwise
// the decimal digits after up to 21 leading zeros, up to the first character that is not a
// digit (so 16 decimal digits are a decimal key).
uint64_t ParseOwnKeyText(std::string_view text);
// The text an own-book row is copied under: a 16-character hexadecimal key text becomes the
// decimal KeyText of its key, any other text stays as it is.
std::string RekeyOwnKeyText(const std::string& text);
// "%016llX".
std::string CycloneKeyText(uint64_t key);

// ---- Record codecs of the flat formats ----

inline constexpr size_t kCycloneBinRecord = 16;
inline constexpr size_t kYitianRecord = 28;
inline constexpr size_t kV190Record = 64;
inline constexpr size_t kV190Header = 80000;

MillRow DecodeCycloneBin(const unsigned char* record);
// Score clamped to -32768..32767, counts turned into truncated percentages of their sum.
void EncodeCycloneBin(const MillRow& row, unsigned char* record);
MillRow DecodeYitian(const unsigned char* record);
MillRow DecodeV190(const unsigned char* record);

// ---- Readers ----

class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int64_t Total() const = 0;
    // False at the end. Throws BookError when reading fails.
    virtual bool Next(MillRow& row) = 0;
    // The SQLite database being read, if any (a pass runs in one transaction on it).
    virtual booktable::Database* database() { return nullptr; }
};

enum class OwnOrder { Table, ByKeyText };
// An own book in the ten-column layout. countSql counts its rows ("select count(vkey) ..." for a
// conversion, "select count(id) ..." for a merge).
std::unique_ptr<RowSource> OpenOwnBook(const std::string& path, const char* countSql, OwnOrder order);
// Rows of table obk in pkey order.
std::unique_ptr<RowSource> OpenCycloneBook(const std::string& path);
std::unique_ptr<RowSource> OpenCycloneBinBook(const std::string& path);
std::unique_ptr<RowSource> OpenYitianBook(const std::string& path);
std::unique_ptr<RowSource> OpenV190Book(const std::string& path);

// ---- Output files ----

// A file written under a temporary name beside its final name and renamed over it at the end;
// removed again when it is not committed.
class TempFile {
public:
    explicit TempFile(const std::string& finalPath);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return tempPath_; }
    const std::string& finalPath() const { return finalPath_; }
    // Renames the temporary file over the final name. Throws BookError.
    void Commit();

private:
    void RemoveTemp() noexcept;
    std::string finalPath_;
    std::string tempPath_;
    bool committed_ = false;
};

// Opens a new own book at path and prepares the ten-column table. Throws BookError.
booktable::Database CreateOwnBook(const std::string& path);

// ---- Writers ----

class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void Write(const MillRow& row) = 0;
    // Completes the output under its final name. Without it the output is dropped.
    virtual void Finish() = 0;
    virtual booktable::Database* database() { return nullptr; }
    int64_t written() const { return written_; }

protected:
    int64_t written_ = 0;
};

std::unique_ptr<RowSink> CreateOwnBookSink(const std::string& path);
// Commits every commitEvery rows and once more after the last; *commits counts the commits.
std::unique_ptr<RowSink> CreateCycloneBookSink(const std::string& path, int commitEvery, int* commits);
std::unique_ptr<RowSink> CreateCycloneBinSink(const std::string& path);

// The Cyclone table as bookmill creates it. SQLite takes no index clause inside CREATE TABLE,
// so idx_open is made by its own statement right after.
inline constexpr const char* kCycloneCreateTable =
    " CREATE TABLE obk (                  pkey VARCHAR(16) NOT NULL,         move INT"
    "EGER,                      score INTEGER,                     win INTEGER,      "
    "                 draw INTEGER,                      lost INTEGER,               "
    "       enable INTEGER,                    flag INTEGER            ); ";
inline constexpr const char* kCycloneCreateIndex = "CREATE INDEX idx_open ON obk (pkey);";
inline constexpr const char* kCycloneInsert =
    " INSERT INTO obk (pkey, move, score, win, draw, lost, enable, flag) "
    " values (:pkey, :move, :score, :win, :draw, :lost, :enable, :flag) ";

}  // namespace bookmill
