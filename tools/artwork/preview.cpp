// artwork_preview: draws a board with a piece set in the start position, the way the board
// picture places them, to check the artwork by eye.
//
//   artwork_preview <program folder> <board file> <piece file> <picture height> <out.png>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <QGuiApplication>
#include <QPainter>

#include "ui/geometry.h"
#include "ui/image.h"

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: artwork_preview <program folder> <board> <pieces> <height> <out.png>\n");
        return 2;
    }
    const std::filesystem::path dir(argv[1]);
    // These are the board and piece folders under 图像 in the program folder.
    const std::filesystem::path boards = dir / "图像" / "棋盘", pieces = dir / "图像" / "棋子";
    const QImage board = desk::LoadImageFile(boards / argv[2]);
    const QImage strip = desk::LoadImageFile(pieces / argv[3]);
    if (board.isNull() || strip.isNull()) {
        std::fprintf(stderr, "cannot load the images\n");
        return 1;
    }
    const int pictureHeight = std::atoi(argv[4]);
    desk::BoardGeometry g = desk::坐标设定(boards, argv[2], board.width(), board.height());
    const double s = desk::boardScale(g, pictureHeight, false);
    // The picture width is the scaled board plus the horizontal board offset on both sides.
    const int pictureWidth = int(board.width() * s) + 2 * g.位置X;
    desk::ClampBoardPosition(g, s, pictureWidth, pictureHeight);
    QImage picture(pictureWidth, pictureHeight, QImage::Format_ARGB32);
    picture.fill(QColor(214, 200, 176));
    QPainter p(&picture);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(g.位置X, g.位置Y, board.width() * s, board.height() * s), board);
    const desk::BoardOnScreen view{&g, s, strip.height(), desk::ReadPieceOffset(pieces, argv[3]), false};
    // Argument c is a strip cell. Cells are square with sides equal to the strip height, so cell c
    // starts at c × height. Arguments r and j are the row and column of a point.
    auto cell = [&](int c, int r, int j) {
        const desk::PointRect rect = desk::PointRectangle(view, r, j);
        p.drawImage(QRectF(rect.left, rect.top, rect.width, rect.height), strip,
                    QRectF(c * strip.height(), 0, strip.height(), strip.height()));
    };
    // These are the back-rank strip cells from left to right, in the strip order rook, knight,
    // cannon, king, advisor, bishop, pawn. Adding 7 gives the black cell, placed on row 1; red
    // goes on row 10.
    const int back[9] = {0, 1, 5, 4, 3, 4, 5, 1, 0};
    for (int j = 0; j < 9; ++j) {
        cell(back[j] + 7, 1, j);
        cell(back[j], 10, j);
    }
    // Cell 9 is the black cannon, placed at columns 1 and 7 of row 3. One red cannon (cell 2)
    // stands at row 8, column 7.
    cell(9, 3, 1);
    cell(9, 3, 7);
    cell(2, 8, 7);
    {
        // The red cannon on the left lifted: glow under it, drawn larger and higher.
        const QImage glow(QString::fromStdString((dir / "图像" / "选中.png").string()));
        const double sw = s * g.rows[8].spacing, sh = s * (g.rows[9].y - g.rows[8].y);
        const QPointF centre(s * g.PointX(8, 1) + g.位置X, s * g.PointY(8) + g.位置Y);
        // The glow is centred on the point and is 200/45 of a point spacing wide and high.
        p.drawImage(QRectF(centre.x() - sw * 100 / 45, centre.y() - sh * 100 / 45, sw * 200 / 45, sh * 200 / 45), glow);
        const desk::PointRect rect = desk::PointRectangle(view, 8, 1);
        const double fx = sw / strip.height(), fy = sh / strip.height();
        // The piece is enlarged by 1.1 and shifted back by 5% to stay centred, then moved up and
        // left by 6 and 2.5 strip pixels scaled to the board.
        p.drawImage(QRectF(rect.left - (0.05 * rect.width) - 2.5 * fx, rect.top - 0.05 * rect.height - 6 * fy,
                           rect.width * 1.1, rect.height * 1.1),
                    strip, QRectF(2 * strip.height(), 0, strip.height(), strip.height()));
    }
    // Black pawns (cell 13) go on row 4 and red pawns (cell 6) on row 7, at columns 0, 2, 4, 6 and
    // 8.
    for (int j = 0; j <= 8; j += 2) {
        cell(13, 4, j);
        cell(6, 7, j);
    }
    // Both markers sit on row 8, showing a move from column 7 to column 4.
    cell(desk::kOriginMarkerCell, 8, 7);
    cell(desk::kDestinationMarkerCell, 8, 4);
    p.end();
    // The program exits with 0 only when the picture is saved.
    return picture.save(QString::fromStdString(argv[5])) ? 0 : 1;
}
