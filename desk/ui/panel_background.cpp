#include "ui/panel_background.h"

#include <algorithm>

#include <QPaintEvent>

namespace desk::ui {

void 部件画背景(QPainter& p, QWidget* panel, const PanelBackground& background, const FixedImages& images,
                const int* buttonStates) {
    const QSize size = panel->size();
    QImage under;
    if (background) under = background(panel, size);
    // A background smaller than the panel leaves the rest in the plain colour.
    if (under.isNull() || under.width() < size.width() || under.height() < size.height())
        p.fillRect(QRect(QPoint(0, 0), size), QColor(236, 226, 204));
    部件画背景(p, size, under, QPoint(0, 0), images, buttonStates != nullptr, buttonStates);
}

PanelWidget::PanelWidget(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

QImage& PanelWidget::BeginPicture(const int* buttonStates) {
    const QSize size = this->size().expandedTo(QSize(1, 1));
    // Device pixels of the screen, so that text and frame are drawn at its resolution.
    const double ratio = std::max(1.0, devicePixelRatioF());
    if (WindowSize(picture_) != size || picture_.devicePixelRatio() != ratio) {
        picture_ = QImage(size * ratio, QImage::Format_ARGB32_Premultiplied);
        picture_.setDevicePixelRatio(ratio);
    }
    QPainter p(&picture_);
    部件画背景(p, this, background_, images_, buttonStates);
    return picture_;
}

void PanelWidget::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    if (WindowSize(picture_) != size()) p.fillRect(event->rect(), QColor(236, 226, 204));
    if (picture_.isNull()) return;
    DrawImagePart(p, QPointF(event->rect().topLeft()), picture_, QRectF(event->rect()));
}

}  // namespace desk::ui
