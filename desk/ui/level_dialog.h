#pragma once
// 引擎水平设置: the level dialog of the computer menu and of the level labels on the board. A
// vertical slider over the levels 0..129, the six grade options with the name of the level
// chosen in their grade, the thinking time of the level, and whether the main and the
// secondary engine take it. 确定 hands the dialog's state to the caller.
#include <functional>

#include <QDialog>

#include "engine/levels.h"

class QCheckBox;
class QLabel;
class QRadioButton;
class QSlider;

namespace desk::ui {

class LevelDialog : public QDialog {
    Q_OBJECT
public:
    LevelDialog(int mainLevel, QWidget* parent);

    const LevelDialogModel& model() const { return model_; }
    QSlider* slider() const { return slider_; }
    QRadioButton* option(int i) const { return options_[i]; }
    QCheckBox* setMainBox() const { return setMain_; }
    QCheckBox* setSecondaryBox() const { return setSecondary_; }
    QLabel* timeLabel() const { return time_; }

    // 确定: the caller applies the levels (the dialog then closes).
    std::function<void(const LevelDialogModel&)> confirmed;

private:
    void Show();

    LevelDialogModel model_;
    QSlider* slider_ = nullptr;
    QRadioButton* options_[LevelDialogModel::kOptions] = {};
    QCheckBox* setMain_ = nullptr;
    QCheckBox* setSecondary_ = nullptr;
    QLabel* time_ = nullptr;
    bool showing_ = false;
};

}  // namespace desk::ui
