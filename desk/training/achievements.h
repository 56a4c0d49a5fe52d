#pragma once
// The player's achievements (counters kept masked), the saved position of the
// human-versus-computer game, the player's name, and the ranking boards with their file.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/game_result.h"

namespace desk {

// ---------------------------------------------------------------------------------------------
// Achievement counters

// Every counter is held, in memory and in the settings file, XOR-ed with this value. It is the
// same for all counters and all installations and must never change: a settings file written
// with one mask reads as nonsense with another. The high bit is clear, so widening it to 32 bits
// gives the same value whether it is taken as signed or unsigned.
inline constexpr std::int32_t CounterMask = 0x2D6B;

// One counter, stored masked. There is no way to hold the plain value in it.
class MaskedCounter {
public:
    MaskedCounter() = default;  // a value of 0
    static MaskedCounter FromStored(std::int32_t stored) {
        MaskedCounter c;
        c.stored_ = stored;
        return c;
    }
    std::int32_t Value() const { return stored_ ^ CounterMask; }
    void Set(std::int32_t value) { stored_ = value ^ CounterMask; }
    void Increment() { Set(static_cast<std::int32_t>(static_cast<std::uint32_t>(Value()) + 1u)); }
    // The word as it is kept and written to the file.
    std::int32_t Stored() const { return stored_; }
    bool operator==(const MaskedCounter&) const = default;

private:
    std::int32_t stored_ = CounterMask;
};

struct AchievementCounters {
    MaskedCounter wins;                // human-versus-computer games won by the player
    MaskedCounter losses;              // ... lost
    MaskedCounter draws;               // ... drawn
    MaskedCounter stepLevelsUnlocked;  // highest step-by-step level the player may choose
    // Level-challenge progress: (general - 1) * 10000 + (problem - 1), both counted from 1.
    MaskedCounter challengePosition;
    bool operator==(const AchievementCounters&) const = default;
};

// The engine level that follows the player's record: (wins - losses) / 2, halves rounded to the
// even neighbour. Not clamped: the engine options take the tier of this value, the level used
// for the engine is it raised to 0.
int HumanEngineLevel(std::int32_t wins, std::int32_t losses);

// Counts a finished human-versus-computer game for the player of `humanSide`: a win, a draw, or
// otherwise a loss; then the player takes the other colour.
void CountFinishedGame(AchievementCounters& counters, Side& humanSide, GameResult result);

// ---------------------------------------------------------------------------------------------
// The saved position of the human-versus-computer game

inline constexpr std::string_view ResumeStartFen =
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

// The FEN stored after a move: the board FEN (placement and side to move), " - - 0 " and the
// full-move number.
std::string ResumeFen(std::string_view boardFen, int fullMoveNumber);
std::string EncodeResumePosition(std::string_view fen);
std::string DecodeResumePosition(std::string_view cipher);
// The cipher text of the standard start position, the value on a first run.
std::string StartResumePosition();

// The player's name on a first run: the name of the user running the program (base::OsUserName),
// up to its first NUL character; empty when none is known.
std::string PlayerName();

// ---------------------------------------------------------------------------------------------
// Rankings

enum class RankingKind { LevelChallenge = 0, HumanVsComputer = 1, StepByStep = 2 };
inline constexpr int kRankingKinds = 3;
inline constexpr int kRankingRows = 11;
inline constexpr std::string_view RankingFileName = "鹤溪象棋.排名";

// One downloaded ranking; row 0 is the best.
struct RankingBoard {
    std::array<std::string, kRankingRows> names;  // UTF-8 in memory, GBK in the file
    std::array<std::int32_t, kRankingRows> scores{};
    std::array<std::int32_t, kRankingRows> ranks{};  // rank numbers as the service gave them
    std::string fetchedAt;                           // local date-time text of the download; empty: never fetched
    bool fetched = false;                            // false while a request is out, true when a ranking arrived
    bool operator==(const RankingBoard&) const = default;
};

// The three boards in RankingKind order.
using RankingSet = std::array<RankingBoard, kRankingKinds>;

// The ranking file is the three boards field after field. A short or damaged file gives what
// could be read; the fields after the damage are empty or zero.
std::string SerializeRankingFile(const RankingSet& boards);
RankingSet ParseRankingFile(std::string_view bytes);
RankingSet ReadRankingFile(const std::filesystem::path& path);  // missing file: all empty
bool WriteRankingFile(const std::filesystem::path& path, const RankingSet& boards, std::string* error = nullptr);

// The player's score on a board of each kind.
std::int32_t PlayerRankingScore(RankingKind kind, const AchievementCounters& counters);

// The name under which the player is looked up in a ranking ("鹤溪9" is listed as "鹤溪").
std::string RankingLookupName(std::string_view playerName);

// Puts the player's current score into a board: the first row with the player's name takes the
// score and moves up past every row whose score it equals or beats; ranks stay with their rows.
// A player not on the board is not added. True when the board changed, so the file is due to be
// rewritten.
bool MergePlayerScore(RankingBoard& board, std::string_view playerName, std::int32_t score);

// How a row is drawn: its movement against the board read at start-up, and its colour.
enum class RankingRowColour { Black, DarkRed /* the player's row */, Blue /* score changed */ };
struct RankingRowStyle {
    std::string arrow;  // "", "↑" (moved up since start-up) or "↓"
    RankingRowColour colour = RankingRowColour::Black;
};
RankingRowStyle RankingRowLook(const RankingBoard& current, const RankingBoard& previous, int row,
                               std::string_view playerName);

}  // namespace desk
