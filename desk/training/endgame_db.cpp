/*
 * Runs each EndgameDatabase query through RunQuery. RunQuery opens the file, prepares one SQL
 * statement, binds its parameter through a Binder and hands each result row, wrapped in Row, to a
 * callback that collects it. Each public method stores RunQuery's error text in lastError_ and,
 * when that text is not empty, throws away the rows collected, so the caller gets either a full
 * result or an empty one. Enciphered columns are deciphered with the keys given at construction. A
 * FEN search enciphers its term with the same FEN key so it can be compared with the stored text.
 */
#include "endgame_db.h"

#include <functional>
#include <optional>

#include "base/text.h"
#include "booktable/sqlite.h"

namespace desk {
namespace {

// One result row; columns are looked up by name, letter case ignored.
class Row {
public:
    // Holds a reference to the statement, so a Row is valid only inside the onRow call it was made
    // for.
    explicit Row(const booktable::Statement& statement) : statement_(statement) {}
    std::string Text(std::string_view name) const {
        // A negative index means the result has no such column; the field then reads as empty
        // text, and Int below gives 0.
        const int i = statement_.ColumnIndex(name);
        return i < 0 ? std::string() : statement_.Text(i);
    }
    std::int32_t Int(std::string_view name) const {
        const int i = statement_.ColumnIndex(name);
        // The low 32 bits, as SQLite's own 32-bit column read gives them.
        return i < 0 ? 0 : static_cast<std::int32_t>(statement_.Int(i));
    }

private:
    const booktable::Statement& statement_;
};

using Binder = std::function<void(booktable::Statement&)>;

// Opens the file read-only, runs one statement, hands every row to `onRow`, closes the file.
// Returns the error text, empty on success.
std::string RunQuery(const std::filesystem::path& file, const char* sql, const Binder& bind,
                     const std::function<void(const Row&)>& onRow) {
    booktable::Database db;
    try {
        // A failure to open is reported with "cannot open" before the file name. Errors from
        // prepare, bind or step carry only the file name.
        db.Open(file.string(), booktable::Database::Mode::ReadOnly);
    } catch (const booktable::SqliteError& e) {
        return "cannot open " + file.string() + ": " + e.message();
    }
    try {
        booktable::Statement statement = db.Prepare(sql);
        // A null binder is passed for statements without a ? parameter.
        if (bind) bind(statement);
        while (statement.Step()) onRow(Row(statement));
    } catch (const booktable::SqliteError& e) {
        return file.string() + ": " + e.message();
    }
    return {};
}

Binder BindText(std::string text) {
    // The lambda owns its copy of the text, so the binder stays usable after the caller's string
    // is gone; the value goes to the first ? of the statement.
    return [text = std::move(text)](booktable::Statement& s) { s.Bind(1, text); };
}

// A LIKE pattern that finds `text` anywhere in a column.
std::string Containing(std::string_view text) { return "%" + std::string(text) + "%"; }

// Only the space character is passed to base::Trim as the set to trim.
std::string_view TrimBlanks(std::string_view text) { return base::Trim(text, " "); }

}  // namespace

EndgameDatabase::EndgameDatabase(std::filesystem::path file, EndgameFieldKeys keys)
    : file_(std::move(file)), keys_(std::move(keys)) {}

std::vector<std::int32_t> EndgameDatabase::StepLevelIds() {
    std::vector<std::int32_t> ids;
    // The key is read as "id", which Row matches whatever the column's case. 结果=1 keeps the
    // red-wins rows, and the 步数 test keeps lengths 1 to 50.
    lastError_ = RunQuery(file_, "select id from 提库 where 结果=1 and 步数>0 and 步数<51 order by 步数 ", nullptr,
                          [&](const Row& row) { ids.push_back(row.Int("id")); });
    // Rows collected before a failure are dropped as well.
    if (!lastError_.empty()) ids.clear();
    return ids;
}

std::vector<std::int32_t> EndgameDatabase::GeneralProblemIds(std::string_view opponentLabel) {
    std::vector<std::int32_t> ids;
    // The bound pattern is "%象棋路边摊:" followed by the label and "%", so the label may sit anywhere
    // in the 出处 text.
    lastError_ = RunQuery(file_, "select * from 提库 where 出处 Like ? order by 步数 ",
                          BindText(Containing("象棋路边摊:" + std::string(opponentLabel))),
                          [&](const Row& row) { ids.push_back(row.Int("id")); });
    if (!lastError_.empty()) ids.clear();
    return ids;
}

EndgameProblem EndgameDatabase::Problem(std::int32_t id) {
    EndgameProblem problem;
    lastError_ = RunQuery(
        file_, "select * from 提库 where ID=?", [id](booktable::Statement& s) { s.Bind(1, std::int64_t{id}); },
        [&](const Row& row) {
            // If several rows share the id, only the first fills the problem.
            if (problem.found) return;
            problem.found = true;
            problem.fen = TextCipherDecode(row.Text("FEN"), keys_.fen);
            problem.moves = TextCipherDecode(row.Text("着法"), keys_.moves);
            problem.result = row.Int("结果");
            problem.source = row.Text("出处");
            problem.plies = row.Int("步数");
        });
    // A failure resets the problem, so found is false and every field is empty or zero.
    if (!lastError_.empty()) problem = EndgameProblem{};
    return problem;
}

std::vector<EndgameSearchHit> EndgameDatabase::SearchFen(std::string_view searchText) {
    std::vector<EndgameSearchHit> hits;
    lastError_ = RunQuery(file_, "select * from 提库 where  FEN Like ?",
                          BindText(Containing(FenSearchTerm(searchText, keys_.fen))), [&](const Row& row) {
                              hits.push_back({row.Int("ID"), row.Text("出处")});
                          });
    if (!lastError_.empty()) hits.clear();
    return hits;
}

std::vector<EndgameSearchHit> EndgameDatabase::SearchSource(std::string_view text) {
    std::vector<EndgameSearchHit> hits;
    lastError_ =
        RunQuery(file_, "select * from 提库 where 出处 Like ?", BindText(Containing(text)), [&](const Row& row) {
            hits.push_back({row.Int("ID"), row.Text("出处")});
        });
    if (!lastError_.empty()) hits.clear();
    return hits;
}

std::vector<std::string> EndgameDatabase::Categories() {
    std::vector<std::string> words;
    lastError_ =
        RunQuery(file_, "select * from 分类", nullptr, [&](const Row& row) { words.push_back(row.Text("分类")); });
    if (!lastError_.empty()) words.clear();
    return words;
}

std::string FenSearchPart(std::string_view searchText) {
    std::string_view part = TrimBlanks(searchText);
    // Cuts at the first '-': "4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1" keeps "4k4/9/9/9/9/9/9/9/9/4K4
    // w", and the second trim removes the space that stood before the dash. Text without a dash
    // keeps the whole trimmed text.
    if (const auto dash = part.find('-'); dash != std::string_view::npos) part = TrimBlanks(part.substr(0, dash));
    return std::string(part);
}

std::string FenSearchTerm(std::string_view searchText, std::string_view fenKey) {
    // Only the cut text is enciphered, so the blanks and move counters after it never reach the
    // pattern.
    return TextCipherEncode(FenSearchPart(searchText), fenKey);
}

}  // namespace desk
