/*
 * Gathers the settings for building an opening book, keeps the record folder and eight numeric
 * fields in the shared settings record, and runs the build on a worker thread. StartJob reads the
 * fields into a job, hands it to a BookBuilder owned by builder_, and runs it on worker_. Progress
 * reports from that thread are coalesced through latest_, progressMutex_ and progressPosted_, then
 * shown by ShowProgress on the window thread. The end of the job is queued back to JobFinished.
 * asking_ and endPending_ hold back the job's end while the cancel question is open, so the
 * summary never replaces an unanswered question.
 */
#include "ui/book_build_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "training/settings_record.h"

namespace desk::ui {

namespace fs = std::filesystem;

namespace {

// UTF-8 conversions between std::string and QString, used for every path and text field.
QString Q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }
QString Q(const char* text) { return QString::fromUtf8(text); }
std::string U(const QString& text) { return text.toUtf8().toStdString(); }

// A numeric field limited to two or three digits.
QLineEdit* NumberField(QWidget* parent, const char* name, int digits) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // Limits how many characters can be typed, not which ones; the text is still parsed by
    // ReadBuildField when a job or the settings are built.
    edit->setMaxLength(digits);
    edit->setFixedWidth(48);
    return edit;
}

// A null colour leaves the label's default style.
QLabel* Note(const char* text, const char* colour, QWidget* parent) {
    auto* label = new QLabel(Q(text), parent);
    if (colour) label->setStyleSheet(QString("color: %1;").arg(colour));
    label->setWordWrap(true);
    return label;
}

// The start number: its leading digits (0 when none); not limited like the kept numbers.
int64_t ReadStartNumber(const QString& text) {
    // The loop reads digits after trimming and stops at the first non-digit, so " 120x5" gives
    // 120. It also stops once the value passes 1000000000, which keeps the result below 10^10 and
    // far from int64_t overflow.
    int64_t value = 0;
    for (QChar c : text.trimmed()) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c.unicode() - '0');
        if (value > 1000000000) break;
    }
    return value;
}

}  // namespace

// BuildWidgets must run first because the defaults branch writes to saveError_. LoadFields runs
// last so the fields show any defaults just applied.
BookBuildDialog::BookBuildDialog(SettingsRecord& settings, fs::path programDir, std::function<bool()> saveSettings,
                                 QWidget* parent)
    : QDialog(parent), settings_(settings), programDir_(std::move(programDir)), saveSettings_(std::move(saveSettings)) {
    setWindowTitle(Q(build_dialog::kTitle));
    setModal(false);
    BuildWidgets();
    // The first opening: the defaults, kept at once.
    if (settings_.bookRecordFolder.empty()) {
        ApplyBookBuildingDefaults(settings_, programDir_.string());
        if (saveSettings_ && !saveSettings_()) saveError_->setText("无法保存配置文件");
    }
    LoadFields();
}

// The worker thread uses builder_ and this, so a running job is asked to stop and joined before
// the members go away.
BookBuildDialog::~BookBuildDialog() {
    if (worker_.joinable()) {
        builder_->RequestCancel();
        worker_.join();
    }
}

void BookBuildDialog::BuildWidgets() {
    // Eight columns: labels sit in column 0, fields span columns 1 to 6, and the browse buttons
    // sit in column 7. row advances after each full line.
    auto* grid = new QGridLayout;
    int row = 0;

    folder_ = new QLineEdit(this);
    folder_->setObjectName("folder");
    browseFolder_ = new QPushButton("浏览", this);
    browseFolder_->setObjectName("browseFolder");
    grid->addWidget(new QLabel("棋谱目录", this), row, 0);
    grid->addWidget(folder_, row, 1, 1, 6);
    grid->addWidget(browseFolder_, row++, 7);
    grid->addWidget(Note(build_dialog::kFolderNote, "red", this), row++, 1, 1, 7);

    bookFile_ = new QLineEdit(this);
    bookFile_->setObjectName("bookFile");
    browseBook_ = new QPushButton("浏览", this);
    browseBook_->setObjectName("browseBook");
    grid->addWidget(new QLabel("开局库文件", this), row, 0);
    grid->addWidget(bookFile_, row, 1, 1, 6);
    grid->addWidget(browseBook_, row++, 7);
    grid->addWidget(Note(build_dialog::kBookFileNote, nullptr, this), row++, 1, 1, 7);

    // The two ply counts and the weights and thresholds below are limited to 3 and 2 characters
    // respectively by NumberField.
    plies_ = NumberField(this, "plies", 3);
    minPlies_ = NumberField(this, "minPlies", 3);
    grid->addWidget(new QLabel("提取步数", this), row, 0);
    grid->addWidget(plies_, row, 1);
    grid->addWidget(new QLabel("棋谱至少步数", this), row, 2);
    grid->addWidget(minPlies_, row++, 3);
    grid->addWidget(Note(build_dialog::kPliesNote, nullptr, this), row++, 1, 1, 7);

    // 赢棋 [w] ＋和棋 [d] －输棋 [l] ＝着法得分
    win_ = NumberField(this, "win", 2);
    draw_ = NumberField(this, "draw", 2);
    loss_ = NumberField(this, "loss", 2);
    auto* weights = new QHBoxLayout;
    weights->addWidget(new QLabel("赢棋", this));
    weights->addWidget(win_);
    weights->addWidget(new QLabel("＋和棋", this));
    weights->addWidget(draw_);
    weights->addWidget(new QLabel("－输棋", this));
    weights->addWidget(loss_);
    weights->addWidget(new QLabel("＝着法得分", this));
    weights->addStretch();
    grid->addLayout(weights, row++, 0, 1, 8);

    threshold1_ = NumberField(this, "threshold1", 3);
    threshold2_ = NumberField(this, "threshold2", 3);
    threshold3_ = NumberField(this, "threshold3", 3);
    auto* thresholds = new QGridLayout;
    thresholds->addWidget(new QLabel("删除第1～2步中着法得分少于", this), 0, 0);
    thresholds->addWidget(threshold1_, 0, 1);
    thresholds->addWidget(new QLabel("删除第3～5步中着法得分少于", this), 1, 0);
    thresholds->addWidget(threshold2_, 1, 1);
    thresholds->addWidget(new QLabel("删除5步以后中着法得分少于", this), 2, 0);
    thresholds->addWidget(threshold3_, 2, 1);
    auto* notes = new QVBoxLayout;
    // The note lines fill column 2 across all three threshold rows.
    for (const char* line : build_dialog::kThresholdNotes) notes->addWidget(new QLabel(Q(line), this));
    thresholds->addLayout(notes, 0, 2, 3, 1);
    grid->addLayout(thresholds, row++, 0, 1, 8);

    // The start number is not a NumberField and has no length limit. It is not kept in the
    // settings, so every opening starts again at "0".
    startNumber_ = new QLineEdit("0", this);
    startNumber_->setObjectName("startNumber");
    startNumber_->setFixedWidth(80);
    auto* start = new QHBoxLayout;
    start->addWidget(new QLabel("从第", this));
    start->addWidget(startNumber_);
    start->addWidget(new QLabel("个棋谱开始提取，预防中途意外退了，可以接上次的继续", this));
    start->addStretch();
    grid->addLayout(start, row++, 0, 1, 8);

    // The description is reset to kDefaultBookDescription on each opening; it is not kept.
    description_ = new QLineEdit(Q(kDefaultBookDescription), this);
    description_->setObjectName("description");
    grid->addWidget(new QLabel("本次开局库说明", this), row, 0);
    grid->addWidget(description_, row++, 1, 1, 7);

    skipUnknown_ = new QCheckBox(Q(build_dialog::kSkipUnknownResults), this);
    skipUnknown_->setChecked(true);
    skipUnknown_->setEnabled(false);  // records of unknown result are always skipped
    // As the default button, Enter in a field starts the job.
    build_ = new QPushButton("制作开局库", this);
    build_->setObjectName("build");
    build_->setDefault(true);
    saveError_ = new QLabel(this);
    saveError_->setStyleSheet("color: red;");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(skipUnknown_);
    buttons->addWidget(saveError_);
    buttons->addStretch();
    buttons->addWidget(build_);
    grid->addLayout(buttons, row++, 0, 1, 8);

    // The progress panel stays hidden until StartJob shows it, and JobFinished hides it again.
    progressPanel_ = new QWidget(this);
    progressPanel_->setObjectName("progressPanel");
    progressTitle_ = new QLabel(progressPanel_);
    progressTitle_->setObjectName("progressTitle");
    progressBar_ = new QProgressBar(progressPanel_);
    progressBar_->setTextVisible(false);
    cancel_ = new QPushButton("取消", progressPanel_);
    cancel_->setObjectName("cancel");
    auto* panel = new QVBoxLayout(progressPanel_);
    panel->addWidget(progressTitle_);
    auto* bar = new QHBoxLayout;
    bar->addWidget(progressBar_, 1);
    bar->addWidget(cancel_);
    panel->addLayout(bar);
    progressPanel_->hide();

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addWidget(progressPanel_);

    // textEdited fires only on user typing, not on setText, so LoadFields does not trigger a save.
    // bookFile_, startNumber_ and description_ are not listed because they are not kept.
    for (QLineEdit* edit : {folder_, plies_, minPlies_, win_, draw_, loss_, threshold1_, threshold2_, threshold3_})
        connect(edit, &QLineEdit::textEdited, this, [this] { KeptFieldEdited(); });
    connect(browseFolder_, &QPushButton::clicked, this, [this] { BrowseFolder(); });
    connect(browseBook_, &QPushButton::clicked, this, [this] { BrowseBookFile(); });
    connect(build_, &QPushButton::clicked, this, [this] { StartJob(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { CancelClicked(); });
}

// The kept values pass through Clamp before they are shown, so out-of-range stored numbers appear
// clamped. The book file always starts at DefaultBuildBookFile and is never read from the
// settings.
void BookBuildDialog::LoadFields() {
    BookBuildSettings s;
    s.recordFolder = settings_.bookRecordFolder;
    s.plies = settings_.bookPliesToExtract;
    s.minPlies = settings_.bookLeastRecordPlies;
    s.winWeight = settings_.bookWinWeight;
    s.drawWeight = settings_.bookDrawWeight;
    s.lossWeight = settings_.bookLossWeight;
    s.threshold1 = settings_.bookLeastScoreMoves1to2;
    s.threshold2 = settings_.bookLeastScoreMoves3to5;
    s.threshold3 = settings_.bookLeastScoreAfter5;
    s.Clamp();
    folder_->setText(Q(s.recordFolder));
    plies_->setText(QString::number(s.plies));
    minPlies_->setText(QString::number(s.minPlies));
    win_->setText(QString::number(s.winWeight));
    draw_->setText(QString::number(s.drawWeight));
    loss_->setText(QString::number(s.lossWeight));
    threshold1_->setText(QString::number(s.threshold1));
    threshold2_->setText(QString::number(s.threshold2));
    threshold3_->setText(QString::number(s.threshold3));
    bookFile_->setText(Q(DefaultBuildBookFile(programDir_).string()));
}

// Every call reparses all the fields. KeptFieldEdited also uses this, taking only the settings
// part.
BookBuilder::Job BookBuildDialog::JobFromFields() const {
    BookBuilder::Job job;
    BookBuildSettings& s = job.settings;
    s.recordFolder = U(folder_->text());
    s.plies = ReadBuildField(U(plies_->text()));
    s.minPlies = ReadBuildField(U(minPlies_->text()));
    s.winWeight = ReadBuildField(U(win_->text()));
    s.drawWeight = ReadBuildField(U(draw_->text()));
    s.lossWeight = ReadBuildField(U(loss_->text()));
    s.threshold1 = ReadBuildField(U(threshold1_->text()));
    s.threshold2 = ReadBuildField(U(threshold2_->text()));
    s.threshold3 = ReadBuildField(U(threshold3_->text()));
    job.bookFile = fs::u8path(U(bookFile_->text()));
    job.startNumber = ReadStartNumber(startNumber_->text());
    job.description = U(description_->text());
    return job;
}

void BookBuildDialog::KeptFieldEdited() {
    // All nine kept values are written back on any single edit, so the record always matches the
    // fields as ReadBuildField reads them.
    const BookBuildSettings s = JobFromFields().settings;
    settings_.bookRecordFolder = s.recordFolder;
    settings_.bookPliesToExtract = s.plies;
    settings_.bookLeastRecordPlies = s.minPlies;
    settings_.bookWinWeight = s.winWeight;
    settings_.bookDrawWeight = s.drawWeight;
    settings_.bookLossWeight = s.lossWeight;
    settings_.bookLeastScoreMoves1to2 = s.threshold1;
    settings_.bookLeastScoreMoves3to5 = s.threshold2;
    settings_.bookLeastScoreAfter5 = s.threshold3;
    // With no save function, the save counts as successful. A successful save clears any earlier
    // error text.
    const bool saved = !saveSettings_ || saveSettings_();
    saveError_->setText(saved ? QString() : QString("无法保存配置文件"));
}

void BookBuildDialog::BrowseFolder() {
    const QString chosen =
        QFileDialog::getExistingDirectory(this, Q(build_dialog::kFolderDialogTitle), folder_->text());
    if (chosen.isEmpty()) return;
    // setText does not emit textEdited, so the save is called directly.
    folder_->setText(chosen);
    KeptFieldEdited();
}

void BookBuildDialog::BrowseBookFile() {
    // The filter "开局库文件|*.OBK|所有文件|*.*" in Qt's spelling; the pattern matches any case.
    const QString chosen =
        QFileDialog::getSaveFileName(this, "开局库文件", bookFile_->text(), "开局库文件 (*.OBK *.obk);;所有文件 (*)",
                                     nullptr, QFileDialog::DontConfirmOverwrite);
    // The book file is not kept, so choosing one saves nothing. Overwriting is not confirmed here.
    if (!chosen.isEmpty()) bookFile_->setText(chosen);
}

void BookBuildDialog::SetInputsEnabled(bool enabled) {
    // cancel_ is not in the list, so it stays usable during a job. skipUnknown_ is left
    // permanently disabled.
    for (QWidget* w : std::initializer_list<QWidget*>{folder_, bookFile_, plies_, minPlies_, win_, draw_, loss_,
                                                      threshold1_, threshold2_, threshold3_, startNumber_, description_,
                                                      build_, browseFolder_, browseBook_})
        w->setEnabled(enabled);
}

void BookBuildDialog::StartJob() {
    // Only one job at a time: a click while a thread exists is ignored.
    if (worker_.joinable()) return;
    const BookBuilder::Job job = JobFromFields();
    progressTitle_->setText(Q(build_dialog::kFirstPassTitle));
    // A 0..0 range makes QProgressBar show a busy indicator until the first report with a maximum
    // arrives.
    progressBar_->setRange(0, 0);
    progressPanel_->show();
    SetInputsEnabled(false);
    // Clears a leftover pending end so an old outcome cannot be delivered for this job.
    endPending_ = false;

    BookBuilder::Callbacks callbacks;
    // On the job's thread: the latest report is kept and the window is told once until it has
    // taken it, so a fast job cannot flood the window with reports.
    callbacks.progress = [this](const BookBuildProgress& progress) {
        if (jobProgressHook) jobProgressHook(progress);
        {
            std::lock_guard<std::mutex> lock(progressMutex_);
            latest_ = progress;
        }
        // Only the first report since ShowProgress last ran posts a call. Later ones just
        // overwrite latest_, and ShowProgress shows whichever is newest.
        if (!progressPosted_.exchange(true))
            QMetaObject::invokeMethod(
                this, [this] { ShowProgress(); }, Qt::QueuedConnection);
    };
    // The builder is created before the thread starts because the thread reads builder_ at once.
    builder_ = std::make_unique<BookBuilder>(std::move(callbacks));
    // job is copied into the thread. The outcome is copied into the queued call so JobFinished
    // runs on the window thread.
    worker_ = std::thread([this, job] {
        const BookBuildOutcome outcome = builder_->制作开局1(job);
        QMetaObject::invokeMethod(
            this, [this, outcome] { JobFinished(outcome); }, Qt::QueuedConnection);
    });
}

void BookBuildDialog::ShowProgress() {
    BookBuildProgress p;
    {
        std::lock_guard<std::mutex> lock(progressMutex_);
        p = latest_;
        // The flag is cleared under the same lock as the read, so a report stored after this point
        // posts a new call.
        progressPosted_ = false;
    }
    // A report processed after JobFinished has joined the thread finds no job and is dropped.
    if (!worker_.joinable()) return;
    progressTitle_->setText(Q(p.title));
    if (p.endless) {
        progressBar_->setRange(0, 0);
    } else {
        const int64_t maximum = std::max<int64_t>(p.maximum, 1);
        // QProgressBar holds ints: large counts are shown in proportion.
        const int64_t scale = maximum > 1000000 ? maximum / 1000000 + 1 : 1;
        progressBar_->setRange(0, static_cast<int>(maximum / scale));
        progressBar_->setValue(static_cast<int>(std::min(p.value, maximum) / scale));
    }
}

void BookBuildDialog::CancelClicked() {
    // exec runs a nested event loop, so another click or a close could arrive while the question
    // is up; asking_ blocks that reentry.
    if (!worker_.joinable() || asking_) return;
    asking_ = true;
    const bool yes = Box(kCancelBuildQuestion, true);
    asking_ = false;
    // A Yes only requests the stop; the job ends later through the queued JobFinished.
    if (yes && builder_) builder_->RequestCancel();
    // If the job ended while the question was up, its end is handled now that the answer is in.
    if (endPending_) {
        endPending_ = false;
        JobFinished(pendingOutcome_);
    }
}

void BookBuildDialog::JobFinished(const BookBuildOutcome& outcome) {
    if (asking_) {  // the question is answered first
        pendingOutcome_ = outcome;
        endPending_ = true;
        return;
    }
    // The end was queued as the thread's last step, so the join waits only for the thread to
    // return.
    if (worker_.joinable()) worker_.join();
    builder_.reset();
    // lastOutcome_ is set before Box so that a failed job's summary uses the warning icon.
    lastOutcome_ = outcome;
    SetInputsEnabled(true);
    progressPanel_->hide();
    std::string text = BookBuildSummary(outcome.counters, outcome.seconds);
    if (outcome.end == BookBuildEnd::Failed) {
        // A job that could not be done is said, not shown as a finished book.
        text = "开局库没有制作完成：" + outcome.error + "\n\n" + text;
    }
    // Box blocks until the summary is closed; jobEnded is emitted only after that.
    Box(text, false);
    emit jobEnded();
}

bool BookBuildDialog::Box(const std::string& text, bool question) {
    // When set, boxOverride replaces every box, both the question and the summary.
    if (boxOverride) return boxOverride(text, question);
    QMessageBox box(
        question ? QMessageBox::Question
                 : (lastOutcome_.end == BookBuildEnd::Failed ? QMessageBox::Warning : QMessageBox::Information),
        Q(build_dialog::kTitle), Q(text), question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, this);
    // The question defaults to No, so a hasty Enter does not cancel. It is application-modal.
    if (question) {
        box.setDefaultButton(QMessageBox::No);
        box.setWindowModality(Qt::ApplicationModal);
    }
    // An Ok box returns false.
    return box.exec() == QMessageBox::Yes;
}

void BookBuildDialog::closeEvent(QCloseEvent* event) {
    if (worker_.joinable()) {
        // Closing stops the job like 取消 does, after the same question.
        CancelClicked();
        // A Yes leaves a stop requested, and the thread is joined here before closing. If the job
        // had already ended during the question, CancelClicked finished it and the thread is gone.
        if (worker_.joinable() && builder_ && builder_->CancelRequested()) {
            worker_.join();  // the job stops at its next record file
            // The queued end report is dropped with the dialog; the book is closed.
        } else if (worker_.joinable()) {
            // Answering No keeps the dialog open while the job runs.
            event->ignore();
            return;
        }
    }
    QDialog::closeEvent(event);
}

}  // namespace desk::ui
