#pragma once
// The three board dialogs of the view menu:
//   棋盘和棋子的设置 (BoardPickerDialog): thumbnails of the board images and of the piece images;
//     a click applies the image at once and keeps its name in the settings record;
//   棋盘坐标数据设置 (CalibrationDialog): the ten row lines of the board picture set by clicking
//     the first and the last point of each, written to the board's geometry file;
//   棋子位置偏移 (PieceOffsetDialog): the piece image's offset moved pixel by pixel, written to
//     the piece image's INI file.
// Each change reaches the board picture at once (no restart).
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include <QDialog>
#include <QImage>
#include <QTimer>

#include "ui/geometry.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;

namespace desk {
struct SettingsRecord;
}

namespace desk::ui {

class BoardWidget;

// The calibration of the ten row lines, without its window. Coordinates are image pixels.
class RowCalibration {
public:
    explicit RowCalibration(const BoardGeometry& geometry);

    // Row n (1..10) is chosen: its first point is asked for. Returns the message to show.
    std::string Choose(int row);
    // A click on the image. Returns the message to show ("" when no row is chosen).
    std::string Click(int x, int y);
    int chosen() const { return chosen_; }
    // True while the last point of the chosen row is asked for.
    bool waitingForLast() const { return waitingForLast_; }
    const RowLine& row(int n) const { return rows_[static_cast<size_t>(n)]; }
    // The option button text of row n: "第n条横线:X=x,Y=y,宽=spacing".
    std::string RowCaption(int n) const;
    // The geometry with the calibrated rows and row 11 below them.
    BoardGeometry Result(const BoardGeometry& original) const;

private:
    std::array<RowLine, 12> rows_;
    int chosen_ = 0;
    bool waitingForLast_ = false;
};

// Row 11 after a calibration: (x_10, round(d * d / (y_9 - y_8) + y_10), spacing_10) with
// d = y_10 - y_9, so that the last row's cells grow like the rows above them. When rows 8 and 9
// lie on one height the growth cannot be measured and row 11 is one row height below row 10.
RowLine CalibratedRow11(const std::array<RowLine, 12>& rows);

class ThumbnailStrip;

class BoardPickerDialog : public QDialog {
    Q_OBJECT
public:
    BoardPickerDialog(BoardWidget& board, SettingsRecord& settings, std::filesystem::path imageFolder, QWidget* parent);
    // Fills the strips again from the folders.
    void Refill();
    const std::vector<std::string>& boardNames() const { return boards_; }
    const std::vector<std::string>& pieceNames() const { return pieces_; }
    // A thumbnail clicked (as the strips report it). False when the image cannot be loaded
    // (nothing changed, the dialog says so).
    bool ChooseBoard(const std::string& name);
    bool ChoosePieces(const std::string& name);

signals:
    void calibrationRequested();
    void offsetRequested();

private:
    BoardWidget& board_;
    SettingsRecord& settings_;
    std::filesystem::path imageFolder_;
    std::vector<std::string> boards_, pieces_;
    ThumbnailStrip* boardStrip_ = nullptr;
    ThumbnailStrip* pieceStrip_ = nullptr;
    QLabel* note_ = nullptr;
};

class CalibrationImage;

class CalibrationDialog : public QDialog {
    Q_OBJECT
public:
    CalibrationDialog(BoardWidget& board, QWidget* parent);
    RowCalibration& calibration() { return calibration_; }
    // The message line (the last message shown).
    QString message() const;
    QString pointerText() const;
    QRadioButton* rowButton(int n) const { return rowButtons_[static_cast<size_t>(n)]; }
    // A click at an image pixel, as a mouse press on the image gives it.
    void ClickImage(QPoint p);
    // The pointer over an image pixel: the coordinates and the magnifier.
    void PointerAt(QPoint p);
    const QImage& magnifier() const { return magnified_; }
    // 确定修改: the rows reach the board and its geometry file. False when the file could not
    // be written (said in a box; the board uses the new rows all the same).
    bool Apply();

private:
    friend class CalibrationImage;
    void ShowMessage(const std::string& text);
    void RefreshCaptions();

    BoardWidget& board_;
    QImage image_;
    RowCalibration calibration_;
    CalibrationImage* imageView_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    std::array<QRadioButton*, 11> rowButtons_{};
    QLabel* message_ = nullptr;
    QLabel* pointer_ = nullptr;
    QLabel* magnifierView_ = nullptr;
    QImage magnified_;
};

class PieceOffsetDialog : public QDialog {
    Q_OBJECT
public:
    PieceOffsetDialog(BoardWidget& board, std::filesystem::path pieceFolder, QWidget* parent);
    // One step of a button: dx, dy of -1, 0 or 1. False when the INI file could not be written.
    bool Step(int dx, int dy);
    QString labelText() const;
    // The label refresh of the 300 ms timer.
    void RefreshLabel();

private:
    BoardWidget& board_;
    std::filesystem::path pieceFolder_;
    QLabel* label_ = nullptr;
    QTimer refresh_;
    bool failureShown_ = false;
};

}  // namespace desk::ui
