// A full repaint of the board picture from layer 0 against a tip-only repaint (layer 6) on the
// default board at 1:1, with a tip showing and a game in the middle. Prints the ratio of the
// tip-only cost over the full cost (the layer caches exist to keep it small). Both are timed
// in alternating rounds so that other work on the machine weighs on both alike.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <QApplication>

#include "app/app_console.h"
#include "app/game_session.h"
#include "ui/board_view.h"

namespace {

template <typename F>
double MedianMicroseconds(F&& f, int repeat) {
    std::vector<double> times;
    for (int i = 0; i < repeat; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const char* dir = std::getenv("CHESSDESK_PROGRAM_DIR");
    const std::filesystem::path program = dir ? dir : CHESSDESK_PROGRAM_DIR;
    const std::filesystem::path images = program / "图像";

    desk::SilentScreen screen;
    desk::GameSession session(screen);
    session.playMode = desk::PlayMode::RecordEditing;
    session.ResetRecord(true, true);
    for (const char* move : {"h2e2", "h9g7", "h0g2", "i9h9", "i0h0", "b9c7"})
        session.ApplyMove(desk::IccsToMove(move), false, false);
    session.GoToPly(4);

    desk::ui::BoardWidget view(session);
    view.SetPictureSize(QSize(760, 560));
    view.SetFixedImages(desk::ui::LoadFixedImages(images));
    if (!view.SetBoard(images / "棋盘", "WOOD2.3DA.PNG") || !view.SetPieces(images / "棋子", "3D白玉.PNJ")) {
        std::fprintf(stderr, "bench_ui_repaint: the program folder's artwork is missing (%s)\n", images.c_str());
        return 1;
    }
    view.options().fixedOneToOne = true;
    view.options().showCoordinates = true;
    view.options().hintMoves = true;
    view.options().moveSpeed = 3;
    view.wait = [](int) {};
    session.record().selectedSquare = desk::MoveSource(desk::IccsToMove("b0a0"));
    view.提示("红方走棋", 3000, desk::kTipBlue);

    double full = 0, tip = 0;
    for (int round = 0; round < 4; ++round) {
        full += MedianMicroseconds([&] { view.显示(0); }, 15);
        tip += MedianMicroseconds([&] { view.显示(6); }, 15);
    }
    std::printf("ui_repaint: full repaint %.0f us, tip-only repaint %.0f us; ratio tip/full %.3f\n", full / 4, tip / 4,
                tip / full);
    return 0;
}
