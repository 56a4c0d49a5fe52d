/*
 * Implements the session's Screen on Qt widgets. Message boxes become QMessageBoxes with
 * program-language captions. Tips, repaints and animations go to the board widget when SetBoard
 * gave one, and the other calls go to the owner's callbacks, each doing nothing while unset.
 * AnimateMoveThen still runs its done callback when there is no board, so a caller waiting on it
 * goes on.
 */
#include "ui/qt_screen.h"

#include <QMessageBox>
#include <QPushButton>

#include "ui/board_view.h"
#include "ui/sound.h"

namespace desk::ui {

// Builds a modal box titled kProgramTitle, runs it and maps the pressed standard button back to an
// Answer.
Answer ShowMessageBox(QWidget* parent, std::string_view text, Buttons buttons, Icon icon, Answer defaultAnswer) {
    QMessageBox box(parent);
    box.setWindowTitle(ToQString(kProgramTitle));
    box.setText(ToQString(text));
    switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    QMessageBox::StandardButtons standard;
    switch (buttons) {
    case Buttons::Ok: standard = QMessageBox::Ok; break;
    case Buttons::OkCancel: standard = QMessageBox::Ok | QMessageBox::Cancel; break;
    case Buttons::YesNo: standard = QMessageBox::Yes | QMessageBox::No; break;
    case Buttons::YesNoCancel: standard = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    }
    box.setStandardButtons(standard);
    // The button texts in the program's language.
    const std::pair<QMessageBox::StandardButton, const char*> captions[] = {{QMessageBox::Ok, "确定"},
                                                                            {QMessageBox::Cancel, "取消"},
                                                                            {QMessageBox::Yes, "是(&Y)"},
                                                                            {QMessageBox::No, "否(&N)"}};
    // box.button is null for a button not in the set, so only the buttons shown are renamed.
    for (const auto& [button, caption] : captions)
        if (QAbstractButton* b = box.button(button)) b->setText(QString::fromUtf8(caption));
    // The return after the switch covers an Answer value outside the four listed.
    auto toStandard = [](Answer a) {
        switch (a) {
        case Answer::Ok: return QMessageBox::Ok;
        case Answer::Cancel: return QMessageBox::Cancel;
        case Answer::Yes: return QMessageBox::Yes;
        case Answer::No: return QMessageBox::No;
        }
        return QMessageBox::Ok;
    };
    // A default answer whose button is not shown, e.g. Cancel with YesNo, sets no default button.
    if (auto* focused = qobject_cast<QPushButton*>(box.button(toStandard(defaultAnswer))))
        box.setDefaultButton(focused);
    // Closing the box with the window's close button or Esc gives the answer of Cancel, else
    // of No, else of Ok, as the system boxes do.
    if (standard & QMessageBox::Cancel) box.setEscapeButton(QMessageBox::Cancel);
    else if (standard & QMessageBox::No) box.setEscapeButton(QMessageBox::No);
    else box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // A null clickedButton becomes NoButton and falls through to the escape answer below.
    const auto answer = clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
    switch (answer) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: break;
    }
    // No button pressed (the box was closed otherwise): the escape answer.
    if (standard & QMessageBox::Cancel) return Answer::Cancel;
    // Same order as the escape button chosen above, so closing the box and pressing Esc give the
    // same answer.
    if (standard & QMessageBox::No) return Answer::No;
    return Answer::Ok;
}

QtScreen::QtScreen(QWidget* dialogParent, SoundPlayer& sound) : dialogParent_(dialogParent), sound_(sound) {}

// When a board is set it takes the tip; the tip bar callback is called directly only when there is
// no board.
void QtScreen::Tip(std::string_view text, int milliseconds, Rgb colour) {
    if (board_) {
        board_->提示(text, milliseconds, colour);  // the board mirrors it to the tip bar
    } else if (tipBar) {
        tipBar(ToQString(text), colour);
    }
}

// Status text always goes to the tip bar in kTipBlue, never to the board.
void QtScreen::StatusText(std::string_view text) {
    if (tipBar) tipBar(ToQString(text), kTipBlue);
}

void QtScreen::ClearTip() {
    if (board_) board_->清除提示();
}

// The text is recorded before the modal box runs, so lastMessage already holds it while exec is
// still running.
Answer QtScreen::MessageBox(std::string_view text, Buttons buttons, Icon icon, Answer defaultAnswer) {
    lastMessage_ = std::string(text);
    return ShowMessageBox(dialogParent_, text, buttons, icon, defaultAnswer);
}

void QtScreen::PlayCue(std::string_view name, bool common) { sound_.PlayCue(name, common); }

void QtScreen::Repaint(int layer) {
    if (board_) board_->显示(layer);
}

void QtScreen::RepaintMoveList() {
    if (moveListChanged) moveListChanged();
}

void QtScreen::RepaintTitlePanel() {
    if (titlePanelChanged) titlePanelChanged();
}

void QtScreen::RefreshWindowTitle() {
    if (titleChanged) titleChanged();
}

void QtScreen::AnimateMove(Move move, bool backward, std::string_view spoken) {
    if (board_) board_->AnimateMove(move, backward, spoken);
}

// Without a board, done runs at once, so the step waiting on the animation is not left hanging.
void QtScreen::AnimateMoveThen(Move move, bool backward, std::string_view spoken, std::function<void()> done) {
    if (board_) board_->AnimateMove(move, backward, spoken, std::move(done));
    else if (done) done();
}

void QtScreen::FinishAnimation() {
    if (board_) board_->FinishAnimation();
}

void QtScreen::PopupVariationMenu(const VariationMenu& menu) {
    if (variationMenu) variationMenu(menu);
}

void QtScreen::SetOfferButton(bool enabled, std::string_view caption) {
    if (offerButton) offerButton(enabled, ToQString(caption));
}

}  // namespace desk::ui
