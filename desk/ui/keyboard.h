#pragma once
// The main window's keys: stepping through the record, choosing among alternatives, the file,
// undo and new-game commands, help, dropping a picked-up piece and autoplay. One table holds
// them, so the menus' shortcut column, the help page and the key handling agree.
//
// Keys are read by an application event filter for the key presses of one window (its own
// tool windows keep their keys). A key never acts while a text box of that window has the
// focus: the typing goes to the box.
#include <functional>
#include <vector>

#include <QKeySequence>
#include <QObject>

class QWidget;

namespace desk {
struct GameRecord;
}

namespace desk::ui {

enum class KeyCommand {
    StepBack,             // Left
    StepForward,          // Right
    ToFirst,              // Home
    ToLast,               // End
    PreviousAlternative,  // Up
    NextAlternative,      // Down
    Open,                 // Ctrl+O
    Save,                 // Ctrl+S
    Undo,                 // Ctrl+Z
    Redo,                 // Ctrl+Y
    NewGame,              // Ctrl+N
    Help,                 // F1
    CancelSelection,      // Esc
    Autoplay,             // Space
};

struct KeyBinding {
    KeyCommand command;
    QKeySequence keys;
    const char* what;  // what the key does, as the help page says it
};
const std::vector<KeyBinding>& KeyBindings();
QKeySequence KeysOf(KeyCommand command);

// True for a widget that takes typed text (line and text editors, spin boxes, editable combo
// boxes).
bool IsTextBox(const QWidget* widget);

// Up and Down at a branch: the ply whose alternatives are chosen among (the cursor's ply when it
// has alternatives, else the next ply of the line when that one has) and the ordinal of the
// alternative to take, the one after (direction 1) or before (-1) the ply now in the line,
// going round. False when neither ply has alternatives.
struct AlternativeChoice {
    int ply = 0;
    int ordinal = 0;
};
bool ChooseAlternative(const GameRecord& record, int direction, AlternativeChoice& choice);

class WindowKeys : public QObject {
public:
    // `run` carries a command out and says whether the key was used (an unused key goes on to
    // the widget it was meant for).
    WindowKeys(QWidget& window, std::function<bool(KeyCommand)> run);
    ~WindowKeys() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    std::function<bool(KeyCommand)> run_;
};

}  // namespace desk::ui
