/*
 * Sets up a gtest fixture in which a BoardWidget draws a GameSession, with ForwardingScreen
 * recording tips and cues and passing painting, tip and animation calls to the view once its view
 * pointer is set. SetUp has to run in this order: the application, the session bound to the
 * screen, the view bound to the session, the screen's view pointer, and then size, artwork and a
 * FakeQueries that the view takes over. Tests drive the view with Mouse and Click, which send
 * synthetic Qt mouse events, and find points with Rect, Middle and Sq. The view's wait hook only
 * records the requested milliseconds, so pauses never block.
 */
#pragma once
// A board view over a real game session, with the program folder's default board and pieces,
// a screen that forwards the session's painting requests to the view (as the main window
// does) and no real waiting.
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "app/game_session.h"
#include "testdata.h"
#include "ui/board_view.h"

namespace boardtest {

// The statics keep argc and argv alive as long as the application, which Qt requires. The
// application is created only when none exists, so repeated calls, or an environment that made one
// earlier, reuse the same instance.
inline void EnsureApplication() {
    static int argc = 1;
    static char name[] = "ui_board_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

class ForwardingScreen : public desk::Screen {
public:
    desk::ui::BoardWidget* view = nullptr;
    std::vector<std::string> tips, cues;
    // Every tip is recorded even with no view, so tests can check what the session announced.
    void Tip(std::string_view text, int ms, desk::Rgb colour) override {
        tips.emplace_back(text);
        if (view) view->提示(text, ms, colour);
    }
    void StatusText(std::string_view) override {}
    void ClearTip() override {
        if (view) view->清除提示();
    }
    // Returning the default answer passed in means no dialog ever appears, and the session carries
    // on with that default.
    desk::Answer MessageBox(std::string_view, desk::Buttons, desk::Icon, desk::Answer a) override { return a; }
    void PlayCue(std::string_view name, bool) override { cues.emplace_back(name); }
    void Repaint(int layer) override {
        if (view) view->显示(layer);
    }
    void RepaintMoveList() override {}
    void RepaintTitlePanel() override {}
    void RefreshWindowTitle() override {}
    void AnimateMove(desk::Move move, bool backward, std::string_view spoken) override {
        if (view) view->AnimateMove(move, backward, spoken);
    }
    // Without a view the continuation runs at once, so the session's follow-up steps still happen.
    void AnimateMoveThen(desk::Move move, bool backward, std::string_view spoken, std::function<void()> done) override {
        if (view) view->AnimateMove(move, backward, spoken, std::move(done));
        else if (done) done();
    }
    void FinishAnimation() override {
        if (view) view->FinishAnimation();
    }
};

// Answers the board's questions from plain fields a test sets.
struct FakeQueries : desk::ui::BoardQueries {
    std::vector<desk::Move> bookMoves;
    bool loading = false;
    bool secondaryLoaded = false;
    std::string mainName, secondaryName, playerName;
    int mainLevel = -1, secondaryLevel = -1;
    std::optional<int32_t> now;
    std::vector<desk::Move> BookMoves() override { return bookMoves; }
    bool EngineLoading() override { return loading; }
    bool SecondaryLoaded() override { return secondaryLoaded; }
    std::string EngineName(bool secondary) override { return secondary ? secondaryName : mainName; }
    int EngineLevel(bool secondary) override { return secondary ? secondaryLevel : mainLevel; }
    std::string PlayerName() override { return playerName; }
    std::optional<int32_t> NowTick() override { return now; }
};

inline std::filesystem::path Images() { return testsupport::ProgramDir() / "图像"; }

class BoardFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 640, kHeight = 540;

    void SetUp() override {
        EnsureApplication();
        if (!std::filesystem::exists(Images() / "棋盘" / "WOOD2.3DA.PNG"))
            GTEST_SKIP() << "the program folder's artwork is not built";
        session = std::make_unique<desk::GameSession>(screen);
        view = std::make_unique<desk::ui::BoardWidget>(*session);
        // Set only after the view exists: anything the session asks of the screen before this
        // point is dropped.
        screen.view = view.get();
        view->resize(kWidth, kHeight);
        view->SetPictureSize(QSize(kWidth, kHeight));
        view->SetFixedImages(desk::ui::LoadFixedImages(Images()));
        ASSERT_TRUE(view->SetBoard(Images() / "棋盘", "WOOD2.3DA.PNG"));
        ASSERT_TRUE(view->SetPieces(Images() / "棋子", "3D白玉.PNJ"));
        view->options().fixedOneToOne = true;
        view->wait = [this](int ms) { waited.push_back(ms); };
        auto fake = std::make_unique<FakeQueries>();
        // The raw pointer is taken before ownership moves, so tests can change the fields the view
        // reads.
        queries = fake.get();
        view->SetQueries(std::move(fake));
        // A cue flagged common is recorded with a suffix, for example "点击@common" rather than
        // "点击".
        QObject::connect(view.get(), &desk::ui::BoardWidget::cueRequested, [this](std::string_view name, bool common) {
            viewCues.push_back(std::string(name) + (common ? "@common" : ""));
        });
        session->playMode = desk::PlayMode::RecordEditing;
        session->ResetRecord(true, true);
        // Draws layer 0 once, so each test starts from a painted picture of the reset record.
        view->显示(0);
    }

    // Where a square is drawn, and its middle.
    QRectF Rect(desk::Square s) const {
        int r = 0, j = 0;
        // Fills r and j with the screen row and column of the square, taking the view's flip
        // setting into account. The view's hit geometry then turns them into a rectangle in window
        // pixels.
        desk::ScreenPointOfSquare(s, view->options().flipped, r, j);
        const desk::PointRect p = desk::PointRectangle(view->HitView(), r, j);
        return QRectF(p.left, p.top, p.width, p.height);
    }
    QPoint Middle(desk::Square s) const { return Rect(s).center().toPoint(); }

    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // A release reports no buttons held. A press reports the given button held. A move reports
        // the button passed in as held, so Qt::NoButton gives a hover and LeftButton gives a drag,
        // while the move's own triggering button is always none.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : button, type == QEvent::MouseMove ? held : held,
                          modifiers);
        // sendEvent delivers the event synchronously, so results can be checked on the next line.
        QApplication::sendEvent(view.get(), &event);
    }
    void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        Mouse(QEvent::MouseButtonPress, at, button);
        Mouse(QEvent::MouseButtonRelease, at, button);
    }
    // Saves the picture when CHESSDESK_BOARD_PREVIEW names a folder (for looking at it).
    void Preview(const std::string& name) const {
        if (const char* folder = std::getenv("CHESSDESK_BOARD_PREVIEW"))
            view->picture().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
    }

    ForwardingScreen screen;
    std::unique_ptr<desk::GameSession> session;
    std::unique_ptr<desk::ui::BoardWidget> view;
    std::vector<int> waited;
    std::vector<std::string> viewCues;
    // Valid only while the view lives.
    FakeQueries* queries = nullptr;  // owned by the view
};

// Squares by ICCS name ("h2").
inline desk::Square Sq(const char* iccs) { return desk::MoveSource(desk::IccsToMove(std::string(iccs) + "a0")); }

}  // namespace boardtest
