#pragma once
// Read access to the endgame database "残局大全.db": table 提库 (one problem per row; FEN and
// 着法 enciphered) and table 分类 (category words). Every operation opens the file read-only, runs
// its statement with bound parameters, reads the rows and closes the file again; no connection
// stays open between operations.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "training/text_cipher.h"

namespace desk {

inline constexpr std::string_view EndgameDatabaseFileName = "残局大全.db";

// One problem, deciphered. A problem that is not in the database reads as empty texts and zeros.
struct EndgameProblem {
    bool found = false;
    std::string fen;          // the position
    std::string moves;        // the solution as a move list of a "棋谱=" line
    std::int32_t result = 0;  // 0 none, 1 red wins, 2 draw, 3 black wins
    std::string source;       // 出处: entries separated by "|"
    std::int32_t plies = 0;   // 步数
};

// A row found by a search: its key and its 出处 text.
struct EndgameSearchHit {
    std::int32_t id = 0;
    std::string source;
    bool operator==(const EndgameSearchHit&) const = default;
};

// The two field keys the database was enciphered with; they can be given for a database made
// with other keys.
struct EndgameFieldKeys {
    std::string fen{FenFieldKey};
    std::string moves{MovesFieldKey};
};

class EndgameDatabase {
public:
    explicit EndgameDatabase(std::filesystem::path file, EndgameFieldKeys keys = {});

    // Levels of the step-by-step challenge: the ids of the red-wins problems of 1 to 50 plies,
    // shortest first.
    std::vector<std::int32_t> StepLevelIds();
    // Problems of one general of the level challenge, shortest first: the rows whose 出处 contains
    // "象棋路边摊:" followed by the opponent label.
    std::vector<std::int32_t> GeneralProblemIds(std::string_view opponentLabel);
    // One problem by its id.
    EndgameProblem Problem(std::int32_t id);
    // Rows whose enciphered FEN contains the enciphered search term (see FenSearchTerm).
    std::vector<EndgameSearchHit> SearchFen(std::string_view searchText);
    // Rows whose 出处 contains the text (a name or a category word). The text is taken literally
    // except for the LIKE wildcards % and _, which keep their meaning.
    std::vector<EndgameSearchHit> SearchSource(std::string_view text);
    // The category words, in the order the table gives them.
    std::vector<std::string> Categories();

    // Empty after an operation that succeeded; otherwise what went wrong (a missing file, a
    // missing table). A failed operation returns an empty result.
    const std::string& LastError() const { return lastError_; }

private:
    std::filesystem::path file_;
    EndgameFieldKeys keys_;
    std::string lastError_;
};

// The plain part of a FEN search: the trimmed text up to its first "-", trimmed again, so a full
// FEN keeps its placement and side to move.
std::string FenSearchPart(std::string_view searchText);
// That part enciphered with the FEN key: the text the FEN column is searched for.
std::string FenSearchTerm(std::string_view searchText, std::string_view fenKey = FenFieldKey);

}  // namespace desk
