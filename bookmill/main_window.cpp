/*
 * Builds the converter window and runs its jobs. The constructor assembles three tabs whose
 * widgets are kept as members, and 开始 hands the current tab to startConversion or startMerge. Each
 * of these checks the fields, copies them into a parameter struct and passes a closure over that
 * copy to launch, which starts a JobThread. The thread's progressed signal drives onProgress and
 * its finishedJob signal ends in onJobDone, which frees the thread and reports the outcome. busy_,
 * runningKind_ and job_ together keep to one job at a time, and stopJob stops and joins a job when
 * the window closes or is destroyed.
 */
#include "main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "dispatch.h"
#include "job_thread.h"
#include "jobs.h"

namespace bookmill {

namespace {

// Shown in the status label while a conversion runs; kIdleText replaces it when any job ends.
const QString kWaitText = QStringLiteral("  请稍候......");
const QString kIdleText = QString(18, QLatin1Char('.'));
// Written as description and pattern pairs, in the form DialogFilter reads.
const QString kBookFilter =
    QStringLiteral("OBK开局库(*.obk)|*.obk|BIN开局库(*.bin)|*.bin|ABS开局库(*.abs)|*.abs|所有文件(*.*) |*.*");
const QString kMergeInputFilter = QStringLiteral("OBK开局库(*.obk)|*.obk|所有文件(*.*) |*.*");
const QString kMergeOutputFilter = QStringLiteral("开局库(*.obk)|*.obk|所有文件(*.*) |*.*");

// Both conversions go through UTF-8, so Chinese paths and messages pass unchanged between the
// widgets and the std::string parameters of the jobs.
QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

// Item order matters: the checks and jobs receive the current index, not the text, and the first
// item starts selected.
QComboBox* KindList(const QStringList& items, const QString& name, const QString& hint) {
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->addItems(items);
    box->setCurrentIndex(0);
    box->setToolTip(hint);
    box->setStatusTip(hint);
    return box;
}

}  // namespace

// Reads the fields two at a time and joins the results with ";;", the separator QFileDialog
// expects; for example "A|*.a|B|*.*" gives "A (*.a);;B (*)". A trailing field without a partner is
// dropped.
QString MainWindow::DialogFilter(const QString& pairs) {
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1].trimmed();
        if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");  // every file, dot or not
        filters << parts[i].trimmed() + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("云垒开局库辅助工具(支持鹤溪格式)"));
    auto* toolBar = addToolBar(QStringLiteral("toolBar"));
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setMovable(false);
    statusBar()->setObjectName(QStringLiteral("statusBar"));

    pages_ = new QTabWidget;
    pages_->setObjectName(QStringLiteral("pages"));
    // The tab order fixes the indexes start compares: 0 converts, 1 merges, and the notes tab
    // starts nothing.
    pages_->addTab(buildConversionPage(), QStringLiteral("开局库转换"));
    pages_->addTab(buildMergePage(), QStringLiteral("开局库合并"));
    pages_->addTab(buildNotesPage(), QStringLiteral("注意事项"));

    startButton_ = new QPushButton(QStringLiteral("开始"));
    startButton_->setObjectName(QStringLiteral("startButton"));
    // As the default button 开始 answers Enter in the fields; pathRow turns auto-default off on its
    // browse buttons so they do not take Enter instead.
    startButton_->setDefault(true);
    startButton_->setAutoDefault(true);
    auto* exitButton = new QPushButton(QStringLiteral("退出"));
    exitButton->setObjectName(QStringLiteral("exitButton"));
    connect(startButton_, &QPushButton::clicked, this, &MainWindow::start);
    // 退出 only closes the window; closeEvent then stops any running job.
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(startButton_);
    bottom->addWidget(exitButton);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pages_);
    layout->addLayout(bottom);
    setCentralWidget(central);

    // The move centres the window on the primary screen's free area: an area from (0,0) to
    // (1919,1039) has centre (959,519), the window's centre is (223,146), so the top-left lands at
    // (736,373).
    setFixedSize(447, 293);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Joins a running job before the widgets it reports to are destroyed.
MainWindow::~MainWindow() { stopJob(); }

// Stores the new line edit through `edit`, so the caller's member points at it, and returns the
// row holding the edit and its browse button.
QWidget* MainWindow::pathRow(QLineEdit*& edit, const QString& name, const QString& hint, bool save,
                             const QString& filter) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    edit = new QLineEdit;
    edit->setObjectName(name + QStringLiteral("Edit"));
    auto* button = new QPushButton(QStringLiteral("..."));
    button->setObjectName(name + QStringLiteral("Button"));
    button->setFixedWidth(28);
    button->setAutoDefault(false);
    if (!hint.isEmpty()) {
        button->setToolTip(hint);
        button->setStatusTip(hint);
    }
    layout->addWidget(edit);
    layout->addWidget(button);
    // The lambda copies the pointer instead of capturing the reference parameter, which is gone
    // once pathRow returns.
    QLineEdit* target = edit;
    connect(button, &QPushButton::clicked, this, [this, target, save, filter] {
        QFileDialog dialog(this);
        dialog.setNameFilter(DialogFilter(filter));
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Save dialogs accept a new name and add ".obk" when no suffix is typed; open dialogs
        // accept only an existing file.
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (save) dialog.setDefaultSuffix(QStringLiteral("obk"));
        // Only an accepted dialog with a selection changes the field; cancelling keeps the typed
        // path.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            target->setText(dialog.selectedFiles().constFirst());
    });
    return row;
}

QWidget* MainWindow::buildConversionPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(3);
    // This list's index and outputKind_'s go to CheckConversionKinds, which maps the pair to the
    // kinds the job uses.
    inputKind_ = KindList({QStringLiteral("云垒开局库"), QStringLiteral("旋风开局库"), QStringLiteral("倚天开局库"),
                           QStringLiteral("旋风BIN库")},
                          QStringLiteral("inputKindBox"), QStringLiteral("请选择待转换开局库类型"));
    outputKind_ = KindList({QStringLiteral("鹤溪云垒库"), QStringLiteral("旋风开局库"), QStringLiteral("旋风BIN库")},
                           QStringLiteral("outputKindBox"), QStringLiteral("请选择输出开局库类型"));
    grid->addWidget(inputKind_, 0, 0);
    grid->addWidget(
        pathRow(inputPath_, QStringLiteral("inputPath"), QStringLiteral("打开待转换开局库文件"), false, kBookFilter), 0,
        1);
    grid->addWidget(outputKind_, 1, 0);
    grid->addWidget(
        pathRow(outputPath_, QStringLiteral("outputPath"), QStringLiteral("选择输出开局库文件"), true, kBookFilter), 1,
        1);
    status_ = new QLabel(QString(34, QLatin1Char('.')));
    status_->setObjectName(QStringLiteral("statusLabel"));
    grid->addWidget(status_, 2, 0, 1, 2);
    v190_ = new QCheckBox(QStringLiteral("云垒V190旧库转换为新库(0227以后云垒库无需勾选)"));
    v190_->setObjectName(QStringLiteral("v190CheckBox"));
    grid->addWidget(v190_, 3, 0, 1, 2);
    auto* filterRow = new QHBoxLayout;
    filter_ = new QCheckBox(QStringLiteral("转换为云垒开局库时剔除着法：分数小于  "));
    filter_->setObjectName(QStringLiteral("filterCheckBox"));
    // The threshold stays text until startConversion parses it, and it is parsed even when the
    // filter box is off, so a non-integer refuses the job either way.
    threshold_ = new QLineEdit(QStringLiteral("0"));
    threshold_->setObjectName(QStringLiteral("thresholdEdit"));
    threshold_->setFixedWidth(60);
    filterRow->addWidget(filter_);
    filterRow->addWidget(threshold_);
    filterRow->addStretch();
    grid->addLayout(filterRow, 4, 0, 1, 2);
    conversionProgress_ = new QProgressBar;
    conversionProgress_->setObjectName(QStringLiteral("conversionProgressBar"));
    // The 0..100 range holds only until the first progress report, after which onProgress sets the
    // range from the job's total.
    conversionProgress_->setRange(0, 100);
    conversionProgress_->setValue(0);
    grid->addWidget(conversionProgress_, 5, 0, 1, 2);
    auto* note =
        new QLabel(QStringLiteral("注：转换为旋风BIN库时，原库中分数范围应为-32768~32767，否则自动调整！    "));
    note->setObjectName(QStringLiteral("noteLabel"));
    note->setWordWrap(true);
    grid->addWidget(note, 6, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    return page;
}

QWidget* MainWindow::buildMergePage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(6, 4, 6, 4);
    const QStringList kinds = {QStringLiteral("云垒开局库"), QStringLiteral("旋风开局库")};
    // Both merge lists offer the same two kinds, and their indexes go straight into MergeParams.
    firstKind_ = KindList(kinds, QStringLiteral("firstKindBox"), QString());
    secondKind_ = KindList(kinds, QStringLiteral("secondKindBox"), QString());
    grid->addWidget(firstKind_, 0, 0);
    grid->addWidget(pathRow(firstPath_, QStringLiteral("firstPath"), QString(), false, kMergeInputFilter), 0, 1);
    grid->addWidget(secondKind_, 1, 0);
    grid->addWidget(pathRow(secondPath_, QStringLiteral("secondPath"), QString(), false, kMergeInputFilter), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("保存路径：")), 2, 0);
    grid->addWidget(pathRow(mergeOutputPath_, QStringLiteral("mergeOutputPath"), QString(), true, kMergeOutputFilter),
                    2, 1);
    mergeProgress_ = new QProgressBar;
    mergeProgress_->setObjectName(QStringLiteral("mergeProgressBar"));
    mergeProgress_->setValue(0);
    grid->addWidget(mergeProgress_, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // The empty stretching row keeps the other rows at the top of the tab.
    grid->setRowStretch(4, 1);
    return page;
}

QWidget* MainWindow::buildNotesPage() {
    auto* notes = new QPlainTextEdit;
    notes->setObjectName(QStringLiteral("notesText"));
    notes->setReadOnly(true);
    notes->setPlainText(
        QStringLiteral("\n"
                       "1、必须同类合并（红好+红好，黑好+黑好，综合+综合）。\n"
                       "\n"
                       "2、云垒190版本开局库必须先转换成新版开局库后方可用来合并。\n"
                       "\n"
                       "3、开局库合并的具体组合方式包括：\n"
                       "      a、云垒+云垒；b、云垒+旋风；c、旋风+云垒；d、旋风+旋风；\n"
                       "\n"
                       "4、合并后的开局库不是完全对称开局库，请谨慎使用。"));
    return notes;
}

void MainWindow::showNotice(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("ylobk"), text, QMessageBox::Ok, this);
    box.exec();
}

// Each time the window is shown both bars restart at zero, and a busy flag with no job behind it
// is cleared.
void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    conversionProgress_->setValue(0);
    mergeProgress_->setValue(0);
    if (!job_) busy_ = false;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    stopJob();
    event->accept();
}

void MainWindow::stopJob() {
    // When a job runs, its signals are cut, it is asked to stop, and the thread is joined before
    // deletion, so nothing is freed while it still runs; the window is then idle.
    if (!job_) return;
    // No completion box for a job stopped by closing the window.
    disconnect(job_, nullptr, this, nullptr);
    job_->requestStop();
    job_->wait();
    delete job_;
    job_ = nullptr;
    busy_ = false;
    runningKind_ = -1;
}

void MainWindow::start() {
    // A second 开始 while a job runs does nothing, and on the notes tab 开始 does nothing either.
    if (busy_) return;
    if (pages_->currentIndex() == 0) startConversion();
    else if (pages_->currentIndex() == 1) startMerge();
}

void MainWindow::startConversion() {
    // The path check comes first; its refusal is shown as is and nothing else changes.
    if (auto refusal = CheckConversionPaths(S(inputPath_->text()), S(outputPath_->text()))) {
        showNotice(Q(*refusal));
        return;
    }
    // The threshold is read before anything changes, so a bad one leaves the window as it was.
    const std::optional<int32_t> threshold = ParseThreshold(S(threshold_->text()));
    if (!threshold) {
        showNotice(QString::fromUtf8(kThresholdNotInteger));
        return;
    }
    // From here the window shows the job as started; a kind refusal below clears busy_ again.
    conversionProgress_->setValue(0);
    busy_ = true;
    status_->setText(kWaitText);

    // The kind indexes and the old-book box are checked together; on success the result carries
    // the kinds the job will use.
    const ConversionKinds kinds =
        CheckConversionKinds({inputKind_->currentIndex(), outputKind_->currentIndex(), v190_->isChecked()});
    if (!kinds.refusal.empty()) {
        showNotice(Q(kinds.refusal));
        busy_ = false;
        return;
    }
    ConversionParams params;
    params.inputPath = S(inputPath_->text());
    params.outputPath = S(outputPath_->text());
    params.inputKind = kinds.inputKind;
    params.outputKind = kinds.outputKind;
    params.filterOn = filter_->isChecked();
    params.threshold = *threshold;
    // Set before the thread starts, so the very first progress report already reaches the
    // conversion bar.
    runningKind_ = kConversionJob;
    // The lambda holds its own copy of params, so the running job reads no widget.
    launch(new JobThread([params](const ProgressCallback& progress, const std::atomic<bool>* stop) {
        return RunConversion(params, progress, stop);
    }));
}

void MainWindow::startMerge() {
    if (auto refusal = CheckMergePaths(S(firstPath_->text()), S(secondPath_->text()), S(mergeOutputPath_->text()))) {
        showNotice(Q(*refusal));
        return;
    }
    // The merge page has no threshold or kind check, so after the path check the job starts at
    // once.
    busy_ = true;
    MergeParams params;
    params.firstPath = S(firstPath_->text());
    params.firstKind = firstKind_->currentIndex();
    params.secondPath = S(secondPath_->text());
    params.secondKind = secondKind_->currentIndex();
    params.outputPath = S(mergeOutputPath_->text());
    runningKind_ = kMergeJob;
    launch(new JobThread([params](const ProgressCallback& progress, const std::atomic<bool>* stop) {
        return RunMerge(params, progress, stop);
    }));
}

// job_ is set before the thread starts so the finish report finds it. finishedJob is queued in
// every case, so onJobDone runs from the event loop, outside the thread it then waits on.
void MainWindow::launch(JobThread* thread) {
    job_ = thread;
    connect(thread, &JobThread::progressed, this, &MainWindow::onProgress);
    connect(thread, &JobThread::finishedJob, this, &MainWindow::onJobDone, Qt::QueuedConnection);
    thread->start(QThread::LowPriority);
}

// Reports that arrive after a job has ended are dropped, because runningKind_ is -1 by then.
void MainWindow::onProgress(qint64 index, qint64 total) {
    if (runningKind_ == kConversionJob) {
        // The bar holds int; very large books are shown in proportion.
        const int scale = total > INT32_MAX ? static_cast<int>(total / INT32_MAX + 1) : 1;
        conversionProgress_->setRange(0, static_cast<int>(total / scale));
        conversionProgress_->setValue(static_cast<int>(index / scale));
        status_->setText(QString::number(index) + QLatin1Char('/') + QString::number(total));
    } else if (runningKind_ == kMergeJob) {
        // The same scaling for the merge bar, which has no count label.
        const int scale = total > INT32_MAX ? static_cast<int>(total / INT32_MAX + 1) : 1;
        mergeProgress_->setRange(0, static_cast<int>(total / scale));
        mergeProgress_->setValue(static_cast<int>(index / scale));
    }
}

void MainWindow::onJobDone(int kind, int code, const QString& message, const QString& detail) {
    if (!job_) return;  // the end of a job stopped by closing the window, delivered late
    // wait makes sure the thread has finished before the object is handed to deleteLater, which
    // deletes it from the event loop after this slot returns.
    job_->wait();
    job_->deleteLater();
    job_ = nullptr;
    // A cancelled job ends silently; any other end shows a box, informational for kOk and a
    // warning otherwise, with the detail added only to a failure.
    if (code != kCancelled && (kind == kConversionJob || kind == kMergeJob)) {
        const QString caption = QString::fromUtf8(kind == kConversionJob ? kConversionCaption : kMergeCaption);
        QMessageBox box(code == kOk ? QMessageBox::Information : QMessageBox::Warning, caption, message,
                        QMessageBox::Ok, this);
        if (code != kOk && !detail.isEmpty()) box.setInformativeText(detail);
        box.exec();
    }
    // Whatever the outcome, the window returns to idle, the status label to its dots and the
    // conversion bar to zero.
    busy_ = false;
    runningKind_ = -1;
    status_->setText(kIdleText);
    conversionProgress_->setValue(0);
}

}  // namespace bookmill
