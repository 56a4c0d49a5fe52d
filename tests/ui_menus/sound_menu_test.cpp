// The sound list 音效选则 and the sound options, without widgets.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testdata.h"
#include "ui/sound_menu.h"

namespace {

using desk::ui::SoundMenu;
using desk::ui::SoundOptions;
namespace fs = std::filesystem;

struct Cue {
    std::string name;
    bool common;
    bool operator==(const Cue&) const = default;
};

// A sound folder with three sets (one of them named in lower case) and a loose cue file.
class SoundMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder / "语音2");
        fs::create_directories(folder / "classic");
        fs::create_directories(folder / "BEEP");
        testsupport::WriteFileBytes(folder / "启动.WAV", "RIFF");
    }

    std::vector<std::string> CaptionsOf(const SoundMenu& menu) const {
        std::vector<std::string> captions;
        for (const auto& item : menu.items) captions.push_back(item.caption);
        return captions;
    }
    std::vector<std::string> CheckedOf(const SoundMenu& menu) const {
        std::vector<std::string> checked;
        for (const auto& item : menu.items)
            if (item.checked) checked.push_back(item.caption);
        return checked;
    }
    desk::ui::PlayCueFunction Recorder() {
        return [this](std::string_view name, bool common) { cues.push_back({std::string(name), common}); };
    }

    testsupport::ScratchDir scratch;
    fs::path folder = scratch / "音效";
    bool soundOn = true;
    std::string soundSet = "语音2";
    bool readAloud = true;
    SoundOptions options{soundOn, soundSet, readAloud};
    std::vector<Cue> cues;
};

TEST_F(SoundMenuTest, FillsOnceWithUpperCaseSetsAndChecksTheExactCaption) {
    const struct {
        std::string remembered;
        std::vector<std::string> checked;
    } cases[] = {
        {"语音2", {"语音2"}},
        {"BEEP", {"BEEP"}},
        {"classic", {}},  // remembered in lower case: its cues play, but no caption matches
        {"CLASSIC", {"CLASSIC"}},
        {"gone", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remembered);
        SoundMenu menu;
        desk::ui::加载音效菜单(menu, folder, true, c.remembered);
        EXPECT_EQ(CaptionsOf(menu), (std::vector<std::string>{"无音效", "BEEP", "CLASSIC", "语音2"}));
        EXPECT_EQ(CheckedOf(menu), c.checked);
        EXPECT_EQ(menu.items[2].folder, "classic");

        // Later calls neither add items again nor move the check mark.
        fs::create_directories(folder / "later");
        desk::ui::加载音效菜单(menu, folder, true, "BEEP");
        EXPECT_EQ(menu.items.size(), 4u);
        EXPECT_EQ(CheckedOf(menu), c.checked);
        fs::remove(folder / "later");
    }
}

TEST_F(SoundMenuTest, NoSoundIsOfferedOnlyWhileSoundIsOnOnceFilled) {
    SoundMenu menu;
    desk::ui::加载音效菜单(menu, folder, false, soundSet);
    EXPECT_FALSE(menu.items[0].enabled);
    desk::ui::加载音效菜单(menu, folder, true, soundSet);
    EXPECT_TRUE(menu.items[0].enabled);
    desk::ui::加载音效菜单(menu, folder, false, soundSet);
    EXPECT_FALSE(menu.items[0].enabled);
    for (size_t i = 1; i < menu.items.size(); ++i) EXPECT_TRUE(menu.items[i].enabled);

    // A sound folder without sets (or none at all) leaves the list unfilled, "无音效" alone.
    SoundMenu empty;
    desk::ui::加载音效菜单(empty, scratch / "missing", false, soundSet);
    ASSERT_EQ(empty.items.size(), 1u);
    EXPECT_EQ(empty.items[0].caption, "无音效");
    EXPECT_TRUE(empty.items[0].enabled);
}

TEST_F(SoundMenuTest, SoundOnToggleAnnouncesItselfOnlyWhenTurnedOn) {
    desk::ui::ToggleSoundOn(options, Recorder());
    EXPECT_FALSE(soundOn);
    EXPECT_TRUE(cues.empty());  // sound off plays nothing
    desk::ui::ToggleSoundOn(options, Recorder());
    EXPECT_TRUE(soundOn);
    EXPECT_EQ(cues, (std::vector<Cue>{{"启动", true}}));
    desk::ui::ToggleSoundOn(options, nullptr);  // no player: nothing fails
    EXPECT_FALSE(soundOn);
}

TEST_F(SoundMenuTest, ChoosingASetTurnsSoundOnAndNoSoundTurnsItOff) {
    SoundMenu menu;
    desk::ui::加载音效菜单(menu, folder, false, soundSet);
    soundOn = false;

    // The set "classic" (shown as CLASSIC): sound comes on and its own "开始" plays from the
    // folder's real name, so the cue files are found on a case-sensitive file system.
    ASSERT_TRUE(desk::ui::ChooseSoundItem(menu, 2, options, Recorder()));
    EXPECT_TRUE(soundOn);
    EXPECT_EQ(soundSet, "classic");
    EXPECT_EQ(CheckedOf(menu), (std::vector<std::string>{"CLASSIC"}));
    EXPECT_EQ(cues, (std::vector<Cue>{{"开始", false}}));

    ASSERT_TRUE(desk::ui::ChooseSoundItem(menu, 0, options, Recorder()));
    EXPECT_FALSE(soundOn);
    EXPECT_EQ(soundSet, "classic");  // the set is kept for when sound comes back
    EXPECT_EQ(CheckedOf(menu), (std::vector<std::string>{"无音效"}));
    EXPECT_EQ(cues.size(), 1u);  // nothing more played

    ASSERT_TRUE(desk::ui::ChooseSoundItem(menu, 3, options, Recorder()));
    EXPECT_TRUE(soundOn);
    EXPECT_EQ(soundSet, "语音2");
    EXPECT_EQ(CheckedOf(menu), (std::vector<std::string>{"语音2"}));

    // An item past the list changes nothing.
    EXPECT_FALSE(desk::ui::ChooseSoundItem(menu, 9, options, Recorder()));
    EXPECT_EQ(soundSet, "语音2");
    EXPECT_EQ(CheckedOf(menu), (std::vector<std::string>{"语音2"}));
}

TEST_F(SoundMenuTest, ReadMovesAloudToggles) {
    desk::ui::ToggleReadMovesAloud(options);
    EXPECT_FALSE(readAloud);
    desk::ui::ToggleReadMovesAloud(options);
    EXPECT_TRUE(readAloud);
    EXPECT_TRUE(soundOn);
    EXPECT_TRUE(cues.empty());
}

}  // namespace
