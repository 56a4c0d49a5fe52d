// Moving pieces on the board: the dots on the points a picked-up horse or cannon may go to, a
// piece dragged and dropped onto its destination, a press on an empty point that no longer
// drags the board (unless a modifier is held), and the item that puts the board back.
#include <set>

#include <QMouseEvent>
#include <QSettings>

#include "app/game_session.h"
#include "core/record.h"
#include "editor_fixture.h"
#include "ui/geometry.h"
#include "ui/main_menu.h"

using namespace desk;
using namespace desk::ui;
using namespace editortest;

namespace {

Square Sq(const char* iccs) { return MoveSource(IccsToMove(std::string(iccs) + "a0")); }

std::set<std::string> Names(const std::vector<Square>& squares) {
    std::set<std::string> names;
    for (Square s : squares) names.insert(MoveToIccs(MakeMove(s, s)).substr(0, 2));
    return names;
}

struct BoardWindow : StartedWindow {
    BoardWidget& board = window.board();
    GameRecord& r = window.session().record();
    BoardWindow() {
        window.ChooseStartTile(4);
        board.options().moveSpeed = 0;
        board.显示(0);
    }
    QPoint Centre(const char* iccs) const {
        int row = 0, column = 0;
        ScreenPointOfSquare(Sq(iccs), board.options().flipped, row, column);
        const PointRect rect = PointRectangle(board.HitView(), row, column);
        return QPoint(static_cast<int>(rect.left + rect.width / 2), static_cast<int>(rect.top + rect.height / 2));
    }
    void Mouse(QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), QPointF(board.mapToGlobal(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, modifiers);
        QApplication::sendEvent(&board, &event);
    }
    // Press, move there in steps, release.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Mouse(QEvent::MouseButtonPress, from, modifiers);
        for (int k = 1; k <= 4; ++k) Mouse(QEvent::MouseMove, from + (to - from) * k / 4, modifiers);
        Mouse(QEvent::MouseButtonRelease, to, modifiers);
    }
    bool DotAt(const char* iccs) const {
        const QColor c = board.picture().pixelColor(Centre(iccs));
        return std::abs(c.red() - kLegalDotColour.red()) < 12 && std::abs(c.green() - kLegalDotColour.green()) < 12 &&
               std::abs(c.blue() - kLegalDotColour.blue()) < 12;
    }
};

}  // namespace

TEST(LegalMoveDots, OnEveryPointAPickedUpHorseOrCannonMayGoTo) {
    BoardWindow w;
    const struct {
        const char* piece;
        std::set<std::string> targets;
    } cases[] = {
        // The horse on b0: a2 and c2 (the elephant on c0 bars d1).
        {"b0", {"a2", "c2"}},
        // The cannon on b2: along its rank and file up to the pieces, and over the black cannon
        // onto the black horse on b9.
        {"b2", {"b1", "b3", "b4", "b5", "b6", "b9", "a2", "c2", "d2", "e2", "f2", "g2"}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(w.board.点击棋盘(Sq(c.piece))) << c.piece;
        w.board.显示(BoardLayer::Selection);
        EXPECT_EQ(Names(w.board.legalDots()), c.targets) << c.piece;
        // Drawn where the pieces stand on the empty points; a capture gets a ring, not a dot.
        for (const std::string& t : c.targets) {
            if (t != "b9") {
                EXPECT_TRUE(w.DotAt(t.c_str())) << c.piece << " to " << t;
            }
        }
        EXPECT_FALSE(w.DotAt("e4")) << c.piece;
    }
    EXPECT_FALSE(w.DotAt("h1"));

    // The option of 视图选项 takes them away, and is kept beside the settings file.
    QAction* item = FindAction(w.window.menus().viewMenu(), QString::fromUtf8("显示可走位置"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isChecked());
    item->trigger();
    ASSERT_TRUE(w.board.点击棋盘(Sq("b0")));
    w.board.显示(BoardLayer::Selection);
    EXPECT_TRUE(w.board.legalDots().empty());
    EXPECT_FALSE(w.DotAt("a2"));
    const fs::path ini = w.window.SettingsPath().parent_path() / "鹤溪象棋.ini";
    EXPECT_FALSE(QSettings(QString::fromStdString(ini.string()), QSettings::IniFormat)
                     .value("view/legalMoveDots", true)
                     .toBool());
}

TEST(PieceDrag, ADroppedPieceMakesItsMoveAndARefusedOneStaysPickedUp) {
    BoardWindow w;
    // The cannon from h2 dragged onto e2: 炮二平五.
    w.Mouse(QEvent::MouseButtonPress, w.Centre("h2"));
    EXPECT_EQ(w.r.selectedSquare, Sq("h2"));
    w.Mouse(QEvent::MouseMove, w.Centre("g2"));
    EXPECT_TRUE(w.board.draggingPiece());
    w.Mouse(QEvent::MouseMove, w.Centre("e2"));
    w.Mouse(QEvent::MouseButtonRelease, w.Centre("e2"));
    EXPECT_FALSE(w.board.draggingPiece());
    ASSERT_EQ(w.r.lineEndIndex, 1);
    EXPECT_EQ(MoveToIccs(w.r.plies[1].move), "h2e2");
    EXPECT_EQ(w.r.selectedSquare, 0);
    // Black's horse dragged to a point it cannot reach: no move, the horse stays picked up.
    w.Drag(w.Centre("b9"), w.Centre("b5"));
    EXPECT_EQ(w.r.lineEndIndex, 1);
    EXPECT_EQ(w.r.selectedSquare, Sq("b9"));
    EXPECT_NE(w.r.board.squares[Sq("b9")], 0);
    // Click-click still works: the horse on to c7.
    w.Mouse(QEvent::MouseButtonPress, w.Centre("c7"));
    w.Mouse(QEvent::MouseButtonRelease, w.Centre("c7"));
    ASSERT_EQ(w.r.lineEndIndex, 2);
    EXPECT_EQ(MoveToIccs(w.r.plies[2].move), "b9c7");
}

TEST(BoardDrag, OnlyWithAModifierFromAPointAndTheMenuPutsTheBoardBack) {
    BoardWindow w;
    BoardGeometry& g = w.board.geometry();
    const int x0 = g.位置X, y0 = g.位置Y;
    // A press on an empty point and a move: the board stays.
    w.Drag(w.Centre("e4"), w.Centre("e4") + QPoint(60, 30));
    EXPECT_EQ(g.位置X, x0);
    EXPECT_EQ(g.位置Y, y0);
    EXPECT_FALSE(w.board.dragging());
    // With Ctrl held it moves with the mouse, even from a piece, which stays where it is.
    w.Drag(w.Centre("e0"), w.Centre("e0") + QPoint(60, 30), Qt::ControlModifier);
    EXPECT_EQ(g.位置X, x0 + 60);
    EXPECT_EQ(g.位置Y, y0 + 30);
    EXPECT_EQ(w.r.selectedSquare, 0);
    // 棋盘回到原位: the built-in place of its kind of board, written to the geometry file; the
    // window draws it there with its points kept clear of the left column, like every place.
    const BoardGeometry home = BuiltInGeometry(MarkerOfBoardName(w.board.boardName()), w.board.boardImage().width(),
                                               w.board.boardImage().height());
    ASSERT_EQ(y0, home.位置Y);
    ASSERT_GE(x0, home.位置X);
    QAction* back = FindAction(w.window.menus().viewMenu(), QString::fromUtf8("棋盘回到原位"));
    ASSERT_NE(back, nullptr);
    back->trigger();
    EXPECT_EQ(g.位置X, x0);
    EXPECT_EQ(g.位置Y, y0);
    const BoardGeometry stored = 坐标设定(w.board.boardFolder(), w.board.boardName(), w.board.boardImage().width(),
                                          w.board.boardImage().height());
    EXPECT_EQ(stored.位置X, home.位置X);
    EXPECT_EQ(stored.位置Y, home.位置Y);
}
