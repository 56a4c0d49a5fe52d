/*
 * Builds the non-modal 棋谱编辑 dialog around a PositionEditModel, with tag text boxes, a result list,
 * the FEN box, side and flip boxes, buttons, and a drawn board picture whose presses go to
 * ClickPicture. Each edit first changes the model and then calls WriteFen. WriteFen puts the
 * model's FEN into the box under guard_ and refreshes the side boxes and the picture. Typed FEN
 * goes the other way, through FenEdited into the model. guard_ lets the text and flip handlers
 * tell a change made by code from one made by the user, and Confirm checks the box text before
 * passing it, the tags and the ECCO box to the owner's confirm.
 */
#include "ui/position_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/image.h"

namespace desk::ui {

namespace {

// Pen colour of the outer frame, grid lines, palace diagonals and corner marks in Draw.
const QColor kLineGrey(136, 136, 136);
// The character of each piece strip cell.
const QString kPieceCharacters = QStringLiteral("车马炮帅仕相兵车马炮将士象卒");

// UTF-8 conversions between the model's std::string and Qt text; the FEN and every tag value pass
// through them.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// One text row of a group box; the tag becomes the QLineEdit's object name, which is how field()
// finds the box again.
struct TagField {
    const char* tag;  // the object name of its text box
    const char* caption;
};

}  // namespace

// The plain drawn board with the banks; presses go to the window.
class EditorBoardPicture : public QWidget {
public:
    // The widget is fixed at the picture size, so Draw's pixel coordinates and the press positions
    // handed to ClickPicture match one to one.
    explicit EditorBoardPicture(PositionEditorWindow& window) : QWidget(&window), window_(window) {
        setFixedSize(PositionEditorWindow::kPictureWidth, PositionEditorWindow::kPictureHeight);
        setObjectName(QStringLiteral("board"));
    }

protected:
    // Paints through the window's Draw into an image the widget's size, the same path Picture()
    // uses, then copies it to the screen.
    void paintEvent(QPaintEvent*) override {
        QImage image(size(), QImage::Format_RGB32);
        window_.Draw(image);
        QPainter(this).drawImage(0, 0, image);
    }
    // The press is passed in widget pixels; the model's Click works on these pixels.
    void mousePressEvent(QMouseEvent* event) override { window_.ClickPicture(event->position().toPoint()); }

private:
    PositionEditorWindow& window_;
};

// Builds every widget and layout and connects the signals; the flags keep the dialog above other
// windows, with a fixed border and only title and close controls.
PositionEditorWindow::PositionEditorWindow(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                              Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      mainWindow_(mainWindow) {
    setWindowTitle(QStringLiteral("棋谱编辑"));
    setModal(false);
    // A model on a cleared board with move number 1 exists from the start, so Draw and the
    // accessors have something to read before Open replaces it.
    RulesBoard empty{};
    CchessClearBoard(empty);
    model_ = std::make_unique<PositionEditModel>(empty, 1);

    // Makes a tagged line edit; a maxLength of 0 or less leaves Qt's default limit.
    auto edit = [this](const char* tag, int maxLength = 0) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(tag));
        if (maxLength > 0) box->setMaxLength(maxLength);
        return box;
    };
    // Builds a captioned group with one form row per field, in the order given.
    auto frame = [&](const char* caption, std::initializer_list<TagField> fields) {
        auto* group = new QGroupBox(QString::fromUtf8(caption), this);
        auto* form = new QFormLayout(group);
        for (const TagField& f : fields) form->addRow(QString::fromUtf8(f.caption), edit(f.tag));
        return group;
    };

    QGroupBox* game = frame("比赛", {{"Event", "赛事"}, {"Round", "轮次"}, {"Date", "日期"}, {"Site", "地点"}});
    // The item index is the result code: Open selects it with GameResultCode and Tags reads it
    // back with GameResultOfCode, so the item order has to match those codes.
    result_ = new QComboBox(this);
    result_->setObjectName(QStringLiteral("Result"));
    result_->addItems({QStringLiteral("未知"), QStringLiteral("红胜"), QStringLiteral("和棋"), QStringLiteral("黑胜")});
    static_cast<QFormLayout*>(game->layout())->addRow(QStringLiteral("结果"), result_);
    QGroupBox* red = frame("红方", {{"RedTeam", "单位"}, {"Red", "选手"}});
    QGroupBox* black = frame("黑方", {{"BlackTeam", "单位"}, {"Black", "选手"}});
    QGroupBox* opening = frame("开局", {{"ECCO", "ECCO"}, {"Opening", "开局"}, {"Variation", "变例"}});
    // Its checked state goes to confirm as autoEcco; Open enables it only for a record with a
    // standard start.
    autoEcco_ = new QCheckBox(QStringLiteral("自动解析开局"), this);
    static_cast<QFormLayout*>(opening->layout())->addRow(autoEcco_);

    // Explainer and Producer sit outside the group boxes and are capped at 100 characters.
    auto* people = new QFormLayout;
    people->addRow(QStringLiteral("讲解人："), edit("Explainer", 100));
    people->addRow(QStringLiteral("制作人："), edit("Producer", 100));

    fen_ = new QLineEdit(this);
    fen_->setObjectName(QStringLiteral("FEN"));
    // Red, word-wrapped line under the FEN box; ShowProblem hides it whenever its text is empty.
    problem_ = new QLabel(this);
    problem_->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0)"));
    problem_->setWordWrap(true);
    auto* fenRow = new QHBoxLayout;
    fenRow->addWidget(new QLabel(QStringLiteral("FEN串："), this));
    fenRow->addWidget(fen_, 1);

    // ShowSide checks the box of the model's side and clears the other.
    redFirst_ = new QCheckBox(QStringLiteral("红先走"), this);
    blackFirst_ = new QCheckBox(QStringLiteral("黑先走"), this);
    flip_ = new QCheckBox(QStringLiteral("翻转棋盘"), this);
    auto* clear = new QPushButton(QStringLiteral("清空棋盘"), this);
    auto* exchange = new QPushButton(QStringLiteral("红黑互换"), this);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    ok->setObjectName(QStringLiteral("ok"));
    cancel->setObjectName(QStringLiteral("cancel"));
    clear->setObjectName(QStringLiteral("clear"));
    exchange->setObjectName(QStringLiteral("exchange"));
    // Enter in the dialog presses 确定, which runs Confirm.
    ok->setDefault(true);
    ok->setAutoDefault(true);

    picture_ = new EditorBoardPicture(*this);

    auto* fields = new QVBoxLayout;
    fields->addWidget(game);
    auto* sides = new QHBoxLayout;
    sides->addWidget(red);
    sides->addWidget(black);
    fields->addLayout(sides);
    fields->addWidget(opening);
    fields->addLayout(people);
    fields->addStretch(1);
    auto* checks = new QHBoxLayout;
    checks->addWidget(redFirst_);
    checks->addWidget(blackFirst_);
    checks->addWidget(flip_);
    checks->addStretch(1);
    fields->addLayout(checks);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {clear, exchange, ok, cancel}) buttons->addWidget(b);
    fields->addLayout(buttons);

    auto* top = new QHBoxLayout;
    top->addWidget(picture_, 0, Qt::AlignTop);
    top->addLayout(fields, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(fenRow);
    all->addWidget(problem_);
    // SetFixedSize makes the dialog take its layout's size and refuse resizing, which matches the
    // fixed border flag.
    all->setSizeConstraint(QLayout::SetFixedSize);

    // textChanged also fires for WriteFen's own setText; FenEdited tells the two apart by guard_.
    connect(fen_, &QLineEdit::textChanged, this, &PositionEditorWindow::FenEdited);
    // clicked, unlike toggled, fires only for user clicks, so ShowSide's setChecked calls do not
    // come back here.
    connect(redFirst_, &QCheckBox::clicked, this, [this] { SideClicked(Side::Red); });
    connect(blackFirst_, &QCheckBox::clicked, this, [this] { SideClicked(Side::Black); });
    // Open sets guard_ while it resets this box, so a freshly made model is not sent a flip.
    connect(flip_, &QCheckBox::toggled, this, [this](bool on) {
        if (guard_) return;
        model_->SetFlipped(on);
        picture_->update();
    });
    connect(clear, &QPushButton::clicked, this, &PositionEditorWindow::ClearBoard);
    connect(exchange, &QPushButton::clicked, this, &PositionEditorWindow::ExchangeSides);
    connect(ok, &QPushButton::clicked, this, &PositionEditorWindow::Confirm);
    // Cancel closes the dialog without calling confirm.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

PositionEditorWindow::~PositionEditorWindow() = default;

// Finds a line edit by the object name the edit lambda gave it; Open and Tags dereference the
// result, so every tag they use has to be one of those names.
QLineEdit* PositionEditorWindow::field(const QString& tag) const { return findChild<QLineEdit*>(tag); }

void PositionEditorWindow::Open(const GameRecord& record, const std::string& userName) {
    // Each text box is filled from its tag's value in the EditorTags that TagsOfRecord builds for
    // this record and user name.
    const EditorTags t = TagsOfRecord(record, userName);
    const std::pair<const char*, const std::string*> texts[] = {
        {"Event", &t.Event},      {"Round", &t.Round},     {"Date", &t.Date},           {"Site", &t.Site},
        {"RedTeam", &t.RedTeam},  {"Red", &t.Red},         {"BlackTeam", &t.BlackTeam}, {"Black", &t.Black},
        {"ECCO", &t.ECCO},        {"Opening", &t.Opening}, {"Variation", &t.Variation}, {"Explainer", &t.Explainer},
        {"Producer", &t.Producer}};
    for (const auto& [tag, text] : texts) field(QString::fromLatin1(tag))->setText(Q(*text));
    result_->setCurrentIndex(GameResultCode(t.Result));
    autoEcco_->setChecked(record.autoEcco);
    autoEcco_->setEnabled(record.standardStart);

    // Each opening makes a new model from the record's board and round counter, dropping any edits
    // left from an earlier opening.
    model_ = std::make_unique<PositionEditModel>(record.board, record.roundCounter);
    // The flip box is reset under guard_, so its handler does not call SetFlipped on the new
    // model.
    guard_ = true;
    flip_->setChecked(false);
    guard_ = false;
    ShowProblem({});
    // Shows the model's position as FEN, which also sets the side boxes and repaints the picture.
    WriteFen(model_->FenAfterCommand());

    // adjustSize runs first so width() and height() are the laid-out size; e.g. a main window
    // centred at (800, 500) and a 600 by 400 dialog give a move to (500, 300).
    if (mainWindow_) {
        adjustSize();
        const QRect main = mainWindow_->frameGeometry();
        move(main.center() - QPoint(width() / 2, height() / 2));
    }
    // Together these bring an already open, non-modal editor to the front with focus.
    show();
    raise();
    activateWindow();
}

// Reads every box back by tag, and the result from the combo index, the reverse of Open.
EditorTags PositionEditorWindow::Tags() const {
    EditorTags t;
    t.Event = S(field(QStringLiteral("Event"))->text());
    t.Round = S(field(QStringLiteral("Round"))->text());
    t.Date = S(field(QStringLiteral("Date"))->text());
    t.Site = S(field(QStringLiteral("Site"))->text());
    t.RedTeam = S(field(QStringLiteral("RedTeam"))->text());
    t.Red = S(field(QStringLiteral("Red"))->text());
    t.BlackTeam = S(field(QStringLiteral("BlackTeam"))->text());
    t.Black = S(field(QStringLiteral("Black"))->text());
    t.ECCO = S(field(QStringLiteral("ECCO"))->text());
    t.Opening = S(field(QStringLiteral("Opening"))->text());
    t.Variation = S(field(QStringLiteral("Variation"))->text());
    t.Explainer = S(field(QStringLiteral("Explainer"))->text());
    t.Producer = S(field(QStringLiteral("Producer"))->text());
    t.Result = GameResultOfCode(result_->currentIndex());
    return t;
}

QString PositionEditorWindow::fenProblem() const { return problem_->text(); }

// An empty text also hides the label, so no blank red line takes space under the FEN box.
void PositionEditorWindow::ShowProblem(const QString& text) {
    problem_->setText(text);
    problem_->setVisible(!text.isEmpty());
}

// The text is set under guard_, so FenEdited still passes it to the model but skips its own
// refresh; this method does that refresh once, after clearing any old problem.
void PositionEditorWindow::WriteFen(const std::string& fen) {
    guard_ = true;
    fen_->setText(Q(fen));
    guard_ = false;
    ShowProblem({});
    ShowSide();
    picture_->update();
}

void PositionEditorWindow::FenEdited(const QString& text) {
    std::string problem;
    // The model parses the text before the guard check, so model and box end up on the same text
    // whichever side wrote it.
    const bool taken = model_->SetFenText(S(text), &problem);
    if (guard_) return;
    if (!taken) {
        // The board keeps the last good position while the text is damaged.
        ShowProblem(QStringLiteral("FEN串有误，棋盘不变：") + Q(problem));
        return;
    }
    ShowProblem({});
    ShowSide();
    picture_->update();
}

void PositionEditorWindow::ShowSide() {
    // Each box is set from the model, so a click that unchecked the current side's box, e.g. 红先走
    // clicked while red moves, is re-checked here.
    redFirst_->setChecked(model_->side() == Side::Red);
    blackFirst_->setChecked(model_->side() == Side::Black);
}

// The side comes from which box was clicked, not from its new check state.
void PositionEditorWindow::SideClicked(Side side) {
    model_->SetSide(side);
    WriteFen(model_->FenAfterCommand());
}

void PositionEditorWindow::ClearBoard() {
    model_->ClearBoard();
    WriteFen(model_->FenAfterCommand());
}

void PositionEditorWindow::ExchangeSides() {
    model_->ExchangeSides();
    WriteFen(model_->FenAfterCommand());
}

// After a click the FEN comes from FenAfterClick, while the button commands use FenAfterCommand.
void PositionEditorWindow::ClickPicture(QPoint p) {
    model_->Click(p.x(), p.y());
    WriteFen(model_->FenAfterClick());
}

// The box text is checked rather than the model, because a damaged text leaves the model at the
// last good position; a refused text keeps the dialog open and shows the reason.
void PositionEditorWindow::Confirm() {
    const std::string fen = S(fen_->text());
    const std::string problem = FenProblem(fen);
    if (!problem.empty()) {
        ShowProblem(QStringLiteral("FEN串有误，不能确定：") + Q(problem));
        return;
    }
    // With no confirm set, a valid text simply closes the dialog as accepted; a confirm that
    // returns false leaves it open.
    if (confirm && !confirm(fen, Tags(), autoEcco_->isChecked())) return;
    accept();
}

// Draws at the fixed picture size without a widget, for tests and the owner.
QImage PositionEditorWindow::Picture() const {
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    Draw(image);
    return image;
}

// Fills with the window colour, then draws files at x = 15 + 26f for f 0 to 8 and ranks at y = 67
// + 26r for r 0 to 9, so the grid's corners are (15, 67) and (223, 301).
void PositionEditorWindow::Draw(QImage& image) const {
    image.fill(palette().color(QPalette::Window));
    QPainter p(&image);
    p.setPen(QPen(kLineGrey, 1));
    // The outer frame lies 3 pixels outside the grid on every side.
    p.drawRect(12, 64, 227 - 12, 305 - 64);
    for (int f = 0; f <= 8; ++f) {
        const int x = 15 + 26 * f;
        // Only the edge files cross the river; inner files stop at rank 4 (y 171) and start again
        // at rank 5 (y 197).
        if (f == 0 || f == 8) {
            p.drawLine(x, 67, x, 302);
        } else {
            p.drawLine(x, 67, x, 171);
            p.drawLine(x, 197, x, 302);
        }
    }
    for (int r = 0; r <= 9; ++r) p.drawLine(15, 67 + 26 * r, 223, 67 + 26 * r);
    // Palace diagonals over files 3 to 5 (x 93 to 145), on ranks 0 to 2 at the top and 7 to 9 at
    // the bottom.
    p.drawLine(93, 67, 145, 119);
    p.drawLine(93, 119, 145, 67);
    p.drawLine(93, 249, 145, 301);
    p.drawLine(93, 301, 145, 249);
    // Draws L-shaped corner marks 3 to 7 pixels around an intersection, leaving out the half that
    // would fall beyond an edge file.
    auto mark = [&p](int x, int y) {
        for (int dx : {-1, 1}) {
            if ((dx < 0 && x == 15) || (dx > 0 && x == 223)) continue;
            for (int dy : {-1, 1}) {
                p.drawLine(x + 3 * dx, y + 3 * dy, x + 7 * dx, y + 3 * dy);
                p.drawLine(x + 3 * dx, y + 3 * dy, x + 3 * dx, y + 7 * dy);
            }
        }
    };
    // Marks go on ranks 3 and 6 at every other file, and on ranks 2 and 7 at files 1 and 7.
    for (int y : {145, 223})
        for (int x : {15, 67, 119, 171, 223}) mark(x, y);
    for (int y : {119, 249})
        for (int x : {41, 197}) mark(x, y);

    QFont font(QStringLiteral("宋体"));
    font.setPointSize(12);
    p.setFont(font);
    // Antialiasing is turned on only after the grid, so the one-pixel lines are drawn unsmoothed
    // and only pieces and text are smoothed.
    p.setRenderHint(QPainter::Antialiasing, true);
    auto piece = [&p](int x, int y, PieceNumber n, bool selected) {
        // Numbers below 32 are drawn red and the rest black, as a 23-pixel disc with a blue ring
        // round it when selected.
        const QColor colour = n < 32 ? QColor(255, 0, 0) : QColor(0, 0, 0);
        p.setPen(QPen(colour, 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(x, y, 23, 23), 11.5, 11.5);
        const int cell = PieceStripCell(n);
        if (cell >= 0 && cell < kPieceCharacters.size())
            p.drawText(QRectF(x, y, 23, 23), Qt::AlignCenter, kPieceCharacters.mid(cell, 1));
        if (selected) {
            p.setPen(QPen(QColor(0, 0, 255), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(x - 2, y - 2, 27, 27), 8, 8);
        }
    };
    const PositionEditModel& m = *model_;
    for (int r = 0; r <= 9; ++r)
        for (int c = 0; c <= 8; ++c) {
            // The model maps each drawn rank and file to a board square.
            const Square s = m.SquareAt(r, c);
            const PieceNumber n = m.board().squares[s];
            // Each piece's top-left corner sits 10 pixels up and left of its intersection, e.g.
            // rank 0, file 0 at (5, 57).
            const int x = 5 + 26 * c, y = 57 + 26 * r;
            // Only numbers 16 to 47 are drawn as pieces; an empty square that is selected still
            // gets the blue ring.
            if (n >= 16 && n <= 47) {
                piece(x, y, n, s == m.selection());
            } else if (s == m.selection()) {
                p.setPen(QPen(QColor(0, 0, 255), 1));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(QRectF(x - 2, y - 2, 27, 27), 8, 8);
            }
        }
    // Two banks of 2 rows by 8 columns, the upper at y 2 and 28 and the lower at 317 and 343, with
    // x from 16 in steps of 26; 0 marks an empty cell, and a bank piece counts as selected when
    // the selection equals kBankSelection plus its number.
    for (bool upper : {true, false})
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 8; ++column) {
                const PieceNumber n = m.BankPiece(upper, row, column);
                if (n == 0) continue;
                piece(16 + 26 * column, (upper ? 2 : 317) + 26 * row, n,
                      m.selection() == PositionEditModel::kBankSelection + n);
            }
}

}  // namespace desk::ui
