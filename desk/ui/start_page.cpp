/*
 * Draws and drives the start page over the board: six function tiles laid out in a 540 x 340
 * picture scaled into the board, a hover or press highlight, a random tip line, and a local news
 * page in a text browser. Mouse updates hover_ and pressed_ and asks the board to repaint, and
 * Paint reads them. Show and Hide flip the shown flag. CheckWebStrip, run by a repeating scheduler
 * timer from StartWebStrip, watches that flag to load, keep or drop the news page.
 */
#include "ui/start_page.h"

#include <algorithm>
#include <random>
#include <system_error>

#include <QPainter>
#include <QTextBrowser>
#include <QUrl>

#include "app/interfaces.h"
#include "ui/board_view.h"
#include "ui/geometry.h"
#include "ui/paint_common.h"

namespace desk::ui {

namespace fs = std::filesystem;

namespace {

// Tile bounds are in units of the 540 x 340 picture, and entry t is tile number t + 1 elsewhere.
// The first row ends at y 163 and the second starts at 209.
struct StartTile {
    int x0, x1, y0, y1;
    const char* text;
};
constexpr StartTile kStartTiles[6] = {
    {25, 190, 36, 163, "与电脑对奕，从简到难，有成就排名"},
    {201, 367, 36, 163, "从简到难，调出残局给你破击，有成就排名"},
    {378, 538, 36, 163, "残局分类，分组，从简到难，有成就排名"},
    {25, 190, 209, 335, "轻松编辑棋谱，也可以和电脑对弈，打开棋谱后都进入此"},
    {201, 367, 209, 335, "欣赏残局(可以看到解法棋谱)、查找残局"},
    {378, 538, 209, 335, "加载与调试引擎，或者让2个引擎比赛。"},
};

constexpr const char* kStartTips[11] = {
    "在棋盘上用鼠标左键放下不放，可以拖动棋盘位置，就是可以任意移动棋盘。 ",
    "点击左上方显示时间的上面图标，能切换人类下棋还是机器人下棋",
    "在【编辑棋谱】功能下，在棋谱着法显示的上方，能直接修改当前着法的备注",
    "将棋谱文件从WIN中拖到棋盘上，就能直接打开这个棋谱，每次只能打开1个",
    "在鹤溪网站上注册会员，就能实现成就同步上网上，参加鹤溪网上的【成就排名】",
    "在人机大站、顺序渐进、过关斩将时，不能停止电脑思考，不能切换下棋方和电脑等级",
    "在软件文件夹里，有个【皮肤】可以将你喜欢的图片放入其中，在软件中就可以选则它当背景了",
    "在软件文件夹里，有个【图像】可以修改其内容，打造个性化十足的软件",
    "在软件文件夹里，有个【引擎】文件夹，可以加入不同的新引擎，增强机器人性能",
    "将棋谱发布到网上时，请使用【编辑】复制为：IFRAME 东萍动态棋盘(论坛发贴需要)",
    "每个引擎都有自己的配置文件，根据你的电脑配置来修改它，可以发挥更大的性能"};

// The start page's layout: scale and origin of the 540 x 340 tile picture in the board picture.
struct StartLayout {
    double s = 1;
    int ox = 0, oy = 0, width = 0, height = 0;
};
StartLayout StartLayoutOf(QSize size) {
    StartLayout l;
    // There are 25 units of margin on each side: a 590 x 390 board gives s 1, a 540 x 340 picture
    // and origin 25, 25. A board 50 px or less wide or tall gives s of zero or less, which is
    // clamped to 0.01.
    l.s = std::min((size.width() - 50) / 540.0, (size.height() - 50) / 340.0);
    if (l.s <= 0) l.s = 0.01;
    l.width = RoundPixel(540 * l.s);
    l.height = RoundPixel(340 * l.s);
    l.ox = RoundPixel((size.width() - l.width) / 2.0);
    l.oy = RoundPixel((size.height() - l.height) / 2.0);
    return l;
}

// Text drawn in `colour` over an outline of `outline` (the eight neighbouring offsets first).
void OutlinedText(QPainter& p, QPoint at, const QString& text, QColor colour, QColor outline) {
    p.setPen(outline);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx || dy) p.drawText(at + QPoint(dx, dy), text);
    p.setPen(colour);
    p.drawText(at, text);
}

}  // namespace

StartPage::StartPage(BoardWidget& board, QTextBrowser& webStrip, Scheduler& scheduler, fs::path programDir)
    : board_(board), webStrip_(webStrip), scheduler_(scheduler), programDir_(std::move(programDir)) {}

void StartPage::Show() {
    shown_ = true;
    board_.startPageShown = true;
    webRequests_ = 0;
    webShown_ = false;
}

void StartPage::Hide() {
    shown_ = false;
    board_.startPageShown = false;
    hover_ = 0;
    pressed_ = false;
}

int StartPage::TileAt(QPoint p) const {
    const StartLayout l = StartLayoutOf(board_.size());
    for (int t = 0; t < 6; ++t) {
        const StartTile& tile = kStartTiles[t];
        const double x0 = l.ox + tile.x0 * l.s, x1 = l.ox + tile.x1 * l.s;
        const double y0 = l.oy + tile.y0 * l.s, y1 = l.oy + tile.y1 * l.s;
        // Strict comparisons, so a point on a tile's edge or in a gap between tiles gives 0.
        if (x0 < p.x() && p.x() < x1 && y0 < p.y() && p.y() < y1) return t + 1;
    }
    return 0;
}

void StartPage::Paint(QPainter& p, QSize size) {
    const StartLayout l = StartLayoutOf(size);
    // The window background under the picture, else a plain paper tone.
    const QImage under = background ? background(size) : QImage();
    if (!under.isNull()) {
        p.drawImage(0, 0, under);
    } else {
        QLinearGradient paper(0, 0, 0, size.height());
        paper.setColorAt(0, QColor(250, 244, 228));
        paper.setColorAt(1, QColor(226, 210, 178));
        p.fillRect(QRect(QPoint(0, 0), size), paper);
    }
    if (hover_ > 0) {
        // The highlight, then the background blended back over it so that it shows faintly.
        QImage saved(size, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter copy(&saved);
            if (!under.isNull()) copy.drawImage(0, 0, under);
            else copy.fillRect(saved.rect(), QColor(238, 227, 203));
        }
        const StartTile& t = kStartTiles[hover_ - 1];
        // The highlight is 160 x 126 units from the tile's corner, with a corner radius of half of
        // 30 units.
        const QRectF box(l.ox + t.x0 * l.s, l.oy + t.y0 * l.s, RoundPixel(160 * l.s), RoundPixel(126 * l.s));
        const double corner = RoundPixel(30 * l.s) / 2.0;
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(pressed_ ? QColor(200, 0, 0) : QColor(51, 153, 254), 1));
        p.setBrush(pressed_ ? QColor(200, 100, 100) : QColor(199, 227, 255));
        p.drawRoundedRect(box, corner, corner);
        if (!under.isNull()) BlendOver(p, saved, QRect(QPoint(0, 0), size), 70);
    }
    const QImage& tiles = board_.fixedImages().functions;
    if (!tiles.isNull()) p.drawImage(QRect(l.ox, l.oy, l.width, l.height), tiles);
    if (hover_ > 0) {
        p.setFont(FaceFont(FaceKind::Song, std::max(1, static_cast<int>(12 * l.s))));
        // Tiles 1 to 3 put their description at unit 8, above the first row, and tiles 4 to 6 at
        // unit 182, between the rows. The text baseline sits at that top plus the font ascent.
        const int y = RoundPixel(l.oy + (hover_ <= 3 ? 8 : 182) * l.s);
        OutlinedText(p, QPoint(RoundPixel(l.ox + 156 * l.s), y + p.fontMetrics().ascent()),
                     QString::fromUtf8(kStartTiles[hover_ - 1].text), QColor(0, 0, 255), QColor(255, 255, 0));
    }
    // One of the tips, chosen anew at every repaint.
    tipIndex_ = static_cast<int>(std::random_device{}() % 11);
    p.setFont(FaceFont(FaceKind::Song, std::max(1, static_cast<int>(10 * l.s))));
    OutlinedText(p, QPoint(l.ox, RoundPixel(l.oy + 336 * l.s) + p.fontMetrics().ascent()),
                 QStringLiteral("小提示：") + QString::fromUtf8(kStartTips[tipIndex_]), QColor(0, 0, 0),
                 QColor(255, 255, 255));
}

void StartPage::Mouse(int kind, QPoint position, Qt::MouseButton button) {
    const int tile = TileAt(position);
    if (kind == 0) {  // move
        // While any button is held, the hover tile is frozen, so dragging off a pressed tile keeps
        // its pressed highlight until release.
        pressed_ = button != Qt::NoButton;
        if (!pressed_ && tile != hover_) {
            hover_ = tile;
            board_.显示(0);
        }
    } else if (kind == 1) {  // press
        if (tile == 0) return;
        hover_ = tile;
        pressed_ = true;
        board_.显示(0);
    } else {  // release
        pressed_ = false;
        // A choice needs the press and the release on the same tile. Otherwise, or when there is
        // no tileChosen handler, the board is only repainted.
        if (tile != 0 && tile == hover_ && tileChosen) tileChosen(tile);
        else board_.显示(0);
    }
}

// The web strip: a page of news under the start page, from 帮助/首页.html of the program
// folder. It is asked for once a second; the seventh failed request gives up and hides the
// strip, and a shown page stays until the start page is left.
void StartPage::CheckWebStrip() {
    // Once the window is closing nothing is touched, not even the timer.
    if (closing && closing()) return;
    // After Hide, the next tick clears and hides the strip and stops the timer. The counters are
    // reset only by Show or StartWebStrip.
    if (!shown_) {
        if (!webStrip_.isHidden()) {
            webStrip_.clear();
            webStrip_.hide();
            if (!shown_ && layoutChanged) layoutChanged();
        }
        scheduler_.Stop(webTimer_);
        webTimer_ = 0;
        return;
    }
    // A shown page is not reloaded, though the timer keeps firing until the page is hidden.
    if (webShown_) return;
    // Counted before the attempt, so with StartWebStrip's immediate call the seventh try comes at
    // the sixth timer tick.
    ++webRequests_;
    const fs::path page = programDir_ / "帮助" / "首页.html";
    std::error_code error;
    if (fs::is_regular_file(page, error)) {
        webStrip_.setSource(QUrl::fromLocalFile(QString::fromStdString(page.string())));
        // A file that loads to no visible text counts as a failure, the same as a missing one.
        if (!webStrip_.toPlainText().isEmpty()) {
            webShown_ = true;
            if (!!webStrip_.isHidden()) {
                webStrip_.show();
                if (layoutChanged) layoutChanged();
            }
            return;
        }
    }
    if (webRequests_ >= 7) {
        webStrip_.clear();
        if (!webStrip_.isHidden()) {
            webStrip_.hide();
            if (layoutChanged) layoutChanged();
        }
        scheduler_.Stop(webTimer_);
        webTimer_ = 0;
    }
}

void StartPage::StartWebStrip() {
    webRequests_ = 0;
    webShown_ = false;
    // Only one timer runs at a time: a second call resets the counts but reuses the running timer.
    if (webTimer_ == 0) webTimer_ = scheduler_.Start(1000, true, [this] { CheckWebStrip(); });
    CheckWebStrip();
}

}  // namespace desk::ui
