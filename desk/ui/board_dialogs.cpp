/*
 * Lets the user pick board and piece images, calibrate the board's row lines by clicking on its
 * image, and nudge the piece offset, with each choice applied to the BoardWidget at once.
 * RowCalibration holds the ten edited rows; CalibrationDialog forwards clicks on CalibrationImage
 * to it, shows the returned prompt or error, and on apply merges the rows into the board's stored
 * geometry and writes it to disk. BoardPickerDialog fills two ThumbnailStrip widgets from the
 * image folders and applies a clicked name through the board's setters. PieceOffsetDialog moves
 * the offset one pixel per button press and saves it after every step.
 */
#include "ui/board_dialogs.h"

#include <cmath>
#include <functional>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

#include "training/settings_record.h"
#include "ui/board_view.h"
#include "ui/image.h"

namespace desk::ui {

namespace fs = std::filesystem;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Formats a spacing the way the geometry file writes it by asking RowText for a row at x 0, y 0
// with this spacing and dropping the first four characters.
std::string Number(double value) {
    // The shortest text that reads back as the same number, as the geometry file holds it.
    const std::string row = RowText(RowLine{0, 0, value});
    return row.substr(4);
}

// The text tells the user the earlier file is left as it was, so callers must only call this after
// a write has failed.
void WarnNotWritten(QWidget* parent, const fs::path& path) {
    QMessageBox::warning(parent, QStringLiteral("鹤溪象棋"),
                         QStringLiteral("无法写入文件 ") + Q(path.string()) + QStringLiteral("\n原来的文件没有改动。"));
}

}  // namespace

// ---------------------------------------------------------------- calibration logic

RowCalibration::RowCalibration(const BoardGeometry& geometry) : rows_(geometry.rows) {}

// Rows outside 1..10 return an empty string, which ShowMessage ignores. Choosing a row always
// restarts it at its first crossing.
std::string RowCalibration::Choose(int row) {
    if (row < 1 || row > 10) return {};
    chosen_ = row;
    waitingForLast_ = false;
    return "请点击第" + std::to_string(row) + "条横线与竖线【第一个】交叉点";
}

// Two clicks per row: the first stores the first crossing, the second is checked against it and
// sets the spacing. The first click overwrites x and y at once, before the second click is
// checked.
std::string RowCalibration::Click(int x, int y) {
    // No row chosen yet: the click is ignored and the empty text leaves the message as it was.
    if (chosen_ < 1) return {};
    RowLine& row = rows_[static_cast<size_t>(chosen_)];
    const std::string n = std::to_string(chosen_);
    if (!waitingForLast_) {
        row.x = x;
        row.y = y;
        waitingForLast_ = true;
        return "请点击第" + n + "条横线与竖线【最后一个】交叉点";
    }
    // On either rejection waitingForLast_ stays true, so the next click is again read as the last
    // crossing of the same row.
    if (x - row.x < 100) return "第一个与最后一个交叉点太靠近，\n\n请重新设定【最后一个】交叉点";
    if (std::abs(y - row.y) > 10)
        return "第一个与最后一个交叉点没在同一直线，\n\n请重新设定【最后一个】交叉点，\n\n先后交叉点必须在同一条直线";
    // Nine vertical lines give eight gaps: first crossing at x 40 and last at x 440 give a spacing
    // of 400 / 8 = 50.
    row.spacing = (x - row.x) / 8.0;
    waitingForLast_ = false;
    std::string done = "完成第" + n + "条横线与竖线交叉点的设定！！！";
    // Moves on to the next row. Choose's prompt is dropped, so the completion text is what gets
    // shown. After row 10 no row follows and the chosen row stays 10.
    if (chosen_ < 10) Choose(chosen_ + 1);
    return done;
}

std::string RowCalibration::RowCaption(int n) const {
    const RowLine& r = rows_[static_cast<size_t>(n)];
    return "第" + std::to_string(n) + "条横线:X=" + std::to_string(r.x) + ",Y=" + std::to_string(r.y) +
           ",宽=" + Number(r.spacing);
}

// Extrapolates row 11 below row 10 from the last two gaps, taking x and spacing from row 10. With
// rows 8, 9, 10 at y 400, 450, 505, d is 55 and y is 55·55/50 + 505 = 565.5 before RoundPixel. If
// rows 8 and 9 share a y, that would divide by zero, so row 11 lies a plain d below row 10
// instead.
RowLine CalibratedRow11(const std::array<RowLine, 12>& rows) {
    const RowLine& r8 = rows[8];
    const RowLine& r9 = rows[9];
    const RowLine& r10 = rows[10];
    const int d = r10.y - r9.y;
    RowLine r11{r10.x, r10.y + d, r10.spacing};
    if (r9.y != r8.y) r11.y = RoundPixel(double(d) * d / (r9.y - r8.y) + r10.y);
    return r11;
}

// Only rows 1 to 10 come from the calibration. Row 11 is always recomputed from them, and every
// other row keeps the value in original.
BoardGeometry RowCalibration::Result(const BoardGeometry& original) const {
    BoardGeometry g = original;
    for (int r = 1; r <= 10; ++r) g.rows[static_cast<size_t>(r)] = rows_[static_cast<size_t>(r)];
    g.rows[11] = CalibratedRow11(g.rows);
    return g;
}

// ---------------------------------------------------------------- 棋盘和棋子的设置

// One strip of thumbnails, 8 cells of 50 by 40 per row.
class ThumbnailStrip : public QWidget {
public:
    static constexpr int kCellWidth = 50, kCellHeight = 40, kPerRow = 8;

    ThumbnailStrip(bool pieces, QWidget* parent) : QWidget(parent), pieces_(pieces) { setMouseTracking(true); }

    // Each name gets a cell even when its image can't be loaded (that cell stays transparent), so
    // a cell index always matches its entry in names_.
    void Fill(const fs::path& folder, const std::vector<std::string>& names) {
        thumbs_.clear();
        names_ = names;
        for (const std::string& name : names) {
            const QImage image = LoadImageFile(folder / name);
            QImage thumb(kCellWidth, kCellHeight, QImage::Format_ARGB32_Premultiplied);
            thumb.fill(Qt::transparent);
            if (!image.isNull()) {
                QPainter p(&thumb);
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                if (pieces_) {
                    // The square at the left of the strip, one image height wide, stands for the
                    // whole piece set. It is scaled to 36 by 36 and centred, at 7, 2 in the 50 by
                    // 40 cell.
                    const int cell = image.height();
                    p.drawImage(QRect((kCellWidth - 36) / 2, (kCellHeight - 36) / 2, 36, 36), image,
                                QRect(0, 0, cell, cell));
                } else {
                    p.drawImage(QRect(0, 0, kCellWidth, kCellHeight), image);
                }
            }
            thumbs_.push_back(thumb);
        }
        // Always at least one row: 9 names give 2 rows and a 400 by 80 strip, and an empty folder
        // gives one blank row.
        const int rows = std::max<int>(1, (static_cast<int>(names.size()) + kPerRow - 1) / kPerRow);
        setFixedSize(kCellWidth * kPerRow, kCellHeight * rows);
        hover_ = -1;
        update();
    }
    int CellAt(QPoint p) const {
        // Points right of the eight columns and the empty cells after the last name both give -1,
        // so hover and clicks there do nothing.
        if (p.x() < 0 || p.y() < 0 || p.x() >= kCellWidth * kPerRow) return -1;
        const int index = p.y() / kCellHeight * kPerRow + p.x() / kCellWidth;
        return index < static_cast<int>(names_.size()) ? index : -1;
    }
    QPoint CellCentre(int index) const {
        return {index % kPerRow * kCellWidth + kCellWidth / 2, index / kPerRow * kCellHeight + kCellHeight / 2};
    }
    int hover() const { return hover_; }
    std::function<void(const std::string&)> chosen;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(255, 255, 255));
        for (size_t i = 0; i < thumbs_.size(); ++i) {
            const QPoint at(static_cast<int>(i) % kPerRow * kCellWidth, static_cast<int>(i) / kPerRow * kCellHeight);
            p.drawImage(at, thumbs_[i]);
        }
        if (hover_ >= 0) {
            p.setPen(QPen(QColor(0, 0, 255), 2));
            p.drawRect(QRect(hover_ % kPerRow * kCellWidth + 1, hover_ / kPerRow * kCellHeight + 1, kCellWidth - 2,
                             kCellHeight - 2));
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const int cell = CellAt(event->position().toPoint());
        if (cell != hover_) {
            hover_ = cell;
            update();
        }
        // The tooltip shows the file name, since the thumbnail alone may not tell images apart.
        setToolTip(cell >= 0 ? Q(names_[static_cast<size_t>(cell)]) : QString());
    }
    void leaveEvent(QEvent*) override {
        hover_ = -1;
        update();
    }
    void mousePressEvent(QMouseEvent* event) override {
        const int cell = CellAt(event->position().toPoint());
        if (cell >= 0 && chosen) chosen(names_[static_cast<size_t>(cell)]);
    }

private:
    bool pieces_;
    std::vector<QImage> thumbs_;
    std::vector<std::string> names_;
    int hover_ = -1;
};

BoardPickerDialog::BoardPickerDialog(BoardWidget& board, SettingsRecord& settings, fs::path imageFolder,
                                     QWidget* parent)
    : QDialog(parent), board_(board), settings_(settings), imageFolder_(std::move(imageFolder)) {
    setWindowTitle(QStringLiteral("棋盘和棋子的设置"));
    setModal(false);
    auto heading = [this](const char* text) {
        auto* label = new QLabel(QString::fromUtf8(text), this);
        QFont font(QStringLiteral("宋体"));
        font.setPointSize(9);
        label->setFont(font);
        label->setAutoFillBackground(true);
        label->setStyleSheet(QStringLiteral("color: white; background: rgb(128, 128, 128); padding: 2px"));
        return label;
    };
    boardStrip_ = new ThumbnailStrip(false, this);
    boardStrip_->setObjectName(QStringLiteral("boards"));
    pieceStrip_ = new ThumbnailStrip(true, this);
    pieceStrip_->setObjectName(QStringLiteral("pieces"));
    boardStrip_->chosen = [this](const std::string& name) { ChooseBoard(name); };
    pieceStrip_->chosen = [this](const std::string& name) { ChoosePieces(name); };
    note_ = new QLabel(this);
    note_->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0)"));
    note_->hide();
    auto* calibrate = new QPushButton(QStringLiteral("坐标设定"), this);
    auto* offset = new QPushButton(QStringLiteral("偏移设定"), this);
    connect(calibrate, &QPushButton::clicked, this, &BoardPickerDialog::calibrationRequested);
    connect(offset, &QPushButton::clicked, this, &BoardPickerDialog::offsetRequested);

    auto* grid = new QGridLayout(this);
    grid->addWidget(heading("鹤溪中国象棋的【棋盘】在游戏中右键直接托动，改变位置"), 0, 0);
    grid->addWidget(boardStrip_, 1, 0);
    grid->addWidget(calibrate, 1, 1, Qt::AlignTop);
    grid->addWidget(heading("鹤溪中国象棋的【棋子】"), 2, 0);
    grid->addWidget(pieceStrip_, 3, 0);
    grid->addWidget(offset, 3, 1, Qt::AlignTop);
    grid->addWidget(note_, 4, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    Refill();
}

// The lists are read again from disk on each call, so images added while the program runs show up
// after a refill.
void BoardPickerDialog::Refill() {
    boards_ = ListImageFiles(imageFolder_ / "棋盘", kBoardImageExtensions);
    pieces_ = ListImageFiles(imageFolder_ / "棋子", kPieceImageExtensions);
    boardStrip_->Fill(imageFolder_ / "棋盘", boards_);
    pieceStrip_->Fill(imageFolder_ / "棋子", pieces_);
}

// On failure the settings keep the old name and the note says why. On success the name goes into
// the settings and the whole board is repainted from layer 0.
bool BoardPickerDialog::ChooseBoard(const std::string& name) {
    if (!board_.SetBoard(imageFolder_ / "棋盘", name)) {
        note_->setText(QStringLiteral("无法读取棋盘图像 ") + Q(name));
        note_->show();
        return false;
    }
    note_->hide();
    settings_.boardImage = name;
    board_.显示(0);
    return true;
}

bool BoardPickerDialog::ChoosePieces(const std::string& name) {
    if (!board_.SetPieces(imageFolder_ / "棋子", name)) {
        note_->setText(QStringLiteral("无法读取棋子图像 ") + Q(name));
        note_->show();
        return false;
    }
    note_->hide();
    settings_.pieceImage = name;
    board_.显示(0);
    return true;
}

// ---------------------------------------------------------------- 棋盘坐标数据设置

// The board image at 1:1 with the marks of the rows not being edited.
class CalibrationImage : public QWidget {
public:
    explicit CalibrationImage(CalibrationDialog& dialog) : QWidget(nullptr), dialog_(dialog) {
        setMouseTracking(true);
        setFixedSize(dialog.image_.size().expandedTo(QSize(1, 1)));
        setCursor(Qt::CrossCursor);
    }

protected:
    // Each row other than the one being edited is marked: circles at its first and last crossings,
    // its number beside the last one, and small crosses at all nine crossings. The chosen row is
    // left unmarked so its old marks don't confuse the new clicks.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.drawImage(0, 0, dialog_.image_);
        p.setRenderHint(QPainter::Antialiasing);
        const RowCalibration& c = dialog_.calibration_;
        for (int n = 1; n <= 10; ++n) {
            if (n == c.chosen()) continue;
            const RowLine& row = c.row(n);
            for (double x : {double(row.x), row.x + 8 * row.spacing}) {
                const QRectF circle(x - 10.5, row.y - 10.5, 21, 21);
                // Each mark is drawn white at 3 pixels and then red at 1 pixel on top, so it stays
                // visible on both light and dark parts of the image.
                p.setPen(QPen(Qt::white, 3));
                p.drawEllipse(circle);
                p.setPen(QPen(Qt::red, 1));
                p.drawEllipse(circle);
            }
            p.setPen(Qt::red);
            p.drawText(QPointF(row.x + 8 * row.spacing + 14, row.y + 4), QString::number(n));
            for (int j = 0; j <= 8; ++j) {
                const QPointF at(row.x + j * row.spacing, row.y);
                p.setPen(QPen(Qt::white, 3));
                p.drawLine(at - QPointF(3, 0), at + QPointF(3, 0));
                p.drawLine(at - QPointF(0, 3), at + QPointF(0, 3));
                p.setPen(QPen(Qt::red, 1));
                p.drawLine(at - QPointF(3, 0), at + QPointF(3, 0));
                p.drawLine(at - QPointF(0, 3), at + QPointF(0, 3));
            }
        }
    }
    void mousePressEvent(QMouseEvent* event) override { dialog_.ClickImage(event->position().toPoint()); }
    void mouseMoveEvent(QMouseEvent* event) override { dialog_.PointerAt(event->position().toPoint()); }

private:
    CalibrationDialog& dialog_;
};

CalibrationDialog::CalibrationDialog(BoardWidget& board, QWidget* parent)
    : QDialog(parent), board_(board), image_(board.boardImage()), calibration_(board.geometry()) {
    setWindowTitle(QStringLiteral("棋盘坐标数据设置"));
    setModal(false);
    imageView_ = new CalibrationImage(*this);
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(imageView_);
    scroll_->setBackgroundRole(QPalette::Base);
    // The view is capped at 554 by 512. A side adds 18 pixels for the scroll bar the other side's
    // overflow brings: a 600 by 500 image gives a width of 554 and a height of 500 + 18, plus the
    // frame.
    scroll_->setFixedSize(
        std::min(554, imageView_->width()) + 2 * scroll_->frameWidth() + (imageView_->height() > 512 ? 18 : 0),
        std::min(512, imageView_->height()) + 2 * scroll_->frameWidth() + (imageView_->width() > 554 ? 18 : 0));

    auto* rows = new QVBoxLayout;
    for (int n = 1; n <= 10; ++n) {
        auto* button = new QRadioButton(this);
        rowButtons_[static_cast<size_t>(n)] = button;
        connect(button, &QRadioButton::clicked, this, [this, n] {
            ShowMessage(calibration_.Choose(n));
            imageView_->update();
        });
        rows->addWidget(button);
    }
    message_ = new QLabel(this);
    message_->setWordWrap(true);
    message_->setMinimumHeight(64);
    message_->setStyleSheet(QStringLiteral("color: rgb(0, 0, 200)"));
    pointer_ = new QLabel(this);
    magnifierView_ = new QLabel(this);
    magnifierView_->setFixedSize(200, 160);
    magnifierView_->setFrameShape(QFrame::Box);
    auto* apply = new QPushButton(QStringLiteral("确定修改"), this);
    apply->setObjectName(QStringLiteral("apply"));
    auto* cancel = new QPushButton(QStringLiteral("放弃修改"), this);
    connect(apply, &QPushButton::clicked, this, [this] {
        if (Apply()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    rows->addWidget(message_);
    rows->addWidget(pointer_);
    rows->addWidget(magnifierView_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    rows->addLayout(buttons);
    rows->addStretch(1);
    auto* all = new QHBoxLayout(this);
    all->addWidget(scroll_, 0, Qt::AlignTop);
    all->addLayout(rows);
    all->setSizeConstraint(QLayout::SetFixedSize);
    RefreshCaptions();
}

QString CalibrationDialog::message() const { return message_->text(); }
QString CalibrationDialog::pointerText() const { return pointer_->text(); }

// Empty text means a click or choice with nothing to report, so the previous prompt stays on
// screen.
void CalibrationDialog::ShowMessage(const std::string& text) {
    if (!text.empty()) message_->setText(Q(text));
}

// Run after every click because a finished row moves the choice on to the next one, and the
// captions show the new coordinates.
void CalibrationDialog::RefreshCaptions() {
    for (int n = 1; n <= 10; ++n) {
        QRadioButton* b = rowButtons_[static_cast<size_t>(n)];
        b->setText(Q(calibration_.RowCaption(n)));
        b->setChecked(calibration_.chosen() == n);
    }
}

void CalibrationDialog::ClickImage(QPoint p) {
    ShowMessage(calibration_.Click(p.x(), p.y()));
    RefreshCaptions();
    imageView_->update();
}

void CalibrationDialog::PointerAt(QPoint p) {
    pointer_->setText(QStringLiteral("X=%1,Y=%2").arg(p.x()).arg(p.y()));
    // Tenfold: the 20 by 16 pixels around the pointer.
    QImage around(20, 16, QImage::Format_RGB32);
    around.fill(Qt::white);
    {
        QPainter painter(&around);
        // Parts of the square that fall outside the image keep the white fill, so the magnifier
        // still works at the edges.
        painter.drawImage(QPoint(0, 0), image_, QRect(p.x() - 10, p.y() - 8, 20, 16));
    }
    // Fast scaling keeps each source pixel a sharp 10 by 10 block. The red cross at 100, 80 marks
    // the pixel under the pointer.
    magnified_ = around.scaled(200, 160, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    {
        QPainter painter(&magnified_);
        painter.setPen(QPen(Qt::red, 1));
        painter.drawLine(100, 70, 100, 90);
        painter.drawLine(90, 80, 110, 80);
    }
    magnifierView_->setPixmap(QPixmap::fromImage(magnified_));
}

// The board takes the new geometry and is repainted before the file is written. If the write fails
// it still shows the new geometry, but the dialog stays open because false keeps accept from being
// called.
bool CalibrationDialog::Apply() {
    // Merged into the board's stored geometry, so the rows that aren't calibrated keep what the
    // file holds.
    const BoardGeometry g = calibration_.Result(board_.StoredGeometry());
    board_.SetGeometry(g);
    board_.显示(0);
    if (!WriteBoardGeometry(board_.boardFolder(), board_.boardName(), g)) {
        WarnNotWritten(this, board_.boardFolder() / GeometryFileName(board_.boardName()));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- 棋子位置偏移

PieceOffsetDialog::PieceOffsetDialog(BoardWidget& board, fs::path pieceFolder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      board_(board),
      pieceFolder_(std::move(pieceFolder)) {
    setWindowTitle(QStringLiteral("棋子位置偏移"));
    setModal(false);
    label_ = new QLabel(this);
    label_->setAlignment(Qt::AlignCenter);
    auto* grid = new QGridLayout(this);
    // Each arrow moves the offset one pixel and repeats while held down.
    auto button = [this, grid](const char* text, int row, int column, int dx, int dy) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setFixedSize(36, 36);
        b->setAutoRepeat(true);
        connect(b, &QPushButton::clicked, this, [this, dx, dy] { Step(dx, dy); });
        grid->addWidget(b, row, column);
    };
    button("↑", 0, 1, 0, -1);
    button("←", 1, 0, -1, 0);
    button("→", 1, 2, 1, 0);
    button("↓", 2, 1, 0, 1);
    grid->addWidget(label_, 1, 1);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    connect(&refresh_, &QTimer::timeout, this, &PieceOffsetDialog::RefreshLabel);
    // Polled every 300 ms so the label also follows offset changes made outside this dialog.
    refresh_.start(300);
    RefreshLabel();
}

QString PieceOffsetDialog::labelText() const { return label_->text(); }

void PieceOffsetDialog::RefreshLabel() {
    const PieceOffset o = board_.pieceOffset();
    label_->setText(QStringLiteral("X=%1\nY=%2").arg(o.x).arg(o.y));
}

bool PieceOffsetDialog::Step(int dx, int dy) {
    PieceOffset o = board_.pieceOffset();
    // Each axis is held within -30..30. At the limit a press still repaints and writes the
    // unchanged value.
    o.x = std::clamp(o.x + dx, -30, 30);
    o.y = std::clamp(o.y + dy, -30, 30);
    board_.SetPieceOffset(o);
    board_.显示(0);
    RefreshLabel();
    if (!WritePieceOffset(pieceFolder_, board_.pieceName(), o)) {
        // Said once per dialog: the buttons repeat while held down.
        if (!failureShown_) WarnNotWritten(this, pieceFolder_ / GeometryFileName(board_.pieceName()));
        failureShown_ = true;
        return false;
    }
    // Reset on success, so a later failed write warns again.
    failureShown_ = false;
    return true;
}

}  // namespace desk::ui
