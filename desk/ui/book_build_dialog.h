#pragma once
// 开局库制作: the dialog that turns a folder tree of game records into an opening book through
// the book builder (desk/book/book_build.h).
//
// The kept fields (record folder and the eight numbers) are written to the settings file as soon
// as one is edited. The job runs on a thread of its own: the window keeps repainting, and the
// progress panel's 取消 asks whether to stop and, when answered Yes, stops the job at the next
// record file. What was written stays in the book; the clean-up is then skipped.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <QDialog>

#include "book/book_build.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace desk {
struct SettingsRecord;
}

namespace desk::ui {

class BookBuildDialog : public QDialog {
    Q_OBJECT
public:
    // saveSettings writes the settings record to its file (false when it could not).
    BookBuildDialog(SettingsRecord& settings, std::filesystem::path programDir, std::function<bool()> saveSettings,
                    QWidget* parent);
    ~BookBuildDialog() override;

    bool running() const { return worker_.joinable(); }
    // The job as the fields describe it now.
    BookBuilder::Job JobFromFields() const;
    // The outcome of the last job that ended.
    const BookBuildOutcome& lastOutcome() const { return lastOutcome_; }

    // Stands in for the message boxes (the cancel question, the summary, a failure); an empty
    // function keeps the real box. Returns true for Yes.
    std::function<bool(const std::string& text, bool question)> boxOverride;
    // Runs on the job's thread with every progress report, before the window hears of it.
    std::function<void(const BookBuildProgress&)> jobProgressHook;

    // 制作开局库 (also the button's click).
    void StartJob();
    // 取消 on the progress panel (also the button's click).
    void CancelClicked();

signals:
    void jobEnded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildWidgets();
    void LoadFields();
    // A kept field was edited: the settings record takes the fields and is written.
    void KeptFieldEdited();
    void BrowseFolder();
    void BrowseBookFile();
    void SetInputsEnabled(bool enabled);
    // The latest progress of the job reached the window.
    void ShowProgress();
    void JobFinished(const BookBuildOutcome& outcome);
    bool Box(const std::string& text, bool question);

    SettingsRecord& settings_;
    std::filesystem::path programDir_;
    std::function<bool()> saveSettings_;

    QLineEdit* folder_ = nullptr;
    QLineEdit* bookFile_ = nullptr;
    QLineEdit* plies_ = nullptr;
    QLineEdit* minPlies_ = nullptr;
    QLineEdit* win_ = nullptr;
    QLineEdit* draw_ = nullptr;
    QLineEdit* loss_ = nullptr;
    QLineEdit* threshold1_ = nullptr;
    QLineEdit* threshold2_ = nullptr;
    QLineEdit* threshold3_ = nullptr;
    QLineEdit* startNumber_ = nullptr;
    QLineEdit* description_ = nullptr;
    QCheckBox* skipUnknown_ = nullptr;
    QPushButton* browseFolder_ = nullptr;
    QPushButton* browseBook_ = nullptr;
    QPushButton* build_ = nullptr;
    QLabel* saveError_ = nullptr;
    QWidget* progressPanel_ = nullptr;
    QLabel* progressTitle_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* cancel_ = nullptr;

    // The job and its thread.
    std::unique_ptr<BookBuilder> builder_;
    std::thread worker_;
    std::mutex progressMutex_;
    BookBuildProgress latest_;  // guarded by progressMutex_
    std::atomic<bool> progressPosted_{false};
    bool asking_ = false;      // the cancel question is up
    bool endPending_ = false;  // the job ended while the question was up
    BookBuildOutcome pendingOutcome_;
    BookBuildOutcome lastOutcome_;
};

}  // namespace desk::ui
