#pragma once
// The panel of 主功能：人机大战 (显示人机大战): the player's record (wins, losses, draws), the
// 认输 and 和局 buttons, and the ranking block of human-versus-computer games.
//
// How the main window wires it:
//   human = new HumanPanel(app, client);                   // the core outlives the panel
//   screen.offerButton = [human](bool on, QString caption) { human->SetOfferButton(on, caption); };
//   app.human().panelChanged = [human] { human->Repaint(); };
//   Layout: human->setGeometry(W - 183, 25, 180, 320); human->Repaint().
#include <QStringList>

#include "ui/panel_background.h"

class QPushButton;

namespace desk {
class DeskApp;
}

namespace desk::ui {

class RankingBlock;

class HumanPanel : public PanelWidget {
    Q_OBJECT
public:
    explicit HumanPanel(DeskApp& app, QWidget* parent = nullptr);

    // 显示人机大战: nothing while the panel is hidden.
    void Repaint();
    // The 和局 button: enabled by an engine's offer, captioned 和局 (a draw) or 胜利 (it resigned).
    void SetOfferButton(bool enabled, const QString& caption);

    QPushButton* resignButton() const { return resign_; }
    QPushButton* offerButton() const { return offer_; }
    RankingBlock& ranking() const { return *ranking_; }
    // The record lines last drawn ("赢：3", "输：1", "和：0").
    const QStringList& recordLines() const { return recordLines_; }

    static constexpr int kRankingTop = 102;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    DeskApp& app_;
    QPushButton* resign_;
    QPushButton* offer_;
    RankingBlock* ranking_;
    QStringList recordLines_;
};

}  // namespace desk::ui
