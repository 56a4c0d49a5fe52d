#pragma once
// What the game session needs from the rest of the program. Each is a small interface with
// harmless defaults, so a session works before (and without) the subsystem behind it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/navigation.h"
#include "core/record.h"
#include "engine/play_mode.h"
#include "records/opening_classifier.h"

namespace desk {

// 0xRRGGBB.
using Rgb = uint32_t;
inline constexpr Rgb kTipBlue = 0x0000FF;

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Icon { None, Information, Question, Warning, Critical };
enum class Answer { Ok, Cancel, Yes, No };

// The screen: painting, tips, boxes and sounds. The Qt front end implements it.
class Screen {
public:
    virtual ~Screen() = default;
    // 提示: a tip over the board and in the window's tip bar.
    virtual void Tip(std::string_view text, int milliseconds, Rgb colour) = 0;
    // Only the window's tip bar (status line) shows the text.
    virtual void StatusText(std::string_view text) = 0;
    // The board tip is cleared.
    virtual void ClearTip() = 0;
    // A modal message box; returns the answer (defaultAnswer is the focused button).
    virtual Answer MessageBox(std::string_view text, Buttons buttons, Icon icon, Answer defaultAnswer) = 0;
    // PlayCue: common cues come from the sound folder itself, the others from the sound set.
    virtual void PlayCue(std::string_view name, bool common) = 0;
    // 显示(layer): repaint the board picture from that layer up.
    virtual void Repaint(int layer) = 0;
    // 显示着法: repaint the move list.
    virtual void RepaintMoveList() = 0;
    // 显示标题评注: repaint the title and comment panel.
    virtual void RepaintTitlePanel() = 0;
    // WindowTitle: the caption is to be recomputed from the record.
    virtual void RefreshWindowTitle() = 0;
    // AnimateMove: a ply is animated (backward for a step back); spoken is the text read aloud
    // (empty when stepping back).
    virtual void AnimateMove(Move move, bool backward, std::string_view spoken) = 0;
    // The same animation when it takes its time without holding up the caller: `done` runs once
    // the piece has arrived and the move has been spoken. A screen that animates in one go (or
    // not at all) keeps this default.
    virtual void AnimateMoveThen(Move move, bool backward, std::string_view spoken, std::function<void()> done) {
        AnimateMove(move, backward, spoken);
        if (done) done();
    }
    // A running animation is brought to its end at once (its `done` runs before this returns).
    virtual void FinishAnimation() {}
    // The variation menu is popped up; the choice comes back through GameSession::ChooseVariation.
    virtual void PopupVariationMenu(const VariationMenu& menu) { (void)menu; }
    // The 和局 button of the human-versus-computer panel.
    virtual void SetOfferButton(bool enabled, std::string_view caption) { (void)enabled, (void)caption; }
};

// The engine subsystem, as far as the game session needs it.
class EngineHooks {
public:
    virtual ~EngineHooks() = default;
    // EngineBusy: a search runs, the output poll runs or an engine move waits for its delay.
    virtual bool Busy() const { return false; }
    // A search is running (ThinkingSlot is not 0).
    virtual bool Searching() const { return false; }
    // The main engine is loaded.
    virtual bool MainLoaded() const { return false; }
    // StopThinking.
    virtual void StopSearch() {}
    // Each loaded engine gets its new-game command.
    virtual void SendNewGameCommands() {}
    // GameOver zeroes the engine-busy count.
    virtual void ClearBusyCount() {}
    // The record changed under a search start that has not fired yet (undo, redo, navigation,
    // a new record): it is dropped; the next turn check starts afresh.
    virtual void CancelSearchStart() {}
    // Strength levels of the main and secondary engines (-1 when none is loaded).
    virtual int MainLevel() const { return -1; }
    virtual int SecondaryLevel() const { return -1; }
    // The game tick while the clock runs: the search status line, or EngineTurnCheck.
    virtual void ClockTick() {}
};

// Time. Milliseconds from any fixed origin, and today's date as a header text.
class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t NowMs() = 0;
    virtual std::string Today() = 0;
};

// Timers. A started timer calls back every intervalMs until stopped (once when !repeat).
class Scheduler {
public:
    virtual ~Scheduler() = default;
    virtual int Start(int intervalMs, bool repeat, std::function<void()> callback) = 0;
    virtual void Stop(int id) = 0;
};

// The monotonic system clock and the local date.
class SystemClock : public Clock {
public:
    int64_t NowMs() override;
    std::string Today() override;
};

// Further links to other subsystems, each optional.
struct SessionHooks {
    // PlayerName of the achievements; empty means the operating-system user name.
    std::function<std::string()> playerName;
    // The book panel is refreshed for the shown position.
    std::function<void()> refreshBook;
    // ResumePosition is renewed from this plain text (the hook enciphers and keeps it).
    std::function<void(const std::string& plain)> renewResumePosition;
    // The opening caption shown after a classification (OpeningTitle); a built-in one otherwise.
    std::function<std::string(const GameRecord&)> openingTitle;
    // SelectPlayMode, for the commands that switch to record editing; without it the session
    // only sets its PlayMode.
    std::function<void(PlayMode mode)> selectPlayMode;
    // The post-game timer of a resigned game starts (3 seconds).
    std::function<void()> startPostGameTimer;
};

}  // namespace desk
