/*
 * Finds sound folders and plays WAV cues through QSoundEffect when Qt Multimedia is built in.
 * Output holds the effect and a device flag, which is probed only once, in the constructor.
 * PlayCue builds the path with CuePath and records it as lastCue_, and only then checks for a
 * device and for the file, replacing any previous effect.
 */
#include "ui/sound.h"

#include <system_error>

#include <QString>
#include <QUrl>

#ifdef CHESSDESK_HAVE_MULTIMEDIA
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#endif

namespace desk::ui {

namespace fs = std::filesystem;

// The remembered name wins only if it is a directory right now. A listing error, even part way
// through, returns an empty name instead of a partial result.
std::string 查找文件夹(const fs::path& folder, const std::string& remembered) {
    std::error_code error;
    if (!remembered.empty() && fs::is_directory(folder / fs::path(remembered), error)) return remembered;
    fs::directory_iterator it(folder, error);
    if (error) return {};
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) return {};
        std::error_code kindError;
        if (it->is_directory(kindError)) {
            return it->path().filename().string();
        }
    }
    return {};
}

struct SoundPlayer::Output {
#ifdef CHESSDESK_HAVE_MULTIMEDIA
    std::unique_ptr<QSoundEffect> effect;
    bool device = false;
#endif
};

SoundPlayer::SoundPlayer(fs::path programDir)
    : programDir_(std::move(programDir)), output_(std::make_unique<Output>()) {
#ifdef CHESSDESK_HAVE_MULTIMEDIA
    // Without an output device QSoundEffect only complains; stay silent instead.
    output_->device = !QMediaDevices::audioOutputs().isEmpty();
#endif
}

SoundPlayer::~SoundPlayer() = default;

bool SoundPlayer::audible() const {
#ifdef CHESSDESK_HAVE_MULTIMEDIA
    return output_->device;
#else
    return false;
#endif
}

fs::path SoundPlayer::CuePath(std::string_view name, bool common) const {
    // File names are UTF-8 bytes on this system.
    const fs::path file = std::string(name) + ".WAV";
    if (common) return SoundFolder() / file;
    return SoundFolder() / soundSet / file;
}

void SoundPlayer::PlayCue(std::string_view name, bool common) {
    if (!soundOn) return;
    // Recorded before the device and file checks, so lastCue() shows the path even with no audio;
    // for example, name 开始 with set abc and not common gives 音效/abc/开始.WAV.
    lastCue_ = CuePath(name, common);
#ifdef CHESSDESK_HAVE_MULTIMEDIA
    if (!output_->device) return;
    std::error_code error;
    if (!fs::is_regular_file(lastCue_, error)) return;
    // A fresh effect for every cue: the previous one is stopped and dropped, which cuts it off.
    if (output_->effect) output_->effect->stop();
    output_->effect = std::make_unique<QSoundEffect>();
    output_->effect->setSource(QUrl::fromLocalFile(QString::fromStdString(lastCue_.string())));
    output_->effect->play();
#endif
}

}  // namespace desk::ui
