#pragma once
// The game session's Screen on Qt widgets: tips go to the board picture and the tip bar, boxes
// are QMessageBoxes, cues go to the sound player, repaints to the widgets that show the record.
// The window parts are reached through callbacks so that the frame around the board can change
// without touching this adapter.
#include <functional>
#include <string>
#include <string_view>

#include <QString>

#include "app/interfaces.h"

class QWidget;

namespace desk::ui {

class BoardWidget;
class SoundPlayer;

inline QString ToQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The caption of every message box.
inline constexpr std::string_view kProgramTitle = "鹤溪象棋";

// A modal message box with the given buttons, icon and focused answer.
Answer ShowMessageBox(QWidget* parent, std::string_view text, Buttons buttons, Icon icon, Answer defaultAnswer);

class QtScreen : public Screen {
public:
    QtScreen(QWidget* dialogParent, SoundPlayer& sound);

    void SetBoard(BoardWidget* board) { board_ = board; }

    // Window parts (each may stay empty).
    std::function<void(const QString& text, Rgb colour)> tipBar;  // the frame's tip bar
    std::function<void()> moveListChanged;
    std::function<void()> titlePanelChanged;
    std::function<void()> titleChanged;
    std::function<void(bool enabled, const QString& caption)> offerButton;
    std::function<void(const VariationMenu& menu)> variationMenu;

    void Tip(std::string_view text, int milliseconds, Rgb colour) override;
    void StatusText(std::string_view text) override;
    void ClearTip() override;
    Answer MessageBox(std::string_view text, Buttons buttons, Icon icon, Answer defaultAnswer) override;
    void PlayCue(std::string_view name, bool common) override;
    void Repaint(int layer) override;
    void RepaintMoveList() override;
    void RepaintTitlePanel() override;
    void RefreshWindowTitle() override;
    void AnimateMove(Move move, bool backward, std::string_view spoken) override;
    void AnimateMoveThen(Move move, bool backward, std::string_view spoken, std::function<void()> done) override;
    void FinishAnimation() override;
    void PopupVariationMenu(const VariationMenu& menu) override;
    void SetOfferButton(bool enabled, std::string_view caption) override;

    // The text of the last message box (tests and the shutdown path read it).
    const std::string& lastMessage() const { return lastMessage_; }

private:
    QWidget* dialogParent_;
    SoundPlayer& sound_;
    BoardWidget* board_ = nullptr;
    std::string lastMessage_;
};

}  // namespace desk::ui
