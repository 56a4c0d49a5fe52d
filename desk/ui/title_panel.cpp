#include "ui/title_panel.h"

#include "app/game_session.h"

#include <QMouseEvent>

#include "core/record.h"
#include "records/titles.h"

namespace desk::ui {

TitlePanel::TitlePanel(GameSession& session, QWidget* parent)
    : PanelWidget(parent), session_(session), box_(new CommentTextBox(this)) {
    box_->setFrameShape(QFrame::NoFrame);
    box_->setFont(FaceFont(FaceKind::Song, 9));
    // Transparent: the panel's own picture (background and frame) shows through.
    box_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; }"));
    box_->viewport()->setAutoFillBackground(false);
    box_->setAutoFillBackground(false);
    connect(box_, &CommentTextBox::focusLost, this, [this] { CommitComment(); });
    connect(box_, &CommentTextBox::editInterrupted, this, [this] { CommitComment(); });
    PlaceBox();
}

void TitlePanel::PlaceBox() {
    box_->setGeometry(7, kCommentBoxTop, std::max(0, width() - 14), std::max(0, boxHeight_));
}

void TitlePanel::SetCommentBoxHeight(int height) {
    boxHeight_ = height;
    PlaceBox();
}

void TitlePanel::resizeEvent(QResizeEvent* event) {
    PanelWidget::resizeEvent(event);
    PlaceBox();
    Repaint();
}

void TitlePanel::showEvent(QShowEvent* event) {
    PanelWidget::showEvent(event);
    if (pending_) Repaint();
}

void TitlePanel::Repaint() {
    emit aboutToRepaint();
    if (session_.playMode == PlayMode::HumanVsComputer) return;
    if (!isVisible()) {
        pending_ = true;
        return;
    }
    pending_ = false;
    const GameRecord& r = session_.record();
    QImage& picture = BeginPicture();
    QPainter p(&picture);
    p.setFont(FaceFont(FaceKind::Song, 9));
    p.setPen(Qt::black);
    const std::string lines[4] = {EventTitle(r), PlayersTitle(r), DateSiteTitle(r), OpeningTitle(r)};
    for (int k = 0; k < 4; ++k)
        p.drawText(TitleLineRect(k), Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(lines[k]));
    p.setPen(Qt::black);
    p.drawLine(7, 72, 173, 72);
    p.setPen(QColor(192, 192, 192));
    p.drawLine(7, 73, 173, 73);
    p.end();
    EndPicture();
    box_->ShowComment(r.plies[r.cursor].comment, r.cursor);
    box_->viewport()->update();
}

void TitlePanel::CommitComment() {
    if (!box_->Edited()) return;  // leaving without a change neither marks the record nor adds an undo step
    const std::string text = box_->Comment();
    box_->AcceptText();
    // For the ply it was typed for: an engine may have moved on meanwhile.
    session_.SetPlyComment(text, box_->ShownKey());
}

void TitlePanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) RequestMainMenu(event->globalPosition().toPoint());
}

// The box may lose the focus while the widgets are torn down; by then there is nothing to commit to.
TitlePanel::~TitlePanel() { disconnect(box_, nullptr, this, nullptr); }

}  // namespace desk::ui
