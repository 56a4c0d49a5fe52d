#pragma once
// The endgame collection (主功能：残局大全): the category list, the record list filled by a category
// or a search, and opening a problem of the endgame database with its solution as the game
// record, to be replayed, analysed and edited like any record. The challenge modes' hint opens
// its problem the same way. The panel is the window's; everything it does goes through here.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "training/endgame_db.h"

namespace desk {

class GameSession;
class OpeningClassifier;
class Screen;

// One line of the record list: a source entry and the row it belongs to.
struct CollectionItem {
    std::string text;
    std::int32_t id = 0;
    bool operator==(const CollectionItem&) const = default;
};

class EndgameCollection {
public:
    EndgameCollection(GameSession& session, Screen& screen, std::filesystem::path databaseFile,
                      OpeningClassifier* classifier = nullptr);

    // The date and time written into an opened problem's record ("日期=").
    std::function<std::string()> now;
    // Asked before an opened problem replaces an edited record; true means stop. Without it the
    // record is replaced.
    std::function<bool()> confirmDiscard;

    // The category words (read from the database the first time, then kept). Empty with
    // LastError() set when the database cannot be read.
    const std::vector<std::string>& Categories();

    // The record list of a category: every source entry that contains the word.
    std::vector<CollectionItem> CategoryItems(std::string_view category);
    // The record list of a search: for a FEN (its placement and side to move) every source entry
    // of the rows that hold that position, then the source entries that contain the text.
    std::vector<CollectionItem> Search(std::string_view text);
    // The caption of the record list after a category click or a search with n items.
    static std::string CategoryCaption(std::size_t n);
    static std::string SearchCaption(std::size_t n);

    // Opens a row: the record becomes its position and solution, with `event` as its title.
    // Returns the text for the source box ("棋局出处：" and one entry a line) when the row has
    // more than one source entry, else empty. False in `opened` when nothing was loaded.
    struct Opened {
        bool opened = false;
        std::string sourceBox;
        std::string fen;  // the decoded position (the hint puts it in the search box)
    };
    Opened Open(std::int32_t id, std::string_view event);

    // The record text of a problem in the program's own format, as a supplied text (it begins
    // with CR LF).
    static std::string RecordText(std::string_view event, std::string_view date, const EndgameProblem& problem);
    // "棋局出处：" CR LF and the entries of a source text one a line.
    static std::string SourceBoxText(std::string_view source);

    // Empty when the last database operation succeeded, else what went wrong in the words the
    // panel shows.
    const std::string& LastError() const { return lastError_; }
    const std::filesystem::path& databaseFile() const { return file_; }

private:
    void NoteError(const EndgameDatabase& db);

    GameSession& session_;
    Screen& screen_;
    std::filesystem::path file_;
    OpeningClassifier* classifier_;
    std::vector<std::string> categories_;
    std::string lastError_;
};

}  // namespace desk
