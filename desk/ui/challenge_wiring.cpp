// The panels of 循序渐进 and 过关斩将 in the main window, wired to the application core's
// challenges: the panels redraw when the challenges change, the hint lands in 残局大全.
#include <QApplication>

#include "app/challenge.h"
#include "app/desk_app.h"
#include "ui/challenge_panel.h"
#include "ui/main_window.h"

namespace desk::ui {

void MainWindow::BuildChallengePanels() {
    Challenges& challenges = app_->challenges();
    stepPanel_ = new StepByStepPanel(*app_, client_);
    levelChallengePanel_ = new LevelChallengePanel(*app_, client_);
    modePanels_[static_cast<size_t>(PlayModeIndex(PlayMode::StepByStep))] = stepPanel_;
    modePanels_[static_cast<size_t>(PlayModeIndex(PlayMode::LevelChallenge))] = levelChallengePanel_;
    challenges.panelChanged = [this](PlayMode panel) {
        if (panel == PlayMode::StepByStep) stepPanel_->Repaint();
        else if (panel == PlayMode::LevelChallenge) levelChallengePanel_->Repaint();
    };
    challenges.showHint = [this](std::int32_t id, const std::string& title) { ShowEndgameHint(id, title); };
    challenges.busyPointer = [](bool busy) {
        if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
    };
}

}  // namespace desk::ui
