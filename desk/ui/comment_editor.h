#pragma once
// The comment editor window 着法备注与说明 and the text box it shares with the title panel.
//
// How the main window wires the editor:
//   auto* editor = new CommentEditorWindow(records, mainWindow);   // records outlive it
//   menu "开启棋谱着法说明编辑" -> editor->Open();   (places it, shows it, starts the feed)
//   The RecordFileUi of the window forwards the feed:
//     void SetCommentEditorText(std::string_view text) override { editor->SetText(text); }
//   The title panel's refresh (显示标题评注) calls records.RefreshCommentEditor() first, so
//   the editor follows navigation (TitlePanel::aboutToRepaint is the place for it).
// Leaving the text box (or closing the window) with a changed text writes it as the comment of
// the shown ply; closing stops the feed.
#include <string>
#include <string_view>

#include <QPlainTextEdit>
#include <QWidget>

namespace desk {
class RecordFiles;
}

namespace desk::ui {

// Comment texts between the record (line breaks CR LF, as the record formats carry them, or
// bare LF from other sources) and a text box (LF).
QString CommentToBoxText(std::string_view comment);
std::string BoxTextToComment(const QString& text);

// A multi-line text box that reports losing the focus (not to its own context menu) and tells
// a text the user typed from one the program put there.
class CommentTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CommentTextBox(QWidget* parent = nullptr);

    // Puts a comment into the box (without counting as an edit). While the user is editing
    // (the box has the focus and its text differs from the one put there), the same comment of
    // the same ply (key) put there again is ignored, so a repaint does not wipe what is being
    // typed.
    void ShowComment(std::string_view comment, int key = -1);
    // The text differs from the one last put there.
    bool Edited() const { return toPlainText() != shown_; }
    // The box text as a comment (CR LF line breaks).
    std::string Comment() const { return BoxTextToComment(toPlainText()); }
    // The current text becomes the unedited one.
    void AcceptText() { shown_ = toPlainText(); }
    // The key of the ply whose comment was last put there (-1 when none was given).
    int ShownKey() const { return shownKey_; }

signals:
    // The box lost the focus to anything but its own pop-up menu.
    void focusLost();
    // Another ply's comment is about to replace a text typed for the shown one (an engine moved
    // while the user typed): the owner keeps the typed text for its own ply first.
    void editInterrupted();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString shown_;
    std::string shownComment_;
    int shownKey_ = -1;
};

class CommentEditorWindow : public QWidget {
    Q_OBJECT
public:
    // mainWindow is the window the editor is placed beside (may be null); it owns the editor,
    // which is a window of its own.
    CommentEditorWindow(RecordFiles& records, QWidget* mainWindow);
    ~CommentEditorWindow() override;

    // "开启棋谱着法说明编辑": placed beside the main window, shown on top, fed with the shown
    // ply's comment from now on.
    void Open();
    // The record files' feed (RecordFileUi::SetCommentEditorText).
    void SetText(std::string_view comment, int ply = -1) { box_->ShowComment(comment, ply); }
    CommentTextBox* textBox() const { return box_; }

    // Where a window of frame size `frame` goes: left edge at the main window's right edge, top
    // at its top, moved left so that it ends at the right edge of `screen`.
    static QPoint PlaceBeside(const QRect& mainFrame, QSize frame, const QRect& screen);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Commit();

    RecordFiles& records_;
    QWidget* mainWindow_;
    CommentTextBox* box_;
};

}  // namespace desk::ui
