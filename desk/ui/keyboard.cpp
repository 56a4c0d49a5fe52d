/*
 * Holds the one key table shared by the menus, the help page and key handling, and filters key
 * presses for a single window. WindowKeys installs itself as an application-wide event filter when
 * built and removes itself when destroyed. Each key press sent to a widget of its window, while no
 * text box is involved, is matched against the table and handed to the run callback.
 * ChooseAlternative works out which alternative Up and Down select at a branch of the record.
 */
#include "ui/keyboard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

#include "core/record.h"

namespace desk::ui {

const std::vector<KeyBinding>& KeyBindings() {
    // Built once on first use. KeysOf and the filter scan it in this order, so the first binding
    // of a command or a key wins.
    static const std::vector<KeyBinding> bindings = {
        {KeyCommand::StepBack, QKeySequence(Qt::Key_Left), "着法后退一步"},
        {KeyCommand::StepForward, QKeySequence(Qt::Key_Right), "着法前进一步"},
        {KeyCommand::ToFirst, QKeySequence(Qt::Key_Home), "着法到最前面"},
        {KeyCommand::ToLast, QKeySequence(Qt::Key_End), "着法到最后面"},
        {KeyCommand::PreviousAlternative, QKeySequence(Qt::Key_Up), "在有变着的一步选择上一个变着"},
        {KeyCommand::NextAlternative, QKeySequence(Qt::Key_Down), "在有变着的一步选择下一个变着"},
        {KeyCommand::Open, QKeySequence(Qt::CTRL | Qt::Key_O), "打开棋谱文件"},
        {KeyCommand::Save, QKeySequence(Qt::CTRL | Qt::Key_S), "保存棋谱文件"},
        {KeyCommand::Undo, QKeySequence(Qt::CTRL | Qt::Key_Z), "撤消"},
        {KeyCommand::Redo, QKeySequence(Qt::CTRL | Qt::Key_Y), "重做"},
        {KeyCommand::NewGame, QKeySequence(Qt::CTRL | Qt::Key_N), "新开局（常规开局）"},
        {KeyCommand::Help, QKeySequence(Qt::Key_F1), "帮助说明"},
        {KeyCommand::CancelSelection, QKeySequence(Qt::Key_Escape), "放下已选中的棋子"},
        {KeyCommand::Autoplay, QKeySequence(Qt::Key_Space), "自动播放棋谱开始或停止"},
    };
    return bindings;
}

QKeySequence KeysOf(KeyCommand command) {
    for (const KeyBinding& b : KeyBindings())
        if (b.command == command) return b.keys;
    // A command without a binding gets an empty sequence.
    return {};
}

bool IsTextBox(const QWidget* widget) {
    if (!widget) return false;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    // A combo box counts only when it is editable, so a plain drop-down list lets the keys
    // through.
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->isEditable();
    return false;
}

bool ChooseAlternative(const GameRecord& record, int direction, AlternativeChoice& choice) {
    // The cursor's ply is tried first, then the ply after it.
    for (const int ply : {record.cursor, record.cursor + 1}) {
        // Plies outside 1..lineEndIndex are skipped. At the start position (cursor 0), only ply 1
        // is tried.
        if (ply < 1 || ply > record.lineEndIndex) continue;
        const std::vector<int> members = ChainMembers(record, ply);
        if (members.size() < 2) continue;
        // The members in the order of their variation numbers; the one in the line is first in
        // the chain.
        std::vector<int> ordinals;
        for (const int member : members) ordinals.push_back(record.plies[member].ordinal);
        const int current = ordinals.front();
        std::sort(ordinals.begin(), ordinals.end());
        const auto at = std::find(ordinals.begin(), ordinals.end(), current);
        const int n = static_cast<int>(ordinals.size());
        // Example: the sorted ordinals are [1,2,5] and the current one is 2, at index 1, with n =
        // 3. Direction 1 gives (1+1)%3 = 2, which is 5. Direction -1 gives (1+2)%3 = 0, which is
        // 1. From 5 going forward, (2+1)%3 = 0 wraps back to 1. Adding n-1 instead of subtracting
        // 1 keeps the index from going negative.
        const int k = (static_cast<int>(at - ordinals.begin()) + (direction < 0 ? n - 1 : 1)) % n;
        choice.ply = ply;
        choice.ordinal = ordinals[static_cast<size_t>(k)];
        return true;
    }
    return false;
}

WindowKeys::WindowKeys(QWidget& window, std::function<bool(KeyCommand)> run) : window_(window), run_(std::move(run)) {
    // Without a QApplication no filter is installed and no key is handled.
    if (qApp) qApp->installEventFilter(this);
}

WindowKeys::~WindowKeys() {
    if (qApp) qApp->removeEventFilter(this);
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
    // Returning false lets the event go on to its widget unchanged.
    if (event->type() != QEvent::KeyPress || !run_) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only widgets whose top-level window is this window are handled, so other windows keep their
    // own keys.
    if (!widget || widget->window() != &window_) return false;
    // Typing into a box of this window stays typing, and so does a key the box passed on to
    // the widgets around it.
    if (IsTextBox(widget) || IsTextBox(window_.focusWidget()) || IsTextBox(QApplication::focusWidget())) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Only Shift, Ctrl, Alt and Meta are kept. Other flags, such as the keypad modifier, are
    // dropped so they cannot stop a match.
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QKeySequence pressed(QKeyCombination(modifiers, static_cast<Qt::Key>(key->key())));
    for (const KeyBinding& b : KeyBindings())
        if (b.keys == pressed) return run_(b.command);
    return false;
}

}  // namespace desk::ui
