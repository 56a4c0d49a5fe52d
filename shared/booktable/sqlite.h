#pragma once
// A thin RAII wrapper over the SQLite C API: a connection, prepared statements with bound
// parameters, and failures as exceptions whose text names the SQLite result code, e.g.
// "SQLITE_ERROR[1]: no such table: ylobk".
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace booktable {

// Code of failures found by the wrapper itself (not by SQLite); named "CPPSQLITE_ERROR".
inline constexpr int kWrapperError = 1000;

// The name of an SQLite result code ("SQLITE_BUSY"), "CPPSQLITE_ERROR" for kWrapperError,
// "UNKNOWN_ERROR" for codes without a name.
const char* ResultCodeName(int code);

class SqliteError : public std::runtime_error {
public:
    // what() is "<name>[<code>]: <message>".
    SqliteError(int code, std::string_view message);
    int code() const { return code_; }
    const std::string& message() const { return message_; }

private:
    int code_;
    std::string message_;
};

class Statement;

class Database {
public:
    enum class Mode { ReadOnly, ReadWrite, Create };
    static constexpr int kBusyTimeoutMs = 60000;

    Database() = default;
    // Opens (and with Mode::Create creates) the file; the path is UTF-8. Every connection
    // waits up to kBusyTimeoutMs for a lock. Throws SqliteError when the file does not open.
    explicit Database(const std::string& utf8Path, Mode mode = Mode::ReadWrite);
    ~Database();
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void Open(const std::string& utf8Path, Mode mode = Mode::ReadWrite);
    // Closes the connection; statements must be finalised first. Safe to call twice.
    void Close();
    bool IsOpen() const { return db_ != nullptr; }

    // Runs one or more statements that take no values.
    void Execute(const std::string& sql);
    Statement Prepare(std::string_view sql);
    // The first column of the first row of a query, as an integer (0 when there is no row).
    int64_t QueryInt(std::string_view sql);
    // True when a table of that name exists (the name is bound, never spliced into the SQL).
    bool TableExists(std::string_view name);
    int64_t LastInsertRowId() const;

    sqlite3* handle() const { return db_; }

private:
    [[noreturn]] void Fail(int code) const;
    sqlite3* db_ = nullptr;
};

// A prepared statement. Parameter indices start at 1, column indices at 0.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, int64_t value);
    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, const std::string& text) { return Bind(index, std::string_view(text)); }
    Statement& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
    Statement& Bind(int index, const std::optional<std::string>& textOrNull);
    Statement& BindNull(int index);
    // By parameter name, ":pkey" and the like.
    int ParameterIndex(const char* name) const;

    // Steps once: true when a row is current, false when the statement is done.
    bool Step();
    // Steps a statement that returns no rows to its end.
    void Run();
    // Makes the statement ready to run again; bindings are kept.
    void Reset();
    void Finalize();

    int ColumnCount() const;
    // The index of a result column by name, -1 when there is none.
    int ColumnIndex(std::string_view name) const;
    bool IsNull(int column) const;
    int64_t Int(int column) const;
    // UTF-8 text of the column; empty for NULL.
    std::string Text(int column) const;
    std::optional<std::string> TextOrNull(int column) const;

    sqlite3_stmt* handle() const { return stmt_; }

private:
    [[noreturn]] void Fail(int code) const;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs "begin transaction;" and, unless committed, rolls back when it goes out of scope.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    Database& db_;
    bool open_ = true;
};

}  // namespace booktable
