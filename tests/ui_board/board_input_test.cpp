// Moves by mouse on the board picture, the player icons, the function buttons, dragging the
// board image and the right button.
#include <QPainter>

#include "board_fixture.h"
#include "core/record.h"
#include "ui/board_input.h"
#include "ui/geometry_ini.h"

using namespace boardtest;
using desk::Square;

TEST_F(BoardFixture, PickThenDropPlaysTheMoveThroughTheSession) {
    Click(Middle(Sq("h2")));
    EXPECT_EQ(session->record().selectedSquare, Sq("h2"));
    EXPECT_EQ(viewCues, std::vector<std::string>{"点击"});
    // Picking another own piece replaces the selection.
    Click(Middle(Sq("b2")));
    EXPECT_EQ(session->record().selectedSquare, Sq("b2"));
    Click(Middle(Sq("e2")));
    EXPECT_EQ(session->record().cursor, 1);
    EXPECT_EQ(session->record().plies[1].move, desk::IccsToMove("b2e2"));
    EXPECT_EQ(session->record().selectedSquare, 0);
    EXPECT_TRUE(session->recordModified);
    // An opponent's piece is not picked up, and with nothing picked a click on it does nothing
    // (it starts a drag of the board image instead).
    EXPECT_FALSE(view->点击棋盘(Sq("h2")));
}

TEST_F(BoardFixture, IllegalDropIsSilentButACheckRefusalIsAnnounced) {
    Click(Middle(Sq("a0")));
    Click(Middle(Sq("b1")));  // a rook cannot move diagonally
    EXPECT_EQ(session->record().cursor, 0);
    EXPECT_TRUE(screen.tips.empty());
    EXPECT_EQ(session->record().selectedSquare, Sq("a0"));

    // Red in check from the rook on e9 (the king on e0, nothing between): a move that leaves the
    // check is refused with the tip, which the board shows.
    session->NewGameFromFen("3kr4/9/9/9/9/9/9/9/R8/4K4 w - - 0 1");
    view->显示(0);
    Click(Middle(Sq("a1")));
    Click(Middle(Sq("a2")));
    EXPECT_EQ(session->record().cursor, 0);
    EXPECT_EQ(screen.tips, std::vector<std::string>{"有将军！"});
    EXPECT_EQ(view->tipText(), "有将军！");
    EXPECT_EQ(session->record().checkedKing, Sq("e0"));
    // Blocking the check is accepted.
    Click(Middle(Sq("a1")));
    Click(Middle(Sq("e1")));
    EXPECT_EQ(session->record().cursor, 1);
}

TEST_F(BoardFixture, FlippedBoardMapsTheSamePointToTheRotatedSquare) {
    const QPoint bottomLeft = Middle(Sq("a0"));
    view->options().flipped = true;
    view->显示(0);
    EXPECT_EQ(desk::HitTestSquare(view->HitView(), bottomLeft.x(), bottomLeft.y()), Sq("i9"));
    // Red to move: the black rook shown there is not red's to pick; the red rook now shows at
    // the top right.
    Click(bottomLeft);
    EXPECT_EQ(session->record().selectedSquare, 0);
    Click(Middle(Sq("a0")));
    EXPECT_EQ(session->record().selectedSquare, Sq("a0"));
}

TEST_F(BoardFixture, ComputerPiecesAreNotPickedUpInPlayModes) {
    session->playMode = desk::PlayMode::HumanVsComputer;
    session->sides.mainRed = true;
    Click(Middle(Sq("h2")));
    EXPECT_EQ(session->record().selectedSquare, 0);
    EXPECT_TRUE(viewCues.empty());
    // While an engine loads no click counts.
    session->sides.mainRed = false;
    queries->loading = true;
    EXPECT_FALSE(view->点击棋盘(Sq("h2")));
    queries->loading = false;
    EXPECT_TRUE(view->点击棋盘(Sq("h2")));
}

// After a result (an engine resigned, say) the side icons still change hands, but the clocks stay
// still: nothing would stop them in a finished game.
TEST_F(BoardFixture, SideIconsKeepAFinishedGamesClockStill) {
    desk::GameRecord& r = session->record();
    r.Result = desk::GameResult::BlackWins;
    r.clockRunning = false;
    Click(QPoint(30, 160));
    EXPECT_TRUE(session->sides.mainRed);
    EXPECT_FALSE(r.clockRunning);
    Click(QPoint(30, 30));
    EXPECT_TRUE(session->sides.mainBlack);
    EXPECT_FALSE(r.clockRunning);
    r.Result = desk::GameResult::Unknown;
    Click(QPoint(30, 30));
    EXPECT_TRUE(r.clockRunning);
}

TEST_F(BoardFixture, TopIconHandsBlackToTheEngineAndTakesItBack) {
    int stops = 0;
    queries->mainName = "主引擎";
    queries->secondaryName = "副引擎";
    queries->mainLevel = 7;
    queries->secondaryLevel = 3;
    queries->playerName = "棋手";
    queries->now = 4242;
    QObject receiver;
    QObject::connect(view.get(), &desk::ui::BoardWidget::searchStopRequested, &receiver, [&] { ++stops; });
    const QPoint topIcon(30, 30), bottomIcon(30, 160);
    Mouse(QEvent::MouseMove, topIcon, Qt::NoButton);
    EXPECT_EQ(view->panelHover, desk::ui::kHoverTopIcon);
    Click(topIcon);
    desk::GameRecord& r = session->record();
    EXPECT_TRUE(session->sides.mainBlack);
    EXPECT_EQ(r.Black, "主引擎");
    EXPECT_EQ(r.blackLevel, 7);
    EXPECT_TRUE(r.clockRunning);
    EXPECT_EQ(r.turnStartTick, 4242);
    // With a secondary engine loaded, red goes to it while the main engine plays black.
    queries->secondaryLoaded = true;
    Click(bottomIcon);
    EXPECT_TRUE(session->sides.secondRed);
    EXPECT_FALSE(session->sides.mainRed);
    EXPECT_EQ(r.Red, "副引擎");
    EXPECT_EQ(r.redLevel, 3);
    // Clicking the top icon again takes black back.
    Click(topIcon);
    EXPECT_FALSE(session->sides.mainBlack);
    EXPECT_EQ(r.Black, "棋手");
    EXPECT_EQ(r.blackLevel, -1);
    EXPECT_EQ(stops, 1);
    // Flipped, the top icon stands for red.
    view->options().flipped = true;
    Click(topIcon);
    EXPECT_FALSE(session->sides.secondRed);
    EXPECT_EQ(r.Red, "棋手");
    // In the play modes the players cannot be changed.
    session->playMode = desk::PlayMode::StepByStep;
    Click(topIcon);
    EXPECT_EQ(view->tipText(), "抱歉，现在你不能更改下棋方");
    EXPECT_FALSE(session->sides.AnyPlays(desk::Side::Red));
    // A release away from the icon pressed does nothing.
    session->playMode = desk::PlayMode::RecordEditing;
    Mouse(QEvent::MouseButtonPress, topIcon);
    Mouse(QEvent::MouseButtonRelease, QPoint(200, 300));
    EXPECT_FALSE(session->sides.AnyPlays(desk::Side::Red));
}

TEST_F(BoardFixture, LevelLabelsOpenTheLevelDialogAndFunctionButtonsSelectModes) {
    std::vector<desk::Side> dialogs;
    std::vector<int> modes;
    QObject receiver;
    QObject::connect(view.get(), &desk::ui::BoardWidget::levelDialogRequested, &receiver,
                     [&](desk::Side colour) { dialogs.push_back(colour); });
    QObject::connect(view.get(), &desk::ui::BoardWidget::playModeRequested, &receiver,
                     [&](desk::PlayMode mode) { modes.push_back(desk::PlayModeIndex(mode)); });
    Mouse(QEvent::MouseButtonPress, QPoint(50, 90));   // top label: black
    Mouse(QEvent::MouseButtonPress, QPoint(50, 220));  // bottom label: red
    EXPECT_EQ(dialogs, (std::vector<desk::Side>{desk::Side::Black, desk::Side::Red}));
    // Function button 1 at y = H - 170 + 28.
    const QPoint button1(30, kHeight - 170 + 28 + 10);
    EXPECT_EQ(desk::ui::FunctionButtonZone(button1, kHeight), 1);
    EXPECT_EQ(desk::ui::FunctionButtonZone(QPoint(61, button1.y()), kHeight), -1);
    Mouse(QEvent::MouseMove, button1, Qt::NoButton);
    EXPECT_EQ(view->functionHover, 1);
    Click(button1);
    EXPECT_EQ(modes, std::vector<int>{1});
    // The button of the current mode changes nothing.
    const QPoint button3(30, kHeight - 170 + 84 + 10);
    Mouse(QEvent::MouseMove, button3, Qt::NoButton);
    Click(button3);
    EXPECT_EQ(modes, std::vector<int>{1});
}

TEST_F(BoardFixture, DraggingTheBoardMovesItWithinLimitsAndWritesTheGeometry) {
    // A private copy of the board so that its INI file can be written.
    testsupport::ScratchDir dir;
    std::filesystem::copy_file(Images() / "棋盘" / "WOOD2.3DA.PNG", dir / "WOOD2.3DA.PNG");
    ASSERT_TRUE(view->SetBoard(dir.path(), "WOOD2.3DA.PNG"));
    view->显示(0);
    int moved = 0;
    QObject receiver;
    QObject::connect(view.get(), &desk::ui::BoardWidget::boardMoved, &receiver, [&] { ++moved; });
    const int x0 = view->geometry().位置X, y0 = view->geometry().位置Y;
    // A press on an empty point and a move leave the board where it is; with Ctrl held they
    // drag it.
    const QPoint start = Middle(Sq("e5"));
    Mouse(QEvent::MouseButtonPress, start);
    Mouse(QEvent::MouseMove, start + QPoint(30, 20), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, start + QPoint(30, 20));
    EXPECT_EQ(view->geometry().位置X, x0);
    EXPECT_EQ(moved, 0);
    const auto ctrl = Qt::ControlModifier;
    Mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, ctrl);
    Mouse(QEvent::MouseMove, start + QPoint(30, 20), Qt::LeftButton, ctrl);
    Mouse(QEvent::MouseButtonRelease, start + QPoint(30, 20), Qt::LeftButton, ctrl);
    EXPECT_EQ(view->geometry().位置X, x0 + 30);
    EXPECT_EQ(view->geometry().位置Y, y0 + 20);
    EXPECT_EQ(moved, 1);
    const desk::IniFile ini = desk::IniFile::Load(dir / "WOOD2.3DA.INI");
    EXPECT_EQ(ini.Integer("数据", "位置X", -1), x0 + 30);
    EXPECT_EQ(ini.Integer("数据", "位置Y", -1), y0 + 20);
    // Far off: held so that half of the board stays in the picture.
    Mouse(QEvent::MouseButtonPress, Middle(Sq("e5")), Qt::LeftButton, ctrl);
    Mouse(QEvent::MouseMove, Middle(Sq("e5")) + QPoint(5000, 5000), Qt::LeftButton, ctrl);
    Mouse(QEvent::MouseButtonRelease, Middle(Sq("e5")) + QPoint(5000, 5000), Qt::LeftButton, ctrl);
    EXPECT_EQ(view->geometry().位置X, kWidth - view->boardImage().width() / 2);
    EXPECT_EQ(view->geometry().位置Y, kHeight - view->boardImage().height() / 2);
    // A one-pixel wobble writes nothing.
    std::filesystem::remove(dir / "WOOD2.3DA.INI");
    const QPoint somewhere(view->geometry().位置X + 40, view->geometry().位置Y + 40);
    Mouse(QEvent::MouseButtonPress, somewhere);
    Mouse(QEvent::MouseMove, somewhere + QPoint(1, 1), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, somewhere + QPoint(1, 1));
    EXPECT_FALSE(std::filesystem::exists(dir / "WOOD2.3DA.INI"));
    EXPECT_EQ(moved, 2);
}

TEST_F(BoardFixture, TheBoardsPlaceDependsOnThePictureNotOnThePicturesItHadBefore) {
    // Where the board stands at a size is the same whatever sizes came before it: a narrow
    // picture on the way (a window being laid out, restored or shrunk for a moment) pushes the
    // board left to keep its points inside, and the board goes back when the room is back.
    testsupport::ScratchDir dir;  // the drag below writes the board's geometry file
    std::filesystem::copy_file(Images() / "棋盘" / "WOOD2.3DA.PNG", dir / "WOOD2.3DA.PNG");
    ASSERT_TRUE(view->SetBoard(dir.path(), "WOOD2.3DA.PNG"));
    view->options().fixedOneToOne = false;
    view->SetPictureSize(QSize(kWidth, kHeight));
    view->显示(0);
    const int x0 = view->geometry().位置X, y0 = view->geometry().位置Y;
    for (const QSize on : {QSize(1, 1), QSize(200, 540), QSize(640, 120), QSize(300, 300)}) {
        view->SetPictureSize(on);
        view->显示(0);
        view->SetPictureSize(QSize(kWidth, kHeight));
        view->显示(0);
        EXPECT_EQ(view->geometry().位置X, x0) << on.width() << "x" << on.height();
        EXPECT_EQ(view->geometry().位置Y, y0) << on.width() << "x" << on.height();
    }
    // A board dragged to another place inside the picture keeps it through the same detour.
    const auto ctrl = Qt::ControlModifier;
    const QPoint start = Middle(Sq("e5"));
    Mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, ctrl);
    Mouse(QEvent::MouseMove, start + QPoint(-20, 40), Qt::LeftButton, ctrl);
    Mouse(QEvent::MouseButtonRelease, start + QPoint(-20, 40), Qt::LeftButton, ctrl);
    const int x1 = view->geometry().位置X, y1 = view->geometry().位置Y;
    ASSERT_EQ(y1, y0 + 40);
    view->SetPictureSize(QSize(200, 200));
    view->显示(0);
    view->SetPictureSize(QSize(kWidth, kHeight));
    view->显示(0);
    EXPECT_EQ(view->geometry().位置X, x1);
    EXPECT_EQ(view->geometry().位置Y, y1);
    const desk::IniFile ini = desk::IniFile::Load(dir / "WOOD2.3DA.INI");
    EXPECT_EQ(ini.Integer("数据", "位置Y", -1), y1);
}

TEST_F(BoardFixture, RightButtonOpensTheContextMenuButNotOverTheIcons) {
    int menus = 0;
    QObject receiver;
    QObject::connect(view.get(), &desk::ui::BoardWidget::contextMenuRequested, &receiver, [&](QPoint) { ++menus; });
    Click(Middle(Sq("e5")), Qt::RightButton);
    EXPECT_EQ(menus, 1);
    Click(QPoint(30, 30), Qt::RightButton);
    EXPECT_EQ(menus, 1);
}
