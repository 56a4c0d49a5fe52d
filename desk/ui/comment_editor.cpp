#include "ui/comment_editor.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "app/record_commands.h"
#include "ui/paint_common.h"

namespace desk::ui {

QString CommentToBoxText(std::string_view comment) {
    QString text = QString::fromUtf8(comment.data(), static_cast<qsizetype>(comment.size()));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

std::string BoxTextToComment(const QString& text) {
    QString crlf = text;
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    crlf.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return crlf.toStdString();
}

// ---------------------------------------------------------------- the text box

CommentTextBox::CommentTextBox(QWidget* parent) : QPlainTextEdit(parent) {}

void CommentTextBox::ShowComment(std::string_view comment, int key) {
    if (hasFocus() && Edited() && key == shownKey_ && comment == shownComment_) return;
    if (Edited() && key != shownKey_) emit editInterrupted();
    const QString text = CommentToBoxText(comment);
    shownComment_ = std::string(comment);
    shownKey_ = key;
    if (!Edited() && text == shown_) return;  // unchanged: keep the caret and the scroll place
    setPlainText(text);
    shown_ = toPlainText();
}

void CommentTextBox::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason) return;  // its own context menu
    emit focusLost();
}

// ---------------------------------------------------------------- the editor window

CommentEditorWindow::CommentEditorWindow(RecordFiles& records, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window | Qt::WindowStaysOnTopHint),
      records_(records),
      mainWindow_(mainWindow),
      box_(new CommentTextBox(this)) {
    setWindowTitle(QStringLiteral("着法备注与说明"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box_);
    box_->setFont(FaceFont(FaceKind::Song, 12));
    box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(box_, &CommentTextBox::focusLost, this, [this] { Commit(); });
    connect(box_, &CommentTextBox::editInterrupted, this, [this] { Commit(); });
    resize(320, 360);
}

QPoint CommentEditorWindow::PlaceBeside(const QRect& mainFrame, QSize frame, const QRect& screen) {
    int left = mainFrame.right() + 1;
    if (!screen.isEmpty() && left + frame.width() > screen.right() + 1) left = screen.right() + 1 - frame.width();
    return QPoint(left, mainFrame.top());
}

void CommentEditorWindow::Open() {
    if (mainWindow_) {
        const QScreen* screen = mainWindow_->screen() ? mainWindow_->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect();
        // The frame size of a window not yet shown is its client size.
        const QSize frame = frameGeometry().size().expandedTo(size());
        move(PlaceBeside(mainWindow_->frameGeometry(), frame, area));
    }
    show();
    raise();
    records_.OpenCommentEditor();
}

void CommentEditorWindow::Commit() {
    if (!box_->Edited()) return;  // leaving without a change changes nothing
    const std::string text = box_->Comment();
    box_->AcceptText();
    records_.CommentEditorLostFocus(text, box_->ShownKey());
}

void CommentEditorWindow::closeEvent(QCloseEvent* event) {
    // A closing window does not always take the focus away first: keep what was typed.
    Commit();
    records_.CloseCommentEditor();
    QWidget::closeEvent(event);
}

// The box may lose the focus while the widgets are torn down; by then there is nothing to commit to.
CommentEditorWindow::~CommentEditorWindow() { disconnect(box_, nullptr, this, nullptr); }

}  // namespace desk::ui
