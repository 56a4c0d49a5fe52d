// The collection panel of 主功能：残局大全 over the shipped endgame database: the category list, a
// category click, a search by a word, opening a row as the record; and the panel without a
// database.
#include <filesystem>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/endgame_collection.h"
#include "panels_fixture.h"
#include "training/endgame_db.h"
#include "ui/endgame_browser.h"

using namespace desk;
using namespace desk::ui;
namespace fs = std::filesystem;

namespace {

// Points at the database file that the build places beside the test program; SetUp skips every
// Browser test when that file is absent.
fs::path ShippedDatabase() { return testsupport::ProgramDir() / std::string(EndgameDatabaseFileName); }

// Exact, whole-text match: when several rows share a caption the first is taken, and a null result
// means no row has that text, so callers assert it before clicking.
QListWidgetItem* ItemNamed(QListWidget* list, const QString& text) {
    const auto found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// Scrolling first matters because an item outside the visible area has a rectangle outside the
// viewport, and the click would miss it; the press and release go to the viewport, which receives
// the list's mouse events.
void ClickItem(QListWidget* list, QListWidgetItem* item) {
    list->scrollToItem(item);
    panelstest::Click(list->viewport(), list->visualItemRect(item).center());
}

// Members are built in declaration order: the session gets the screen and the collection gets
// both. The panel, declared last, is destroyed first, before the collection it was given.
class Browser : public ::testing::Test {
protected:
    // The skip check comes before any Qt object is made. The application must exist before the
    // panel widget is created, and Enter is called once the panel is sized and shown.
    void SetUp() override {
        if (!fs::exists(ShippedDatabase())) GTEST_SKIP() << "the build made no " << ShippedDatabase();
        panelstest::EnsureApplication();
        CchessInit(0);
        panel_ = std::make_unique<EndgameBrowser>(collection_);
        browser().SetFixedImages(panelstest::Artwork());
        browser().resize(180, 400);
        browser().show();
        browser().Enter();
    }
    panelstest::PanelScreen screen_;
    GameSession session_{screen_};
    EndgameCollection collection_{session_, screen_, ShippedDatabase()};
    std::unique_ptr<EndgameBrowser> panel_;
    EndgameBrowser& browser() { return *panel_; }
};

}  // namespace

TEST_F(Browser, AClickedCategoryListsItsProblems) {
    QListWidget* categories = browser().categoryList();
    EXPECT_GE(categories->count(), 12);
    // Before a category is chosen the caption is the list title; afterwards it counts the rows.
    EXPECT_EQ(browser().caption()->text(), QStringLiteral("棋局列表"));
    QListWidgetItem* category = ItemNamed(categories, QStringLiteral("车马类"));
    ASSERT_NE(category, nullptr);
    ClickItem(categories, category);
    QListWidget* records = browser().recordList();
    ASSERT_GT(records->count(), 0);
    // For example, 40 rows give the caption "共有40个棋谱".
    EXPECT_EQ(browser().caption()->text(), QStringLiteral("共有%1个棋谱").arg(records->count()));
    for (int i = 0; i < records->count(); ++i) {
        EXPECT_TRUE(records->item(i)->text().startsWith(QStringLiteral("车马类第")))
            << records->item(i)->text().toStdString();
        EXPECT_GT(EndgameBrowser::ItemId(records->item(i)), 0);
    }
    panelstest::Preview(&browser(), "endgame_browser_category");
}

TEST_F(Browser, ASearchByAWordFindsItsRows) {
    QLineEdit* box = browser().searchBox();
    // The box opens showing the placeholder text, which the first click clears.
    EXPECT_EQ(box->text(), QString::fromUtf8(EndgameBrowser::kPlaceholder.data()));
    panelstest::Click(box, QPoint(10, 10));
    EXPECT_EQ(box->text(), QString());  // the grey hint goes on the first click
    box->setText(QStringLiteral("和尚"));
    panelstest::Click(box, QPoint(10, 10));
    EXPECT_EQ(box->text(), QStringLiteral("和尚"));  // later clicks keep what was typed
    browser().searchButton()->click();
    QListWidget* records = browser().recordList();
    // The search word matches one section, so at least 15 rows are expected, each with that
    // section's prefix.
    EXPECT_GE(records->count(), 15);
    EXPECT_EQ(browser().caption()->text(), QStringLiteral("搜索到%1个棋谱").arg(records->count()));
    for (int i = 0; i < records->count(); ++i)
        EXPECT_TRUE(records->item(i)->text().startsWith(QStringLiteral("象棋路边摊:和尚(难度高)第")));
}

TEST_F(Browser, OpeningARowLoadsItsPositionAndSolutionToTheMate) {
    ClickItem(browser().categoryList(), ItemNamed(browser().categoryList(), QStringLiteral("象棋路边摊")));
    QListWidget* records = browser().recordList();
    QListWidgetItem* row = ItemNamed(records, QStringLiteral("象棋路边摊:棋攤大老板(难度高)第1题"));
    ASSERT_NE(row, nullptr);
    ClickItem(records, row);

    // A separate reader on the same file gives the expected position and solution length for the
    // row's id.
    EndgameDatabase db(ShippedDatabase());
    const EndgameProblem problem = db.Problem(EndgameBrowser::ItemId(row));
    const GameRecord& r = session_.record();
    EXPECT_EQ(r.Event, row->text().toStdString());
    EXPECT_EQ(r.plies[0].fen, problem.fen);
    // The line ends after the last ply of the stored solution.
    EXPECT_EQ(r.lineEndIndex, problem.plies);
    EXPECT_EQ(r.Result, GameResult::RedWins);
    // Every problem of the sections has a second source: the source box shows both.
    EXPECT_TRUE(browser().sourceBox()->isVisible());
    EXPECT_TRUE(browser().sourceBox()->toPlainText().startsWith(QStringLiteral("棋局出处：\n")));
    // Stepping through the solution ends with black to move and no move left.
    while (session_.StepForward(false)) {}
    EXPECT_EQ(session_.record().cursor, problem.plies);
    // The array is sized for the largest legal move count that CchessGenMoves can write.
    Move moves[kMaxLegalMoves];
    EXPECT_EQ(session_.record().board.side, 1);
    EXPECT_EQ(CchessGenMoves(session_.record().board, moves), 0);
}

// Unlike a clicked row, a hint uses the caption it is given as the record's event.
TEST_F(Browser, TheHintOpensItsProblemAndSearchesForItsPosition) {
    EndgameDatabase db(ShippedDatabase());
    const auto ids = db.GeneralProblemIds("醫生(难度低)");
    ASSERT_FALSE(ids.empty());
    const EndgameProblem problem = db.Problem(ids.front());
    browser().OpenHint(ids.front(), QStringLiteral("【循序渐进】第3关"));
    EXPECT_EQ(session_.record().Event, "【循序渐进】第3关");
    EXPECT_EQ(session_.record().lineEndIndex, problem.plies);
    EXPECT_EQ(browser().searchBox()->text().toStdString(), problem.fen);
    // The search by its FEN lists every source of the row (a category and a section).
    QListWidget* records = browser().recordList();
    // The FEN search returns exactly two rows, both carrying the hint's id.
    ASSERT_EQ(records->count(), 2);
    for (int i = 0; i < records->count(); ++i) EXPECT_EQ(EndgameBrowser::ItemId(records->item(i)), ids.front());
    EXPECT_TRUE(browser().sourceBox()->isVisible());
}

// The scratch folder is new, so the named database file does not exist there.
TEST(BrowserWithoutDatabase, ThePanelSaysTheDatabaseIsMissing) {
    panelstest::EnsureApplication();
    testsupport::ScratchDir dir;
    panelstest::PanelScreen screen;
    GameSession session(screen);
    EndgameCollection collection(session, screen, dir / "残局大全.db");
    EndgameBrowser browser(collection);
    browser.resize(180, 400);
    browser.show();
    browser.Enter();
    EXPECT_EQ(browser.categoryList()->count(), 0);
    EXPECT_EQ(browser.caption()->text(), QStringLiteral("找不到残局库 残局大全.db，请重装本软件"));
    // Searching without a database lists nothing, and the click must not fail.
    browser.searchButton()->click();
    EXPECT_EQ(browser.recordList()->count(), 0);
}
