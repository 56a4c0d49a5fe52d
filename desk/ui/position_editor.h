#pragma once
// The window 棋谱编辑: the header fields of the record, the FEN box, the side to move and a
// plain drawn board with the two piece banks on which a position is set up by clicks. Not
// modal, on top of all windows, fixed border, opened centred on the main window. The editing
// itself is PositionEditModel (app/position_edit.h); what 确定 does is the owner's `confirm`.
//
// How the main window wires it:
//   auto* editor = new PositionEditorWindow(mainWindow);
//   editor->confirm = [&](const std::string& fen, const EditorTags& tags, bool autoEcco) {
//       ApplyEditedPosition(session, fen, tags, autoEcco); return true;   // false keeps it open
//   };
//   menu 编辑棋局 -> editor->Open(session.record(), OsUserName());
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QDialog>
#include <QImage>

#include "app/position_edit.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace desk::ui {

class EditorBoardPicture;

class PositionEditorWindow : public QDialog {
    Q_OBJECT
public:
    // The picture of the board and banks.
    static constexpr int kPictureWidth = 243;
    static constexpr int kPictureHeight = 371;

    explicit PositionEditorWindow(QWidget* mainWindow);
    ~PositionEditorWindow() override;

    // Fills the fields and the board from the record (the position shown, its move number) and
    // shows the window centred on the main window.
    void Open(const GameRecord& record, const std::string& userName);

    // 确定 with a FEN box text that FenProblem accepts: the text, the fields and 自动解析开局.
    // False keeps the window open (the user cancelled). A damaged text is refused before, with
    // the reason under the FEN box.
    std::function<bool(const std::string& fen, const EditorTags& tags, bool autoEcco)> confirm;

    // ---- For tests and the owner ----
    const PositionEditModel& model() const { return *model_; }
    EditorTags Tags() const;
    QLineEdit* fenBox() const { return fen_; }
    // The line under the FEN box that says why a text was refused ("" when none).
    QString fenProblem() const;
    QCheckBox* redFirst() const { return redFirst_; }
    QCheckBox* blackFirst() const { return blackFirst_; }
    QCheckBox* flipBox() const { return flip_; }
    QCheckBox* autoEccoBox() const { return autoEcco_; }
    QComboBox* resultList() const { return result_; }
    // A text field by its tag name ("Event", "Red", "Producer" ...); null for another name.
    QLineEdit* field(const QString& tag) const;
    // A mouse press at a pixel of the board picture.
    void ClickPicture(QPoint p);
    // The board picture as drawn now.
    QImage Picture() const;
    void ClearBoard();
    void ExchangeSides();
    void Confirm();

private:
    friend class EditorBoardPicture;
    void Draw(QImage& image) const;
    // Writes the FEN box (guarded) and refreshes the side boxes and the picture.
    void WriteFen(const std::string& fen);
    void FenEdited(const QString& text);
    void SideClicked(Side side);
    void ShowSide();
    void ShowProblem(const QString& text);

    std::unique_ptr<PositionEditModel> model_;
    bool guard_ = false;
    QLineEdit* fen_ = nullptr;
    QLabel* problem_ = nullptr;
    QCheckBox* redFirst_ = nullptr;
    QCheckBox* blackFirst_ = nullptr;
    QCheckBox* flip_ = nullptr;
    QCheckBox* autoEcco_ = nullptr;
    QComboBox* result_ = nullptr;
    EditorBoardPicture* picture_ = nullptr;
    QWidget* mainWindow_ = nullptr;
};

}  // namespace desk::ui
