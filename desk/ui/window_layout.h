#pragma once
// The layout of the main window's client area: where board, panels and the web strip lie for a
// client size and main function, the client area widget that paints the skin under everything,
// and the skin itself.
#include <filesystem>
#include <functional>

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include "engine/play_mode.h"
#include "ui/panel_background.h"

namespace desk::ui {

// Where the parts of the client area lie for a client size W x H (pixels).
struct WindowLayout {
    QRect board;               // the board picture
    QRect topPanel;            // the mode's panel at the top of the right column (empty on the start page)
    QRect moveList;            // the move list panel (empty on the start page)
    QRect analysis;            // the analysis panel (mode 5 only)
    QRect webStrip;            // the web strip of the start page (when shown)
    int commentBoxHeight = 0;  // the comment box of the title and comment panel (modes 3 and 5)
};
// The height of the top panel of the right column for a PlayMode, and of its comment box.
int TopPanelHeight(PlayMode playMode);
int CommentBoxHeight(PlayMode playMode);
WindowLayout ComputeWindowLayout(QSize client, PlayMode playMode, bool startPage, bool webStripShown);

// The window background: the first picture of the 皮肤 folder, scaled to the client area.
class WindowSkin {
public:
    // Without a picture in the folder the window paints a plain backdrop.
    void Load(const std::filesystem::path& folder);
    // The skin under a rectangle of a client area of the given size; null without a skin.
    QImage Under(QRect rect, QSize client);

private:
    QImage skin_;    // the skin as loaded
    QImage scaled_;  // the skin at the window size
};

// The client area: the skin under everything, and the place the panels are laid out in.
class ClientArea : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> resized;
    std::function<QImage(QRect)> background;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace desk::ui
