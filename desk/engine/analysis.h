#pragma once
// Reading an engine's search output: "info" lines into the entries of the analysis panel and
// the speed display, "bestmove" lines into a move and an offer.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/rules.h"

namespace desk {

// The notations of the 记谱格式 menu.
enum MoveNotation { kNotationChinese = 0, kNotationWxf = 1, kNotationIccs = 2 };

// A move's text in a notation, taken on `board` before the move ("炮二平五", "C2.5", "H2-E2").
std::string MoveTextOn(const RulesBoard& board, Move move, int notation);

// The facts of one "info" line. Keywords are found anywhere in the line (first occurrence);
// numbers are read from right after their keyword.
struct InfoFacts {
    std::optional<std::string> currmove;  // the four characters after " currmove "
    std::optional<int64_t> nps;
    std::optional<int64_t> nodes;
    int64_t time = 0;               // after " time ", 0 when absent
    std::optional<int> depth;       // held to -999..999
    std::optional<int> score;       // held to -32767..32767; "mate N" as 10000 - N / -10000 - N
    std::optional<std::string> pv;  // the text after " pv "
    bool message = false;           // " message " occurs
};
InfoFacts ParseInfoLine(std::string_view line);

// " 速度:" & thousands of nodes per second & "K", or empty; nothing when the line says nothing
// about speed (the display then keeps its text).
std::optional<std::string> SpeedTextOf(const InfoFacts& facts);

// The depth and score columns: depth right-aligned in three characters, the score in eight
// (" 12   (+35)", "  5  (-120)", "  3     (0)").
std::string DepthColumn(int depth);
std::string ScoreColumn(int score);

// What a search has reported so far, read against the position the search started from.
class SearchAnalysis {
public:
    // A new search of `board`: entries, depth and counters start afresh.
    void Start(const RulesBoard& board, int notation);
    // Reads one "info " line; true when it added an entry.
    bool AddInfoLine(std::string_view line);

    const std::vector<std::string>& Entries() const { return entries_; }
    const std::string& SpeedText() const { return speed_; }
    int SearchDepth() const { return depth_; }
    int LegalMoveCount() const { return legalCount_; }
    const RulesBoard& Board() const { return board_; }
    void Clear() {
        entries_.clear();
        speed_.clear();
    }
    // The book lines of the shown position take the place of all entries.
    void ReplaceEntries(std::vector<std::string> entries) { entries_ = std::move(entries); }

private:
    RulesBoard board_{};
    int notation_ = kNotationChinese;
    int legalCount_ = 0;
    int depth_ = 0;
    int currmoveCounter_ = 0;
    std::string speed_;
    std::vector<std::string> entries_;
};

// A "bestmove" line: the move (0 when its text is not a move) and the offer after it.
enum class EngineOffer { None = 0, Draw = 1, Resign = 2 };
struct Bestmove {
    Move move = 0;
    std::string text;  // the four characters after "bestmove "
    EngineOffer offer = EngineOffer::None;
};
Bestmove ParseBestmove(std::string_view line);
// The offer a whole bestmove line makes: " draw" or " resign" at its end.
EngineOffer OfferOf(std::string_view bestmoveLine);

}  // namespace desk
