/*
 * Maps engine strength levels to thinking allowances and display texts, gives the levels each play
 * mode presets, and holds the level dialog's model. Levels 0..49 read their milliseconds from a
 * table, 50..99 follow a linear formula, and 100 and up search to a depth instead. In the dialog
 * model, SetSlider clamps the value and runs Update, which derives the selected grade option,
 * rewrites that option's caption and the time label, and uses `updating_` to keep calls made
 * meanwhile from starting another update. ClickOption reads the step back out of an option's
 * caption.
 */
#include "engine/levels.h"

#include <algorithm>
#include <cstdlib>

#include "engine/text.h"

namespace desk {
namespace {

// Milliseconds per level 0..49, ten levels per row. Level 38 really allows more than 39.
constexpr std::array<int, 50> kLevelMs = {
    1,     2,     4,     8,     15,    30,    50,    70,    100,    130,    160,    200,   250,
    310,   380,   460,   550,   650,   760,   880,   1000,  1200,   1400,   1600,   1900,  2300,
    2800,  3400,  4100,  4900,  5800,  6800,  7900,  9100,  10400,  12000,  15000,  19000, 34000,
    30000, 38000, 45000, 53000, 62000, 72000, 84000, 97000, 102000, 130000, 200000,
};

// Milliseconds as seconds with no trailing zeros: 1900 -> "1.9", 12000 -> "12", 1250 -> "1.25".
std::string Seconds(int64_t ms) {
    // Whole seconds first; the remainder becomes the fraction.
    std::string text = std::to_string(ms / 1000);
    int64_t frac = ms % 1000;
    if (frac != 0) {
        // Adding 1000 and dropping the leading '1' pads the fraction to three digits: 1050 ms
        // gives frac 50, "1050" becomes "050", trimming gives "05", so the result is "1.05".
        std::string digits = std::to_string(1000 + frac).substr(1);
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
        text += "." + digits;
    }
    return text;
}

std::string TwoDigits(int64_t n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

}  // namespace

Allowance ThinkingAllowance(int level) {
    Allowance a;
    if (level >= kFirstDepthLevel) {
        a.byDepth = true;
        // Level 100 searches one ply and level 129 searches thirty.
        a.depth = level - 99;
        return a;
    }
    level = std::max(level, 0);
    // Above the table the time grows by 20 seconds a level: level 50 gets 1000000 - 780000 =
    // 220000 ms, and level 99 gets 1200000 ms.
    a.ms = level < 50 ? kLevelMs[static_cast<size_t>(level)] : level * 20000 - 780000;
    return a;
}

std::string AllowanceText(int64_t ms) {
    if (ms <= 999) return std::to_string(ms) + "毫秒";
    if (ms <= 59999) return Seconds(ms) + "秒";
    // Whole minutes, then the remaining seconds: 102000 ms gives 1 minute and 42000 ms, shown as
    // "1分42秒".
    return std::to_string(ms / 60000) + "分" + Seconds(ms % 60000) + "秒";
}

std::string LevelName(int level) {
    if (level == kHumanLevel) return "==人类智慧==";
    // Depth levels are named by plies: level 100 becomes "思考步数1步".
    if (level >= kFirstDepthLevel || level < kHumanLevel) return "思考步数" + std::to_string(level - 99) + "步";
    static const char* const kGrades[] = {"初学棋手", "业余棋手", "专业棋手", "象棋大师", "特级大师"};
    // Levels 50..99 continue the top grade past step 9: 50 is "特级大师10段" and 99 is "特级大师59段".
    if (level >= 50) return std::string("特级大师") + std::to_string(level - 40) + "段";
    // Only levels 0..49 reach here. The grade comes from the tens digit and the step from the
    // units digit, zero-padded: level 25 becomes "专业棋手05段".
    return std::string(kGrades[level / 10]) + "0" + std::to_string(level % 10) + "段";
}

std::string FormatClock(int64_t ms, bool withTenths) {
    ms = std::max<int64_t>(ms, 0);
    const int64_t s = ms / 1000;
    const int64_t hours = s / 3600;
    const int64_t minutes = (s - hours * 3600) / 60;
    const int64_t seconds = s % 60;
    std::string text = TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(seconds);
    if (withTenths) {
        const std::string digits = std::to_string(ms);
        text += ".";
        // The third digit from the end of the millisecond count is the tenths digit: 12345 ms
        // shows ".3". Below 100 ms there is no such digit, so '0' is shown.
        text += digits.size() >= 3 ? digits[digits.size() - 3] : '0';
    }
    return text;
}

const std::array<const char*, kMoveDelayItems> kMoveDelayCaptions = {
    "无延迟",     "延迟 0.1秒", "延迟 0.25秒", "延迟 0.5秒", "延迟 1.0秒",
    "延迟 1.5秒", "延迟 2.0秒", "延迟 2.5秒",  "延迟 3.0秒", "延迟 3.5秒",
};

// Zero and negative stored values fall back to the 1500 ms default.
int SettledMoveDelay(int storedMs) { return storedMs < 1 ? kDefaultMoveDelayMs : storedMs; }

PlayModeLevels LevelsForPlayMode(PlayMode playMode) {
    // The fields are main level, secondary level, free sides and analysis panel.
    // Human-versus-computer mode, and any mode not listed, keeps both levels as they are.
    switch (playMode) {
    case PlayMode::HumanVsComputer: return {kKeepLevel, kKeepLevel, false, false};
    case PlayMode::StepByStep:
    case PlayMode::LevelChallenge: return {32, 32, false, false};
    case PlayMode::RecordEditing: return {29, 29, true, false};
    case PlayMode::EndgameCollection: return {36, 36, true, false};
    case PlayMode::EngineDebugging: return {36, 36, true, true};
    default: return {kKeepLevel, kKeepLevel, false, false};
    }
}

bool LevelDialogAllowed(PlayMode playMode) { return IsFreeMode(playMode); }

int GradeOptionOf(int level) {
    // Levels 40..99 all fall under the top grade option, so level 55 selects option 4.
    if (level >= kFirstDepthLevel) return 5;
    if (level >= 40) return 4;
    return std::max(level, 0) / 10;
}

LevelDialogModel::LevelDialogModel(int mainLevel)
    : captions_{"初学棋手0段", "业余棋手0段", "专业棋手0段", "象棋大师0段", "特级大师0段", "思考步数1步"} {
    slider_ = -1;  // so that the first value always updates the labels
    SetSlider(mainLevel);
}

void LevelDialogModel::SetSlider(int value) {
    value = std::clamp(value, kMinLevel, kMaxLevel);
    // A call made while Update is running only records the value and does not start a second
    // update.
    if (updating_) {
        slider_ = value;
        return;
    }
    slider_ = value;
    Update();
}

void LevelDialogModel::ClickOption(int option) {
    if (option < 0 || option > 4 || updating_) return;
    // The caption reads like "业余棋手05段": its step starts at the fifth character.
    const std::string& caption = captions_[static_cast<size_t>(option)];
    // Every grade name has four characters, so one byte length serves all five captions.
    const size_t gradeBytes = std::string("业余棋手").size();
    // With the caption "特级大师15段", the text after the grade name is "15段". A step of 15 moves the
    // slider to 4 * 10 + 15 = 55.
    const int64_t step = caption.size() > gradeBytes ? LeadingNumber(caption.substr(gradeBytes)) : 0;
    // Steps outside 0..129 are ignored. SetSlider still clamps the sum.
    if (step < 0 || step > kMaxLevel) return;
    SetSlider(option * 10 + static_cast<int>(step));
}

void LevelDialogModel::Update() {
    updating_ = true;
    selected_ = GradeOptionOf(slider_);
    // Only the selected option's caption changes, so each option keeps the last step shown for it,
    // and ClickOption later reads that step back.
    captions_[static_cast<size_t>(selected_)] = LevelName(slider_);
    const Allowance a = ThinkingAllowance(slider_);
    timeLabel_ = a.byDepth ? "...不限思考时间" : "思考时间:" + AllowanceText(a.ms);
    updating_ = false;
}

}  // namespace desk
