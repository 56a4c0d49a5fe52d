#pragma once
// PlayMode: the main function in use. The values are the order of the 功能区 menu, the start
// page tiles and the function buttons; None until the first choice.

namespace desk {

enum class PlayMode {
    None = -1,
    HumanVsComputer = 0,    // 人机大战
    StepByStep = 1,         // 循序渐进
    LevelChallenge = 2,     // 过关斩将
    RecordEditing = 3,      // 棋谱编辑
    EndgameCollection = 4,  // 残局大全
    EngineDebugging = 5,    // 调试引擎
};

inline constexpr int kPlayModes = 6;

// The main function of menu item, tile or button index 0..5; None for any other index.
constexpr PlayMode PlayModeOfIndex(int index) {
    return index >= 0 && index < kPlayModes ? static_cast<PlayMode>(index) : PlayMode::None;
}
// The menu item, tile or button index 0..5 of a main function; -1 for None.
constexpr int PlayModeIndex(PlayMode mode) { return static_cast<int>(mode); }

// The three main functions whose games count for achievements and rankings: the computer's
// sides, its levels and its thinking are not the player's to change.
constexpr bool IsRankedMode(PlayMode mode) {
    return mode == PlayMode::HumanVsComputer || mode == PlayMode::StepByStep || mode == PlayMode::LevelChallenge;
}
// Record editing, the endgame collection and engine debugging: the record and the engines are
// the player's to command.
constexpr bool IsFreeMode(PlayMode mode) {
    return mode == PlayMode::RecordEditing || mode == PlayMode::EndgameCollection || mode == PlayMode::EngineDebugging;
}

}  // namespace desk
