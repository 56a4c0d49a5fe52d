#pragma once
// The drawn window frame of chessdesk: a frameless top-level window that paints its own caption
// (main-menu button, title, always-on-top, minimise, maximise/restore, close), a toolbar strip of
// sixteen commands and a tip bar, and moves and resizes through the window system.
//
// Geometry. The central widget covers the whole window, so its coordinates are the client
// coordinates the main window lays its panels out in. The frame's parts lie on top of it:
//   caption   (0, 0)        W x 25
//   toolbar   (0, 25)       up to 602 wide x 25 (only while shown)
//   tip bar   (0, H - 21)   W x 21              (only while shown)
//   border    3 pixels around the window (the resize handles; 框架.png when present)
// The main window keeps its panels out of these areas (board picture at (3, 50), the right
// column from y 25, the move list down to H - 21).
#include <array>
#include <filesystem>

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

namespace desk::ui {

// The sixteen toolbar commands, numbered 1..16 from the left (the main window's command numbers;
// the frame's toolbar index is the number less one).
enum class ToolbarCommand {
    NewGame = 1,   // 新的棋局
    OpenRecord,    // 打开棋谱文件
    SaveRecord,    // 保存棋谱
    EditRecord,    // 编辑棋谱
    Undo,          // 撤消
    Redo,          // 重做
    ZoomIn,        // 放大棋盘
    ZoomOut,       // 缩小棋盘
    FlipBoard,     // 翻转棋盘
    MirrorPieces,  // 左右调换
    MoveNow,       // 停止电脑思考，立即走棋
    ComputerMenu,  // 有关电脑的选项
    More,          // 更多功能
    ViewMenu,      // 查看视图
    OptionsMenu,   // 常规选项
    Help,          // 帮助
};
constexpr ToolbarCommand ToolbarCommandOfIndex(int index) { return static_cast<ToolbarCommand>(index + 1); }

class FrameCaption;
class FrameToolbar;
class FrameTipBar;
class FrameBorder;

class SkinnedFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCommandCount = 16;
    static constexpr int kBorder = 3;
    static constexpr int kCaptionHeight = 25;
    static constexpr int kToolbarHeight = 25;
    static constexpr int kTipBarHeight = 21;
    // The smallest outer size: 8835 x 6645 twips at 15 twips a pixel.
    static constexpr int kMinimumWidth = 8835 / 15;
    static constexpr int kMinimumHeight = 6645 / 15;

    enum class CaptionButton { MainMenu, AlwaysOnTop, Minimise, Maximise, Close };

    explicit SkinnedFrame(QWidget* parent = nullptr);
    ~SkinnedFrame() override;

    // The hosted widget; the frame takes ownership and replaces (and deletes) the previous one.
    void SetCentralWidget(QWidget* widget);
    QWidget* CentralWidget() const { return central_; }

    // The caption shows windowTitle(); this is setWindowTitle under a name of our own.
    void SetTitle(const QString& title) { setWindowTitle(title); }

    // The border image: 框架.png, nine-slice. LoadFrameImage looks in 图像/ of the program folder
    // and keeps the drawn border when the file is missing or unreadable.
    void SetFrameImage(const QImage& image);
    bool LoadFrameImage(const std::filesystem::path& programFolder);
    const QImage& FrameImage() const { return frameImage_; }

    // The tip bar: the text of the latest tip in its colour, until the next tip replaces it.
    void SetTip(const QString& text, const QColor& colour = QColor(0, 0, 255));
    QString TipText() const { return tipText_; }
    QColor TipColour() const { return tipColour_; }

    // Toolbar and tip bar are hidden while the start page is shown.
    void SetToolbarVisible(bool visible);
    void SetTipBarVisible(bool visible);
    bool ToolbarVisible() const;
    bool TipBarVisible() const;

    // Toolbar commands, index 0..15 (command n of the main window is index n - 1).
    static QString CommandHoverText(int index);
    // Where command index lies, in frame coordinates (empty for a bad index).
    QRect CommandRect(int index) const;
    // A disabled command is drawn greyed and does not fire. All start enabled.
    void SetCommandEnabled(int index, bool enabled);
    bool CommandEnabled(int index) const;
    // The toolbar image: the sixteen commands in their resting look, drawn by code, 602 x 25.
    static QImage ToolbarImage(double ratio = 1);

    // Caption buttons, in frame coordinates.
    QRect CaptionButtonRect(CaptionButton button) const;
    QString CaptionButtonText(CaptionButton button) const;

    void ToggleMaximised();
    void SetAlwaysOnTop(bool on);
    bool AlwaysOnTop() const { return alwaysOnTop_; }

    // Which edges a press at pos (frame coordinates) resizes; none while maximised.
    Qt::Edges EdgesAt(const QPoint& pos) const;

signals:
    // A toolbar command was clicked (index 0..15).
    void CommandTriggered(int index);
    // The main-menu caption button was clicked; globalPos is where the menu should open.
    void MainMenuRequested(const QPoint& globalPos);
    void AlwaysOnTopChanged(bool on);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class FrameCaption;
    friend class FrameToolbar;
    friend class FrameTipBar;
    friend class FrameBorder;

    // Manual move and resize for window systems without system move and resize (offscreen,
    // some X11 window managers): follows the pointer from where the press happened.
    struct DragState {
        bool active = false;
        Qt::Edges edges;  // none: move
        QPoint pressGlobal;
        QRect startGeometry;
    };
    void StartDrag(DragState& drag, Qt::Edges edges, const QPoint& global);
    void DragTo(const DragState& drag, const QPoint& global);

    void PlaceParts();
    void ActivateCaptionButton(CaptionButton button);
    void ActivateCommand(int index);
    // Starts a system move or resize for a left press at pos (frame coordinates); false when
    // the window system cannot (then the caller drags by hand).
    bool BeginMoveOrResize(const QPoint& pos, bool move);
    // Sets widget's cursor to the resize shape for pos (frame coordinates), or clears it.
    void UpdateResizeCursor(QWidget* widget, const QPoint& pos);

    QWidget* central_ = nullptr;
    FrameCaption* caption_ = nullptr;
    FrameToolbar* toolbar_ = nullptr;
    FrameTipBar* tipBar_ = nullptr;
    std::array<FrameBorder*, 4> borders_{};
    QImage frameImage_;
    QString tipText_;
    QColor tipColour_{0, 0, 255};
    bool alwaysOnTop_ = false;
    bool toolbarShown_ = true;
    bool tipBarShown_ = true;
    std::array<bool, kCommandCount> enabled_{};
    DragState centralDrag_;
    bool centralCursorSet_ = false;
};

}  // namespace desk::ui
