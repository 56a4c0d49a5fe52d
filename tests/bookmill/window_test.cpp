// Drives the converter window under the offscreen platform: fills the paths, chooses kinds,
// presses 开始 and answers the message boxes the window shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <filesystem>

#include "fixtures.h"
#include "main_window.h"
#include "testdata.h"

using namespace bookmill;
namespace fs = std::filesystem;

namespace {

// Accepts every message box the window opens and keeps its caption and text.
class BoxWatcher {
public:
    // Every 10 ms the timer looks at the active modal widget. A message box's own event loop keeps
    // this timer firing, so each box is recorded and accepted while it is open, and the window's
    // code after the box then goes on. Boxes are stored in the order they appeared.
    BoxWatcher() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes.push_back({box->windowTitle(), box->text()});
                box->accept();
            }
        });
        timer_.start(10);
    }
    // Lets events run until `count` boxes have been answered (a safety limit, not a timing check).
    bool WaitFor(size_t count) {
        QElapsedTimer clock;
        clock.start();
        while (boxes.size() < count && clock.elapsed() < 120000) QApplication::processEvents(QEventLoop::AllEvents, 20);
        return boxes.size() >= count;
    }
    // Caption first, text second, one entry per answered box.
    std::vector<std::pair<QString, QString>> boxes;

private:
    // The timer lives only as long as the watcher, so polling ends when the watcher goes out of
    // scope.
    QTimer timer_;
};

class Window : public ::testing::Test {
protected:
    // One QApplication serves every test in the suite and is never deleted. argc and argv are
    // static because Qt keeps referring to them for the application's lifetime.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "bookmill-test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    // Each test gets a new window, so no job or field text carries over from an earlier test.
    void SetUp() override {
        window = std::make_unique<MainWindow>();
        window->show();
    }
    template <typename T>
    T* Find(const char* name) {
        T* widget = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void Fill(const char* name, const std::string& text) {
        Find<QLineEdit>(name)->setText(QString::fromStdString(text));
    }
    // The same start button serves whichever page is current. MergesTwoBooks switches to page 1
    // and then presses it.
    void Press() { Find<QPushButton>("startButton")->click(); }
    QString Status() { return Find<QLabel>("statusLabel")->text(); }

    // Members are destroyed in reverse order, so the window and any job it runs are gone before
    // the scratch directory is.
    testsupport::ScratchDir dir;
    std::unique_ptr<MainWindow> window;
};

// Builds count rows keyed "1000", "1001", and so on, all with move 0xA4A7 and i as the third
// field. Books built with overlapping counts therefore share their first keys.
std::vector<fixtures::Row> Rows(int count) {
    std::vector<fixtures::Row> rows;
    for (int i = 0; i < count; ++i) rows.push_back({std::to_string(1000 + i), 0xA4A7, i, 1, 1, 1, 1, {}});
    return rows;
}

}  // namespace

TEST_F(Window, ShowsItsPagesListsAndTexts) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("云垒开局库辅助工具(支持鹤溪格式)"));
    auto* pages = Find<QTabWidget>("pages");
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("开局库转换"));
    EXPECT_EQ(pages->tabText(2), QStringLiteral("注意事项"));
    auto* input = Find<QComboBox>("inputKindBox");
    ASSERT_EQ(input->count(), 4);
    EXPECT_EQ(input->itemText(3), QStringLiteral("旋风BIN库"));
    EXPECT_EQ(input->toolTip(), QStringLiteral("请选择待转换开局库类型"));
    EXPECT_EQ(Find<QComboBox>("outputKindBox")->itemText(0), QStringLiteral("鹤溪云垒库"));
    EXPECT_EQ(Status(), QString(34, QLatin1Char('.')));
    EXPECT_EQ(Find<QLineEdit>("thresholdEdit")->text(), QStringLiteral("0"));
    const QStringList notes = Find<QPlainTextEdit>("notesText")->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(notes.size(), 9);
    EXPECT_TRUE(notes[0].isEmpty());
    EXPECT_EQ(notes[6], QStringLiteral("      a、云垒+云垒；b、云垒+旋风；c、旋风+云垒；d、旋风+旋风；"));
    // The pipe-separated filter is read as label/pattern pairs. The trailing space of the second
    // label is dropped, and "*.*" becomes Qt's "*".
    EXPECT_EQ(MainWindow::DialogFilter(QStringLiteral("OBK开局库(*.obk)|*.obk|所有文件(*.*) |*.*")),
              QStringLiteral("OBK开局库(*.obk) (*.obk);;所有文件(*.*) (*)"));
}

// The watcher exists before Press so the completion box is caught. busy() is still true right
// after the click, so the conversion ends later, and the file size shows 16 bytes per row.
TEST_F(Window, ConvertsOwnBookToCycloneBin) {
    const std::string in = (dir / "in.obk").string();
    const std::string out = (dir / "out.bin").string();
    fixtures::WriteOwnBook(in, Rows(3));
    Fill("inputPathEdit", in);
    Fill("outputPathEdit", out);
    Find<QComboBox>("outputKindBox")->setCurrentIndex(2);
    BoxWatcher watcher;
    Press();
    EXPECT_TRUE(window->busy());
    ASSERT_TRUE(watcher.WaitFor(1));
    EXPECT_EQ(watcher.boxes[0].first, QStringLiteral("开局库转换"));
    EXPECT_EQ(watcher.boxes[0].second, QStringLiteral("开局库转换完毕！"));
    EXPECT_EQ(fs::file_size(out), 3u * 16);
    EXPECT_FALSE(window->busy());
    // After the job ends, the status holds 18 dots instead of the initial 34, and the progress bar
    // is back at 0.
    EXPECT_EQ(Status(), QString(18, QLatin1Char('.')));
    EXPECT_EQ(Find<QProgressBar>("conversionProgressBar")->value(), 0);
}

// Four refusals in a row, each answered by the watcher. All of them use the caption "ylobk", and
// out.obk is never written.
TEST_F(Window, RefusalsLeaveTheWindowReady) {
    const std::string in = (dir / "in.obk").string();
    fixtures::WriteOwnBook(in, Rows(1));
    BoxWatcher watcher;
    Fill("inputPathEdit", in);
    Press();  // no output path
    // The leading space and the upper-case name still count as the input file.
    Fill("outputPathEdit", " " + (dir / "IN.obk").string());
    Press();  // the same file in other letter case
    Fill("outputPathEdit", (dir / "out.obk").string());
    Find<QCheckBox>("filterCheckBox")->setChecked(true);
    Fill("thresholdEdit", "1.5");
    Press();  // the threshold is no integer
    const QString statusBefore = Status();
    Fill("thresholdEdit", "0");
    Find<QComboBox>("inputKindBox")->setCurrentIndex(2);
    Find<QComboBox>("outputKindBox")->setCurrentIndex(1);
    Press();  // YiTian → Cyclone
    ASSERT_TRUE(watcher.WaitFor(4));
    const QString expected[] = {QStringLiteral("请先选择输入输出文件！"),
                                QStringLiteral("输出文件不能与输入文件相同，请重新选择输出文件！"),
                                QStringLiteral("剔除着法的分数必须是整数！"),
                                QStringLiteral("只支持云垒开局库转换为旋风开局库，先转换为云垒开局库！")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(watcher.boxes[size_t(i)].second, expected[i]);
        EXPECT_EQ(watcher.boxes[size_t(i)].first, QStringLiteral("ylobk"));
    }
    // The first three refusals come before the status changes. The kind refusal comes after the
    // waiting text is shown.
    EXPECT_EQ(statusBefore, QString(34, QLatin1Char('.')));  // nothing started before the threshold check
    EXPECT_EQ(Status(), QStringLiteral("  请稍候......"));   // a kind refusal keeps the waiting text
    EXPECT_FALSE(window->busy());
    EXPECT_FALSE(fs::exists(dir / "out.obk"));
}

// 2000 rows keep the first job running while the second Press arrives, so that press starts
// nothing and writes no second.obk.
TEST_F(Window, SecondStartWhileBusyDoesNothingAndFailuresEndWithABox) {
    const std::string in = (dir / "in.obk").string();
    fixtures::WriteOwnBook(in, Rows(2000));
    Fill("inputPathEdit", in);
    Fill("outputPathEdit", (dir / "first.obk").string());
    BoxWatcher watcher;
    Press();
    Fill("outputPathEdit", (dir / "second.obk").string());
    Press();  // still busy: the first job's end has not been handled yet
    ASSERT_TRUE(watcher.WaitFor(1));
    // Extra event passes give a late second box the chance to appear before the count is checked.
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    EXPECT_EQ(watcher.boxes.size(), 1u);
    EXPECT_TRUE(fs::exists(dir / "first.obk"));
    EXPECT_FALSE(fs::exists(dir / "second.obk"));

    // An input that is no book: the format box, and the window is ready again.
    testsupport::WriteFileBytes(dir / "junk.bin", "0123456789");
    Fill("inputPathEdit", (dir / "junk.bin").string());
    // Kind 3 on a ten-byte file ends in the format box under the conversion caption.
    Find<QComboBox>("inputKindBox")->setCurrentIndex(3);
    Press();
    ASSERT_TRUE(watcher.WaitFor(2));
    EXPECT_EQ(watcher.boxes[1].first, QStringLiteral("开局库转换"));
    EXPECT_EQ(watcher.boxes[1].second, QStringLiteral("开局库格式有误?"));
    EXPECT_FALSE(window->busy());
    EXPECT_FALSE(fs::exists(dir / "second.obk"));
}

// Rows(10) and Rows(30) share keys 1000 to 1009, so the merged book has 30 rows.
TEST_F(Window, MergesTwoBooks) {
    fixtures::WriteOwnBook((dir / "a.obk").string(), Rows(10));
    fixtures::WriteOwnBook((dir / "b.obk").string(), Rows(30));
    Find<QTabWidget>("pages")->setCurrentIndex(1);
    Fill("firstPathEdit", (dir / "a.obk").string());
    Fill("secondPathEdit", (dir / "b.obk").string());
    Fill("mergeOutputPathEdit", (dir / "m.obk").string());
    BoxWatcher watcher;
    Press();
    ASSERT_TRUE(watcher.WaitFor(1));
    EXPECT_EQ(watcher.boxes[0].first, QStringLiteral("开局库合并"));
    EXPECT_EQ(watcher.boxes[0].second, QStringLiteral("开局库合并完毕！"));
    EXPECT_EQ(fixtures::ReadOwnBook((dir / "m.obk").string()).size(), 30u);
    auto* bar = Find<QProgressBar>("mergeProgressBar");
    EXPECT_EQ(bar->maximum(), 10);  // the merged pass had the smaller book's 10 rows
    // 10 rows counted from 0 leave the bar at 9.
    EXPECT_EQ(bar->value(), 9);     // and keeps its last position
}

// 20000 rows keep the job running at close(). No box may appear afterwards, and no temporary file
// may stay in the directory.
TEST_F(Window, ClosingStopsTheRunningJob) {
    fixtures::WriteOwnBook((dir / "in.obk").string(), Rows(20000));
    Fill("inputPathEdit", (dir / "in.obk").string());
    Fill("outputPathEdit", (dir / "out.obk").string());
    BoxWatcher watcher;
    Press();
    window->close();  // waits for the job
    window.reset();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    EXPECT_TRUE(watcher.boxes.empty());
    EXPECT_TRUE(fixtures::Temporaries(dir.path()).empty());
}
