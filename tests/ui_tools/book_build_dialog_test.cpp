// 开局库制作 through its window: the kept fields, a book built from a record folder by the button
// with the summary of its counts, and a cancel in the middle of the writing pass.
#include <gtest/gtest.h>

#include <future>

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "booktable/sqlite.h"
#include "editor_fixture.h"
#include "training/settings_record.h"
#include "ui/book_build_dialog.h"
#include "ui/main_menu.h"

namespace {

using namespace editortest;
using desk::ui::BookBuildDialog;
using desk::ui::MenuCommand;

// Registers the shared Qt environment at static initialisation; gtest takes ownership of the
// object.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Returns the first BookBuildDialog child of the window, or null when the command made none; every
// caller asserts that it is not null.
BookBuildDialog* OpenBookDialog(StartedWindow& started) {
    started.window.ChooseStartTile(4);  // the menus answer once a main function is shown
    started.window.menus().commandChosen(MenuCommand::BuildBook, 0);
    return started.window.findChild<BookBuildDialog*>();
}

// Finds a line edit by its object name; textEdited is emitted by hand because setText alone does
// not emit it, and the dialog reacts to edits.
void SetField(BookBuildDialog* dialog, const char* name, const QString& text) {
    auto* edit = dialog->findChild<QLineEdit*>(name);
    ASSERT_NE(edit, nullptr) << name;
    edit->setText(text);
    emit edit->textEdited(text);
}

// Lets the window run until the job has ended (the job's thread reports through the event loop).
void WaitForJob(BookBuildDialog* dialog) {
    while (dialog->running()) QApplication::processEvents(QEventLoop::AllEvents, 50);
    // One more pass delivers what was posted as running() turned false.
    QApplication::processEvents();
}

// Counts the rows of the ylobk table in the written book, opened read-only.
int64_t BookRows(const fs::path& book) {
    booktable::Database db;
    db.Open(book.string(), booktable::Database::Mode::ReadOnly);
    return db.QueryInt("select count(*) from ylobk");
}

// Counts the regular files in every subfolder that IsBuildRecordFile accepts; the build's found
// counter must match it.
size_t RecordFilesBelow(const fs::path& folder) {
    size_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file() && desk::IsBuildRecordFile(e.path().filename().string())) ++n;
    return n;
}

// Checks the field defaults: a record folder and book file in the program folder, 50 plies, 50
// minimum plies and thresholds 5, 3 and 1.
TEST(BookBuildDialog, OpensWithTheDefaultsAndKeepsAnEditedFieldInTheSettingsFileAtOnce) {
    StartedWindow started;
    BookBuildDialog* dialog = OpenBookDialog(started);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isModal());
    const desk::BookBuilder::Job job = dialog->JobFromFields();
    EXPECT_EQ(job.settings.recordFolder, started.window.programDir().string());
    EXPECT_EQ(job.settings.plies, 50);
    EXPECT_EQ(job.settings.minPlies, 50);
    EXPECT_EQ(job.settings.threshold1, 5);
    EXPECT_EQ(job.settings.threshold2, 3);
    EXPECT_EQ(job.settings.threshold3, 1);
    EXPECT_EQ(job.description, desk::kDefaultBookDescription);
    EXPECT_EQ(job.startNumber, 0);
    EXPECT_EQ(job.bookFile.parent_path(), started.window.programDir());
    EXPECT_EQ(job.bookFile.extension(), ".obk");

    SetField(dialog, "plies", "12");
    SetField(dialog, "threshold3", "7x");  // read as a number
    // The settings file is read straight after the edits with no save step, so each edit was
    // written at once; plies maps to bookPliesToExtract and threshold3 to bookLeastScoreAfter5.
    const desk::SettingsRecord stored = desk::LoadSettingsFile(started.window.SettingsPath(), 0, 0, nullptr);
    EXPECT_EQ(stored.bookPliesToExtract, 12);
    EXPECT_EQ(stored.bookLeastScoreAfter5, 7);
    EXPECT_EQ(stored.bookRecordFolder, started.window.programDir().string());
}

TEST(BookBuildDialog, TheButtonBuildsABookFromARecordFolderAndShowsTheCounts) {
    const fs::path records = testsupport::SharedTestData("pgn");
    // Skipped when the shared record folder is absent.
    if (records.empty() || !fs::is_directory(records)) GTEST_SKIP() << "no shared test data";
    StartedWindow started;
    BookBuildDialog* dialog = OpenBookDialog(started);
    ASSERT_NE(dialog, nullptr);
    const fs::path book = started.window.programDir() / "built.obk";
    SetField(dialog, "folder", QString::fromStdString(records.string()));
    SetField(dialog, "bookFile", QString::fromStdString(book.string()));
    SetField(dialog, "plies", "5");
    SetField(dialog, "minPlies", "5");
    // Thresholds of zero, with 5 plies to extract and a minimum of 5.
    for (const char* t : {"threshold1", "threshold2", "threshold3"}) SetField(dialog, t, "0");
    std::vector<std::string> boxes;
    // Records each message box's text instead of showing it; only the summary box is expected
    // here.
    dialog->boxOverride = [&](const std::string& text, bool) {
        boxes.push_back(text);
        return false;
    };
    auto* progressPanel = dialog->findChild<QWidget*>("progressPanel");
    dialog->findChild<QPushButton*>("build")->click();
    // Read straight after the click, while the job is still running.
    EXPECT_TRUE(progressPanel->isVisible());
    EXPECT_FALSE(dialog->findChild<QPushButton*>("build")->isEnabled());
    WaitForJob(dialog);

    EXPECT_FALSE(progressPanel->isVisible());
    EXPECT_TRUE(dialog->findChild<QPushButton*>("build")->isEnabled());
    const desk::BookBuildOutcome& out = dialog->lastOutcome();
    ASSERT_EQ(out.end, desk::BookBuildEnd::Completed) << out.error;
    EXPECT_EQ(out.counters.found, static_cast<int64_t>(RecordFilesBelow(records)));
    EXPECT_EQ(out.counters.processed, out.counters.found);
    EXPECT_GT(out.counters.used, 0);
    // Found must equal the files on disk and processed must equal found, while used lies strictly
    // between zero and processed.
    EXPECT_LT(out.counters.used, out.counters.processed);  // some are filtered
    ASSERT_EQ(boxes.size(), 1u);
    const desk::BookBuildCounters& c = out.counters;
    // The summary up to its time label; filtered is processed minus used, so 40 processed and 30
    // used would give 过滤:10. Only this prefix is compared because the elapsed time varies.
    const std::string head = "棋谱总数.." + std::to_string(c.found) + "\n\n完成：" + std::to_string(c.processed) +
                             "\n\n过滤:" + std::to_string(c.processed - c.used) +
                             "\n\n着法:" + std::to_string(c.pliesWritten) + "\n\n化费时间:";
    EXPECT_EQ(boxes[0].substr(0, head.size()), head);
    EXPECT_GT(BookRows(book), 0);
}

TEST(BookBuildDialog, ACancelDuringTheWritingPassKeepsWhatWasWrittenAndSkipsTheCleanUp) {
    const fs::path records = testsupport::SharedTestData("xqf");
    if (records.empty() || !fs::is_directory(records)) GTEST_SKIP() << "no shared test data";
    StartedWindow started;
    BookBuildDialog* dialog = OpenBookDialog(started);
    ASSERT_NE(dialog, nullptr);
    const fs::path book = started.window.programDir() / "cancelled.obk";
    SetField(dialog, "folder", QString::fromStdString(records.string()));
    SetField(dialog, "bookFile", QString::fromStdString(book.string()));
    SetField(dialog, "plies", "5");
    SetField(dialog, "minPlies", "5");
    // A clean-up would delete every row.
    for (const char* t : {"threshold1", "threshold2", "threshold3"}) SetField(dialog, t, "999");

    // The job waits, after its tenth record file of the writing pass, until the cancel was
    // answered in the window.
    std::promise<void> reached, answered;
    // Makes the hook hold the job only once.
    bool held = false;
    // Runs on the job's thread for each progress report, skipping reports marked endless and
    // values below 10; at the first other report it signals the test and blocks until the cancel
    // has been answered.
    dialog->jobProgressHook = [&](const desk::BookBuildProgress& p) {
        if (held || p.endless || p.value < 10) return;
        held = true;
        reached.set_value();
        answered.get_future().wait();
    };
    std::vector<std::pair<std::string, bool>> boxes;
    // Returns the question flag, so the cancel question is answered Yes and plain notices No.
    dialog->boxOverride = [&](const std::string& text, bool question) {
        boxes.emplace_back(text, question);
        return question;  // Yes to the question
    };
    dialog->findChild<QPushButton*>("build")->click();
    // The main thread waits until the job is held, clicks cancel (which asks the question), then
    // releases the job.
    reached.get_future().wait();
    dialog->findChild<QPushButton*>("cancel")->click();
    answered.set_value();
    WaitForJob(dialog);

    // Two boxes are expected: the cancel question, then a notice with the partial counts.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], std::make_pair(std::string(desk::kCancelBuildQuestion), true));
    EXPECT_FALSE(boxes[1].second);
    const desk::BookBuildOutcome& out = dialog->lastOutcome();
    EXPECT_EQ(out.end, desk::BookBuildEnd::Cancelled);
    // Stopped part-way, the job processed fewer files than it found, but had already written
    // plies.
    EXPECT_LT(out.counters.processed, out.counters.found);
    const std::string head = "棋谱总数.." + std::to_string(out.counters.found) + "\n\n完成：" +
                             std::to_string(out.counters.processed) + "\n\n";
    EXPECT_EQ(boxes[1].first.substr(0, head.size()), head);
    EXPECT_GT(out.counters.pliesWritten, 0);
    EXPECT_GT(BookRows(book), 0);  // written rows stay; no clean-up ran
}

TEST(BookBuildDialog, AnsweringNoToTheCancelQuestionLetsTheJobFinish) {
    const fs::path records = testsupport::SharedTestData("xqf");
    if (records.empty() || !fs::is_directory(records)) GTEST_SKIP() << "no shared test data";
    StartedWindow started;
    BookBuildDialog* dialog = OpenBookDialog(started);
    ASSERT_NE(dialog, nullptr);
    SetField(dialog, "folder", QString::fromStdString(records.string()));
    SetField(dialog, "bookFile", QString::fromStdString((started.window.programDir() / "b.obk").string()));
    std::promise<void> reached, answered;
    bool held = false;
    dialog->jobProgressHook = [&](const desk::BookBuildProgress& p) {
        // Holds the job at its first non-endless report with a value of at least 1.
        if (held || p.endless || p.value < 1) return;
        held = true;
        reached.set_value();
        answered.get_future().wait();
    };
    // Answers No to every box, including the cancel question.
    dialog->boxOverride = [](const std::string&, bool) { return false; };
    dialog->findChild<QPushButton*>("build")->click();
    reached.get_future().wait();
    dialog->findChild<QPushButton*>("cancel")->click();
    answered.set_value();
    WaitForJob(dialog);
    // The job, declined a cancel, runs to its normal end.
    EXPECT_EQ(dialog->lastOutcome().end, desk::BookBuildEnd::Completed);
}

}  // namespace
