#pragma once
// The move list panel of the right column (显示着法): the plies of the current line two to a
// row with move numbers, the start line, the cursor and hover boxes, the six navigation buttons
// along the bottom (record editing, endgame collection and engine debugging only) and a vertical
// scroll bar. The mouse goes to the game session, which owns the hover state and runs the
// commands; the panel shows the tooltips and asks for the main menu on a right release.
//
// How the main window wires it:
//   auto* list = new MoveListPanel(session, rightColumn);   // the session outlives the panel
//   list->SetFixedImages(...); list->SetBackground(...);    // see panel_background.h
//   screen.moveListChanged = [list] { list->Repaint(false); };          // Screen::RepaintMoveList
//   connect(list, &PanelWidget::mainMenuRequested, window, ...popup the main menu...);
//   Layout: list->setGeometry(W - 183, 25 + topHeight, 180, H - 21 - (25 + topHeight)); then
//   list->Repaint(false). The scroll bar places itself on every resize.
// Repaints the session asks for while the mouse only hovers or presses keep the scroll value,
// so hovering never pulls a list the user scrolled away back to the cursor.
#include <vector>

#include <QFont>
#include <QScrollBar>

#include "ui/panel_background.h"

namespace desk {
class GameSession;
}

namespace desk::ui {

class MoveListPanel : public PanelWidget {
    Q_OBJECT
public:
    explicit MoveListPanel(GameSession& session, QWidget* parent = nullptr);

    // 显示着法(keepScroll): scroll bar range and visibility, the scroll value following the
    // cursor unless keepScroll, then the list. Only while the panel is visible; a hidden panel
    // is painted when it is shown.
    void Repaint(bool keepScroll);

    QScrollBar* scrollBar() const { return scrollBar_; }
    int scrollValue() const { return scrollBar_->value(); }
    // Rows of plies that fit in a panel of the given height (the start line counts as one).
    static int VisibleRows(int panelHeight);
    // The scroll bar maximum for a line of lineEndIndex plies in a panel of that height.
    static int ScrollMaximum(int lineEndIndex, int panelHeight);

    // What the last repaint drew for the start line and each ply: its item (MoveListItem), its
    // box (the column's box, grown to the text where a face needs more room), the font and the
    // start of the text's baseline, its ink and what the ink's edges stand on (the background
    // under the row, the box's colour, or the dark outline drawn round text that would not read
    // on the box alone).
    struct ShownItem {
        int item = 0;
        QRect box;
        bool boxed = false;  // a cursor or hover box was painted, in `fill`
        QColor fill;
        QString text;
        QFont font;
        QPointF baseline;
        QColor ink, backdrop;
    };
    const std::vector<ShownItem>& shownItems() const { return shown_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void PlaceScrollBar();
    void UpdateScrollBar(bool keepScroll);
    void PaintList();
    void ShowTip(const std::string& text, QPoint globalPosition);

    GameSession& session_;
    QScrollBar* scrollBar_;
    bool settingScroll_ = false;  // the scroll value is being set by the panel itself
    int mouseCursor_ = -1;        // the cursor when the mouse was handed to the session, else -1
    bool pending_ = false;        // a repaint was asked for while hidden
    bool pendingKeep_ = true;
    std::vector<ShownItem> shown_;
};

}  // namespace desk::ui
