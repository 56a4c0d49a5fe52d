#pragma once
// The converter window: a conversion page, a merge page and a notes page; 开始 checks the
// choices, starts one job at a time and shows its progress and end.
#include <QMainWindow>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace bookmill {

class JobThread;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    bool busy() const { return busy_; }

    // The file filters of the dialogs, written as "description|pattern|..." pairs.
    static QString DialogFilter(const QString& pairs);

public slots:
    void start();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void onProgress(qint64 index, qint64 total);
    void onJobDone(int kind, int code, const QString& message, const QString& detail);

private:
    QWidget* buildConversionPage();
    QWidget* buildMergePage();
    QWidget* buildNotesPage();
    QWidget* pathRow(QLineEdit*& edit, const QString& name, const QString& hint, bool save, const QString& filter);
    void showNotice(const QString& text);
    void startConversion();
    void startMerge();
    void launch(JobThread* thread);
    void stopJob();

    bool busy_ = false;
    int runningKind_ = -1;
    JobThread* job_ = nullptr;

    QTabWidget* pages_ = nullptr;
    QComboBox* inputKind_ = nullptr;
    QComboBox* outputKind_ = nullptr;
    QLineEdit* inputPath_ = nullptr;
    QLineEdit* outputPath_ = nullptr;
    QLabel* status_ = nullptr;
    QCheckBox* v190_ = nullptr;
    QCheckBox* filter_ = nullptr;
    QLineEdit* threshold_ = nullptr;
    QProgressBar* conversionProgress_ = nullptr;
    QComboBox* firstKind_ = nullptr;
    QComboBox* secondKind_ = nullptr;
    QLineEdit* firstPath_ = nullptr;
    QLineEdit* secondPath_ = nullptr;
    QLineEdit* mergeOutputPath_ = nullptr;
    QProgressBar* mergeProgress_ = nullptr;
    QPushButton* startButton_ = nullptr;
};

}  // namespace bookmill
