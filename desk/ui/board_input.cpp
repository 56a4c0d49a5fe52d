#include "ui/board_input.h"

#include <cstdlib>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "app/game_session.h"
#include "core/record.h"
#include "ui/board_view.h"

namespace desk::ui {

int PanelZone(QPoint p) {
    const int x = p.x(), y = p.y();
    if (x >= 9 && x <= 60 && y < 60) return kHoverTopIcon;
    if (x >= 9 && x <= 60 && y >= 130 && y <= 190) return kHoverBottomIcon;
    if (x >= 9 && x <= 93 && y >= 84 && y <= 100) return kHoverTopLevel;
    if (x >= 9 && x <= 93 && y >= 214 && y <= 230) return kHoverBottomLevel;
    return kHoverNone;
}

int FunctionButtonZone(QPoint p, int pictureHeight) {
    const std::array<QRect, 6> buttons = FunctionButtonRects(pictureHeight);
    for (int n = 0; n < 6; ++n) {
        const QRect& b = buttons[static_cast<size_t>(n)];
        if (b.x() <= p.x() && p.x() < b.x() + 61 && b.y() < p.y() && p.y() < b.y() + 23) return n;
    }
    return -1;
}

int BoardWidget::PanelZoneAt(QPoint p) const { return PanelZone(p); }
int BoardWidget::FunctionButtonAt(QPoint p) const { return FunctionButtonZone(p, pictureSize_.height()); }

bool BoardWidget::点击棋盘(Square square) {
    if (queries_->EngineLoading()) return false;
    GameRecord& r = session_.record();
    const Side side = SideToMove(r.board);
    const int piece = r.board.squares[square];
    if (piece & (side == Side::Red ? 16 : 32)) {  // red pieces are numbered 16..31, black 32..47
        // An engine's pieces are not the player's to pick up in the play modes.
        if (IsRankedMode(session_.playMode) && session_.sides.AnyPlays(side)) return true;
        r.selectedSquare = square;
        emit cueRequested("点击", false);
        return true;
    }
    if (r.selectedSquare == 0) return false;
    return session_.PlayBoardMove(MakeMove(r.selectedSquare, square));
}

bool BoardWidget::CancelSelection() {
    GameRecord& r = session_.record();
    if (r.selectedSquare == 0 || animating_) return false;
    EndPieceDrag();
    r.selectedSquare = 0;
    显示(BoardLayer::Selection);
    return true;
}

void BoardWidget::PutBoardBack() {
    if (boardImage_.isNull() || startPageShown) return;
    const BoardGeometry home =
        BuiltInGeometry(MarkerOfBoardName(boardName_), boardImage_.width(), boardImage_.height());
    wanted_ = QPoint(home.位置X, home.位置Y);
    dropped_ = false;
    PlaceBoard();
    显示(BoardLayer::Board);
    WriteBoardGeometry(boardFolder_, boardName_, StoredGeometry());
    emit boardMoved();
}

void BoardWidget::EndPieceDrag() {
    pieceDragFrom_ = 0;
    if (pieceDragging_) {
        pieceDragging_ = false;
        unsetCursor();
    }
}

void BoardWidget::HandOverColour(Side colour) {
    if (queries_->EngineLoading()) return;
    if (IsRankedMode(session_.playMode)) {
        提示("抱歉，现在你不能更改下棋方", 3000, kTipBlue);
        return;
    }
    GameRecord& r = session_.record();
    EngineSides& sides = session_.sides;
    bool& mainFlag = sides.Flag(0, colour);
    bool& secondFlag = sides.Flag(1, colour);
    std::string& tag = colour == Side::Red ? r.Red : r.Black;
    int32_t& level = colour == Side::Red ? r.redLevel : r.blackLevel;
    if (sides.AnyPlays(colour)) {
        mainFlag = secondFlag = false;
        emit searchStopRequested();
        tag = queries_->PlayerName();
        level = -1;
    } else {
        const bool secondary = queries_->SecondaryLoaded() && sides.MainPlays(Opponent(colour));
        (secondary ? secondFlag : mainFlag) = true;
        tag = queries_->EngineName(secondary);
        level = queries_->EngineLevel(secondary);
    }
    if (const std::optional<int32_t> now = queries_->NowTick()) r.turnStartTick = *now;
    // A finished game keeps its clocks still: no one moves in it, so nothing would stop them.
    if (r.Result == GameResult::Unknown) r.clockRunning = true;
    显示(BoardLayer::Panel);
}

void BoardWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (startPageShown) {
        emit startPageMouse(1, at, event->button());
        return;
    }
    if (animating_) return;
    // The function buttons (a press without a move before it hovers its button first).
    if (const int button = FunctionButtonAt(at); button >= 0) {
        functionHover = button;
        if (event->button() == Qt::LeftButton) {
            functionPressed = true;
            显示功能按钮(1);
        }
        return;
    }
    // The player panel.
    const int zone = PanelZoneAt(at);
    if (zone != kHoverNone) {
        if (event->button() != Qt::LeftButton) return;
        if (zone == kHoverTopLevel || zone == kHoverBottomLevel) {
            const Side colour = (zone == kHoverBottomLevel) != options_.flipped ? Side::Red : Side::Black;
            emit levelDialogRequested(colour);
            return;
        }
        pressedZone_ = zone;
        panelPressed = true;
        显示图标();
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // With Ctrl, Shift or Alt held the press always takes the board image along.
    const bool boardDrag = (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) != 0;
    // A board point.
    const Square square = boardDrag ? 0 : HitTestSquare(HitView(), at.x(), at.y());
    if (square != 0 && 点击棋盘(square)) {
        const Square selected = session_.record().selectedSquare;
        if (selected != 0) 显示(BoardLayer::Selection);
        // A piece just picked up may be dragged to its destination as well as clicked there.
        if (selected == square) {
            pieceDragFrom_ = square;
            pieceDragPress_ = at;
        }
        return;
    }
    // A press on a point that did nothing (an empty point, a refused destination) leaves the
    // board where it is; outside the points, or with a modifier, it drags the board image.
    if (square != 0) return;
    const QRectF boardRect(geometry_.位置X, geometry_.位置Y, scale_ * boardImage_.width(),
                           scale_ * boardImage_.height());
    if (!boardImage_.isNull() && boardRect.contains(at)) {
        dragging_ = true;
        dragPainted_ = false;
        dragMouse_ = at;
        dragStartX_ = geometry_.位置X;
        dragStartY_ = geometry_.位置Y;
        wantedBeforeDrag_ = wanted_;
        droppedBeforeDrag_ = dropped_;
        setCursor(Qt::SizeAllCursor);
    }
}

void BoardWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (startPageShown) {
        // For a move the button tells whether any button is held down.
        emit startPageMouse(0, at, event->buttons() != Qt::NoButton ? Qt::LeftButton : Qt::NoButton);
        return;
    }
    if (animating_) return;
    if (pieceDragFrom_ != 0) {
        if (!(event->buttons() & Qt::LeftButton) || session_.record().selectedSquare != pieceDragFrom_) {
            EndPieceDrag();
        } else {
            if (!pieceDragging_ && (at - pieceDragPress_).manhattanLength() >= QApplication::startDragDistance()) {
                pieceDragging_ = true;
                setCursor(Qt::ClosedHandCursor);
            }
            if (pieceDragging_) {
                pieceDragAt_ = at;
                显示(BoardLayer::Selection);
                return;
            }
        }
    }
    if (dragging_) {
        if (!(event->buttons() & Qt::LeftButton)) return;
        wanted_ = QPoint(dragStartX_ + (at.x() - dragMouse_.x()), dragStartY_ + (at.y() - dragMouse_.y()));
        dropped_ = true;
        // The moved image goes onto the window background at once.
        QPainter p(&picture_);
        PaintBoardLayer(p);
        p.end();
        dragPainted_ = true;
        update();
        return;
    }
    const int button = FunctionButtonAt(at);
    if (button != functionHover) {
        functionHover = button;
        if (button < 0) functionPressed = false;
        显示功能按钮(0);
    }
    if (button >= 0) return;
    const int zone = PanelZoneAt(at);
    if (zone != panelHover) {
        panelHover = zone;
        if (zone != pressedZone_) panelPressed = false;
        显示图标();
    }
}

void BoardWidget::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (startPageShown) {
        emit startPageMouse(2, at, event->button());
        return;
    }
    if (animating_) return;
    if (pieceDragFrom_ != 0 && event->button() == Qt::LeftButton) {
        const Square from = pieceDragFrom_;
        const bool dropped = pieceDragging_;
        EndPieceDrag();
        if (dropped) {
            // Dropped on another point: the move, as a click there would try it; the piece is
            // already where it goes, so it is not slid there again.
            const Square to = HitTestSquare(HitView(), at.x(), at.y());
            if (to != 0 && to != from && session_.record().selectedSquare == from) {
                const int speed = options_.moveSpeed;
                options_.moveSpeed = 0;
                点击棋盘(to);
                options_.moveSpeed = speed;
            }
            // Refused or dropped off the board: the piece stays picked up on its point.
            显示(BoardLayer::Selection);
            return;
        }
    }
    if (dragging_ && event->button() == Qt::LeftButton) {
        dragging_ = false;
        unsetCursor();
        PlaceBoard();
        const bool moved = std::abs(geometry_.位置X - dragStartX_) > 1 || std::abs(geometry_.位置Y - dragStartY_) > 1;
        // Where it was dropped is its place now; a centred board stays in the middle and keeps
        // the place it goes back to, and a wobble moves nothing.
        if (moved && !centred_) {
            wanted_ = QPoint(geometry_.位置X, geometry_.位置Y);
        } else {
            wanted_ = wantedBeforeDrag_;
            dropped_ = droppedBeforeDrag_;
            PlaceBoard();
        }
        if (moved || dragPainted_) 显示(BoardLayer::Board);
        if (moved && !centred_) {
            WriteBoardGeometry(boardFolder_, boardName_, StoredGeometry());
            emit boardMoved();
        }
        return;
    }
    if (functionHover >= 0 && FunctionButtonAt(at) == functionHover) {
        if (event->button() != Qt::LeftButton) return;
        const int n = functionHover;
        functionPressed = false;
        if (PlayModeOfIndex(n) != session_.playMode) {
            functionHover = -1;
            显示功能按钮(2);
            emit playModeRequested(PlayModeOfIndex(n));
        } else {
            显示功能按钮(2);
        }
        return;
    }
    if (event->button() == Qt::LeftButton) {
        const int zone = pressedZone_;
        pressedZone_ = 0;
        if (panelPressed) {
            panelPressed = false;
            显示图标();
        }
        if ((zone == kHoverTopIcon || zone == kHoverBottomIcon) && PanelZoneAt(at) == zone) {
            // The top icon stands for black, the bottom one for red; flipped the other way.
            const Side colour = (zone == kHoverBottomIcon) != options_.flipped ? Side::Red : Side::Black;
            HandOverColour(colour);
        }
        return;
    }
    if (event->button() == Qt::RightButton) {
        const int zone = PanelZoneAt(at);
        if (zone == kHoverTopIcon || zone == kHoverBottomIcon || FunctionButtonAt(at) >= 0) return;
        emit contextMenuRequested(event->globalPosition().toPoint());
    }
}

void BoardWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (startPageShown) return;
    bool changed = false;
    if (functionHover >= 0) {
        functionHover = -1;
        functionPressed = false;
        显示功能按钮(0);
    }
    if (panelHover != kHoverNone) {
        panelHover = kHoverNone;
        panelPressed = false;
        changed = true;
    }
    if (changed) 显示图标();
}

}  // namespace desk::ui
