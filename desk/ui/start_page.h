#pragma once
// The start page: the six tiles of the main functions drawn over the board picture, the hover
// and press highlight, a tip line, and the web strip of news under it (帮助/首页.html of the
// program folder, asked for once a second; the seventh failed request gives up).
#include <filesystem>
#include <functional>

#include <QImage>
#include <QPoint>
#include <QSize>

class QPainter;
class QTextBrowser;

namespace desk {
class Scheduler;
}

namespace desk::ui {

class BoardWidget;

class StartPage {
public:
    StartPage(BoardWidget& board, QTextBrowser& webStrip, Scheduler& scheduler, std::filesystem::path programDir);

    bool shown() const { return shown_; }
    // The page is put up (the web strip asks again) or taken down.
    void Show();
    void Hide();

    // The tile under a point of the board picture (0 none, 1..6).
    int TileAt(QPoint p) const;
    void Paint(QPainter& p, QSize size);
    // kind 0 move, 1 press, 2 release; a release on the pressed tile chooses it.
    void Mouse(int kind, QPoint position, Qt::MouseButton button);

    void StartWebStrip();
    void CheckWebStrip();

    // The window background under the board picture (null: a plain paper tone).
    std::function<QImage(QSize)> background;
    // A tile was chosen (1..6).
    std::function<void(int tile)> tileChosen;
    // The web strip was shown or hidden: the client area is laid out again.
    std::function<void()> layoutChanged;
    // The window is closing: the web strip is no longer asked for.
    std::function<bool()> closing;

private:
    BoardWidget& board_;
    QTextBrowser& webStrip_;
    Scheduler& scheduler_;
    std::filesystem::path programDir_;
    bool shown_ = false;
    int hover_ = 0;
    bool pressed_ = false;
    int tipIndex_ = 0;
    int webTimer_ = 0;
    int webRequests_ = 0;
    bool webShown_ = false;
};

}  // namespace desk::ui
