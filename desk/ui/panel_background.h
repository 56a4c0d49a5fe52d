#pragma once
// The common ground of the main window's panels (move list, title and comment, analysis):
// 部件画背景 for a panel widget, and a base widget that keeps the panel's picture, the fixed
// interface images and the source of the window background.
//
// How the main window wires a panel:
//   panel->SetFixedImages(board.fixedImages());            // 框架.png frame, 按钮.png buttons
//   panel->SetBackground([this](QWidget* w, QSize size) {  // the skin under the panel
//       return SkinUnder(w->geometry());                   // a null QImage: plain light colour
//   });
// Each panel paints into its picture (picture()) when asked to repaint; paintEvent only shows it.
#include <functional>

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QWidget>

#include "ui/paint_common.h"

namespace desk::ui {

// The window background under a panel, of the panel's size. A null image (or no source at all)
// gives a plain light background.
using PanelBackground = std::function<QImage(QWidget* panel, QSize size)>;

// 部件画背景 for a panel widget: the window background under it and the 框架.png frame around
// its whole area. With buttonStates (six entries, 0 normal, 1 hovered, 2 pressed) the six
// navigation buttons of 按钮.png are drawn along the bottom strip of a move list panel.
void 部件画背景(QPainter& p, QWidget* panel, const PanelBackground& background, const FixedImages& images,
                const int* buttonStates = nullptr);

// A panel whose look is painted into a picture of its own size.
class PanelWidget : public QWidget {
    Q_OBJECT
public:
    explicit PanelWidget(QWidget* parent = nullptr);

    void SetFixedImages(FixedImages images) { images_ = std::move(images); }
    void SetBackground(PanelBackground background) { background_ = std::move(background); }
    const FixedImages& fixedImages() const { return images_; }

    // The panel as last painted (the widget shows it 1:1; children are drawn over it).
    const QImage& picture() const { return picture_; }

signals:
    // A right-button release on the panel: the main pop-up menu is to open at that screen point.
    void mainMenuRequested(QPoint globalPosition);

protected:
    // A painter on a fresh picture of the widget's size, with the background and frame drawn.
    QImage& BeginPicture(const int* buttonStates = nullptr);
    // Shows the picture on the screen.
    void EndPicture() { update(); }
    void paintEvent(QPaintEvent* event) override;
    // Right-button releases ask for the main menu (subclasses call this for the right button).
    void RequestMainMenu(QPoint globalPosition) { emit mainMenuRequested(globalPosition); }

private:
    FixedImages images_;
    PanelBackground background_;
    QImage picture_;
};

}  // namespace desk::ui
