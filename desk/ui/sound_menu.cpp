#include "ui/sound_menu.h"

#include <algorithm>
#include <system_error>

#include "base/text.h"
#include "ui/geometry.h"

namespace fs = std::filesystem;

namespace desk::ui {

std::vector<std::string> SoundSetFolders(const fs::path& soundFolder) {
    std::vector<std::string> folders;
    std::error_code error;
    fs::directory_iterator it(soundFolder, error);
    if (error) return folders;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        std::error_code kindError;
        if (it->is_directory(kindError)) folders.push_back(it->path().filename().string());
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

void 加载音效菜单(SoundMenu& menu, const fs::path& soundFolder, bool soundOn, const std::string& soundSet) {
    if (menu.items.empty()) menu.items.push_back({kNoSoundCaption, "", true, false});
    if (!menu.Filled()) {
        for (const std::string& folder : SoundSetFolders(soundFolder)) {
            std::string caption = base::AsciiUpper(folder);
            const bool checked = caption == soundSet;
            menu.items.push_back({std::move(caption), folder, true, checked});
        }
    }
    // Nothing to switch off while sound is already off, so "无音效" is only offered while it is on.
    if (menu.Filled()) menu.items[0].enabled = soundOn;
}

void ToggleSoundOn(SoundOptions& options, const PlayCueFunction& playCue) {
    options.soundOn = !options.soundOn;
    if (options.soundOn && playCue) playCue("启动", true);
}

bool ChooseSoundItem(SoundMenu& menu, std::size_t index, SoundOptions& options, const PlayCueFunction& playCue) {
    if (index >= menu.items.size()) return false;
    for (SoundMenuItem& item : menu.items) item.checked = false;
    menu.items[index].checked = true;
    if (index == 0) {
        options.soundOn = false;
        return true;
    }
    options.soundOn = true;
    // The folder keeps its real name: the caption is upper case, and on a file system that
    // tells case apart only the real name finds the set's cue files.
    options.soundSet = menu.items[index].folder.empty() ? menu.items[index].caption : menu.items[index].folder;
    if (playCue) playCue("开始", false);
    return true;
}

void ToggleReadMovesAloud(SoundOptions& options) { options.readMovesAloud = !options.readMovesAloud; }

}  // namespace desk::ui
