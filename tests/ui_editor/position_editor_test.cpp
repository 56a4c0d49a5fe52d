// The window 棋谱编辑 on a started main window: it opens with the shown position and the
// record's tags, places pieces by clicks on its picture, follows the FEN box, and 确定 starts a
// new record from the edited position.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/game_session.h"
#include "core/rules.h"
#include "editor_fixture.h"
#include "ui/main_menu.h"
#include "ui/position_editor.h"

using namespace desk;
using namespace desk::ui;
using namespace editortest;

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

PositionEditorWindow* OpenEditor(MainWindow& window) {
    window.menus().commandChosen(MenuCommand::EditPosition, 0);
    return window.findChild<PositionEditorWindow*>();
}

QPoint Point(const char* iccs) {  // unflipped editor board
    const int column = iccs[0] - 'a', row = 9 - (iccs[1] - '0');
    return {15 + 26 * column, 67 + 26 * row};
}
QPoint Bank(bool upper, int row, int column) { return {26 + 26 * column, (upper ? 12 : 327) + 26 * row}; }

std::string FenBox(PositionEditorWindow* e) { return e->fenBox()->text().toStdString(); }

}  // namespace

TEST(PositionEditorWindow, OpensWithTheShownPositionAndTheRecordsTags) {
    StartedWindow w;
    MainWindow& window = w.window;
    window.ChooseStartTile(4);  // record editing
    GameSession& session = window.session();
    ASSERT_TRUE(session.PlayBoardMove(IccsToMove("h2e2")));
    ASSERT_TRUE(session.PlayBoardMove(IccsToMove("h9g7")));
    ASSERT_TRUE(session.PlayBoardMove(IccsToMove("h0g2")));
    session.record().Red = "胡荣华";
    session.record().Event = "全国赛";
    session.record().Result = GameResult::BlackWins;
    session.record().Explainer.clear();
    session.record().Producer.clear();

    PositionEditorWindow* e = OpenEditor(window);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->isVisible());
    EXPECT_FALSE(e->isModal());
    EXPECT_TRUE(e->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("棋谱编辑"));
    // The position after the third ply, black to move in move 2, not the start position.
    EXPECT_EQ(FenBox(e), "rnbakab1r/9/1c4nc1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C1N2/9/RNBAKAB1R b - - 0 2");
    EXPECT_FALSE(e->redFirst()->isChecked());
    EXPECT_TRUE(e->blackFirst()->isChecked());
    EXPECT_EQ(e->field("Red")->text(), QStringLiteral("胡荣华"));
    EXPECT_EQ(e->field("Event")->text(), QStringLiteral("全国赛"));
    EXPECT_EQ(e->resultList()->currentText(), QStringLiteral("黑胜"));
    EXPECT_FALSE(e->field("Explainer")->text().isEmpty());  // the user name
    EXPECT_EQ(e->field("Producer")->text(), e->field("Explainer")->text());
    EXPECT_TRUE(e->autoEccoBox()->isEnabled());
    // Centred on the main window.
    EXPECT_LE((e->frameGeometry().center() - window.frameGeometry().center()).manhattanLength(), 4);

    // 取消 changes nothing, even after edits.
    e->ClearBoard();
    e->field("Red")->setText(QStringLiteral("别人"));
    e->findChild<QPushButton*>("cancel")->click();
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(session.record().Red, "胡荣华");
    EXPECT_EQ(session.record().lineEndIndex, 3);
    EXPECT_EQ(CchessBoard2Fen(session.record().board),
              "rnbakab1r/9/1c4nc1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C1N2/9/RNBAKAB1R b");
}

TEST(PositionEditorWindow, PlacesEachKindOnItsPointsByClicks) {
    StartedWindow w;
    w.window.ChooseStartTile(4);
    PositionEditorWindow* e = OpenEditor(w.window);
    ASSERT_NE(e, nullptr);
    struct Case {
        bool upperBank;  // black pieces are in the upper bank
        int row, column;
        const char* forbidden;
        const char* allowed;
        const char* placement;  // the FEN box placement after the allowed click
    };
    const Case cases[] = {
        {false, 0, 0, "e3", "e1", "9/9/9/9/9/9/9/9/4K4/9"},     // 帅
        {false, 0, 1, "e0", "d2", "9/9/9/9/9/9/9/3A5/9/9"},     // 仕
        {false, 0, 3, "c5", "a2", "9/9/9/9/9/9/9/B8/9/9"},      // 相
        {false, 0, 5, nullptr, "e5", "9/9/9/9/4N4/9/9/9/9/9"},  // 马
        {false, 0, 7, nullptr, "i9", "8R/9/9/9/9/9/9/9/9/9"},   // 车
        {false, 1, 1, nullptr, "b0", "9/9/9/9/9/9/9/9/9/1C7"},  // 炮
        {false, 1, 3, "b3", "c3", "9/9/9/9/9/9/2P6/9/9/9"},     // 兵
        {false, 1, 4, "e2", "b5", "9/9/9/9/1P7/9/9/9/9/9"},     // 兵
        {true, 0, 0, "e6", "f9", "5k3/9/9/9/9/9/9/9/9/9"},      // 将
        {true, 0, 2, "e9", "e8", "9/4a4/9/9/9/9/9/9/9/9"},      // 士
        {true, 0, 4, "e5", "i7", "9/9/8b/9/9/9/9/9/9/9"},       // 象
        {true, 1, 7, "d6", "a6", "9/9/9/p8/9/9/9/9/9/9"},       // 卒
        {true, 1, 2, nullptr, "e0", "9/9/9/9/9/9/9/9/9/4c4"},   // 炮
    };
    for (const Case& c : cases) {
        e->ClearBoard();
        e->ClickPicture(Bank(c.upperBank, c.row, c.column));
        if (c.forbidden) {
            e->ClickPicture(Point(c.forbidden));
            EXPECT_EQ(FenBox(e), "9/9/9/9/9/9/9/9/9/9 w - - 0 1") << c.forbidden;
        }
        e->ClickPicture(Point(c.allowed));
        EXPECT_EQ(FenBox(e), std::string(c.placement) + " w - - 0 1") << c.allowed;
    }
    // A second 帅 cannot be taken from the bank: its cell is empty now.
    e->ClearBoard();
    e->ClickPicture(Bank(false, 0, 0));
    e->ClickPicture(Point("e0"));
    e->ClickPicture(Bank(false, 0, 0));
    e->ClickPicture(Point("d0"));
    EXPECT_EQ(FenBox(e), "9/9/9/9/9/9/9/9/9/4K4 w - - 0 1");
    // The picture shows what the board holds: the drawn 帅 is where the FEN says.
    const QImage picture = e->Picture();
    const QPoint at = Point("e0");
    const QColor outline = picture.pixelColor(at.x() - 10, at.y() + 1);  // the piece's red outline
    EXPECT_GT(outline.red(), outline.green() + 80);
    EXPECT_EQ(picture.pixelColor(at.x() - 10, Point("e9").y() + 1), picture.pixelColor(2, 200));  // no piece
    e->reject();
}

TEST(PositionEditorWindow, TheFenBoxRedrawsTheBoardAndRefusesDamagedText) {
    StartedWindow w;
    w.window.ChooseStartTile(4);
    PositionEditorWindow* e = OpenEditor(w.window);
    ASSERT_NE(e, nullptr);
    const QImage before = e->Picture();
    e->fenBox()->setText(QStringLiteral("4k4/9/9/9/9/9/9/9/4R4/3K5 b - - 0 9"));
    EXPECT_EQ(CchessBoard2Fen(e->model().board()), "4k4/9/9/9/9/9/9/9/4R4/3K5 b");
    EXPECT_TRUE(e->blackFirst()->isChecked());
    EXPECT_FALSE(e->redFirst()->isChecked());
    const QImage typed = e->Picture();
    EXPECT_NE(typed, before);
    EXPECT_TRUE(e->fenProblem().isEmpty());

    e->fenBox()->setText(QStringLiteral("4k4/9/9/9/9/9/9/9/4R4/3KK4 w"));
    EXPECT_EQ(e->fenProblem(), QStringLiteral("FEN串有误，棋盘不变：FEN串中红方帅多于1个"));
    EXPECT_EQ(CchessBoard2Fen(e->model().board()), "4k4/9/9/9/9/9/9/9/4R4/3K5 b");
    EXPECT_EQ(e->Picture(), typed);
    // 确定 with the damaged text is refused too: the record stays and the window stays open.
    const std::string recordFen = CchessBoard2Fen(w.window.session().record().board);
    e->Confirm();
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(e->fenProblem(), QStringLiteral("FEN串有误，不能确定：FEN串中红方帅多于1个"));
    EXPECT_EQ(CchessBoard2Fen(w.window.session().record().board), recordFen);

    // 红黑互换 and 清空棋盘 rewrite the box with the editor's move number.
    e->fenBox()->setText(QStringLiteral("4k4/9/9/9/9/9/9/9/4R4/3K5 w - - 0 1"));
    e->findChild<QPushButton*>("exchange")->click();
    EXPECT_EQ(FenBox(e), "5k3/4r4/9/9/9/9/9/9/9/4K4 b - - 0 1");
    EXPECT_TRUE(e->fenProblem().isEmpty());
    e->redFirst()->click();
    EXPECT_EQ(FenBox(e), "5k3/4r4/9/9/9/9/9/9/9/4K4 w - - 0 1");
    e->redFirst()->click();  // clicking it while ticked keeps it ticked
    EXPECT_TRUE(e->redFirst()->isChecked());
    e->findChild<QPushButton*>("clear")->click();
    EXPECT_EQ(FenBox(e), "9/9/9/9/9/9/9/9/9/9 w - - 0 1");
    e->reject();
}

TEST(PositionEditorWindow, ConfirmStartsANewRecordFromTheEditedPosition) {
    StartedWindow w;
    MainWindow& window = w.window;
    window.ChooseStartTile(4);
    ASSERT_TRUE(window.session().PlayBoardMove(IccsToMove("h2e2")));
    window.session().recordModified = false;
    PositionEditorWindow* e = OpenEditor(window);
    ASSERT_NE(e, nullptr);
    e->ClearBoard();
    for (auto [bank, point] :
         {std::pair{Bank(false, 0, 0), "e0"}, {Bank(true, 0, 0), "d9"}, {Bank(false, 0, 7), "d5"}}) {
        e->ClickPicture(bank);
        e->ClickPicture(Point(point));
    }
    e->redFirst()->click();  // the cleared board kept black to move
    e->field("Event")->setText(QStringLiteral("\"排局\"大赛"));
    e->field("Red")->setText(QStringLiteral("甲"));
    e->resultList()->setCurrentIndex(1);
    e->autoEccoBox()->setChecked(false);
    e->findChild<QPushButton*>("ok")->click();
    EXPECT_FALSE(e->isVisible());
    const GameRecord& r = window.session().record();
    EXPECT_EQ(CchessBoard2Fen(r.board), "3k5/9/9/9/3R5/9/9/9/9/4K4 w");
    EXPECT_EQ(r.plies[0].fen, "3k5/9/9/9/3R5/9/9/9/9/4K4 w - - 0 1");
    EXPECT_EQ(r.lineEndIndex, 0);
    EXPECT_EQ(r.Event, "'排局'大赛");
    EXPECT_EQ(r.Red, "甲");
    EXPECT_EQ(r.Result, GameResult::RedWins);
    EXPECT_FALSE(r.autoEcco);
    // The main board shows it: a click on the red rook's point picks it up.
    ASSERT_TRUE(window.session().PlayBoardMove(IccsToMove("d5d8")));
    EXPECT_EQ(window.session().lastStatus() & kStatusCheck, kStatusCheck);
}

TEST(PositionEditorWindow, TheMenuItemIsRefusedOutsideRecordEditing) {
    StartedWindow w;
    MainWindow& window = w.window;
    window.ChooseStartTile(1);  // a challenge mode
    ASSERT_TRUE(IsRankedMode(window.session().playMode));
    EXPECT_EQ(OpenEditor(window), nullptr);
    EXPECT_EQ(window.board().tipText(), "抱歉，现在你不能编辑棋局");
}
