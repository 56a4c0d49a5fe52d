// Moving and resizing the frameless window: the resize edges under the pointer, the window
// system's own move and resize, and the drag by hand where the window system cannot.
#include "ui/frame.h"

#include <algorithm>

#include <QEvent>
#include <QMouseEvent>
#include <QWindow>

namespace desk::ui {

namespace {

// Presses within this many pixels of the left, right or bottom edge start a resize; the top edge
// uses kBorder + 1 instead (see EdgesAt).
constexpr int kResizeGrip = 6;  // how far from an edge a press still resizes

// The two diagonal pairs are tested before the single edges, so a corner gets a diagonal cursor:
// Left|Top gives SizeFDiagCursor, while Left alone falls through to SizeHorCursor. No edges gives
// the plain arrow.
Qt::CursorShape CursorFor(Qt::Edges edges) {
    const bool left = edges & Qt::LeftEdge, right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge, bottom = edges & Qt::BottomEdge;
    if ((left && top) || (right && bottom)) return Qt::SizeFDiagCursor;
    if ((right && top) || (left && bottom)) return Qt::SizeBDiagCursor;
    if (left || right) return Qt::SizeHorCursor;
    if (top || bottom) return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

}  // namespace

// Returns no edges while maximised or full screen, so nothing resizes then. Otherwise the flags
// combine at corners: with width 800, a point at x 795 satisfies 795 >= 800 - 6 and is on the
// right edge, and near the bottom as well it is the bottom-right corner.
Qt::Edges SkinnedFrame::EdgesAt(const QPoint& pos) const {
    Qt::Edges edges;
    if (isMaximized() || isFullScreen()) return edges;
    if (pos.x() < kResizeGrip) edges |= Qt::LeftEdge;
    if (pos.x() >= width() - kResizeGrip) edges |= Qt::RightEdge;
    if (pos.y() < kBorder + 1) edges |= Qt::TopEdge;
    if (pos.y() >= height() - kResizeGrip) edges |= Qt::BottomEdge;
    return edges;
}

// Hands a move or resize to the window system through the native window. It returns false when
// there is no native window, when the press is not on an edge, or when the system refuses; the
// caller then falls back to StartDrag.
bool SkinnedFrame::BeginMoveOrResize(const QPoint& pos, bool move) {
    QWindow* window = windowHandle();
    if (!window) return false;
    if (move) return window->startSystemMove();
    const Qt::Edges edges = EdgesAt(pos);
    if (edges == Qt::Edges()) return false;
    return window->startSystemResize(edges);
}

// Records the press point and the starting geometry so that DragTo works from the start every time
// rather than adding up steps. While maximised or full screen the drag stays inactive.
void SkinnedFrame::StartDrag(DragState& drag, Qt::Edges edges, const QPoint& global) {
    if (isMaximized() || isFullScreen()) return;
    drag.active = true;
    drag.edges = edges;
    drag.pressGlobal = global;
    drag.startGeometry = geometry();
}

// No edges means a plain move by the pointer's offset. For a resize, the left and top edges stop
// where the width or height would drop below kMinimumWidth or kMinimumHeight. For example, with
// left 100 and right 499, dragging 450 pixels right stops left at 500 - kMinimumWidth, which
// leaves the width at exactly kMinimumWidth.
void SkinnedFrame::DragTo(const DragState& drag, const QPoint& global) {
    if (!drag.active) return;
    const QPoint d = global - drag.pressGlobal;
    QRect g = drag.startGeometry;
    if (drag.edges == Qt::Edges()) {
        move(g.topLeft() + d);
        return;
    }
    if (drag.edges & Qt::LeftEdge) g.setLeft(std::min(g.left() + d.x(), g.right() - kMinimumWidth + 1));
    if (drag.edges & Qt::RightEdge) g.setRight(g.right() + d.x());
    if (drag.edges & Qt::TopEdge) g.setTop(std::min(g.top() + d.y(), g.bottom() - kMinimumHeight + 1));
    if (drag.edges & Qt::BottomEdge) g.setBottom(g.bottom() + d.y());
    setGeometry(g);
}

// Away from an edge the widget's own cursor is removed rather than set to an arrow.
void SkinnedFrame::UpdateResizeCursor(QWidget* widget, const QPoint& pos) {
    const Qt::Edges edges = EdgesAt(pos);
    if (edges == Qt::Edges()) widget->unsetCursor();
    else widget->setCursor(CursorFor(edges));
}

bool SkinnedFrame::eventFilter(QObject* watched, QEvent* event) {
    // The central widget's own margins (the 3-pixel ring its panels leave free) resize too.
    if (watched == central_) {
        switch (event->type()) {
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            // During a hand drag, every move is used for the drag and kept from the central
            // widget.
            if (centralDrag_.active) {
                DragTo(centralDrag_, e->globalPosition().toPoint());
                return true;
            }
            // Only touch the central widget's cursor on entering and leaving the margins, so
            // a cursor of its own stays.
            const bool atEdge = EdgesAt(e->position().toPoint()) != Qt::Edges();
            if (atEdge || centralCursorSet_) UpdateResizeCursor(central_, e->position().toPoint());
            // Remembers whether the last move was in a margin, so that the move that leaves the
            // margin unsets the cursor once.
            centralCursorSet_ = atEdge;
            break;
        }
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            const Qt::Edges edges = EdgesAt(e->position().toPoint());
            // A left press in the margin tries the system resize first and starts a hand drag only
            // when that fails. In both cases the press is consumed.
            if (e->button() == Qt::LeftButton && edges != Qt::Edges()) {
                if (!BeginMoveOrResize(e->position().toPoint(), false))
                    StartDrag(centralDrag_, edges, e->globalPosition().toPoint());
                return true;
            }
            break;
        }
        // A release is consumed only when it ends a hand drag; otherwise it passes through.
        case QEvent::MouseButtonRelease:
            if (centralDrag_.active) {
                centralDrag_.active = false;
                return true;
            }
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace desk::ui
