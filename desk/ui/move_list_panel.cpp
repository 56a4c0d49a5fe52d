#include "ui/move_list_panel.h"

#include "app/game_session.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QToolTip>

#include "core/navigation.h"
#include "ui/readable.h"

namespace desk::ui {

namespace {

constexpr int kFirstRowY = 7;
constexpr int kRowHeight = 16;
const QColor kCursorBox(0, 192, 0);
const QColor kCursorText(255, 255, 128);
const QColor kHoverBox(0, 0, 255);
const QColor kPressedBox(255, 0, 0);
const QColor kAlternativeText(0, 0, 255);

QString ToQ(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

}  // namespace

MoveListPanel::MoveListPanel(GameSession& session, QWidget* parent)
    : PanelWidget(parent), session_(session), scrollBar_(new QScrollBar(Qt::Vertical, this)) {
    setMouseTracking(true);
    scrollBar_->setRange(0, 1);
    scrollBar_->setPageStep(1);
    scrollBar_->hide();
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int) {
        if (!settingScroll_) Repaint(true);
    });
    PlaceScrollBar();
}

int MoveListPanel::VisibleRows(int panelHeight) {
    const int room = panelHeight - 56 - kFirstRowY;
    return room < 0 ? 0 : room / kRowHeight + 1;
}

int MoveListPanel::ScrollMaximum(int lineEndIndex, int panelHeight) {
    // Rounded half to even, as the arithmetic of the original window did.
    const double wanted = std::nearbyint(lineEndIndex / 2.0 - (panelHeight - 35) / 32.0);
    return std::max(1, static_cast<int>(wanted));
}

void MoveListPanel::PlaceScrollBar() { scrollBar_->setGeometry(width() - 22, 6, 16, std::max(0, height() - 38)); }

void MoveListPanel::resizeEvent(QResizeEvent* event) {
    PanelWidget::resizeEvent(event);
    PlaceScrollBar();
    Repaint(true);
}

void MoveListPanel::showEvent(QShowEvent* event) {
    PanelWidget::showEvent(event);
    if (pending_) Repaint(pendingKeep_);
}

void MoveListPanel::Repaint(bool keepScroll) {
    if (!isVisible()) {
        pending_ = true;
        pendingKeep_ = pendingKeep_ && keepScroll;
        return;
    }
    pending_ = false;
    pendingKeep_ = true;
    // While the mouse is handed to the session, the list follows the cursor only when a
    // command moved it: hovering, pressing and a release that ran nothing keep the scroll.
    if (mouseCursor_ >= 0 && session_.record().cursor == mouseCursor_) keepScroll = true;
    UpdateScrollBar(keepScroll);
    PaintList();
}

void MoveListPanel::UpdateScrollBar(bool keepScroll) {
    const GameRecord& r = session_.record();
    const int h = height();
    const int maximum = ScrollMaximum(r.lineEndIndex, h);
    settingScroll_ = true;
    scrollBar_->setMaximum(maximum);
    scrollBar_->setVisible(maximum != 1);
    // Row n shows the plies 2n - 1 and 2n; row 0 is the start line.
    const int cursorRow = (r.cursor + 1) / 2;
    const int rows = std::max(1, VisibleRows(h));
    int value = scrollBar_->value();
    if (!keepScroll) {
        if (cursorRow < value) value = cursorRow;
        else if (cursorRow > value + rows - 1) value = cursorRow - rows + 1;
    }
    // Without a visible bar the list is not left scrolled down (the start line could not be
    // brought back) unless the cursor needs it.
    if (maximum == 1 && cursorRow < rows) value = 0;
    scrollBar_->setValue(std::clamp(value, 0, maximum));
    settingScroll_ = false;
}

void MoveListPanel::PaintList() {
    const bool navigation = IsFreeMode(session_.playMode);
    const int hover = session_.moveListHover();
    const bool pressed = session_.moveListPressed();
    int states[6] = {};
    for (int k = 0; k < 6; ++k)
        if (hover == k + 1) states[k] = pressed ? 2 : 1;
    QImage& picture = BeginPicture(navigation ? states : nullptr);
    // The background as it is under the rows, before any box: plain text is made to read on it.
    const QImage background = picture.copy();

    QPainter p(&picture);
    const QFont font = FaceFont(FaceKind::Song, 9);
    const GameRecord& r = session_.record();
    const int scroll = scrollBar_->value();
    const int limit = height() - 56;
    shown_.clear();

    // Where a text of `font` stands in the 16-pixel row cell that starts at `top`: its ink box
    // (ascent over descent) centred in the cell, whatever face stands in for 宋体.
    const auto baselineIn = [](const QFontMetricsF& m, int top) {
        return top + (kRowHeight - (m.ascent() + m.descent())) / 2 + m.ascent();
    };
    // The font for a text that must fit `room` pixels: a wide face is narrowed to the column.
    const auto fitted = [&font](const QString& text, double room) {
        QFont f = font;
        const double width = QFontMetricsF(f).horizontalAdvance(text);
        if (width > room && width > 0) f.setStretch(std::max(50, static_cast<int>(std::floor(100 * room / width))));
        return f;
    };

    // A box with white text for the hovered item (red while pressed), green with light yellow
    // text for the cursor; otherwise plain text on the background. The box covers the cell and
    // the measured text. Where the pair of colours reads poorly (light yellow on green, white on
    // red) the text gets a thin dark outline of the box's hue; plain text is darkened or
    // lightened to the background under it.
    auto drawItem = [&](const QRect& cell, double textX, const QString& text, int item, bool atCursor,
                        const QColor& plain, bool centred) {
        const QFont f = fitted(text, centred ? cell.width() - 2 : cell.left() + cell.width() - textX - 1);
        const QFontMetricsF m(f);
        const double advance = m.horizontalAdvance(text);
        const double x = centred ? cell.left() + (cell.width() - advance) / 2 : textX;
        const double baseline = baselineIn(m, cell.top());
        const QRectF textBox(x, baseline - m.ascent(), advance, m.ascent() + m.descent());
        const QRect box = cell.united(textBox.toAlignedRect().adjusted(-1, 0, 1, 0));
        ShownItem shown{item, box, false, {}, text, f, QPointF(x, baseline), {}, {}};
        p.setFont(f);
        if (hover == item || atCursor) {
            shown.boxed = true;
            shown.ink = hover == item ? QColor(Qt::white) : kCursorText;
            shown.fill = hover == item ? (pressed ? kPressedBox : kHoverBox) : kCursorBox;
            p.fillRect(box, shown.fill);
            shown.backdrop = ReadableBox(shown.fill, shown.ink);
            if (shown.backdrop != shown.fill) {
                p.setPen(shown.backdrop);
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy)
                        if (dx != 0 || dy != 0) p.drawText(shown.baseline + QPointF(dx, dy), text);
            }
        } else {
            shown.backdrop = AverageColour(background, box);
            shown.ink = ReadableInk(plain, shown.backdrop);
        }
        p.setPen(shown.ink);
        p.drawText(shown.baseline, text);
        shown_.push_back(shown);
    };
    auto drawPly = [&](int index, const QRect& cell, int textX) {
        const PlyRecord& ply = r.plies[index];
        QString text = ToQ(ply.Text(r.notationFormat));
        if (ply.nextAlternative != 0) text += QLatin1Char('>');
        if (!ply.comment.empty()) text += QLatin1Char('*');
        drawItem(cell, textX, text, kListStartLine + index, index == r.cursor,
                 ply.nextAlternative != 0 ? kAlternativeText : QColor(Qt::black), false);
    };

    // Four characters wide from x 7, but never running into the odd ply's text at x 30.
    const QFontMetricsF metrics(font);
    const double numberWidth = std::min(metrics.horizontalAdvance(QStringLiteral("888.")), 22.0);
    for (int row = 0;; ++row) {
        const int y = kFirstRowY + kRowHeight * row;
        if (y > limit) break;
        const int n = row + scroll;
        if (n == 0) {
            const QString text = IsFreeMode(session_.playMode) ? QStringLiteral("=====棋局开始=====")
                                                               : QStringLiteral("===禁止移动着法===");
            drawItem(QRect(23, y - 3, 106, kRowHeight), 0, text, kListStartLine, r.cursor == 0, Qt::black, true);
            continue;
        }
        const int odd = 2 * n - 1;
        if (odd > r.lineEndIndex) break;
        // Rows count rounds from the record's first move number (a position set up mid-game).
        const int round = n + std::max<int>(1, r.startRound) - 1;
        const QString number = QString::number(round) + '.';
        const QFont numberFont = fitted(number, numberWidth);
        const QFontMetricsF nm(numberFont);
        const QRectF numberBox(7, y - 3, numberWidth, kRowHeight);
        p.setFont(numberFont);
        p.setPen(ReadableInk(Qt::black, AverageColour(background, numberBox.toAlignedRect())));
        p.drawText(QPointF(7 + numberWidth - nm.horizontalAdvance(number), baselineIn(nm, y - 3)), number);
        drawPly(odd, QRect(28, y - 3, 54, kRowHeight), 30);
        if (odd + 1 <= r.lineEndIndex) drawPly(odd + 1, QRect(90, y - 3, 53, kRowHeight), 93);
    }
    p.end();
    EndPicture();
}

void MoveListPanel::ShowTip(const std::string& text, QPoint globalPosition) {
    const QString tip = ToQ(text);
    if (tip == toolTip()) return;
    setToolTip(tip);
    if (!QToolTip::isVisible()) return;
    if (tip.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(globalPosition, tip, this);
}

void MoveListPanel::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const int hoverBefore = session_.moveListHover();
    mouseCursor_ = session_.record().cursor;
    const std::string tip = session_.MoveListMouseMove(at.x(), at.y(), height(), scrollBar_->value());
    mouseCursor_ = -1;
    ShowTip(tip, event->globalPosition().toPoint());
    if (session_.moveListHover() != hoverBefore) Repaint(true);
}

void MoveListPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    mouseCursor_ = session_.record().cursor;
    session_.MoveListMouseDown(at.x(), at.y(), height(), scrollBar_->value());
    mouseCursor_ = -1;
    Repaint(true);
}

void MoveListPanel::mouseReleaseEvent(QMouseEvent* event) {
    const bool right = event->button() == Qt::RightButton;
    if (!right && event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    mouseCursor_ = session_.record().cursor;
    const bool menu = session_.MoveListMouseUp(at.x(), at.y(), height(), scrollBar_->value(), right);
    mouseCursor_ = -1;
    Repaint(true);
    if (menu) RequestMainMenu(event->globalPosition().toPoint());
}

void MoveListPanel::leaveEvent(QEvent* event) {
    PanelWidget::leaveEvent(event);
    // Nothing stays highlighted once the mouse has left the panel.
    if (session_.moveListHover() == kListNothing) return;
    mouseCursor_ = session_.record().cursor;
    session_.MoveListMouseMove(-100, -100, height(), scrollBar_->value());
    mouseCursor_ = -1;
    setToolTip(QString());
    Repaint(true);
}

}  // namespace desk::ui
