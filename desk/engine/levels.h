#pragma once
// Engine strength levels (0..129): thinking allowance, grade names, the level dialog's model,
// the levels each main function sets, and the time texts shown with them.
#include <array>
#include <cstdint>
#include <string>

#include "engine/play_mode.h"

namespace desk {

inline constexpr int kMinLevel = 0;
inline constexpr int kMaxLevel = 129;
inline constexpr int kFirstDepthLevel = 100;  // levels 100..129 search to depth level - 99
inline constexpr int kHumanLevel = -1;        // a side no engine plays

// How long (or how deep) an engine may think at a level.
struct Allowance {
    bool byDepth = false;  // true: no time limit, search to `depth`
    int ms = 0;            // milliseconds when !byDepth
    int depth = 0;         // plies when byDepth
};
// Levels below 0 are treated as level 0; levels of 100 and more search to a depth.
Allowance ThinkingAllowance(int level);
// "130毫秒", "1.9秒", "12秒", "1分42秒".
std::string AllowanceText(int64_t ms);

// "初学棋手05段", "特级大师15段", "思考步数1步", "==人类智慧==" for -1.
std::string LevelName(int level);

// "hh:nn:ss", with tenths ".d" appended when asked.
std::string FormatClock(int64_t ms, bool withTenths);

// The menu 引擎走子延迟: ten items, 0 = "无延迟".
inline constexpr int kMoveDelayItems = 10;
inline constexpr int kDefaultMoveDelayMs = 1500;
extern const std::array<const char*, kMoveDelayItems> kMoveDelayCaptions;
// The item of each delay: EngineDelayMenuItem and EngineDelayOfMenuItem (settings_record.h).
// A stored value below 1 is taken as 1500.
int SettledMoveDelay(int storedMs);

// The levels and engine effects of entering each main function.
struct PlayModeLevels {
    int mainLevel;       // kKeepLevel: left to the caller (human-versus-computer)
    int secondaryLevel;  // kKeepLevel: unchanged
    bool freeSides;      // no engine plays any colour; sides recomputed; hash/threads sent
    bool showAnalysisPanel;
};
inline constexpr int kKeepLevel = -2;
PlayModeLevels LevelsForPlayMode(PlayMode playMode);

// The level dialog (引擎水平设置) without its widgets: slider, the six grade options and their
// captions, the time label, the two check boxes.
inline constexpr const char* kLevelDialogRefused = "抱歉，现在你不能设置引擎的棋力水平";
bool LevelDialogAllowed(PlayMode playMode);  // record editing, endgame collection, engine debugging

class LevelDialogModel {
public:
    static constexpr int kOptions = 6;
    explicit LevelDialogModel(int mainLevel);

    int Slider() const { return slider_; }
    int SelectedOption() const { return selected_; }
    const std::string& Caption(int option) const { return captions_.at(static_cast<size_t>(option)); }
    const std::string& TimeLabel() const { return timeLabel_; }

    // The slider moved (also while dragged). Values outside 0..129 are held at the ends.
    void SetSlider(int value);
    // Grade option 0..4 was clicked: the slider goes to that grade and the step its caption
    // shows. The sixth option (depth) has no click action.
    void ClickOption(int option);

    bool setMain = true;
    bool setSecondary = true;

private:
    void Update();
    int slider_ = 0;
    int selected_ = 0;
    bool updating_ = false;
    std::array<std::string, kOptions> captions_;
    std::string timeLabel_;
};

// The grade option a level belongs to (0..5).
int GradeOptionOf(int level);

}  // namespace desk
