// The board dialogs on a started main window: the picker applies a board or piece image at once,
// the calibration moves the row lines the board paints and hit-tests with and writes them to the
// geometry file, and the offset dialog moves the drawn pieces.
#include <fstream>
#include <sstream>

#include <QRadioButton>

#include "core/gbk.h"
#include "editor_fixture.h"
#include "training/settings_record.h"
#include "ui/board_dialogs.h"
#include "ui/geometry_ini.h"
#include "ui/image.h"
#include "ui/main_menu.h"

using namespace desk;
using namespace desk::ui;
using namespace editortest;

namespace {

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

template <typename Dialog>
Dialog* Open(MainWindow& window, MenuCommand command) {
    window.menus().commandChosen(command, 0);
    return window.findChild<Dialog*>();
}

fs::path Boards(const StartedWindow& w) { return w.folder.path() / "图像" / "棋盘"; }

}  // namespace

TEST(RowCalibration, TwoClicksPerRowWithTheirChecks) {
    BoardGeometry g = BuiltInGeometry(BoardMarker::kFlat, 521, 577);
    RowCalibration c(g);
    EXPECT_EQ(c.Click(10, 10), "");  // no row chosen: nothing happens
    EXPECT_EQ(c.Choose(3), "请点击第3条横线与竖线【第一个】交叉点");
    EXPECT_EQ(c.Click(70, 160), "请点击第3条横线与竖线【最后一个】交叉点");
    EXPECT_EQ(c.Click(169, 160), "第一个与最后一个交叉点太靠近，\n\n请重新设定【最后一个】交叉点");
    EXPECT_EQ(c.Click(520, 171),
              "第一个与最后一个交叉点没在同一直线，\n\n请重新设定【最后一个】交叉点，\n\n先后交叉点必须在同一条直线");
    EXPECT_TRUE(c.waitingForLast());
    EXPECT_EQ(c.Click(518, 170), "完成第3条横线与竖线交叉点的设定！！！");
    EXPECT_EQ(c.row(3), (RowLine{70, 160, 56}));
    EXPECT_EQ(c.chosen(), 4);  // the next row is chosen
    EXPECT_FALSE(c.waitingForLast());
    EXPECT_EQ(c.RowCaption(3), "第3条横线:X=70,Y=160,宽=56");
    c.Choose(10);
    c.Click(75, 560);
    EXPECT_EQ(c.Click(521, 562), "完成第10条横线与竖线交叉点的设定！！！");
    EXPECT_EQ(c.row(10).spacing, 55.75);
    EXPECT_EQ(c.chosen(), 10);  // the last row stays chosen
    EXPECT_EQ(c.RowCaption(10), "第10条横线:X=75,Y=560,宽=55.75");

    // Row 11 continues the growth of the rows above: d = 560 - 499 = 61, 61 * 61 / 56 + 560.
    const BoardGeometry result = c.Result(g);
    EXPECT_EQ(result.rows[11], (RowLine{75, 626, 55.75}));
    EXPECT_EQ(result.rows[2], g.rows[2]);
    // Rows 8 and 9 on one height: one row height below row 10 instead of a division by zero.
    std::array<RowLine, 12> flat = g.rows;
    flat[9].y = flat[8].y;
    EXPECT_EQ(CalibratedRow11(flat).y, 2 * flat[10].y - flat[9].y);
}

TEST(CalibrationDialog, AMovedRowReachesTheHitTestThePictureAndTheFile) {
    StartedWindow w;
    MainWindow& window = w.window;
    window.ChooseStartTile(4);
    BoardWidget& board = window.board();
    // A geometry file with a key of its own that the dialog must keep.
    const std::string name = board.boardName();
    const fs::path ini = Boards(w) / GeometryFileName(name);
    WriteBoardGeometry(Boards(w), name, board.geometry());
    WriteBytes(ini, ReadBytes(ini) + Utf8ToGbk("[作者]\r\n名字=鹤溪\r\n"));

    auto* dialog = Open<CalibrationDialog>(window, MenuCommand::BoardCalibration);
    ASSERT_NE(dialog, nullptr);
    const RowLine before = board.geometry().rows[1];
    dialog->rowButton(1)->click();
    EXPECT_EQ(dialog->message(), QStringLiteral("请点击第1条横线与竖线【第一个】交叉点"));
    const int y = before.y + 12;
    dialog->ClickImage(QPoint(before.x + 4, y));
    dialog->ClickImage(QPoint(before.x + 4 + 8 * 40, y + 2));
    EXPECT_EQ(dialog->message(), QStringLiteral("完成第1条横线与竖线交叉点的设定！！！"));
    EXPECT_TRUE(dialog->rowButton(2)->isChecked());
    dialog->PointerAt(QPoint(50, 60));
    EXPECT_EQ(dialog->pointerText(), QStringLiteral("X=50,Y=60"));
    EXPECT_EQ(dialog->magnifier().size(), QSize(200, 160));

    const QImage picture = board.picture();
    ASSERT_TRUE(dialog->Apply());
    const RowLine moved{before.x + 4, y, 40};
    EXPECT_EQ(board.geometry().rows[1], moved);
    EXPECT_NE(board.picture(), picture);  // repainted with the new rows
    // The hit test uses the new row: the last point of row 1, where it lies now, hits its square.
    const BoardOnScreen view = board.HitView();
    const ScreenPosition last = PointOnScreen(view, 1, 8);
    EXPECT_EQ(HitTestSquare(view, RoundPixel(last.x), RoundPixel(last.y)), SquareAtScreenPoint(1, 8, view.flipped));
    EXPECT_NEAR(last.x, view.scale * (moved.x + 8 * 40) + board.geometry().位置X, 1);

    const std::string bytes = ReadBytes(ini);
    EXPECT_NE(bytes.find(Utf8ToGbk("1数据=" + RowText(moved) + "\r\n")), std::string::npos);
    EXPECT_NE(bytes.find(Utf8ToGbk("[作者]\r\n名字=鹤溪\r\n")), std::string::npos);
    // Read back as the board's geometry at the next load.
    EXPECT_EQ(坐标设定(Boards(w), name, board.boardImage().width(), board.boardImage().height()).rows[1], moved);
}

TEST(CalibrationDialog, AFileThatCannotBeWrittenIsSaidAndKept) {
    StartedWindow w;
    MainWindow& window = w.window;
    window.ChooseStartTile(4);
    BoardWidget& board = window.board();
    // Something that is not a file stands where the geometry file goes.
    const fs::path ini = Boards(w) / GeometryFileName(board.boardName());
    fs::remove(ini);
    fs::create_directory(ini);
    fs::create_directory(ini / "keep");
    auto* dialog = Open<CalibrationDialog>(window, MenuCommand::BoardCalibration);
    ASSERT_NE(dialog, nullptr);
    dialog->rowButton(5)->click();
    const RowLine before = board.geometry().rows[5];
    dialog->ClickImage(QPoint(before.x, before.y));
    dialog->ClickImage(QPoint(before.x + 400, before.y));
    BoxAnswerer ok(QMessageBox::Ok);
    EXPECT_FALSE(dialog->Apply());
    ASSERT_EQ(ok.texts.size(), 1u);
    EXPECT_EQ(ok.texts[0].rfind("无法写入文件 ", 0), 0u);
    EXPECT_TRUE(fs::is_directory(ini / "keep"));
    EXPECT_EQ(board.geometry().rows[5].spacing, 50);  // the board uses the rows all the same
}

TEST(PieceOffsetDialog, ButtonsMoveTheDrawnPiecesWithinTheirRangeAndWriteTheFile) {
    StartedWindow w;
    MainWindow& window = w.window;
    window.ChooseStartTile(4);
    BoardWidget& board = window.board();
    board.SetPieceOffset({});
    board.显示(0);
    auto* dialog = Open<PieceOffsetDialog>(window, MenuCommand::PieceOffset);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    const QImage before = board.picture();
    const PointRect rect = PointRectangle(board.HitView(), 10, 0);
    ASSERT_TRUE(dialog->Step(1, 0));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(dialog->Step(0, -1));
    EXPECT_EQ(board.pieceOffset(), (PieceOffset{1, -3}));
    EXPECT_EQ(dialog->labelText(), QStringLiteral("X=1\nY=-3"));
    EXPECT_NE(board.picture(), before);
    const PointRect moved = PointRectangle(board.HitView(), 10, 0);
    EXPECT_GT(moved.left, rect.left);
    EXPECT_LT(moved.top, rect.top);
    const fs::path pieces = w.folder.path() / "图像" / "棋子";
    EXPECT_EQ(ReadPieceOffset(pieces, board.pieceName()), (PieceOffset{1, -3}));
    EXPECT_NE(ReadBytes(pieces / GeometryFileName(board.pieceName())).find(Utf8ToGbk("[偏移]\r\nx=1\r\ny=-3\r\n")),
              std::string::npos);
    for (int i = 0; i < 40; ++i) dialog->Step(-1, 1);
    EXPECT_EQ(board.pieceOffset(), (PieceOffset{-30, 30}));
    EXPECT_EQ(ReadPieceOffset(pieces, board.pieceName()), (PieceOffset{-30, 30}));
}

TEST(BoardPicker, AChosenBoardOrPieceSetIsShownAtOnceAndKeptInTheSettings) {
    StartedWindow w;
    MainWindow& window = w.window;
    window.ChooseStartTile(4);
    BoardWidget& board = window.board();
    auto* picker = Open<BoardPickerDialog>(window, MenuCommand::BoardPicker);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->boardNames(), ListImageFiles(Boards(w), kBoardImageExtensions));
    ASSERT_GE(picker->pieceNames().size(), 2u);

    const std::string other = "红木.3DC.PNG";
    ASSERT_NE(std::find(picker->boardNames().begin(), picker->boardNames().end(), other), picker->boardNames().end());
    fs::remove(Boards(w) / "红木.3DC.INI");
    const QImage before = board.picture();
    ASSERT_TRUE(picker->ChooseBoard(other));
    EXPECT_EQ(board.boardName(), other);
    EXPECT_EQ(window.settings().boardImage, other);
    EXPECT_EQ(board.geometry().rows[1], (RowLine{103, 36, 36.875}));  // the built-in .3DC. table
    EXPECT_NE(board.picture(), before);

    const std::string pieces =
        picker->pieceNames()[0] == board.pieceName() ? picker->pieceNames()[1] : picker->pieceNames()[0];
    ASSERT_TRUE(picker->ChoosePieces(pieces));
    EXPECT_EQ(board.pieceName(), pieces);
    EXPECT_EQ(window.settings().pieceImage, pieces);
    EXPECT_EQ(board.pieceImage().height(), LoadImageFile(w.folder.path() / "图像" / "棋子" / pieces).height());

    // An image that cannot be read changes nothing.
    WriteBytes(Boards(w) / "坏.PNG", "not an image");
    EXPECT_FALSE(picker->ChooseBoard("坏.PNG"));
    EXPECT_EQ(board.boardName(), other);
    EXPECT_EQ(window.settings().boardImage, other);
}
