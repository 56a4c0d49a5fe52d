// A main window started in a scratch program folder under the offscreen platform, for the window
// tests (editor, board dialogs, tool windows, the shell).
#pragma once
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "testdata.h"
#include "ui/board_view.h"
#include "ui/main_window.h"

namespace editortest {

namespace fs = std::filesystem;

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "ui_editor_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    void TearDown() override { delete app_; }

private:
    QApplication* app_ = nullptr;
};

// Answers every message box that comes up with `button` and keeps its text.
class BoxAnswerer {
public:
    explicit BoxAnswerer(QMessageBox::StandardButton button) {
        QObject::connect(&timer_, &QTimer::timeout, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            texts.push_back(box->text().toStdString());
            buttons.push_back(box->standardButtons());
            icons.push_back(box->icon());
            defaults.push_back(box->defaultButton() ? box->standardButton(box->defaultButton())
                                                    : QMessageBox::NoButton);
            if (QAbstractButton* b = box->button(button)) b->click();
            else box->reject();
        });
        timer_.start(5);
    }
    std::vector<std::string> texts;
    std::vector<QMessageBox::StandardButtons> buttons;
    std::vector<QMessageBox::Icon> icons;
    std::vector<QMessageBox::StandardButton> defaults;

private:
    QTimer timer_;
};

// A program folder with the artwork and sounds the build laid out, and nothing else.
class ScratchProgram {
public:
    ScratchProgram() {
        const fs::path from = testsupport::ProgramDir();
        // Without the artwork every start-up would stop at the missing-image box.
        if (!fs::exists(from / "图像" / "棋盘" / "WOOD2.3DA.PNG"))
            throw std::runtime_error("the program folder has no artwork: build the artwork target");
        for (const char* data : {"图像", "音效"})
            fs::copy(from / data, scratch_.path() / data, fs::copy_options::recursive);
        fs::create_directories(scratch_.path() / "棋谱");
    }
    const fs::path& path() const { return scratch_.path(); }
    fs::path boards() const { return path() / "图像" / "棋盘"; }

private:
    testsupport::ScratchDir scratch_;
};

struct StartedWindow {
    ScratchProgram folder;
    desk::ui::MainWindow window{folder.path(), false};
    StartedWindow() {
        window.resize(1000, 700);
        if (window.RunStartup() != desk::ui::StartupOutcome::Running) throw std::runtime_error("start-up failed");
        window.board().wait = [](int) {};
        window.board().SetPictureSize(QSize(700, 600));
        window.popupOverride = [](QMenu*, QPoint) {};
    }
    ~StartedWindow() {
        BoxAnswerer discard(QMessageBox::No);
        window.Shutdown();
    }
};

}  // namespace editortest
