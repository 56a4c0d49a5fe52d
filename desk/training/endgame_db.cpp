#include "endgame_db.h"

#include <sqlite3.h>

#include <functional>
#include <optional>

#include "base/text.h"

namespace desk {
namespace {

// One result row; columns are looked up by name, letter case ignored.
class Row {
public:
    explicit Row(sqlite3_stmt* statement) : statement_(statement) {}
    std::optional<int> Column(std::string_view name) const {
        const int count = sqlite3_column_count(statement_);
        for (int i = 0; i < count; ++i) {
            const char* columnName = sqlite3_column_name(statement_, i);
            if (columnName && base::EqualsIgnoringAsciiCase(columnName, name)) return i;
        }
        return std::nullopt;
    }
    std::string Text(std::string_view name) const {
        const auto i = Column(name);
        if (!i) return {};
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, *i));
        if (!text) return {};
        return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, *i)));
    }
    std::int32_t Int(std::string_view name) const {
        const auto i = Column(name);
        return i ? sqlite3_column_int(statement_, *i) : 0;
    }

private:
    sqlite3_stmt* statement_;
};

using Binder = std::function<int(sqlite3_stmt*)>;

// Opens the file read-only, runs one statement, hands every row to `onRow`, closes the file.
// Returns the error text, empty on success.
std::string RunQuery(const std::filesystem::path& file, const char* sql, const Binder& bind,
                     const std::function<void(const Row&)>& onRow) {
    sqlite3* db = nullptr;
    std::string error;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        error = "cannot open " + file.string() + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return error;
    }
    sqlite3_stmt* statement = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK && bind) rc = bind(statement);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) onRow(Row(statement));
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) error = file.string() + ": " + sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return error;
}

Binder BindText(std::string text) {
    return [text = std::move(text)](sqlite3_stmt* s) {
        return sqlite3_bind_text(s, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    };
}

// A LIKE pattern that finds `text` anywhere in a column.
std::string Containing(std::string_view text) { return "%" + std::string(text) + "%"; }

std::string_view TrimBlanks(std::string_view text) { return base::Trim(text, " "); }

}  // namespace

EndgameDatabase::EndgameDatabase(std::filesystem::path file, EndgameFieldKeys keys)
    : file_(std::move(file)), keys_(std::move(keys)) {}

std::vector<std::int32_t> EndgameDatabase::StepLevelIds() {
    std::vector<std::int32_t> ids;
    lastError_ = RunQuery(file_, "select id from 提库 where 结果=1 and 步数>0 and 步数<51 order by 步数 ", nullptr,
                          [&](const Row& row) { ids.push_back(row.Int("id")); });
    if (!lastError_.empty()) ids.clear();
    return ids;
}

std::vector<std::int32_t> EndgameDatabase::GeneralProblemIds(std::string_view opponentLabel) {
    std::vector<std::int32_t> ids;
    lastError_ = RunQuery(file_, "select * from 提库 where 出处 Like ? order by 步数 ",
                          BindText(Containing("象棋路边摊:" + std::string(opponentLabel))),
                          [&](const Row& row) { ids.push_back(row.Int("id")); });
    if (!lastError_.empty()) ids.clear();
    return ids;
}

EndgameProblem EndgameDatabase::Problem(std::int32_t id) {
    EndgameProblem problem;
    lastError_ = RunQuery(
        file_, "select * from 提库 where ID=?", [id](sqlite3_stmt* s) { return sqlite3_bind_int(s, 1, id); },
        [&](const Row& row) {
            if (problem.found) return;
            problem.found = true;
            problem.fen = TextCipherDecode(row.Text("FEN"), keys_.fen);
            problem.moves = TextCipherDecode(row.Text("着法"), keys_.moves);
            problem.result = row.Int("结果");
            problem.source = row.Text("出处");
            problem.plies = row.Int("步数");
        });
    if (!lastError_.empty()) problem = EndgameProblem{};
    return problem;
}

std::vector<EndgameSearchHit> EndgameDatabase::SearchFen(std::string_view searchText) {
    std::vector<EndgameSearchHit> hits;
    lastError_ = RunQuery(file_, "select * from 提库 where  FEN Like ?",
                          BindText(Containing(FenSearchTerm(searchText, keys_.fen))),
                          [&](const Row& row) { hits.push_back({row.Int("ID"), row.Text("出处")}); });
    if (!lastError_.empty()) hits.clear();
    return hits;
}

std::vector<EndgameSearchHit> EndgameDatabase::SearchSource(std::string_view text) {
    std::vector<EndgameSearchHit> hits;
    lastError_ = RunQuery(file_, "select * from 提库 where 出处 Like ?", BindText(Containing(text)),
                          [&](const Row& row) { hits.push_back({row.Int("ID"), row.Text("出处")}); });
    if (!lastError_.empty()) hits.clear();
    return hits;
}

std::vector<std::string> EndgameDatabase::Categories() {
    std::vector<std::string> words;
    lastError_ = RunQuery(file_, "select * from 分类", nullptr,
                          [&](const Row& row) { words.push_back(row.Text("分类")); });
    if (!lastError_.empty()) words.clear();
    return words;
}

std::string FenSearchPart(std::string_view searchText) {
    std::string_view part = TrimBlanks(searchText);
    if (const auto dash = part.find('-'); dash != std::string_view::npos) part = TrimBlanks(part.substr(0, dash));
    return std::string(part);
}

std::string FenSearchTerm(std::string_view searchText, std::string_view fenKey) {
    return TextCipherEncode(FenSearchPart(searchText), fenKey);
}

}  // namespace desk
