// Where things lie on the board picture: the left column (player panel and function buttons)
// and the board's scale and place beside it.
#include <algorithm>

#include "ui/board_view.h"

namespace desk::ui {

namespace {

constexpr int kButtonWidth = 65, kButtonHeight = 23, kButtonPitch = 28;
// The gap between the panel and buttons moved next to it.
constexpr int kColumnGap = 3;

}  // namespace

std::array<QRect, 6> FunctionButtonRects(int pictureHeight) {
    std::array<QRect, 6> rects;
    const int h = pictureHeight;
    const int belowPanel = kPlayerPanelRect.bottom() + 1 + kColumnGap;
    if (h - 170 >= belowPanel) {
        // The usual place: one column at the bottom left.
        for (int n = 0; n < 6; ++n) rects[n] = QRect(0, h - 170 + kButtonPitch * n, kButtonWidth, kButtonHeight);
    } else if (belowPanel + 2 * kButtonPitch + kButtonHeight <= h) {
        // Two by two under the panel.
        for (int n = 0; n < 6; ++n)
            rects[n] = QRect((n % 2) * (kButtonWidth + kColumnGap), belowPanel + (n / 2) * kButtonPitch, kButtonWidth,
                             kButtonHeight);
    } else {
        // One column beside the panel.
        const int x = kPlayerPanelRect.right() + 1 + kColumnGap;
        for (int n = 0; n < 6; ++n) rects[n] = QRect(x, kButtonPitch * n, kButtonWidth, kButtonHeight);
    }
    return rects;
}

int LeftColumnWidth(int pictureHeight) {
    int right = kPlayerPanelRect.right() + 1;
    for (const QRect& r : FunctionButtonRects(pictureHeight)) right = std::max(right, r.right() + 1);
    return right;
}

QRect BoardWidget::FunctionButtonRect(int n) const {
    return FunctionButtonRects(pictureSize_.height())[static_cast<size_t>(std::clamp(n, 0, 5))];
}

desk::BoardArea BoardWidget::Area() const {
    return {LeftColumnWidth(pictureSize_.height()), pictureSize_.width(), pictureSize_.height()};
}

void BoardWidget::UpdateScale() {
    if (geometry_.imageHeight <= 0) {
        scale_ = 1;
        return;
    }
    scale_ = FitBoardScale(HitView(), Area(), options_.fixedOneToOne);
}

void BoardWidget::SetCentred(bool centred) {
    if (centred == centred_) return;
    centred_ = centred;
    // Centring leaves the wanted place alone, so the board goes back to it afterwards.
    PlaceBoard();
}

void BoardWidget::SetGeometry(const BoardGeometry& geometry) {
    geometry_ = geometry;
    wanted_ = QPoint(geometry.位置X, geometry.位置Y);
    UpdateScale();
    PlaceBoard();
}

BoardGeometry BoardWidget::StoredGeometry() const {
    BoardGeometry stored = geometry_;
    stored.位置X = wanted_.x();
    stored.位置Y = wanted_.y();
    return stored;
}

void BoardWidget::PlaceBoard() {
    if (boardImage_.isNull()) return;
    geometry_.位置X = wanted_.x();
    geometry_.位置Y = wanted_.y();
    desk::PlaceBoard(geometry_, HitView(), Area(), centred_, !dropped_);
}

}  // namespace desk::ui
