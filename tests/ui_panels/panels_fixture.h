#pragma once
// Panels over a real game session whose screen forwards the session's repaint requests to the
// panels, as the main window does.
#include <cstdlib>
#include <memory>
#include <string>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "../spine/fakes.h"
#include "testdata.h"
#include "ui/move_list_panel.h"
#include "ui/title_panel.h"

namespace panelstest {

inline void EnsureApplication() {
    static int argc = 1;
    static char name[] = "ui_panels_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

class PanelScreen : public spinetest::RecordingScreen {
public:
    desk::ui::MoveListPanel* list = nullptr;
    desk::ui::TitlePanel* title = nullptr;
    // After every board repaint the main window refreshes the move list and the title panel.
    void Repaint(int layer) override {
        RecordingScreen::Repaint(layer);
        if (list) list->Repaint(false);
        if (title) title->Repaint();
    }
    void RepaintMoveList() override {
        RecordingScreen::RepaintMoveList();
        if (list) list->Repaint(false);
    }
    void RepaintTitlePanel() override {
        RecordingScreen::RepaintTitlePanel();
        if (title) title->Repaint();
    }
};

inline void Mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void Click(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    Mouse(widget, QEvent::MouseMove, at);
    Mouse(widget, QEvent::MouseButtonPress, at, button);
    Mouse(widget, QEvent::MouseButtonRelease, at, button);
}

inline void FocusOut(QWidget* widget) {
    QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &event);
}

// Saves a widget's look when CHESSDESK_PANEL_PREVIEW names a folder (for looking at it).
inline void Preview(QWidget* widget, const std::string& name) {
    if (const char* folder = std::getenv("CHESSDESK_PANEL_PREVIEW"))
        widget->grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

inline desk::ui::FixedImages Artwork() { return desk::ui::LoadFixedImages(testsupport::ProgramDir() / "图像"); }

// Plays `plies` legal moves from the start, spreading the choice over the legal moves so that no
// position repeats soon; false when the game ended first.
inline bool PlayLongLine(desk::GameSession& session, int plies) {
    for (int i = 0; i < plies; ++i) {
        desk::Move moves[256];
        const int count = desk::CchessGenMoves(session.record().board, moves);
        bool played = false;
        for (int k = 0; k < count && !played; ++k) {
            const desk::Move move = moves[(i * 7 + k) % count];
            played = session.ApplyMove(move, false, false) && session.record().Result == desk::GameResult::Unknown;
        }
        if (!played) return false;
    }
    return true;
}

}  // namespace panelstest
