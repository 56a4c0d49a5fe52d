/*
 * Wraps the SQLite C API in three owning types and one exception. Database owns a connection
 * opened in serialized (full-mutex) mode with a busy timeout. Statement owns one prepared
 * statement and keeps the connection pointer only to read error text. Transaction drives begin,
 * commit and rollback through Database::Execute. Every failure throws SqliteError, whose text
 * joins the code's name, its number and SQLite's message. Statements borrow the connection
 * pointer, so the Database must outlive them; moves hand the handle over and leave the source
 * null.
 */
#include "booktable/sqlite.h"

#include <sqlite3.h>

#include <utility>

namespace booktable {

// Any code not listed falls to "UNKNOWN_ERROR"; kWrapperError (1000) is the one non-SQLite value
// given a name.
const char* ResultCodeName(int code) {
    switch (code) {
    case SQLITE_OK: return "SQLITE_OK";
    case SQLITE_ERROR: return "SQLITE_ERROR";
    case SQLITE_INTERNAL: return "SQLITE_INTERNAL";
    case SQLITE_PERM: return "SQLITE_PERM";
    case SQLITE_ABORT: return "SQLITE_ABORT";
    case SQLITE_BUSY: return "SQLITE_BUSY";
    case SQLITE_LOCKED: return "SQLITE_LOCKED";
    case SQLITE_NOMEM: return "SQLITE_NOMEM";
    case SQLITE_READONLY: return "SQLITE_READONLY";
    case SQLITE_INTERRUPT: return "SQLITE_INTERRUPT";
    case SQLITE_IOERR: return "SQLITE_IOERR";
    case SQLITE_CORRUPT: return "SQLITE_CORRUPT";
    case SQLITE_NOTFOUND: return "SQLITE_NOTFOUND";
    case SQLITE_FULL: return "SQLITE_FULL";
    case SQLITE_CANTOPEN: return "SQLITE_CANTOPEN";
    case SQLITE_PROTOCOL: return "SQLITE_PROTOCOL";
    case SQLITE_EMPTY: return "SQLITE_EMPTY";
    case SQLITE_SCHEMA: return "SQLITE_SCHEMA";
    case SQLITE_TOOBIG: return "SQLITE_TOOBIG";
    case SQLITE_CONSTRAINT: return "SQLITE_CONSTRAINT";
    case SQLITE_MISMATCH: return "SQLITE_MISMATCH";
    case SQLITE_MISUSE: return "SQLITE_MISUSE";
    case SQLITE_NOLFS: return "SQLITE_NOLFS";
    case SQLITE_AUTH: return "SQLITE_AUTH";
    case SQLITE_FORMAT: return "SQLITE_FORMAT";
    case SQLITE_RANGE: return "SQLITE_RANGE";
    case SQLITE_NOTADB: return "SQLITE_NOTADB";
    case SQLITE_NOTICE: return "SQLITE_NOTICE";
    case SQLITE_WARNING: return "SQLITE_WARNING";
    case SQLITE_ROW: return "SQLITE_ROW";
    case SQLITE_DONE: return "SQLITE_DONE";
    case kWrapperError: return "CPPSQLITE_ERROR";
    default: return "UNKNOWN_ERROR";
    }
}

// For example, code 5 with "database is locked" gives "SQLITE_BUSY[5]: database is locked".
static std::string ErrorText(int code, std::string_view message) {
    std::string text = ResultCodeName(code);
    text += '[';
    text += std::to_string(code);
    text += "]: ";
    text += message;
    return text;
}

// The bare message is kept apart from the formatted what() text.
SqliteError::SqliteError(int code, std::string_view message)
    : std::runtime_error(ErrorText(code, message)), code_(code), message_(message) {}

// ---- Database ----

Database::Database(const std::string& utf8Path, Mode mode) { Open(utf8Path, mode); }

// close_v2 never fails on statements still open; the connection is closed once the last of them is
// finalised.
Database::~Database() {
    if (db_) sqlite3_close_v2(db_);
}

// The source is left null, so its destructor closes nothing.
Database::Database(Database&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

// The self-check keeps the object from closing the handle it is about to keep.
Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        if (db_) sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

// Close runs first, so reopening drops the earlier connection. Create adds SQLITE_OPEN_CREATE to
// read-write.
void Database::Open(const std::string& utf8Path, Mode mode) {
    Close();
    int flags = SQLITE_OPEN_FULLMUTEX;
    switch (mode) {
    case Mode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
    case Mode::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case Mode::Create: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(utf8Path.c_str(), &db, flags, nullptr);
    // sqlite3_open_v2 can hand back a handle even on failure, and that handle must still be
    // closed. A null handle means allocation failed, hence "out of memory".
    if (rc != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        if (db) sqlite3_close_v2(db);
        throw SqliteError(rc, message + ": " + utf8Path);
    }
    db_ = db;
    // With this timeout, lock contention is retried for up to 60 s before SQLITE_BUSY reaches the
    // caller.
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

void Database::Close() {
    if (!db_) return;
    // sqlite3_close returns SQLITE_BUSY while statements are unfinalised. db_ is cleared either
    // way, so a second call stops at the null check.
    const int rc = sqlite3_close(db_);
    if (rc != SQLITE_OK) {
        // Statements still open: let SQLite finish closing once they are finalised.
        sqlite3_close_v2(db_);
    }
    db_ = nullptr;
}

void Database::Fail(int code) const { throw SqliteError(code, db_ ? sqlite3_errmsg(db_) : "database not open"); }

// sqlite3_exec runs each statement of the text in turn and stops at the first error. Its error
// string belongs to SQLite and must go back through sqlite3_free, which accepts null.
void Database::Execute(const std::string& sql) {
    if (!db_) throw SqliteError(kWrapperError, "database not open");
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw SqliteError(rc, message);
    }
}

Statement Database::Prepare(std::string_view sql) {
    if (!db_) throw SqliteError(kWrapperError, "database not open");
    return Statement(db_, sql);
}

// The result is 0 both for a row holding 0 and for no row at all, so the two cases cannot be told
// apart.
int64_t Database::QueryInt(std::string_view sql) {
    Statement statement = Prepare(sql);
    return statement.Step() ? statement.Int(0) : 0;
}

// count(*) always yields one row, so Step is true whenever the query runs.
bool Database::TableExists(std::string_view name) {
    Statement statement = Prepare("select count(*) from sqlite_master where type='table' and name=?;");
    statement.Bind(1, name);
    return statement.Step() && statement.Int(0) > 0;
}

int64_t Database::LastInsertRowId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

// ---- Statement ----

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    // The byte length is passed, so the view needs no terminating NUL.
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        stmt_ = nullptr;
        Fail(rc);
    }
    // Text made only of whitespace or comments prepares with SQLITE_OK but yields no statement.
    if (!stmt_) throw SqliteError(kWrapperError, "empty statement");
}

Statement::~Statement() { Finalize(); }

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        Finalize();
        db_ = other.db_;
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

void Statement::Fail(int code) const { throw SqliteError(code, db_ ? sqlite3_errmsg(db_) : "no statement"); }

Statement& Statement::Bind(int index, int64_t value) {
    if (const int rc = sqlite3_bind_int64(stmt_, index, value); rc != SQLITE_OK) Fail(rc);
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the view may go out of scope after
    // Bind returns.
    const int rc = sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) Fail(rc);
    return *this;
}

Statement& Statement::Bind(int index, const std::optional<std::string>& textOrNull) {
    return textOrNull ? Bind(index, std::string_view(*textOrNull)) : BindNull(index);
}

Statement& Statement::BindNull(int index) {
    if (const int rc = sqlite3_bind_null(stmt_, index); rc != SQLITE_OK) Fail(rc);
    return *this;
}

// The name must carry its prefix character. SQLite answers 0 for an unknown name, which is never a
// valid index, so it is raised as an error.
int Statement::ParameterIndex(const char* name) const {
    const int index = sqlite3_bind_parameter_index(stmt_, name);
    if (index == 0) throw SqliteError(kWrapperError, std::string("no parameter named ") + name);
    return index;
}

// On failure the connection's error code is read before the reset, and the statement is reset so
// it can run again. Falls back to rc when the connection reports SQLITE_OK.
bool Statement::Step() {
    if (!stmt_) throw SqliteError(kWrapperError, "statement not prepared");
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    const int code = sqlite3_errcode(db_);
    sqlite3_reset(stmt_);
    Fail(code != SQLITE_OK ? code : rc);
}

void Statement::Run() {
    // Any rows the statement produces are skipped.
    while (Step()) {}
}

void Statement::Reset() {
    if (stmt_) sqlite3_reset(stmt_);
}

void Statement::Finalize() {
    // The handle is nulled so that the destructor running after an explicit Finalize does nothing.
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = nullptr;
}

int Statement::ColumnCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

// Compares the first name.size() bytes case-insensitively, then requires the column name to end
// there. For the name "id", a column "ID" matches, but "idx" is rejected because byte 2 is 'x'.
// The first match wins.
int Statement::ColumnIndex(std::string_view name) const {
    const int count = ColumnCount();
    for (int i = 0; i < count; ++i) {
        const char* columnName = sqlite3_column_name(stmt_, i);
        if (columnName && sqlite3_strnicmp(columnName, name.data(), static_cast<int>(name.size())) == 0 &&
            columnName[name.size()] == '\0')
            return i;
    }
    return -1;
}

bool Statement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Statement::Text(int column) const {
    // The byte count is read after the text, so it is the UTF-8 length, and embedded NULs survive.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!text) return {};
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::optional<std::string> Statement::TextOrNull(int column) const {
    // The type is checked first because Text returns "" for both NULL and an empty string.
    if (IsNull(column)) return std::nullopt;
    return Text(column);
}

// ---- Transaction ----

Transaction::Transaction(Database& db) : db_(db) { db_.Execute("begin transaction;"); }

// Once Commit has succeeded, open_ is false and no rollback runs. Errors are swallowed because a
// throw from a destructor during unwinding would terminate the program.
Transaction::~Transaction() {
    if (!open_) return;
    try {
        db_.Execute("rollback transaction;");
    } catch (const SqliteError&) {
        // Nothing more can be done while unwinding; the connection is closed by its owner.
    }
}

// If the commit throws, open_ stays true, and the destructor then attempts the rollback.
void Transaction::Commit() {
    db_.Execute("commit transaction;");
    open_ = false;
}

}  // namespace booktable
