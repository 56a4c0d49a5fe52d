#pragma once
// The panels of 主功能：循序渐进 and 主功能：过关斩将 at the top of the right column. What their
// controls do is Challenges' (app/challenge.h); the panels show it. The lower part of each panel
// holds the ranking block of its kind.
#include <QPushButton>
#include <QRect>

#include "app/challenge.h"
#include "training/achievements.h"
#include "ui/panel_background.h"

class QLabel;
class QPlainTextEdit;
class QScrollBar;

namespace desk {
class DeskApp;
}

namespace desk::ui {

class RankingBlock;

class ChallengePanel : public PanelWidget {
    Q_OBJECT
public:
    ChallengePanel(DeskApp& app, RankingKind kind, int rankingTop, QWidget* parent = nullptr);

    // 显示循序渐进 / 显示过关斩将: the panel's picture with the controls over it; nothing while
    // the panel is hidden.
    virtual void Repaint() = 0;

    // The ranking block of this panel's kind, drawn from rankingTop() down below the buttons.
    RankingBlock& ranking() const { return *ranking_; }
    int rankingTop() const { return rankingTop_; }

    QPushButton* redoButton() const { return redo_; }
    QPushButton* hintButton() const { return hint_; }
    QPushButton* resignButton() const { return resign_; }

protected:
    QPushButton* AddButton(const QString& caption);
    // The five buttons in one row at y.
    void PlaceButtons(std::initializer_list<QPushButton*> buttons, int y);
    // Text drawn in white at the eight one-pixel offsets around its place, then in its colour.
    static void DrawOutlined(QPainter& p, QPoint topLeft, const QString& text, const QFont& font, const QColor& colour);
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual void PlaceControls() = 0;
    // A text box the panel's picture shows through; leaving it redraws the panel.
    QPlainTextEdit* AddTextBox();
    // 更新排名: the player's score merged into the board of the panel's kind, the block drawn.
    void PaintRankingBlock(QPainter& p);

    DeskApp& app_;
    Challenges& challenges_;
    QPushButton* redo_;
    QPushButton* hint_;
    QPushButton* resign_;
    RankingBlock* ranking_;
    int rankingTop_;
};

// 循序渐进: the source box (棋局出处), the solve length and the level caption, the level slider and
// the buttons 上关, 下关, 重做, 提示 and 认输.
class StepByStepPanel : public ChallengePanel {
    Q_OBJECT
public:
    explicit StepByStepPanel(DeskApp& app, QWidget* parent = nullptr);
    void Repaint() override;

    QScrollBar* slider() const { return slider_; }
    QPushButton* previousButton() const { return previous_; }
    QPushButton* nextButton() const { return next_; }
    QPlainTextEdit* sourceBox() const { return source_; }

protected:
    void PlaceControls() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QScrollBar* slider_;
    QPushButton* previous_;
    QPushButton* next_;
    QPlainTextEdit* source_;
    bool syncing_ = false;
};

// 过关斩将: the general's caption and the problem caption over the general's place, the biography
// box (将领介绍) and the buttons 上题, 下题, 重做, 提示 and 认输.
class LevelChallengePanel : public ChallengePanel {
    Q_OBJECT
public:
    explicit LevelChallengePanel(DeskApp& app, QWidget* parent = nullptr);
    void Repaint() override;

    QPushButton* previousButton() const { return previous_; }
    QPushButton* nextButton() const { return next_; }
    QPlainTextEdit* biographyBox() const { return biography_; }
    // The two hidden labels whose text, font, colour and place the drawing uses.
    QLabel* generalLabel() const { return generalLabel_; }
    QLabel* problemLabel() const { return problemLabel_; }

protected:
    void PlaceControls() override;

private:
    QPushButton* previous_;
    QPushButton* next_;
    QPlainTextEdit* biography_;
    QLabel* generalLabel_;
    QLabel* problemLabel_;
};

}  // namespace desk::ui
