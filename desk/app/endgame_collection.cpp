/*
 * Each call opens the endgame database afresh; only the category words are kept after their first
 * successful read. Every row's source text is split at '|' into entries, and each entry becomes
 * one item of the record list, tagged with the row's id. NoteError turns the database's last error
 * into the panel's words after each read. Open turns a row into a record text in the program's own
 * format and reads it into the session's record, putting back the previous record if the read
 * fails.
 */
#include "app/endgame_collection.h"

#include <algorithm>
#include <ctime>

#include "app/game_session.h"
#include "app/interfaces.h"
#include "base/system.h"
#include "base/text.h"
#include "records/hxc.h"

namespace desk {
namespace {

constexpr int kTipMs = 3000;
constexpr std::string_view kCrLf = "\r\n";

// Empty pieces are kept: "a||b" gives "a", "" and "b", and an empty source gives one empty entry.
std::vector<std::string> SourceEntries(std::string_view source) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t bar = source.find('|', start);
        parts.emplace_back(source.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) return parts;
        start = bar + 1;
    }
}

// The record list is kept in text order, as the panel's sorted list shows it.
void SortItems(std::vector<CollectionItem>& items) {
    // The sort is stable, so equal texts keep the order they were found in, with FEN hits ahead of
    // source hits.
    std::stable_sort(items.begin(), items.end(),
                     [](const CollectionItem& a, const CollectionItem& b) { return a.text < b.text; });
}

}  // namespace

EndgameCollection::EndgameCollection(GameSession& session, Screen& screen, std::filesystem::path databaseFile,
                                     OpeningClassifier* classifier)
    : now([] { return base::LocalTimeText(base::TimeText::DateTime); }),
      session_(session),
      screen_(screen),
      file_(std::move(databaseFile)),
      classifier_(classifier) {}

// A success clears lastError_. On a failure, a file that exists is called damaged and a missing
// one asks for a reinstall.
void EndgameCollection::NoteError(const EndgameDatabase& db) {
    if (db.LastError().empty()) {
        lastError_.clear();
        return;
    }
    std::error_code ec;
    const std::string name = file_.filename().string();
    lastError_ = std::filesystem::exists(file_, ec) ? "残局库 " + name + " 已损坏，无法读取"
                                                    : "找不到残局库 " + name + "，请重装本软件";
}

const std::vector<std::string>& EndgameCollection::Categories() {
    // An empty result, a failed read included, is not kept, so the next call reads the database
    // again.
    if (categories_.empty()) {
        EndgameDatabase db(file_);
        categories_ = db.Categories();
        NoteError(db);
    }
    return categories_;
}

std::vector<CollectionItem> EndgameCollection::CategoryItems(std::string_view category) {
    std::vector<CollectionItem> items;
    EndgameDatabase db(file_);
    // One row may give several items with the same id, one for each of its entries that contains
    // the word.
    for (const auto& hit : db.SearchSource(category))
        for (auto& part : SourceEntries(hit.source))
            if (part.find(category) != std::string::npos) items.push_back({std::move(part), hit.id});
    NoteError(db);
    SortItems(items);
    return items;
}

std::vector<CollectionItem> EndgameCollection::Search(std::string_view text) {
    std::vector<CollectionItem> items;
    const std::string term(base::Trim(text, " "));
    // An empty search would match every row twice over; it finds nothing.
    if (term.empty()) return items;
    EndgameDatabase db(file_);
    for (const auto& hit : db.SearchFen(term))
        for (auto& part : SourceEntries(hit.source)) items.push_back({std::move(part), hit.id});
    // The source search runs only when the FEN search left no error, so the error reported is the
    // first one.
    if (db.LastError().empty()) {
        for (const auto& hit : db.SearchSource(term))
            for (auto& part : SourceEntries(hit.source))
                if (part.find(term) != std::string::npos) items.push_back({std::move(part), hit.id});
    }
    NoteError(db);
    SortItems(items);
    return items;
}

std::string EndgameCollection::CategoryCaption(std::size_t n) { return "共有" + std::to_string(n) + "个棋谱"; }
std::string EndgameCollection::SearchCaption(std::size_t n) { return "搜索到" + std::to_string(n) + "个棋谱"; }

std::string EndgameCollection::SourceBoxText(std::string_view source) {
    std::string text = "棋局出处：";
    text += kCrLf;
    const auto parts = SourceEntries(source);
    // The heading already ends in CR LF, so entries are joined with CR LF and no break follows the
    // last one.
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) text += kCrLf;
        text += parts[i];
    }
    return text;
}

std::string EndgameCollection::RecordText(std::string_view event, std::string_view date, const EndgameProblem& p) {
    // Line breaks in a value would end its line early.
    auto value = [](std::string_view text) {
        std::string out;
        for (char c : text)
            if (c != '\r' && c != '\n') out += c;
        return out;
    };
    const std::string lines[] = {
        "格试=鹤溪中国象棋棋谱文件",
        "赛事=" + value(event),
        "轮次=",
        "日期=" + value(date),
        "地点=",
        "红方单位=",
        "红方选手=",
        "黑方单位=",
        "黑方选手=",
        "结果=" + std::to_string(p.result),
        "开局编号=",
        "开局=",
        "变例=",
        "记谱格式=1",
        "讲解人=",
        "制作人=",
        "FEN=" + value(p.fen),
        "棋谱=" + value(p.moves),
    };
    // The text begins with CR LF before the first line, and every line, the last included, ends
    // with one.
    std::string text(kCrLf);
    for (const auto& line : lines) {
        text += line;
        text += kCrLf;
    }
    return text;
}

EndgameCollection::Opened EndgameCollection::Open(std::int32_t id, std::string_view event) {
    Opened opened;
    EndgameDatabase db(file_);
    const EndgameProblem problem = db.Problem(id);
    NoteError(db);
    // A row that cannot be read is reported before confirmDiscard is asked, so the player is never
    // asked to discard an edit for a load that would fail.
    if (!lastError_.empty()) {
        screen_.Tip(lastError_, kTipMs, kTipBlue);
        return opened;
    }
    // When confirmDiscard answers true, the result has opened false and no source box or FEN.
    if (confirmDiscard && confirmDiscard()) return opened;
    // A source box is made only when the source holds a '|', that is, more than one entry.
    if (problem.source.find('|') != std::string::npos) opened.sourceBox = SourceBoxText(problem.source);
    opened.fen = problem.fen;

    const std::string text = RecordText(event, now ? now() : std::string(), problem);
    // The record is copied before the reset so that a failed read can put it back.
    GameRecord previous = session_.record();
    session_.quietNavigation = true;
    session_.ResetRecord(false, true);
    GameRecord& r = session_.record();
    r.startSide = Side::Red;
    r.startRound = r.roundCounter = 1;
    r.filePath.clear();
    const RecordReadStatus status = ReadHxcRecord(r, "", text, classifier_);
    // quietNavigation is cleared before the status is checked, so it is off on both the failure
    // and the success path.
    session_.quietNavigation = false;
    if (status != RecordReadStatus::Ok) {
        // Cannot happen with a text made above; the record in hand is kept all the same.
        session_.record() = std::move(previous);
        screen_.Tip("无法打开这个棋局", kTipMs, kTipBlue);
        return opened;
    }
    // The freshly read problem starts as unmodified, so it does not count as an edit.
    session_.recordModified = false;
    if (session_.hooks().refreshBook) session_.hooks().refreshBook();
    screen_.RefreshWindowTitle();
    screen_.Repaint(0);
    screen_.RepaintMoveList();
    screen_.Tip(event, kTipMs, kTipBlue);
    // The snapshot is pushed last, after the record was loaded and shown, so it holds the opened
    // problem.
    session_.PushSnapshot();
    opened.opened = true;
    return opened;
}

}  // namespace desk
