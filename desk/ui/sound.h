#pragma once
// Sound cues: a cue name becomes a WAV file of the sound folder 音效 (common cues) or of the
// chosen sound set below it, and is played asynchronously; a new cue cuts off the one still
// playing. Without Qt Multimedia or without an audio device every cue is silent; nothing here
// ever fails.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace desk::ui {

inline constexpr std::string_view kSoundFolderName = "音效";

// 查找文件夹: `remembered` when it is not empty and folder/remembered exists; otherwise the
// first sub-folder of the folder in listing order, or "" when there is none.
std::string 查找文件夹(const std::filesystem::path& folder, const std::string& remembered);

class SoundPlayer {
public:
    explicit SoundPlayer(std::filesystem::path programDir);
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    bool soundOn = true;
    std::string soundSet;  // sub-folder of the sound folder

    std::filesystem::path SoundFolder() const { return programDir_ / std::string(kSoundFolderName); }
    // The file of a cue: sound folder/name.WAV when common, else sound folder/set/name.WAV.
    std::filesystem::path CuePath(std::string_view name, bool common) const;
    // PlayCue: nothing while sound is off; a missing file is silent.
    void PlayCue(std::string_view name, bool common);
    // The file most recently handed to the player (empty before the first cue); for tests and
    // for a player that has no audio output.
    const std::filesystem::path& lastCue() const { return lastCue_; }
    // True when cues reach an audio device.
    bool audible() const;

private:
    struct Output;
    std::filesystem::path programDir_;
    std::filesystem::path lastCue_;
    std::unique_ptr<Output> output_;
};

}  // namespace desk::ui
