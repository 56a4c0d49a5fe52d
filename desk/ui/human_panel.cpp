/*
 * Builds and paints the human-versus-computer panel. The constructor places the 认输 and 和局 buttons
 * and wires them and the ranking block to the application core. Each click or ranking request
 * calls the core first and then repaints, so the drawn counters follow the action. Repaint does
 * nothing while the panel is hidden, and showing or resizing the panel repaints it, so the picture
 * is drawn once it can be seen.
 */
#include "ui/human_panel.h"

#include <QMouseEvent>
#include <QPushButton>

#include "app/desk_app.h"
#include "app/human_game.h"
#include "ui/paint_common.h"
#include "ui/ranking_block.h"

namespace desk::ui {

HumanPanel::HumanPanel(DeskApp& app, QWidget* parent)
    : PanelWidget(parent),
      app_(app),
      resign_(new QPushButton(QStringLiteral("认输"), this)),
      offer_(new QPushButton(QStringLiteral("和局"), this)),
      ranking_(new RankingBlock(RankingKind::HumanVsComputer, this)) {
    for (QPushButton* b : {resign_, offer_}) {
        b->setFont(FaceFont(FaceKind::Song, 9));
        b->setFocusPolicy(Qt::ClickFocus);
    }
    resign_->setGeometry(112, 36, 52, 23);
    offer_->setGeometry(112, 66, 52, 23);
    // The offer button starts disabled, and SetOfferButton is what enables it.
    offer_->setEnabled(false);
    connect(resign_, &QPushButton::clicked, this, [this] {
        app_.human().Resign();
        Repaint();
    });
    connect(offer_, &QPushButton::clicked, this, [this] {
        app_.human().AcceptOffer();
        Repaint();
    });
    connect(ranking_, &RankingBlock::requested, this, [this](RankingKind kind) {
        app_.RequestRanking(kind);
        Repaint();
    });
}

void HumanPanel::SetOfferButton(bool enabled, const QString& caption) {
    offer_->setText(caption);
    offer_->setEnabled(enabled);
}

void HumanPanel::Repaint() {
    if (!isVisible()) return;
    const AchievementCounters& c = app_.settings().counters;
    // The painter draws into the picture that BeginPicture opens. p.end() below releases it before
    // EndPicture is called.
    QPainter p(&BeginPicture());
    p.setFont(FaceFont(FaceKind::Song, 16, true));
    p.setPen(Qt::black);
    p.drawText(QPoint(22, 8 + p.fontMetrics().ascent()), QStringLiteral("= 你的成就 ="));
    p.setFont(FaceFont(FaceKind::Song, 12));
    const int ascent = p.fontMetrics().ascent();
    // Rebuilt on every paint, so recordLines() always reports the lines last drawn.
    recordLines_ = {QStringLiteral("赢：") + QString::number(c.wins.Value()),
                    QStringLiteral("输：") + QString::number(c.losses.Value()),
                    QStringLiteral("和：") + QString::number(c.draws.Value())};
    const QColor colours[] = {QColor(0, 0, 255), QColor(128, 64, 64), QColor(0, 64, 0)};
    for (int i = 0; i < 3; ++i) {
        p.setPen(colours[i]);
        // Rows are 20 pixels apart, each shifted down by the font ascent: wins at 35, losses at 55
        // and draws at 75. The ranking block starts below them at kRankingTop (102).
        p.drawText(QPoint(25, 35 + 20 * i + ascent), recordLines_[i]);
    }
    int y = kRankingTop;
    PaintRanking(p, *ranking_, app_, y, PlayerRankingScore(RankingKind::HumanVsComputer, c));
    p.end();
    EndPicture();
}

void HumanPanel::showEvent(QShowEvent* event) {
    PanelWidget::showEvent(event);
    Repaint();
}

void HumanPanel::resizeEvent(QResizeEvent* event) {
    PanelWidget::resizeEvent(event);
    Repaint();
}

void HumanPanel::mouseReleaseEvent(QMouseEvent* event) {
    // Only a right-button release acts: it opens the main menu at the pointer's screen position.
    if (event->button() == Qt::RightButton) RequestMainMenu(event->globalPosition().toPoint());
}

}  // namespace desk::ui
