/*
 * Two dialogs over EnginePlay. EngineConsole sends typed commands to the main or secondary engine
 * and shows the whole dialogue log; while it exists it marks the console open in EnginePlay, and a
 * 50 ms timer reads engine answers whenever no load or search is reading them. EngineInfoView
 * shows the read-only details and option list of one engine slot: the radio buttons choose slot 0
 * or 1, Fill reloads the nine fields and the options, and SelectEntry shows the chosen option's
 * line, kind and description.
 */
#include "ui/engine_windows.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include "engine/engine.h"

namespace desk::ui {

namespace {

QString Q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }
// Commands go to the engine as UTF-8 bytes.
std::string U(const QString& text) { return text.toUtf8().toStdString(); }

// Twips at 96 dots per inch.
constexpr int Px(int twips) { return twips / 15; }

QLabel* Coloured(const char* text, const char* colour, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    // The colour name is put into a style sheet, so any CSS colour name or hex value works.
    label->setStyleSheet(QString("color: %1;").arg(colour));
    label->setWordWrap(true);
    return label;
}

}  // namespace

// ---- EngineConsole ----

EngineConsole::EngineConsole(EnginePlay& play, QWidget* parent) : QDialog(parent), play_(play) {
    setWindowTitle("调试引擎或者查看引擎消息");
    // At least 383 by 368 px.
    setMinimumSize(Px(5745), Px(5520));
    target_ = new QComboBox(this);
    target_->setObjectName("target");
    target_->addItem("主引擎");
    // The list is made once: a secondary engine loaded later is offered after a reopening.
    if (play_.Slot(1).Loaded()) target_->addItem("副引擎");
    target_->setCurrentIndex(0);
    command_ = new QLineEdit(this);
    command_->setObjectName("command");
    auto* send = new QPushButton("发送", this);
    send->setObjectName("send");
    // Return in the command box sends it (the box's own signal; the button is not the dialog's
    // default, so that it is not sent twice).
    send->setAutoDefault(false);
    log_ = new QPlainTextEdit(this);
    log_->setObjectName("log");
    log_->setReadOnly(true);
    log_->setLineWrapMode(QPlainTextEdit::NoWrap);
    log_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    log_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* top = new QHBoxLayout;
    top->addWidget(target_);
    top->addWidget(command_, 1);
    top->addWidget(send);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(log_, 1);
    outer->addWidget(Coloured("注意：发送给引擎命令会影响到整个游戏，可能会发生不可知的错误", "blue", this));

    connect(send, &QPushButton::clicked, this, [this] { Send(); });
    connect(command_, &QLineEdit::returnPressed, this, [this] { Send(); });
    connect(&idle_, &QTimer::timeout, this, [this] { ReadIdleOutput(); });
    // The first tick comes 50 ms after construction and every 50 ms after that until closeEvent
    // stops it.
    idle_.start(50);

    command_->setFocus();  // opened to type a command

    // The open flag is set before the current log is loaded; LogChanged replaces the whole text
    // each time it is called.
    play_.SetConsoleOpen(true);
    LogChanged(play_.DialogueLog());
}

// Clearing the flag here as well covers a dialog destroyed without a close event; after a close it
// is simply cleared twice.
EngineConsole::~EngineConsole() { play_.SetConsoleOpen(false); }

void EngineConsole::LogChanged(const std::string& log) {
    log_->setPlainText(Q(log));
    // Moving the caret to the end keeps the newest lines in view.
    log_->moveCursor(QTextCursor::End);
    log_->ensureCursorVisible();
    // The caret stays at the end; the lines are shown from their start.
    log_->horizontalScrollBar()->setValue(0);
}

void EngineConsole::Send() {
    // The slot is chosen by the caption: "副引擎" gives 1, anything else 0.
    const int slot = target_->currentText() == "副引擎" ? 1 : 0;
    // The command box is not cleared, so the same command can be sent again.
    play_.SendCommand(U(command_->text()), slot);
}

void EngineConsole::ReadIdleOutput() {
    // Between searches (an engine move waiting for its delay or being shown, a book move) the
    // answers to typed commands are read here; during a search the search reads them.
    if (play_.Loading() || play_.ReadingSearchOutput()) return;
    for (int slot = 0; slot < 2; ++slot) {
        EngineSlot& s = play_.Slot(slot);
        // A slot without a link has nothing to read and is skipped.
        if (!s.link) continue;
        // A bounded number per tick: an engine that never stops talking cannot hold the window.
        for (int n = 0; n < 200; ++n) {
            std::optional<std::string> line = s.link->ReadLine();
            // No line ready ends this slot's reading for the tick.
            if (!line) break;
            play_.LogEngineLine(*line, slot);
        }
    }
}

void EngineConsole::closeEvent(QCloseEvent* event) {
    // Stopping the timer first means no output is read while the dialog closes.
    idle_.stop();
    play_.SetConsoleOpen(false);
    QDialog::closeEvent(event);
}

// ---- EngineInfoView ----

EngineInfoView::EngineInfoView(EnginePlay& play, QWidget* parent) : QDialog(parent), play_(play) {
    setWindowTitle("引擎参数设定");
    main_ = new QRadioButton("主要引擎", this);
    main_->setObjectName("mainEngine");
    secondary_ = new QRadioButton("副引擎", this);
    secondary_->setObjectName("secondaryEngine");
    auto* choice = new QHBoxLayout;
    choice->addWidget(main_);
    choice->addWidget(secondary_);
    choice->addStretch();

    auto* grid = new QGridLayout;
    // Nine captions in the order of the values in Fill; field i shows value i.
    const char* labels[] = {"名称：", "内部名：", "文件：", "版本：", "协议：", "版权：", "作者：", "用户：", "执子："};
    int row = 0;
    for (const char* label : labels) {
        auto* field = new QLineEdit(this);
        field->setReadOnly(true);
        fields_.push_back(field);
        grid->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
        grid->addWidget(field, row++, 1);
    }

    line_ = new QLineEdit(this);
    line_->setObjectName("optionLine");
    line_->setReadOnly(true);
    list_ = new QListWidget(this);
    list_->setObjectName("options");
    kind_ = new QLabel(this);
    kind_->setObjectName("kind");
    kind_->setWordWrap(true);
    description_ = new QTextEdit(this);
    description_->setObjectName("description");
    description_->setReadOnly(true);

    auto* right = new QVBoxLayout;
    right->addWidget(line_);
    right->addWidget(new QLabel("可以设定的参数", this));
    right->addWidget(list_, 1);
    right->addWidget(kind_);
    right->addWidget(new QLabel("参数说明：", this));
    right->addWidget(description_, 1);

    auto* notes = new QVBoxLayout;
    notes->addWidget(new QLabel("注：适合高级玩家设定，一般人就不要设为好", this));
    notes->addWidget(Coloured("设定参数功能在将来完成，现在暂时不做此功能", "red", this));
    notes->addWidget(Coloured("打开后引擎默认设定最重要的:\n\n哈希表=512MB\n线程数=你电脑上CPU的线程数", "blue", this));

    auto* left = new QVBoxLayout;
    left->addLayout(choice);
    left->addLayout(grid);
    left->addLayout(notes);
    left->addStretch();
    auto* outer = new QHBoxLayout(this);
    outer->addLayout(left);
    outer->addLayout(right, 1);
    resize(Px(11000), Px(7000));
    // Fixed at no less than 733 by 466 px (11000/15 and 7000/15), larger if the layout's size hint
    // needs it.
    setFixedSize(sizeHint().expandedTo(QSize(Px(11000), Px(7000))));

    connect(main_, &QRadioButton::clicked, this, [this] { Fill(0); });
    connect(secondary_, &QRadioButton::clicked, this, [this] { Fill(1); });
    connect(list_, &QListWidget::currentRowChanged, this, [this](int r) { SelectEntry(r); });
    // setChecked does not emit clicked, so slot 0 is filled directly.
    main_->setChecked(true);
    Fill(0);
}

void EngineInfoView::Fill(int slot) {
    const EngineSlot& s = play_.Slot(slot);
    const bool loaded = s.Loaded();
    // The protocol caption is shown only for a loaded engine; the other fields are shown as the
    // slot stores them.
    const std::string values[] = {
        s.displayName,
        s.name,
        s.engineFile,
        s.version,
        loaded ? ProtocolCaption(s.protocol) : std::string(),
        s.copyright,
        s.author,
        s.user,
        SidesCaption(play_.SlotPlays(slot, Side::Red), play_.SlotPlays(slot, Side::Black)),
    };
    for (size_t i = 0; i < fields_.size(); ++i) fields_[i]->setText(Q(values[i]));
    // An unloaded slot shows no options.
    entries_ = loaded ? OptionEntries(s.optionLines, s.protocol) : std::vector<OptionEntry>{};
    // Blocked so that clearing and refilling does not fire currentRowChanged with rows that are
    // still being rebuilt.
    list_->blockSignals(true);
    list_->clear();
    for (const OptionEntry& e : entries_) list_->addItem(Q(e.name));
    list_->blockSignals(false);
    if (!entries_.empty()) list_->setCurrentRow(0);
    // Called directly as well, so an empty list still clears the line and the description.
    SelectEntry(entries_.empty() ? -1 : 0);
}

void EngineInfoView::SelectEntry(int row) {
    // -1 (empty list or no selection) and any row past the end clear the line and the description;
    // the kind label keeps its text.
    if (row < 0 || row >= static_cast<int>(entries_.size())) {
        line_->clear();
        description_->clear();
        return;
    }
    const OptionEntry& e = entries_[static_cast<size_t>(row)];
    line_->setText(Q(e.line));
    description_->setPlainText(Q(OptionDescription(e.name)));
    // The kind label changes only when a kind can be derived from the line; otherwise it keeps the
    // previous option's text.
    if (const std::optional<std::string> kind = OptionKindLabel(e.line)) kind_->setText(Q(*kind));
}

}  // namespace desk::ui
