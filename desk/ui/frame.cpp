/*
 * Draws a frameless top-level window with its own skin. A SkinnedFrame owns a caption, a toolbar,
 * a tip bar and four border strips, all child widgets that PlaceParts lays over a central widget.
 * Each part paints itself from the frame's state (title, tip text and colour, enabled commands,
 * maximised and always-on-top flags) and passes clicks back through ActivateCaptionButton or
 * ActivateCommand, which emit the frame's signals. Moving and resizing start in the parts' mouse
 * handlers: each asks the frame for the edges under the pointer and calls BeginMoveOrResize; when
 * that returns false, it tracks the drag in its own DragState through DragTo until release.
 */
#include "ui/frame.h"

#include <algorithm>

#include <QEvent>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWindow>

#include "ui/frame_icons.h"
#include "ui/image.h"
#include "ui/paint_common.h"

namespace desk::ui {

using namespace frameart;

namespace {

// Caption button widths in pixels. The close button is wider, and the four right-hand buttons sit
// flush against the right edge in this order from the edge inwards: close, maximise, minimise,
// pin.
constexpr int kCaptionButtonWidth = 32;
constexpr int kCloseButtonWidth = 38;
constexpr int kMenuButtonWidth = 40;

// Drags use global screen positions, so the pointer's movement is measured correctly even while
// the window moves under it.
QPoint GlobalPos(const QMouseEvent* e) { return e->globalPosition().toPoint(); }

// The parchment band used by caption, toolbar and tip bar.
void PaintBand(QPainter& p, const QRect& r, const QColor& top, const QColor& bottom) {
    // The gradient runs vertically, from `top` at the band's upper edge to `bottom` at its lower
    // edge.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(r, g);
}

}  // namespace

// ---- border: four strips on top of everything, the resize handles ----

class FrameBorder : public QWidget {
public:
    // Mouse tracking lets the resize cursor follow the pointer even when no button is held.
    FrameBorder(SkinnedFrame* frame) : QWidget(frame), frame_(frame) { setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Paints in frame coordinates. Each strip draws the whole frame's border, and the
        // painter's clip keeps only the part under that strip, so the four strips join seamlessly.
        p.translate(-pos());
        const QRect whole = frame_->rect();
        // With a frame image loaded, the image alone decides the look and the drawn fallback is
        // skipped.
        if (!frame_->frameImage_.isNull()) {
            DrawFrame(p, frame_->frameImage_, whole);
            return;
        }
        // Without 框架.png: an ink-brown outer line, a light inner line and parchment between.
        p.fillRect(whole, kParchmentDark);
        p.setPen(QColor(146, 104, 62));
        // adjusted(0, 0, -1, -1) keeps the one-pixel outline inside the rectangle, and the light
        // line sits one pixel further in.
        p.drawRect(whole.adjusted(0, 0, -1, -1));
        p.setPen(QColor(255, 255, 255, 190));
        p.drawRect(whole.adjusted(1, 1, -2, -2));
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        const QPoint framePos = mapTo(frame_, e->position().toPoint());
        // EdgesAt works in frame coordinates, so the press is first mapped from the strip to the
        // frame.
        const Qt::Edges edges = frame_->EdgesAt(framePos);
        // A press that is on no edge is ignored. Otherwise BeginMoveOrResize is called with false,
        // meaning a resize, and the strip tracks the drag itself only if that call returns false.
        if (edges != Qt::Edges() && !frame_->BeginMoveOrResize(framePos, false))
            frame_->StartDrag(drag_, edges, GlobalPos(e));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // During a drag every move goes to DragTo. Without a drag the move only updates the cursor
        // for the edge under the pointer.
        if (drag_.active) frame_->DragTo(drag_, GlobalPos(e));
        else frame_->UpdateResizeCursor(this, mapTo(frame_, e->position().toPoint()));
    }
    // A release of any button ends the drag.
    void mouseReleaseEvent(QMouseEvent*) override { drag_.active = false; }

private:
    SkinnedFrame* frame_;
    SkinnedFrame::DragState drag_;
};

// ---- caption ----

class FrameCaption : public QWidget {
public:
    using Button = SkinnedFrame::CaptionButton;
    FrameCaption(SkinnedFrame* frame) : QWidget(frame), frame_(frame) {
        setMouseTracking(true);
        // paintEvent fills every pixel with the band, so Qt can skip erasing the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Button rectangles in caption coordinates.
    QRect ButtonRect(Button b) const {
        // Example with w = 800: close spans x 762 to 799, maximise starts at 730, minimise at 698
        // and the pin at 666. The menu button is inset past the border on the left.
        const int w = width(), h = height();
        switch (b) {
        case Button::MainMenu: return QRect(SkinnedFrame::kBorder + 2, 1, kMenuButtonWidth, h - 2);
        case Button::Close: return QRect(w - kCloseButtonWidth, 0, kCloseButtonWidth, h);
        case Button::Maximise: return QRect(w - kCloseButtonWidth - kCaptionButtonWidth, 0, kCaptionButtonWidth, h);
        case Button::Minimise: return QRect(w - kCloseButtonWidth - 2 * kCaptionButtonWidth, 0, kCaptionButtonWidth, h);
        case Button::AlwaysOnTop:
            return QRect(w - kCloseButtonWidth - 3 * kCaptionButtonWidth, 0, kCaptionButtonWidth, h);
        }
        return {};
    }
    int ButtonAt(const QPoint& pos) const {
        // The indices 0 to 4 are cast to Button, so hovered_ and pressed_ hold these ints, with -1
        // meaning no button.
        for (int b = 0; b < 5; ++b)
            if (ButtonRect(static_cast<Button>(b)).contains(pos)) return b;
        return -1;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QRect r = rect();
        PaintBand(p, r, QColor(250, 242, 224), QColor(230, 211, 176));
        // A hairline of vermilion under the caption, fading towards the ends.
        QLinearGradient rule(r.bottomLeft(), r.bottomRight());
        rule.setColorAt(0, QColor(196, 58, 34, 40));
        rule.setColorAt(0.5, QColor(196, 58, 34, 150));
        rule.setColorAt(1, QColor(196, 58, 34, 40));
        p.fillRect(QRect(0, r.height() - 1, r.width(), 1), rule);

        for (int b = 0; b < 5; ++b) {
            const QRect br = ButtonRect(static_cast<Button>(b));
            // A button looks pressed only while the pointer is still over the button it went down
            // on.
            const bool hot = hovered_ == b, down = hot && pressed_ == b;
            const Button button = static_cast<Button>(b);
            if (button == Button::MainMenu) {
                if (hot) {
                    p.setRenderHint(QPainter::Antialiasing);
                    p.setPen(QColor(190, 150, 100));
                    p.setBrush(down ? QColor(222, 200, 165) : QColor(255, 255, 255, 140));
                    p.drawRoundedRect(QRectF(br).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
                    p.setRenderHint(QPainter::Antialiasing, false);
                }
                // The emblem moves one pixel down and right while pressed, as pressed toolbar
                // cells do.
                DrawEmblem(p, QRectF(br.adjusted(3, 1, 0, -1)).translated(down ? 1 : 0, down ? 1 : 0), hot);
                continue;
            }
            QColor glyph = kInk;
            if (hot) {
                if (button == Button::Close) {
                    // Close turns red on hover and darker red while pressed, with a white glyph.
                    // The other buttons get a translucent brown wash.
                    p.fillRect(br, down ? QColor(160, 36, 20) : QColor(200, 52, 32));
                    glyph = Qt::white;
                } else {
                    p.fillRect(br, down ? QColor(146, 104, 62, 90) : QColor(146, 104, 62, 45));
                }
            }
            Glyph g = Glyph::Close;
            switch (button) {
            case Button::Minimise: g = Glyph::Minimise; break;
            // The glyph follows the frame's current state: the maximise button shows restore while
            // maximised, and the pin shows as pinned while always on top.
            case Button::Maximise: g = frame_->isMaximized() ? Glyph::Restore : Glyph::Maximise; break;
            case Button::AlwaysOnTop: g = frame_->AlwaysOnTop() ? Glyph::Pinned : Glyph::Pin; break;
            default: break;
            }
            DrawGlyph(p, g, QRectF(br).translated(0, 0.5), glyph);
        }

        // Title: between the menu button and the caption buttons, ink on parchment.
        const QRect menu = ButtonRect(Button::MainMenu);
        const QRect pin = ButtonRect(Button::AlwaysOnTop);
        // The title fills the gap between the menu button and the pin button, with 8 pixels of
        // space on each side. elidedText shortens it with an ellipsis to fit that width.
        const QRect titleRect(menu.right() + 8, 0, pin.left() - menu.right() - 16, r.height());
        QFont f = FaceFont(FaceKind::Hei, 9, true);
        f.setPixelSize(13);
        p.setFont(f);
        const QString title = QFontMetrics(f).elidedText(frame_->windowTitle(), Qt::ElideRight, titleRect.width());
        // A white copy one pixel lower is drawn first, which gives the ink text a light embossed
        // edge.
        p.setPen(QColor(255, 255, 255, 160));
        p.drawText(titleRect.translated(0, 1), Qt::AlignLeft | Qt::AlignVCenter, title);
        p.setPen(kInk);
        p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);
    }

    bool event(QEvent* e) override {
        // Tooltips are handled per button. The rectangle given to showText makes Qt hide the tip
        // once the pointer leaves that button, and returning true keeps QWidget from handling the
        // tooltip as well.
        if (e->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(e);
            const int b = ButtonAt(help->pos());
            if (b >= 0)
                QToolTip::showText(help->globalPos(), frame_->CaptionButtonText(static_cast<Button>(b)), this,
                                   ButtonRect(static_cast<Button>(b)));
            else QToolTip::hideText();
            return true;
        }
        // On Leave the hover is cleared so no button stays lit. The event still goes on to
        // QWidget.
        if (e->type() == QEvent::Leave) {
            hovered_ = -1;
            update();
        }
        return QWidget::event(e);
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        // An active drag takes priority over hover tracking.
        if (drag_.active) {
            frame_->DragTo(drag_, GlobalPos(e));
            return;
        }
        const QPoint pos = e->position().toPoint();
        const int b = ButtonAt(pos);
        if (b != hovered_) {
            hovered_ = b;
            update();
        }
        // The caption also shows resize cursors where it meets the window's outer edges.
        frame_->UpdateResizeCursor(this, mapTo(frame_, pos));
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        const QPoint pos = e->position().toPoint();
        // A press on a button only arms it. The action waits for the release.
        hovered_ = ButtonAt(pos);
        if (hovered_ >= 0) {
            pressed_ = hovered_;
            update();
            return;
        }
        const QPoint framePos = mapTo(frame_, pos);
        const Qt::Edges edges = frame_->EdgesAt(framePos);
        // The caption moves the window (its outer corners resize it).
        if (!frame_->BeginMoveOrResize(framePos, edges == Qt::Edges())) frame_->StartDrag(drag_, edges, GlobalPos(e));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        drag_.active = false;
        if (e->button() != Qt::LeftButton) return;
        const int b = ButtonAt(e->position().toPoint());
        // The button fires only when the release lands on the same button that was pressed, so
        // sliding off cancels it.
        const int was = pressed_;
        pressed_ = -1;
        update();
        if (b >= 0 && b == was) frame_->ActivateCaptionButton(static_cast<Button>(b));
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        // Only a double-click on the empty caption toggles maximising; over a button it does
        // nothing.
        if (e->button() == Qt::LeftButton && ButtonAt(e->position().toPoint()) < 0) frame_->ToggleMaximised();
    }

private:
    SkinnedFrame* frame_;
    int hovered_ = -1;
    int pressed_ = -1;
    SkinnedFrame::DragState drag_;
};

// ---- toolbar ----

class FrameToolbar : public QWidget {
public:
    FrameToolbar(SkinnedFrame* frame) : QWidget(frame), frame_(frame) {
        setMouseTracking(true);
        // Drawn at the screen's resolution.
        image_ = SkinnedFrame::ToolbarImage(std::max(1.0, devicePixelRatioF()));
        // The greyed look of a disabled command: the same image washed out.
        greyed_ = image_.convertToFormat(QImage::Format_ARGB32);
        // Converting to non-premultiplied ARGB32 first lets qRgba set colour and alpha
        // independently. Each pixel becomes a light grey, v = 150 + gray/3, which runs from 150
        // for black to 235 for white. Alpha drops to 3/5, so a fully opaque pixel ends at 153.
        for (int y = 0; y < greyed_.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(greyed_.scanLine(y));
            for (int x = 0; x < greyed_.width(); ++x) {
                const int v = 150 + qGray(line[x]) / 3;
                line[x] = qRgba(v, v, v, qAlpha(line[x]) * 3 / 5);
            }
        }
        // The copy keeps the device pixel ratio, so it is drawn at the same logical size as the
        // original.
        greyed_.setDevicePixelRatio(image_.devicePixelRatio());
    }

    int CommandAt(const QPoint& pos) const {
        // A cell spans the full toolbar height, so the hit test checks x against ToolbarPlace's
        // position and width, and y only against the bar's bounds. A point in a gap between cells
        // gives -1.
        for (int i = 0; i < SkinnedFrame::kCommandCount; ++i) {
            const CommandPlace place = ToolbarPlace(i);
            if (pos.x() >= place.x && pos.x() < place.x + place.width && pos.y() >= 0 && pos.y() < height()) return i;
        }
        return -1;
    }
    QRect CellRect(int index) const {
        const CommandPlace place = ToolbarPlace(index);
        return QRect(place.x, 0, place.width, height());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect r = rect();
        // The strip with a rounded lower right end, so it sits on the window like a tab.
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath strip;
        // The rounded rectangle reaches 6 pixels above the top. Intersecting it with the widget's
        // rectangle cuts off its rounded upper corners, so only the lower ones show.
        const QRectF body = QRectF(r).adjusted(0, -6, -0.5, -0.5);
        strip.addRoundedRect(body, 6, 6);
        strip = strip.intersected([&] {
            QPainterPath clip;
            clip.addRect(QRectF(r));
            return clip;
        }());
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, kParchmentLight);
        g.setColorAt(1, kParchmentDark);
        p.setBrush(g);
        p.setPen(QPen(kRule, 1));
        p.drawPath(strip);
        p.setRenderHint(QPainter::Antialiasing, false);
        // A one-pixel white highlight runs along the top edge.
        p.fillRect(QRect(0, 0, r.width() - 1, 1), QColor(255, 255, 255, 150));
        // A disabled command gets no hover highlight, even though hovered_ still holds its index.
        if (hovered_ >= 0 && frame_->CommandEnabled(hovered_)) {
            const QRectF cell = QRectF(CellRect(hovered_)).adjusted(0.5, 2.5, -0.5, -2.5);
            const bool down = pressed_ == hovered_;
            p.setRenderHint(QPainter::Antialiasing);
            QLinearGradient g(cell.topLeft(), cell.bottomLeft());
            g.setColorAt(0, down ? QColor(214, 188, 148) : QColor(255, 255, 255, 230));
            g.setColorAt(1, down ? QColor(232, 212, 178) : QColor(246, 232, 204, 230));
            p.setBrush(g);
            p.setPen(QColor(178, 134, 84));
            p.drawRoundedRect(cell, 3.5, 3.5);
            p.setRenderHint(QPainter::Antialiasing, false);
        }
        for (int i = 0; i < SkinnedFrame::kCommandCount; ++i) {
            const QRect cell = CellRect(i);
            const bool down = i == hovered_ && i == pressed_;
            // Every cell is cut from the same prerendered strip: enabled cells from image_,
            // disabled ones from the greyed copy. A pressed cell is drawn one pixel down and
            // right.
            const QImage& source = frame_->CommandEnabled(i) ? image_ : greyed_;
            DrawImagePart(p, QPointF(cell.topLeft() + QPoint(down ? 1 : 0, down ? 1 : 0)), source,
                          QRectF(cell.left(), 0, cell.width(), WindowSize(image_).height()));
        }
    }

    bool event(QEvent* e) override {
        if (e->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(e);
            const int i = CommandAt(help->pos());
            if (i >= 0) QToolTip::showText(help->globalPos(), SkinnedFrame::CommandHoverText(i), this, CellRect(i));
            else QToolTip::hideText();
            return true;
        }
        // Leaving clears both hover and press, so coming back and releasing over the same command
        // does not fire it.
        if (e->type() == QEvent::Leave) {
            hovered_ = -1;
            pressed_ = -1;
            update();
        }
        return QWidget::event(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const int i = CommandAt(e->position().toPoint());
        if (i != hovered_) {
            hovered_ = i;
            update();
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        // A press in a gap stores -1, which the release check never accepts.
        hovered_ = CommandAt(e->position().toPoint());
        pressed_ = hovered_;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        const int i = CommandAt(e->position().toPoint());
        const int was = pressed_;
        pressed_ = -1;
        update();
        // A command fires when the button goes up over the command it went down on.
        if (i >= 0 && i == was) frame_->ActivateCommand(i);
    }

private:
    SkinnedFrame* frame_;
    QImage image_;
    QImage greyed_;
    int hovered_ = -1;
    int pressed_ = -1;
};

// ---- tip bar ----

class FrameTipBar : public QWidget {
public:
    FrameTipBar(SkinnedFrame* frame) : QWidget(frame), frame_(frame) {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QRect r = rect();
        PaintBand(p, r, kParchmentDark.lighter(104), kParchmentLight);
        p.fillRect(QRect(0, 0, r.width(), 1), kRule);
        p.fillRect(QRect(0, 1, r.width(), 1), QColor(255, 255, 255, 150));
        // When the window is framed, the bottom border strip lies over the tip bar, so the text
        // area ends kBorder pixels above the bottom. A maximised window has no border.
        const int bottomInset = frame_->isMaximized() ? 0 : SkinnedFrame::kBorder;
        // The left inset clears the border. The 18 pixels on the right leave room for the size
        // grip.
        const QRect inner = r.adjusted(SkinnedFrame::kBorder + 6, 2, -18, -bottomInset);
        if (!frame_->TipText().isEmpty()) {
            // A small lamp in the tip's colour, then the text.
            p.setRenderHint(QPainter::Antialiasing);
            // The lamp's centre sits 4 pixels into the inner area, with a radius of 3.2. The text
            // starts 13 pixels in, clear of the lamp.
            const QPointF c(inner.left() + 4, inner.center().y() + 0.5);
            QColor lamp = frame_->TipColour();
            p.setPen(QPen(lamp.darker(140), 0.8));
            p.setBrush(lamp);
            p.drawEllipse(c, 3.2, 3.2);
            p.setRenderHint(QPainter::Antialiasing, false);
            QFont f = FaceFont(FaceKind::Song, 9);
            f.setPixelSize(12);
            p.setFont(f);
            const QRect textRect = inner.adjusted(13, 0, 0, 0);
            p.setPen(frame_->TipColour());
            p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetrics(f).elidedText(frame_->TipText(), Qt::ElideRight, textRect.width()));
        }
        if (!frame_->isMaximized()) {
            // The size grip: three diagonal rows of dots in the corner.
            p.setPen(Qt::NoPen);
            // Row r holds r + 1 dots, 1 + 2 + 3 = 6 in all, spaced 4 pixels apart inside the
            // border. Each dot is a 2-pixel brown square over a white copy offset by one pixel.
            for (int row = 0; row < 3; ++row)
                for (int k = 0; k <= row; ++k) {
                    const int x = r.width() - SkinnedFrame::kBorder - 4 - 4 * k;
                    const int y = r.height() - SkinnedFrame::kBorder - 4 - 4 * (row - k);
                    p.fillRect(QRect(x + 1, y + 1, 2, 2), QColor(255, 255, 255, 200));
                    p.fillRect(QRect(x, y, 2, 2), QColor(146, 104, 62));
                }
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (drag_.active) {
            frame_->DragTo(drag_, GlobalPos(e));
            return;
        }
        // GripAware is also used for the cursor, so the grip shows the corner resize cursor.
        frame_->UpdateResizeCursor(this, GripAware(e->position().toPoint()));
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        const QPoint framePos = GripAware(e->position().toPoint());
        const Qt::Edges edges = frame_->EdgesAt(framePos);
        // Only presses on an edge, or on the grip, start a resize; the rest of the bar ignores
        // presses.
        if (edges != Qt::Edges() && !frame_->BeginMoveOrResize(framePos, false))
            frame_->StartDrag(drag_, edges, GlobalPos(e));
    }
    void mouseReleaseEvent(QMouseEvent*) override { drag_.active = false; }

private:
    // The size grip in the corner resizes like the corner itself.
    QPoint GripAware(const QPoint& pos) const {
        const QPoint framePos = mapTo(frame_, pos);
        // In the rightmost 16 pixels, below the top 4, the point becomes the frame's bottom-right
        // pixel. EdgesAt then sees the corner, and the resize works in both directions. A
        // maximised window has no grip.
        if (!frame_->isMaximized() && pos.x() >= width() - 16 && pos.y() >= 4)
            return QPoint(frame_->width() - 1, frame_->height() - 1);
        return framePos;
    }

    SkinnedFrame* frame_;
    SkinnedFrame::DragState drag_;
};

// ---- the frame ----

SkinnedFrame::SkinnedFrame(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    // Every command starts enabled.
    enabled_.fill(true);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    // The frame's own paintEvent fills its whole rectangle, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    caption_ = new FrameCaption(this);
    toolbar_ = new FrameToolbar(this);
    tipBar_ = new FrameTipBar(this);
    // The border strips are created last, so they start above the other parts. PlaceParts raises
    // them again on each layout.
    for (auto& border : borders_) border = new FrameBorder(this);
    // A resize on a widget that is not yet shown may defer its resize event, so the parts are
    // placed directly.
    resize(800, 600);
    PlaceParts();
}

SkinnedFrame::~SkinnedFrame() = default;

void SkinnedFrame::SetCentralWidget(QWidget* widget) {
    // Setting the same widget again does nothing, so the current central widget is never deleted
    // while still in use.
    if (widget == central_) return;
    if (central_) {
        central_->removeEventFilter(this);
        // The old central widget is deleted, not just detached, so callers must not keep a pointer
        // to it.
        delete central_;
    }
    central_ = widget;
    if (central_) {
        central_->setParent(this);
        // The frame filters the central widget's events. Mouse tracking makes moves arrive without
        // a pressed button.
        central_->installEventFilter(this);
        central_->setMouseTracking(true);
        central_->show();
    }
    PlaceParts();
}

void SkinnedFrame::SetFrameImage(const QImage& image) {
    frameImage_ = image;
    // Only the borders repaint, because the image changes their look but not the layout.
    for (auto* border : borders_) border->update();
}

bool SkinnedFrame::LoadFrameImage(const std::filesystem::path& programFolder) {
    // The image is looked for under the program folder. If it fails to load, the current frame
    // image stays as it was.
    const QImage image = LoadArtwork(programFolder / "图像" / "框架.png");
    if (image.isNull()) return false;
    SetFrameImage(image);
    return true;
}

void SkinnedFrame::SetTip(const QString& text, const QColor& colour) {
    tipText_ = text;
    tipColour_ = colour;
    // Only the tip bar repaints, since only it shows the tip.
    tipBar_->update();
}

void SkinnedFrame::SetToolbarVisible(bool visible) {
    toolbarShown_ = visible;
    PlaceParts();
}

void SkinnedFrame::SetTipBarVisible(bool visible) {
    tipBarShown_ = visible;
    PlaceParts();
}

bool SkinnedFrame::ToolbarVisible() const { return toolbarShown_; }
bool SkinnedFrame::TipBarVisible() const { return tipBarShown_; }

// Texts are indexed by command number. An index outside 0 to kCommandCount - 1 gives an empty
// string.
QString SkinnedFrame::CommandHoverText(int index) {
    static const char* const kTexts[kCommandCount] = {"新的棋局",
                                                      "打开棋谱文件",
                                                      "保存棋谱",
                                                      "编辑棋谱",
                                                      "撤消",
                                                      "重做",
                                                      "放大棋盘",
                                                      "缩小棋盘",
                                                      "翻转棋盘",
                                                      "左右调换",
                                                      "停止电脑思考，立即走棋",
                                                      "有关电脑的选项",
                                                      "更多功能",
                                                      "查看视图",
                                                      "常规选项",
                                                      "帮助"};
    if (index < 0 || index >= kCommandCount) return {};
    return QString::fromUtf8(kTexts[index]);
}

QRect SkinnedFrame::CommandRect(int index) const {
    if (index < 0 || index >= kCommandCount) return {};
    // Cell rectangles are given in toolbar coordinates and shifted here into frame coordinates.
    return toolbar_->CellRect(index).translated(toolbar_->pos());
}

void SkinnedFrame::SetCommandEnabled(int index, bool enabled) {
    // Indices out of range are ignored.
    if (index < 0 || index >= kCommandCount) return;
    enabled_[static_cast<std::size_t>(index)] = enabled;
    toolbar_->update();
}

bool SkinnedFrame::CommandEnabled(int index) const {
    return index >= 0 && index < kCommandCount && enabled_[static_cast<std::size_t>(index)];
}

QImage SkinnedFrame::ToolbarImage(double ratio) {
    // The image has ratio times the logical size in physical pixels. setDevicePixelRatio makes it
    // draw at kToolbarWidth by kToolbarHeight. The transparent fill lets the painted strip show
    // between and around the icons.
    QImage image(QSize(kToolbarWidth, kToolbarHeight) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    for (int i = 0; i < kCommandCount; ++i) {
        const CommandPlace place = ToolbarPlace(i);
        DrawToolbarCommand(p, i, QRect(place.x, 0, place.width, kToolbarHeight));
    }
    return image;
}

QRect SkinnedFrame::CaptionButtonRect(CaptionButton button) const {
    return caption_->ButtonRect(button).translated(caption_->pos());
}

QString SkinnedFrame::CaptionButtonText(CaptionButton button) const {
    switch (button) {
    case CaptionButton::MainMenu: return QStringLiteral("主菜单");
    case CaptionButton::AlwaysOnTop: return alwaysOnTop_ ? QStringLiteral("取消总在最前") : QStringLiteral("总在最前");
    case CaptionButton::Minimise: return QStringLiteral("最小化");
    case CaptionButton::Maximise: return isMaximized() ? QStringLiteral("还原") : QStringLiteral("最大化");
    case CaptionButton::Close: return QStringLiteral("关闭");
    }
    return {};
}

void SkinnedFrame::ToggleMaximised() {
    if (isMaximized()) showNormal();
    else showMaximized();
    // Lays out right away, whether or not the window state change comes back through changeEvent,
    // which lays out again.
    PlaceParts();
    caption_->update();
}

void SkinnedFrame::SetAlwaysOnTop(bool on) {
    if (on == alwaysOnTop_) return;
    alwaysOnTop_ = on;
    // Changing the flags of a shown window hides it; show it again where it was.
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (wasVisible) show();
    caption_->update();
    // Emitted only on a real change, because the early return skips a repeat of the same state.
    emit AlwaysOnTopChanged(on);
}

void SkinnedFrame::ActivateCaptionButton(CaptionButton button) {
    switch (button) {
    case CaptionButton::MainMenu:
        // The menu is requested at the bottom-left corner of the menu button, in global
        // coordinates.
        emit MainMenuRequested(caption_->mapToGlobal(caption_->ButtonRect(button).bottomLeft()));
        break;
    case CaptionButton::AlwaysOnTop: SetAlwaysOnTop(!alwaysOnTop_); break;
    case CaptionButton::Minimise: showMinimized(); break;
    case CaptionButton::Maximise: ToggleMaximised(); break;
    case CaptionButton::Close: close(); break;
    }
}

void SkinnedFrame::ActivateCommand(int index) {
    // A disabled command is ignored even when activated directly, not only from the toolbar.
    if (!CommandEnabled(index)) return;
    emit CommandTriggered(index);
}

void SkinnedFrame::PlaceParts() {
    const int w = width(), h = height();
    // Only a window that is neither maximised nor full screen gets borders. With b = 0 the strips
    // have no size and are hidden as well.
    const bool framed = !(isMaximized() || isFullScreen());
    const int b = framed ? kBorder : 0;
    if (central_) {
        // The central widget covers the whole frame and is lowered, so caption, toolbar, tip bar
        // and borders paint over it.
        central_->setGeometry(0, 0, w, h);
        central_->lower();
    }
    caption_->setGeometry(0, 0, w, kCaptionHeight);
    // The toolbar sits under the caption at the left and is never wider than the window.
    toolbar_->setGeometry(0, kCaptionHeight, std::min(w, kToolbarWidth), kToolbarHeight);
    toolbar_->setVisible(toolbarShown_);
    tipBar_->setGeometry(0, h - kTipBarHeight, w, kTipBarHeight);
    tipBar_->setVisible(tipBarShown_);
    borders_[0]->setGeometry(0, 0, w, b);      // top
    borders_[1]->setGeometry(0, h - b, w, b);  // bottom
    borders_[2]->setGeometry(0, 0, b, h);      // left
    borders_[3]->setGeometry(w - b, 0, b, h);  // right
    // The borders are raised above every other part, so presses at the window's edges reach them
    // first.
    for (auto* border : borders_) {
        border->setVisible(framed);
        border->raise();
    }
    caption_->update();
    tipBar_->update();
}

void SkinnedFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceParts();
}

void SkinnedFrame::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A maximise or restore that does not come through ToggleMaximised still relays the parts out.
    if (event->type() == QEvent::WindowStateChange) PlaceParts();
    if (event->type() == QEvent::WindowTitleChange) caption_->update();
}

void SkinnedFrame::paintEvent(QPaintEvent*) {
    // Only visible where no central widget is set.
    QPainter p(this);
    PaintBand(p, rect(), kParchmentLight, kParchmentDark);
}

}  // namespace desk::ui
