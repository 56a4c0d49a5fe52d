#pragma once
// The board picture of the main window: board image, coordinates, pieces, last-move markers,
// hint arrows, the lifted selection, the player panel at the left edge, the six function
// buttons and the tip, painted in seven layers. Each layer is drawn over a saved copy of the
// layers below it (LayerCache), so a selection, a tip or a game tick repaints only the upper
// layers; only a board, size or option change repaints from layer 0.
//
// How the main window wires it:
//   auto* board = new desk::ui::BoardWidget(session, parent);          // session outlives the view
//   board->SetFixedImages(LoadFixedImages(programDir / "图像"));
//   if (!board->SetBoard(programDir / "图像/棋盘", boardName)) ...   // false: image unusable
//   if (!board->SetPieces(programDir / "图像/棋子", pieceName)) ...
//   board->options() = {...from the SettingsRecord...};  then board->显示(0)
//   connect(board, &BoardWidget::cueRequested, ...) etc. for what it reports, and
//   board->SetQueries(...) for what it asks (engines, book moves, the skin under it).
//   The Screen adapter forwards Repaint(layer) -> 显示(layer), Tip -> 提示, ClearTip -> 清除提示,
//   AnimateMove -> AnimateMove; the game tick calls 显示图标().
//   While the start page is shown set startPageShown: the view then paints nothing itself but
//   emits startPagePaintRequested and hands every mouse event to startPageMouse.
// Mouse handling (picking and dropping pieces, the player panel, the function buttons,
// dragging the board image, the right button) is in board_input.cpp.
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include "app/interfaces.h"
#include "core/rules.h"
#include "ui/geometry.h"
#include "ui/paint_common.h"

class QFontMetricsF;

namespace desk {
class GameSession;
}

// The board widget lives in desk::ui; desk::BoardOnScreen is how the geometry places the board.
namespace desk::ui {

// The view options of the board picture (menu items; the main window keeps them in the
// settings record).
struct BoardViewOptions {
    bool showCoordinates = false;  // 显示数标
    bool hintMoves = false;        // 在棋盘提示着法
    int moveSpeed = 3;             // 走子速度: 0 instant, else the wait per step in ms
    bool readMovesAloud = false;   // 走棋时语音读出着法
    bool soundOn = true;           // 开启音效
    bool fixedOneToOne = false;    // 棋盘固定为1比1大小
    bool flipped = false;          // 翻转棋盘
    bool legalMoveDots = true;     // 显示可走位置: dots on the points a picked-up piece may move to
};

// The layers of the board picture, bottom first; 显示 repaints from one of them up. TipOnly
// repaints the tip like Tip but without the painted signal.
enum class BoardLayer { Board = 0, Pieces = 1, Markers = 2, Hints = 3, Selection = 4, Panel = 5, Tip = 6, TipOnly = 7 };

// Player panel hover states (as the mouse handling sets them): 0 none.
enum PanelHover {
    kHoverNone = 0,
    kHoverTopIcon = 10,
    kHoverBottomIcon = 11,
    kHoverTopLevel = 12,
    kHoverBottomLevel = 13
};

// What the view asks of the rest of the program. Each answer has a default, which is what the
// view gets while nobody has set its queries: a plain background, no book arrows, no engines.
class BoardQueries {
public:
    virtual ~BoardQueries() = default;
    // The window background (skin) under the board picture, the size of the picture; a null
    // image gives a plain background.
    virtual QImage Background(QSize size);
    // Book moves of the shown position for the hint arrows (at most 8 are drawn).
    virtual std::vector<Move> BookMoves();
    // The name of an engine strength level ("==人类智慧==" for -1); default: LevelName.
    virtual std::string LevelName(int level);
    // Engines, for handing a colour to an engine from the player icons.
    virtual bool EngineLoading();                    // an engine is being loaded: clicks are ignored
    virtual bool SecondaryLoaded();                  // a secondary engine is loaded
    virtual std::string EngineName(bool secondary);  // default ""
    virtual int EngineLevel(bool secondary);         // default -1
    virtual std::string PlayerName();                // PlayerName of the achievements
    // The session's clock (turnStartTick); none by default, the record's tick is then kept.
    virtual std::optional<int32_t> NowTick();
};

class BoardWidget : public QWidget {
    Q_OBJECT
public:
    explicit BoardWidget(GameSession& session, QWidget* parent = nullptr);
    ~BoardWidget() override;

    BoardViewOptions& options() { return options_; }
    // The queries; SetQueries(nullptr) goes back to the defaults.
    BoardQueries& queries() { return *queries_; }
    void SetQueries(std::unique_ptr<BoardQueries> queries);
    GameSession& session() { return session_; }

    // ---- Images ----
    // Loads a board image from the folder and its geometry (坐标设定). False (nothing changed)
    // when the image cannot be loaded.
    bool SetBoard(const std::filesystem::path& folder, const std::string& name);
    // Loads a piece strip and its offset; pieceCell is the image height.
    bool SetPieces(const std::filesystem::path& folder, const std::string& name);
    void SetFixedImages(FixedImages images) { fixed_ = std::move(images); }
    // The piece offset dialog changes it; the caller writes the file.
    void SetPieceOffset(PieceOffset offset) { pieceOffset_ = offset; }
    // The calibration dialog changes it.
    void SetGeometry(const BoardGeometry& geometry);
    // The geometry as drawn: 位置X and 位置Y are where the board stands in the picture now.
    const BoardGeometry& geometry() const { return geometry_; }
    BoardGeometry& geometry() { return geometry_; }
    // The geometry as its file keeps it: the board's place is the one the file or the player's
    // last drag gave, not where a small or maximised window happens to put it.
    BoardGeometry StoredGeometry() const;
    PieceOffset pieceOffset() const { return pieceOffset_; }
    const std::string& boardName() const { return boardName_; }
    const std::filesystem::path& boardFolder() const { return boardFolder_; }
    const std::string& pieceName() const { return pieceName_; }
    const QImage& boardImage() const { return boardImage_; }
    const QImage& pieceImage() const { return pieceImage_; }
    const FixedImages& fixedImages() const { return fixed_; }
    // Both images released (shutdown).
    void ReleaseImages();

    // ---- Painting ----
    // 显示(layer): repaints layers layer..6 and the tip; 0 full, 1 pieces, 2 last-move
    // markers, 3 hint arrows, 4 selection, 5 player panel, 6 tip only; 7 the tip only without
    // the painted signal. The number form (the Screen's Repaint) is held to 0..7.
    void 显示(BoardLayer layer);
    void 显示(int layer);
    // 提示: the tip over the board (and, through tipChanged, in the tip bar) for ms milliseconds.
    void 提示(std::string_view text, int milliseconds = 3000, Rgb colour = kTipBlue);
    void 清除提示();
    const std::string& tipText() const { return tipText_; }
    Rgb tipColour() const { return tipColour_; }
    // 显示图标: the player panel's moving parts (hover boxes, thinking indicator, clocks, tags,
    // level names), every game tick.
    void 显示图标();
    // 显示功能按钮(state): repaints the six function buttons (0 hover change, 1 pressed,
    // 2 released).
    void 显示功能按钮(int state);
    // AnimateMove: the ply is animated, then 显示(2). The record already shows the position
    // after the step. The steps and the spoken characters follow each other on a timer, so the
    // call returns at once; the window is disabled until the end, and `done` runs once the
    // piece has arrived and the move has been spoken.
    void AnimateMove(Move move, bool backward, std::string_view spoken, std::function<void()> done = {});
    // The running animation jumps to its end (characters not yet spoken are dropped) and its
    // `done` runs; a shaking king comes to rest.
    void FinishAnimation();
    bool animating() const { return animating_; }

    // The board picture as painted (the widget shows it 1:1).
    const QImage& picture() const { return picture_; }
    const QImage& layerCache(int k) const { return caches_[static_cast<size_t>(k)]; }
    // The picture size the view paints at; follows the widget size (tests set it directly).
    void SetPictureSize(QSize size);
    // The view geometry used by painting and the hit test (current scale, cell, flip).
    desk::BoardOnScreen HitView() const;
    double scale() const { return scale_; }

    // ---- State read and set by the mouse handling ----
    bool startPageShown = false;
    int panelHover = kHoverNone;  // PanelHover
    bool panelPressed = false;
    int functionHover = -1;  // hovered function button 0..5, -1 none
    bool functionPressed = false;
    int indicatorAngle = 0;  // thinking indicator, degrees
    // Time passes in AnimateMove and the check shake through this when it is set (tests): it is
    // called and the animation goes on at once. By default the next step comes from a timer.
    std::function<void(int ms)> wait;

    // 点击棋盘(square): picks up a piece of the side to move or tries the move; true when the
    // click was used.
    bool 点击棋盘(Square square);
    // Esc: the picked-up piece is put down again (false when none was picked up).
    bool CancelSelection();
    // 棋盘回到原位: the board image back at the place its kind of board starts at (the geometry
    // file is written).
    void PutBoardBack();
    // The points the legal-move dots were last drawn on (empty when none were drawn).
    const std::vector<Square>& legalDots() const { return legalDots_; }
    // True while a picked-up piece follows the mouse (dragged to its destination).
    bool draggingPiece() const { return pieceDragging_; }
    // The player-panel zone under a pixel (PanelHover value), or the function button (0..5,
    // else -1).
    int PanelZoneAt(QPoint p) const;
    int FunctionButtonAt(QPoint p) const;
    // True while the board image is being dragged to a new place.
    bool dragging() const { return dragging_; }
    // Where function button n lies in the picture (board_placement.cpp).
    QRect FunctionButtonRect(int n) const;
    int FunctionButtonY(int n) const { return FunctionButtonRect(n).y(); }
    // The picture's size in window pixels (the picture itself holds device pixels).
    QSize pictureSize() const { return pictureSize_; }
    // While set (the window is maximised) the board lies in the middle of its area; the place it
    // had comes back when it is cleared.
    void SetCentred(bool centred);
    bool centred() const { return centred_; }

signals:
    // PlayCue: the cue "点击", "移动" and the spoken characters (common = from the sound folder
    // itself).
    void cueRequested(std::string_view name, bool common);
    // A tip was shown (提示): the window's tip bar mirrors it. The tip timer clears only the
    // board's copy.
    void tipChanged(const std::string& text, desk::Rgb colour);
    // After every 显示 (any layer but 7): one game tick, the analysis panel, 显示着法(0),
    // 显示标题评注.
    void painted(desk::ui::BoardLayer layer);
    // The main window is disabled (false) during an animation and enabled again (true).
    void windowEnabledRequested(bool enabled);
    // The start page (while startPageShown): its painting over the background and its mouse
    // handling (kind 0 move, 1 press, 2 release). Both are delivered at once (direct
    // connections only: the painter lives for the call).
    void startPagePaintRequested(QPainter& painter, QSize size);
    void startPageMouse(int kind, QPoint position, Qt::MouseButton button);
    // ---- Mouse handling (board_input.cpp) ----
    // Right button released on the board picture (not after a drag): the main context menu.
    void contextMenuRequested(QPoint globalPosition);
    // A level label clicked: the engine level dialog for that colour (0 red, 1 black).
    void levelDialogRequested(desk::Side colour);
    // A function button released that is not the current play mode: SelectPlayMode of its mode.
    void playModeRequested(desk::PlayMode mode);
    // A colour handed back from an engine to the player: stop a running search, engine-busy
    // count 0.
    void searchStopRequested();
    // The board image was dragged to a new place (the geometry file was written already).
    void boardMoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void PaintLayer(BoardLayer layer, QPainter& p);
    void PaintBoardLayer(QPainter& p);
    void PaintPiecesLayer(QPainter& p);
    void PaintMarkersLayer(QPainter& p);
    void PaintHintsLayer(QPainter& p);
    void PaintSelectionLayer(QPainter& p);
    void PaintPanelLayer(QPainter& p);
    void PaintTipLayer(QPainter& p);
    void PaintFunctionButtons(QPainter& p);
    void PaintCoordinates(QPainter& p);
    void DrawArrow(QPainter& p, Move move, QColor colour);
    // The player panel's moving parts over the static panel of cache 5.
    void PaintPanelMotion(QPainter& p, bool indicator, bool restore = true);
    static QString CutToWidth(const QString& text, const QFontMetricsF& metrics, double width);
    void DrawPiece(QPainter& p, Square square, const QRectF& rect) const;
    void DrawPieceCell(QPainter& p, int cell, const QRectF& rect) const;
    QRectF SquareRect(Square square) const;
    void Restore(QPainter& p, int cache, const QRectF& rect) const;
    void Shake(Square king);
    void ShakeFrame();
    void EndShake();
    void Flush();
    // The animation (or shake) goes on after ms: at once with the test hook or when nobody
    // can see the board, else from the step timer.
    void After(int ms, void (BoardWidget::*next)());
    void AnimationStep();
    void AnimationSpeech();
    void EndAnimation(bool cut);
    void SpeakDue(bool force);
    bool Bottom(Side colour) const;  // whether the colour's box is the bottom one
    void UpdateScale();
    // The board at its wanted place, kept clear of the left column, its points brought back
    // past the right edge unless the player dropped it there, and centred while centred_; done
    // before painting it and whenever the picture, the scale or the place changes.
    void PlaceBoard();
    desk::BoardArea Area() const;

    GameSession& session_;
    BoardViewOptions options_;
    std::unique_ptr<BoardQueries> queries_;
    FixedImages fixed_;
    QImage boardImage_, pieceImage_;
    // Their finer copies (null when the folder has none), drawn where the board or a piece
    // covers more device pixels than the plain image has.
    QImage boardArt_, pieceArt_;
    // The board at the size it is drawn (device pixels), made again when the size changes.
    QImage boardDrawn_;
    const QImage& BoardAtSize(QSizeF windowSize);
    std::filesystem::path boardFolder_, pieceFolder_;
    std::string boardName_, pieceName_;
    BoardGeometry geometry_;
    PieceOffset pieceOffset_;
    double scale_ = 1;
    QSize pictureSize_{1, 1};
    bool centred_ = false;
    // The board's place as the file or the player's last drag gave it; what is drawn is worked
    // out from it for each picture size, so that sizes on the way leave no trace.
    QPoint wanted_;
    // The player dropped the board at wanted_ in a picture of this size: it stays there even
    // with points past the right edge, until the picture changes size.
    bool dropped_ = false;
    QImage picture_;
    std::array<QImage, 7> caches_;
    std::string tipText_;
    Rgb tipColour_ = kTipBlue;
    QTimer tipTimer_;
    bool animating_ = false;                   // an animation or a check shake owns the picture
    std::optional<BoardLayer> deferredLayer_;  // lowest layer asked for during an animation
    // The move being animated.
    struct Animation {
        Square from = 0, to = 0;
        int cell = -1;  // the moving piece's strip cell; -1: nothing moves
        QRectF start, end, previous;
        int speed = 0, steps = 0, step = 0;
        std::vector<std::string> characters;  // spoken one by one
        size_t nextCharacter = 0;
        QElapsedTimer voiceClock;
        qint64 nextVoiceAt = 0;
        std::function<void()> done;
    };
    std::unique_ptr<Animation> animation_;
    // The shaking king.
    struct ShakeState {
        Square king = 0;
        QImage before;
        int frame = 0;
    };
    std::unique_ptr<ShakeState> shake_;
    QTimer stepTimer_;
    void (BoardWidget::*stepNext_)() = nullptr;
    bool noShake_ = false;
    bool matedDrawn_ = false;
    // Mouse handling (board_input.cpp).
    void HandOverColour(Side colour);
    int pressedZone_ = 0;       // panel zone the left button went down on
    bool dragPainted_ = false;  // the dragged image was drawn
    // A picked-up piece dragged to its destination: the point it was pressed on, where the
    // press was, and (once the mouse went far enough) where it is now.
    Square pieceDragFrom_ = 0;
    QPoint pieceDragPress_;
    bool pieceDragging_ = false;
    QPoint pieceDragAt_;
    std::vector<Square> legalDots_;
    void PaintLegalDots(QPainter& p, Square from);
    void EndPieceDrag();
    // Dragging the board image.
    bool dragging_ = false;
    QPoint dragMouse_;
    int dragStartX_ = 0, dragStartY_ = 0;
    // The wanted place before the drag, for a drag that ends where it began or on a centred board.
    QPoint wantedBeforeDrag_;
    bool droppedBeforeDrag_ = false;
};

// The left column of the board picture: the player panel at the top and the six function
// buttons. The buttons stand at the bottom of the column while the picture is tall enough; a
// shorter picture puts them two by two under the panel, and a still shorter one beside it, so
// that they never cover the panel.
inline constexpr QRect kPlayerPanelRect{0, 0, 94, 253};
std::array<QRect, 6> FunctionButtonRects(int pictureHeight);
// The width of the column: no board point lies left of it.
int LeftColumnWidth(int pictureHeight);
// The colour of the legal-move dots and capture rings.
inline const QColor kLegalDotColour{0, 120, 215};

// Milliseconds of the spoken clip of a character (UTF-8, one character); 10 for any other.
int VoiceClipLength(std::string_view character);
// The hint-arrow head points for an arrow from (sx, sy) to (dx, dy) with head size u.
struct ArrowHead {
    QPointF left, right;
};
ArrowHead ArrowHeadPoints(QPointF from, QPointF to, double u);
// The number of animation steps of a move speed (0 for instant).
int AnimationSteps(int moveSpeed);

}  // namespace desk::ui
