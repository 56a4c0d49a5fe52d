#pragma once
// Two windows for people who test engines, both modeless and owned by the main window:
//   调试引擎或者查看引擎消息 (EngineConsole): the live dialogue with both engines; a command typed
//     in it goes to the chosen engine as typed. The dialogue log is kept only while it is open.
//   引擎参数设定 (EngineInfoView): what an engine reported about itself while loading, its option
//     lines and what each option means. Options are only shown here, never set.
#include <string>
#include <vector>

#include <QDialog>
#include <QTimer>

#include "engine/options.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;

namespace desk {
class EnginePlay;
}

namespace desk::ui {

class EngineConsole : public QDialog {
    Q_OBJECT
public:
    // Opening sets the console-open flag of engine play; the log box shows its dialogue log.
    EngineConsole(EnginePlay& play, QWidget* parent);
    ~EngineConsole() override;

    // The dialogue log changed (engine play reports every line sent or received).
    void LogChanged(const std::string& log);
    // 发送: the command box's text to the engine the list shows.
    void Send();
    // Lines the engines said while no search reads them (answers to typed commands) go to the
    // log; a search reads its own.
    void ReadIdleOutput();

    QComboBox* target() const { return target_; }
    QLineEdit* commandBox() const { return command_; }
    QPlainTextEdit* logBox() const { return log_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    EnginePlay& play_;
    QComboBox* target_ = nullptr;
    QLineEdit* command_ = nullptr;
    QPlainTextEdit* log_ = nullptr;
    QTimer idle_;
};

class EngineInfoView : public QDialog {
    Q_OBJECT
public:
    EngineInfoView(EnginePlay& play, QWidget* parent);

    // Fills the view for slot 0 (main) or 1 (secondary).
    void Fill(int slot);
    // Selects list entry `row` (-1: none).
    void SelectEntry(int row);

    QListWidget* optionList() const { return list_; }
    QLineEdit* field(int i) const { return fields_.at(static_cast<size_t>(i)); }
    QLineEdit* optionLineBox() const { return line_; }
    QLabel* kindLabel() const { return kind_; }
    QTextEdit* descriptionBox() const { return description_; }

private:
    EnginePlay& play_;
    std::vector<QLineEdit*> fields_;  // 名称 内部名 文件 版本 协议 版权 作者 用户 执子
    QRadioButton* main_ = nullptr;
    QRadioButton* secondary_ = nullptr;
    QListWidget* list_ = nullptr;
    QLineEdit* line_ = nullptr;
    QLabel* kind_ = nullptr;
    QTextEdit* description_ = nullptr;
    std::vector<OptionEntry> entries_;
};

}  // namespace desk::ui
