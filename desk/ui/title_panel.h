#pragma once
// The title and comment panel of record editing and engine debugging (显示标题评注): the
// record's four title lines (event, players, date and site, opening) over a double rule, and a
// frameless comment box below them in which the comment of the shown ply is edited. The panel
// background shows through the box.
//
// How the main window wires it:
//   auto* title = new TitlePanel(session, rightColumn);     // the session outlives the panel
//   title->SetFixedImages(...); title->SetBackground(...);  // see panel_background.h
//   connect(title, &TitlePanel::aboutToRepaint, ...) -> records.RefreshCommentEditor();
//   screen.titlePanelChanged = [title] { title->Repaint(); };   // Screen::RepaintTitlePanel
//   connect(title, &PanelWidget::mainMenuRequested, window, ...popup the main menu...);
//   Layout: title->setGeometry(W - 183, 25, 180, 260 or 200);
//           title->SetCommentBoxHeight(175 in mode 3, 115 in mode 5); title->Repaint().
// Leaving the comment box with a changed text calls GameSession::SetPlyComment; leaving it
// unchanged does nothing at all.

#include "ui/comment_editor.h"
#include "ui/panel_background.h"

namespace desk {
class GameSession;
}

namespace desk::ui {

class TitlePanel : public PanelWidget {
    Q_OBJECT
public:
    explicit TitlePanel(GameSession& session, QWidget* parent = nullptr);
    ~TitlePanel() override;

    // 显示标题评注: unless PlayMode is 0 or the panel is hidden, the background and frame, the
    // title lines and rules, and the shown ply's comment in the box.
    void Repaint();
    // The comment box's height for the play mode (175 record editing, 115 engine debugging).
    void SetCommentBoxHeight(int height);
    CommentTextBox* commentBox() const { return box_; }
    // A changed text in the box becomes the shown ply's comment now (the box also does this
    // when it loses the focus); an unchanged one does nothing.
    void CommitComment();

    // Where title line k (0..3) is centred, and the top of the comment box.
    static QRect TitleLineRect(int k) { return QRect(7, 8 + 15 * k, 167, 15); }
    static constexpr int kCommentBoxTop = 77;

signals:
    // Emitted first on every Repaint, visible or not (the comment editor window follows the
    // shown ply through it).
    void aboutToRepaint();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void PlaceBox();

    GameSession& session_;
    CommentTextBox* box_;
    int boxHeight_ = 175;
    bool pending_ = false;
};

}  // namespace desk::ui
