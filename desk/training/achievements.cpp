/*
 * Keeps the player's record and the ranking boards. Masked counters are updated after each game,
 * and HumanEngineLevel turns wins and losses into an engine level. The resume position passes
 * through the text cipher with PositionCipherKey. Ranking boards go to and from their file field
 * by field through RecordWriter and RecordReader, in the same order both ways. MergePlayerScore
 * puts a score derived from the counters (PlayerRankingScore) into a downloaded board, and
 * RankingRowLook compares that board with the one read at start-up to choose each row's arrow and
 * colour.
 */
#include "achievements.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "base/files.h"
#include "base/system.h"
#include "core/gbk.h"
#include "training/fixed_record.h"
#include "training/text_cipher.h"

namespace desk {

// Worked in 64 bits so wins - losses cannot overflow. Examples: 7 - 0 gives d 7, floor 3, odd, so
// 4; 5 - 0 gives 2; 0 - 1 gives d -1, floor -1, odd, so 0; 0 - 3 gives d -3, floor -2, already
// even, so -2.
int HumanEngineLevel(std::int32_t wins, std::int32_t losses) {
    const std::int64_t d = static_cast<std::int64_t>(wins) - losses;
    std::int64_t half = d >= 0 ? d / 2 : -((-d + 1) / 2);  // floor(d / 2)
    if (d % 2 != 0 && half % 2 != 0) ++half;               // a half: to the even neighbour
    return static_cast<int>(std::clamp<std::int64_t>(half, INT_MIN, INT_MAX));
}

void CountFinishedGame(AchievementCounters& counters, Side& humanSide, GameResult result) {
    if (result == WinFor(humanSide)) counters.wins.Increment();
    else if (result == GameResult::Draw) counters.draws.Increment();
    else counters.losses.Increment();
    // The colour swaps after every finished game, whatever the result, so the next game is played
    // with the other side.
    humanSide = Opponent(humanSide);
}

std::string ResumeFen(std::string_view boardFen, int fullMoveNumber) {
    return std::string(boardFen) + " - - 0 " + std::to_string(fullMoveNumber);
}

std::string EncodeResumePosition(std::string_view fen) { return TextCipherEncode(fen, PositionCipherKey); }

std::string DecodeResumePosition(std::string_view cipher) { return TextCipherDecode(cipher, PositionCipherKey); }

std::string StartResumePosition() { return EncodeResumePosition(ResumeStartFen); }

std::string PlayerName() {
    std::string name = base::OsUserName();
    // find returns npos when there is no NUL, and substr then keeps the whole name.
    name = name.substr(0, name.find('\0'));
    return AnyToUtf8(name);
}

// ---------------------------------------------------------------------------------------------

std::string SerializeRankingFile(const RankingSet& boards) {
    // Each board is written in this order: the 11 names, the 11 scores, the 11 ranks, the fetch
    // time and the fetched flag. ParseRankingFile reads in exactly this order, so the two must
    // change together.
    RecordWriter w;
    for (const RankingBoard& b : boards) {
        for (const std::string& name : b.names) w.Text(name);
        for (std::int32_t score : b.scores) w.Int32(score);
        for (std::int32_t rank : b.ranks) w.Int32(rank);
        w.Text(b.fetchedAt);
        w.Boolean(b.fetched);
    }
    return w.Data();
}

RankingSet ParseRankingFile(std::string_view bytes) {
    RecordReader r(bytes);
    RankingSet boards;
    for (RankingBoard& b : boards) {
        for (std::string& name : b.names) name = r.Text();
        for (std::int32_t& score : b.scores) score = r.Int32();
        for (std::int32_t& rank : b.ranks) rank = r.Int32();
        b.fetchedAt = r.Text();
        b.fetched = r.Boolean();
    }
    return boards;
}

RankingSet ReadRankingFile(const std::filesystem::path& path) {
    // A file that cannot be read becomes an empty byte string, which parses to boards of empty
    // names and zeros.
    return ParseRankingFile(base::ReadWholeFile(path).value_or(std::string()));
}

bool WriteRankingFile(const std::filesystem::path& path, const RankingSet& boards, std::string* error) {
    return base::ReplaceFileContents(path, SerializeRankingFile(boards), error);
}

std::int32_t PlayerRankingScore(RankingKind kind, const AchievementCounters& counters) {
    switch (kind) {
    case RankingKind::LevelChallenge: return counters.challengePosition.Value();
    case RankingKind::HumanVsComputer:
        // Summed as unsigned so that a large total wraps instead of overflowing; the score is the
        // count of all games played.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(counters.wins.Value()) +
                                         static_cast<std::uint32_t>(counters.losses.Value()) +
                                         static_cast<std::uint32_t>(counters.draws.Value()));
    case RankingKind::StepByStep: return counters.stepLevelsUnlocked.Value();
    }
    // Reached only for a value outside the three named kinds.
    return 0;
}

std::string RankingLookupName(std::string_view playerName) {
    if (playerName == "鹤溪9") return "鹤溪";
    return std::string(playerName);
}

bool MergePlayerScore(RankingBoard& board, std::string_view playerName, std::int32_t score) {
    const std::string name = RankingLookupName(playerName);
    int row = 0;
    while (row < kRankingRows && board.names[static_cast<std::size_t>(row)] != name) ++row;
    if (row == kRankingRows) return false;

    bool changed = board.scores[static_cast<std::size_t>(row)] != score;
    board.scores[static_cast<std::size_t>(row)] = score;
    // Only the player's row moves; rows of other players keep the order the service gave them,
    // also where their scores are equal.
    for (auto r = static_cast<std::size_t>(row); r > 0 && board.scores[r] >= board.scores[r - 1]; --r) {
        // Ranks are not swapped, so they stay with row positions. Example: with scores 50, 40, 30
        // and the player at row 2 now scoring 40, the player moves to row 1 (40 equals 40) and
        // stops below 50.
        std::swap(board.names[r], board.names[r - 1]);
        std::swap(board.scores[r], board.scores[r - 1]);
        changed = true;
    }
    return changed;
}

RankingRowStyle RankingRowLook(const RankingBoard& current, const RankingBoard& previous, int row,
                               std::string_view playerName) {
    RankingRowStyle look;
    // A row outside the board gets the default look: no arrow, black.
    if (row < 0 || row >= kRankingRows) return look;
    const auto j = static_cast<std::size_t>(row);
    const std::string& name = current.names[j];
    // The blue test below runs last, so a changed score overrides this colour.
    if (name == RankingLookupName(playerName)) look.colour = RankingRowColour::DarkRed;

    // When the name is at the same row as before, no arrow is set and only the score is compared.
    std::size_t p = j;
    if (previous.names[j] != name) {
        p = 0;
        while (p < previous.names.size() && previous.names[p] != name) ++p;
        if (p == previous.names.size()) return look;  // new on the board: no arrow
        // A name now at a larger row index than before has moved down: previous row 2 and current
        // row 5 give "↓".
        look.arrow = p < j ? "↓" : "↑";
    }
    if (previous.scores[p] != current.scores[j]) look.colour = RankingRowColour::Blue;
    return look;
}

}  // namespace desk
