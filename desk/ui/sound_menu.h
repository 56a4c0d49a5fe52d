#pragma once
// The sound part of the 常规选项 menu: the list 音效选则 (first item "无音效", then one item per
// sound set, that is per sub-folder of the sound folder), the option 开启音效 and the option
// 走棋时语音读出着法. Plain data and functions, no widgets: MainMenu shows this model and the
// handlers below change it together with the three settings they touch.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace desk::ui {

inline constexpr const char* kNoSoundCaption = "无音效";

struct SoundMenuItem {
    std::string caption;  // the folder name in upper case ("无音效" for item 0)
    std::string folder;   // the folder name as it is on disk (empty for item 0)
    bool enabled = true;
    bool checked = false;
};

// The list 音效选则. Item 0 is always "无音效".
struct SoundMenu {
    std::vector<SoundMenuItem> items{{kNoSoundCaption, "", true, false}};
    bool Filled() const { return items.size() > 1; }
};

// The settings the sound items change, bound to wherever they are kept (the settings record).
struct SoundOptions {
    bool& soundOn;          // 开启音效
    std::string& soundSet;  // the chosen sub-folder of the sound folder
    bool& readMovesAloud;   // 走棋时语音读出着法
};

// Plays a cue: common cues come from the sound folder, the others from the chosen set. It is
// called after the options above hold their new values, and only while sound is on.
using PlayCueFunction = std::function<void(std::string_view name, bool common)>;

// The sub-folders of a folder, sorted by name ("." and ".." never appear); empty when the
// folder cannot be read.
std::vector<std::string> SoundSetFolders(const std::filesystem::path& soundFolder);

// Runs before the menu pops up. While the list holds only "无音效" it is filled with one item per
// sound set, captioned in upper case, and the item whose caption equals soundSet exactly is
// checked (so a set remembered in lower case shows no check mark, though its cues still play).
// Once the list is filled, "无音效" is enabled exactly while sound is on.
void 加载音效菜单(SoundMenu& menu, const std::filesystem::path& soundFolder, bool soundOn, const std::string& soundSet);

// 开启音效: toggles sound; turning it on plays the common cue "启动".
void ToggleSoundOn(SoundOptions& options, const PlayCueFunction& playCue);

// A set item (index >= 1) of 音效选则: only that item checked, sound on, the set chosen, and its
// cue "开始" played. Index 0 is "无音效": only it checked and sound off. An index past the list
// does nothing. Returns whether anything changed.
bool ChooseSoundItem(SoundMenu& menu, std::size_t index, SoundOptions& options, const PlayCueFunction& playCue);

// 走棋时语音读出着法: toggles reading moves aloud.
void ToggleReadMovesAloud(SoundOptions& options);

}  // namespace desk::ui
