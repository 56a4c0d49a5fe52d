#pragma once
// The fixed tables and the arithmetic of the two challenge modes: the step-by-step ladder
// (StepLevelList), the roster of the 18 generals of the level challenge with their opponent labels
// and biographies (GeneralRoster), a general's problems (ChallengeProblemList) and the challenge
// position, (general - 1) * 10000 + (problem - 1), that the achievement counters keep.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace desk {

class EndgameDatabase;

// ---------------------------------------------------------------------------------------------
// The roster

inline constexpr int kGenerals = 18;
// The database section of the level challenge: every problem of a general has a source entry
// that begins with this text followed by the general's opponent label.
inline constexpr std::string_view ChallengeSectionPrefix = "象棋路边摊:";

struct GeneralRow {
    std::string_view name;           // 袁崇焕
    std::string_view opponentLabel;  // 健身房教练(难度低)
    std::string_view biography;      // one paragraph, shown in the panel's text box
    // The part of the label in brackets: 难度低, 难度中 or 难度高.
    std::string_view Difficulty() const;
};

extern const std::array<GeneralRow, kGenerals> GeneralRoster;

// Row `general` (1..18) of the roster; null for any other number.
const GeneralRow* GeneralOf(int general);
// The text the problems of a general are searched for: the section prefix and the opponent
// label; the prefix alone for a number outside the roster.
std::string ChallengeSectionText(int general);

// ---------------------------------------------------------------------------------------------
// The challenge position

inline constexpr std::int32_t kProblemsPerGeneralSlot = 10000;

// A position as kept by the counters. A negative value (a damaged settings file) reads as 0.
int ChallengeGeneral(std::int32_t position);  // Int(position / 10000) + 1
int ChallengeProblem(std::int32_t position);  // (position mod 10000) + 1
std::int32_t ChallengePosition(int general, int problem);

// Where a passed problem leads: the next problem of the same general, else problem 1 of the next
// general, and after the last problem of the last general back to problem 1 of general 18.
struct ChallengeAdvance {
    std::int32_t next = 0;
    bool generalChanged = false;  // the next general's problems are to be read
    bool allPassed = false;       // the last problem of the last general was passed
};
ChallengeAdvance AdvanceAfterPass(std::int32_t position, int problemCount);

// ---------------------------------------------------------------------------------------------
// The step-by-step ladder and a general's problems

// A list of problem ids numbered from 1, as the database gave them (shortest solution first).
class NumberedIds {
public:
    NumberedIds() = default;
    explicit NumberedIds(std::vector<std::int32_t> ids) : ids_(std::move(ids)) {}
    int Count() const { return static_cast<int>(ids_.size()); }
    bool Empty() const { return ids_.empty(); }
    // The id of number n (1..Count()); 0 for any other number.
    std::int32_t IdOf(int n) const;
    const std::vector<std::int32_t>& ids() const { return ids_; }

protected:
    std::vector<std::int32_t> ids_;
};

// The levels of step by step: the red-wins problems of 1 to 50 plies, shortest first. Read the
// first time step by step is entered in a run and kept (a failed read is tried again next time).
class StepLevelList : public NumberedIds {
public:
    using NumberedIds::NumberedIds;
    // Reads the list when it is empty; true when it holds levels afterwards.
    bool EnsureRead(EndgameDatabase& db);
};

// The problems of one general, shortest first; replaced whenever the general is read.
class ChallengeProblemList : public NumberedIds {
public:
    using NumberedIds::NumberedIds;
    void Read(EndgameDatabase& db, int general);
};

// The solve length shown for a solution of `plies` plies: Int(plies / 2) + 1 and "步解棋".
std::string SolveLengthText(std::int32_t plies);

}  // namespace desk
