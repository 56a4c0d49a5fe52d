#include "ui/move_list_panel.h"

#include "app/game_session.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QToolTip>

#include "core/navigation.h"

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

    QPainter p(&picture);
    const QFont font = FaceFont(FaceKind::Song, 9);
    p.setFont(font);
    const QFontMetrics metrics(font);
    const int ascent = metrics.ascent();
    const GameRecord& r = session_.record();
    const int scroll = scrollBar_->value();
    const int limit = height() - 56;

    // A box with white text for the hovered item (red while pressed), green with light yellow
    // text for the cursor; otherwise plain text.
    auto drawItem = [&](const QRect& box, int textX, int y, const QString& text, int item, bool atCursor,
                        const QColor& plain) {
        QColor ink = plain;
        if (hover == item) {
            p.fillRect(box, pressed ? kPressedBox : kHoverBox);
            ink = Qt::white;
        } else if (atCursor) {
            p.fillRect(box, kCursorBox);
            ink = kCursorText;
        }
        p.setPen(ink);
        p.drawText(textX, y + ascent, text);
    };
    auto drawPly = [&](int index, const QRect& box, int textX, int y) {
        const PlyRecord& ply = r.plies[index];
        QString text = ToQ(ply.Text(r.notationFormat));
        if (ply.nextAlternative != 0) text += QLatin1Char('>');
        if (!ply.comment.empty()) text += QLatin1Char('*');
        drawItem(box, textX, y, text, kListStartLine + index, index == r.cursor,
                 ply.nextAlternative != 0 ? kAlternativeText : QColor(Qt::black));
    };

    // Four characters wide from x 7, but never running into the odd ply's text at x 30.
    const int numberWidth = std::min(metrics.horizontalAdvance(QStringLiteral("888.")), 22);
    for (int row = 0;; ++row) {
        const int y = kFirstRowY + kRowHeight * row;
        if (y > limit) break;
        const int n = row + scroll;
        if (n == 0) {
            const QString text = IsFreeMode(session_.playMode) ? QStringLiteral("=====棋局开始=====")
                                                               : QStringLiteral("===禁止移动着法===");
            const QRect box(23, y - 3, 106, 16);
            const int textX = box.left() + (box.width() - metrics.horizontalAdvance(text)) / 2;
            drawItem(box, textX, y, text, kListStartLine, r.cursor == 0, Qt::black);
            continue;
        }
        const int odd = 2 * n - 1;
        if (odd > r.lineEndIndex) break;
        p.setPen(Qt::black);
        // Rows count rounds from the record's first move number (a position set up mid-game).
        const int round = n + std::max<int>(1, r.startRound) - 1;
        p.drawText(QRect(7, y, numberWidth, kRowHeight), Qt::AlignRight | Qt::AlignTop, QString::number(round) + '.');
        drawPly(odd, QRect(28, y - 3, 54, 16), 30, y);
        if (odd + 1 <= r.lineEndIndex) drawPly(odd + 1, QRect(90, y - 3, 53, 16), 93, y);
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
