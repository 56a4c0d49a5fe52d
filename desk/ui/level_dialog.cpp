/*
 * Shows a LevelDialogModel as widgets. User changes on the slider and on the first five grade
 * options go to the model. Show then writes the model's slider value, captions, selected option
 * and time label back to every widget. The showing_ flag keeps Show's own widget updates from
 * feeding back into the model. On 确定, the two check boxes are copied into the model and passed to
 * `confirmed` before the dialog is accepted.
 */
#include "ui/level_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace desk::ui {

namespace {
// Converts the model's UTF-8 captions with their explicit length into QString.
QString Q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }
}  // namespace

LevelDialog::LevelDialog(int mainLevel, QWidget* parent) : QDialog(parent), model_(mainLevel) {
    setWindowTitle("引擎水平设置");
    slider_ = new QSlider(Qt::Vertical, this);
    slider_->setObjectName("level");
    // The slider spans kMinLevel..kMaxLevel, the same range the model's Slider() reports.
    slider_->setRange(kMinLevel, kMaxLevel);
    slider_->setInvertedAppearance(true);  // the weakest level at the top, like the grade list

    auto* grades = new QVBoxLayout;
    for (int i = 0; i < LevelDialogModel::kOptions; ++i) {
        options_[i] = new QRadioButton(this);
        options_[i]->setObjectName(QString("grade%1").arg(i));
        grades->addWidget(options_[i]);
        if (i < 5)  // the depth option has no click action
            connect(options_[i], &QRadioButton::clicked, this, [this, i] {
                // A click reported while Show is checking the options is not a user choice and is
                // ignored.
                if (showing_) return;
                model_.ClickOption(i);
                Show();
            });
    }
    time_ = new QLabel("思考时间:", this);
    time_->setObjectName("time");
    grades->addWidget(time_);
    setMain_ = new QCheckBox("设置主引擎", this);
    setSecondary_ = new QCheckBox("设置副引擎", this);
    setMain_->setChecked(true);
    setSecondary_->setChecked(true);
    grades->addWidget(setMain_);
    grades->addWidget(setSecondary_);
    grades->addStretch();

    auto* note = new QLabel(
        "注意：相同级别下电脑配置越好，运算越快，电脑下棋水平越高，反之越差。所以不同电脑水平会不同。", this);
    note->setStyleSheet("color: red;");
    note->setWordWrap(true);

    auto* ok = new QPushButton("确定", this);
    ok->setObjectName("ok");
    ok->setDefault(true);
    auto* cancel = new QPushButton("取消", this);
    cancel->setObjectName("cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* top = new QHBoxLayout;
    top->addWidget(slider_);
    top->addLayout(grades, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(note);
    outer->addLayout(buttons);
    // A fixed-size constraint makes the dialog follow its layout, so a longer time label or
    // caption resizes the dialog.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    connect(slider_, &QSlider::valueChanged, this, [this](int v) {
        if (showing_) return;
        model_.SetSlider(v);
        Show();
    });
    connect(ok, &QPushButton::clicked, this, [this] {
        model_.setMain = setMain_->isChecked();
        model_.setSecondary = setSecondary_->isChecked();
        // `confirmed` may be empty. The dialog is accepted either way.
        if (confirmed) confirmed(model_);
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    // Fills the captions, the selected option, the time label and the slider position from the
    // model built from mainLevel.
    Show();
}

void LevelDialog::Show() {
    showing_ = true;  // the updates below must not trigger each other
    // setValue emits valueChanged when the value differs. With showing_ set, that handler returns
    // without touching the model.
    slider_->setValue(model_.Slider());
    for (int i = 0; i < LevelDialogModel::kOptions; ++i) {
        options_[i]->setText(Q(model_.Caption(i)));
        options_[i]->setChecked(i == model_.SelectedOption());
    }
    time_->setText(Q(model_.TimeLabel()));
    showing_ = false;
}

}  // namespace desk::ui
