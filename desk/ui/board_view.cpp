/*
 * Keeps the board picture in device pixels and paints it in layers, each stored in caches_ so a
 * later 显示 can start from the copy below the lowest changed layer. SetBoard, SetPieces and
 * SetPictureSize reload images or resize the picture, then rescale and re-place the board before
 * the next paint. While an animation owns the picture, 显示 only records the lowest layer asked for.
 * Tips and animation steps run on single-shot timers, and paintEvent copies the finished picture
 * to the screen.
 */
#include "ui/board_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QApplication>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/game_session.h"
#include "core/notation_io.h"
#include "core/record.h"
#include "engine/levels.h"
#include "ui/image.h"

namespace desk::ui {

// ------------------------------------------------------------------ set-up and images

QImage BoardQueries::Background(QSize) { return {}; }
// The defaults answer as if no book, engine or clock were present; only LevelName forwards to the
// shared desk::LevelName.
std::vector<Move> BoardQueries::BookMoves() { return {}; }
std::string BoardQueries::LevelName(int level) { return desk::LevelName(level); }
bool BoardQueries::EngineLoading() { return false; }
bool BoardQueries::SecondaryLoaded() { return false; }
std::string BoardQueries::EngineName(bool) { return {}; }
int BoardQueries::EngineLevel(bool) { return -1; }
std::string BoardQueries::PlayerName() { return {}; }
std::optional<int32_t> BoardQueries::NowTick() { return std::nullopt; }

// queries_ starts with the defaults, so queries() always has an object to return.
BoardWidget::BoardWidget(GameSession& session, QWidget* parent)
    : QWidget(parent), session_(session), queries_(std::make_unique<BoardQueries>()) {
    // paintEvent copies picture_ over the whole exposed rect, so Qt need not clear the widget
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    tipTimer_.setSingleShot(true);
    // The timeout clears only the board's tip; the tip bar keeps what tipChanged gave it.
    connect(&tipTimer_, &QTimer::timeout, this, [this] {
        tipText_.clear();
        显示(BoardLayer::Tip);
    });
    stepTimer_.setSingleShot(true);
    connect(&stepTimer_, &QTimer::timeout, this, [this] {
        // stepNext_ is cleared before the call, so a step that schedules the next one through
        // After is not overwritten afterwards.
        if (auto next = std::exchange(stepNext_, nullptr)) (this->*next)();
    });
    // Before the widget is shown its size can be 0x0; the picture is kept at least 1x1.
    SetPictureSize(QSize(std::max(width(), 1), std::max(height(), 1)));
}

BoardWidget::~BoardWidget() = default;

void BoardWidget::SetQueries(std::unique_ptr<BoardQueries> queries) {
    // A null pointer restores the defaults, so queries_ is never empty.
    queries_ = queries ? std::move(queries) : std::make_unique<BoardQueries>();
}

bool BoardWidget::SetBoard(const std::filesystem::path& folder, const std::string& name) {
    QImage image = LoadImageFile(folder / name);
    // On failure the previous board, geometry and place are left as they were.
    if (image.isNull()) return false;
    boardImage_ = std::move(image);
    boardArt_ = LoadFinerCopy(folder / name, boardImage_.size());
    // Emptied so the scaled board is built again from the new image.
    boardDrawn_ = QImage();
    boardFolder_ = folder;
    boardName_ = name;
    geometry_ = 坐标设定(folder, name, boardImage_.width(), boardImage_.height());
    // The wanted place starts as the geometry's place, and later placements derive from it.
    wanted_ = QPoint(geometry_.位置X, geometry_.位置Y);
    dropped_ = false;
    UpdateScale();
    PlaceBoard();
    return true;
}

bool BoardWidget::SetPieces(const std::filesystem::path& folder, const std::string& name) {
    QImage image = LoadImageFile(folder / name);
    if (image.isNull()) return false;
    // Stored premultiplied so the strip and picture_ share a format.
    pieceImage_ = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    pieceArt_ = LoadFinerCopy(folder / name, image.size());
    if (!pieceArt_.isNull()) {
        pieceArt_ = pieceArt_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The finer strip is marked as two device pixels per pixel, so it draws at the size of the
        // plain strip.
        pieceArt_.setDevicePixelRatio(2);
    }
    pieceFolder_ = folder;
    pieceName_ = name;
    pieceOffset_ = ReadPieceOffset(folder, name);
    return true;
}

void BoardWidget::ReleaseImages() {
    boardImage_ = QImage();
    pieceImage_ = QImage();
    boardArt_ = QImage();
    pieceArt_ = QImage();
    boardDrawn_ = QImage();
}

void BoardWidget::SetPictureSize(QSize size) {
    size = size.expandedTo(QSize(1, 1));
    // The picture holds the device pixels of the screen the widget is on, so that what is drawn
    // into it is drawn at the screen's own resolution.
    const double ratio = std::max(1.0, devicePixelRatioF());
    // Same size and same ratio: the picture and its caches are kept as they are.
    if (pictureSize_ == size && picture_.devicePixelRatio() == ratio && !picture_.isNull()) return;
    pictureSize_ = size;
    // For example, 800x600 at ratio 1.5 gives a 1200x900 image.
    picture_ = QImage(size * ratio, QImage::Format_ARGB32_Premultiplied);
    picture_.setDevicePixelRatio(ratio);
    picture_.fill(Qt::white);
    // Every cache is reset to the blank picture, so a partial repaint never starts from a copy of
    // the old size.
    for (auto& cache : caches_) cache = picture_;
    UpdateScale();
    // A picture of another size brings the board back into it where it fits.
    dropped_ = false;
    PlaceBoard();
}

desk::BoardOnScreen BoardWidget::HitView() const {
    desk::BoardOnScreen view;
    // The view points at this widget's geometry_, so it sees later changes and is valid only while
    // the widget lives.
    view.geometry = &geometry_;
    view.scale = scale_;
    view.pieceCell = pieceImage_.height();
    view.pieceOffset = pieceOffset_;
    view.flipped = options_.flipped;
    return view;
}

QRectF BoardWidget::SquareRect(Square square) const {
    int r = 0, j = 0;
    // A square with no screen point gives an empty rect.
    if (!ScreenPointOfSquare(square, options_.flipped, r, j)) return {};
    const PointRect rect = PointRectangle(HitView(), r, j);
    return QRectF(rect.left, rect.top, rect.width, rect.height);
}

// Red is at the bottom unless flipped: Black on a flipped board gives (false != true), which is
// true.
bool BoardWidget::Bottom(Side colour) const { return (colour == Side::Red) != options_.flipped; }

// ------------------------------------------------------------------ painting primitives

void BoardWidget::DrawPieceCell(QPainter& p, int cell, const QRectF& rect) const {
    // The strip is a row of square cells of side P, so cell n starts at x = n·P.
    const int P = pieceImage_.height();
    if (cell < 0 || P <= 0 || rect.isEmpty()) return;
    // The finer strip where the piece covers more device pixels than a plain cell has.
    const bool finer = !pieceArt_.isNull() && rect.width() * picture_.devicePixelRatio() > P;
    DrawImagePart(p, rect, finer ? pieceArt_ : pieceImage_, QRectF(cell * P, 0, P, P));
}

void BoardWidget::DrawPiece(QPainter& p, Square square, const QRectF& rect) const {
    DrawPieceCell(p, PieceStripCell(session_.record().board.squares[square]), rect);
}

void BoardWidget::Restore(QPainter& p, int cache, const QRectF& rect) const {
    const QRect r = OuterRect(rect).intersected(QRect(QPoint(0, 0), pictureSize_));
    if (r.isEmpty()) return;
    p.save();
    // Source mode makes the cached pixels replace what is there instead of blending over it.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    CopyBack(p, caches_[static_cast<size_t>(cache)], r);
    p.restore();
}

void BoardWidget::Flush() {
    // repaint() paints at once, unlike update(), so each animation frame is seen before the next
    // step.
    if (isVisible()) repaint();
}

// The test hook comes first, then an immediate call when hidden or for no delay; otherwise only
// one step waits, and a new After replaces it.
void BoardWidget::After(int ms, void (BoardWidget::*next)()) {
    if (wait) {
        wait(ms);
        (this->*next)();
        return;
    }
    if (!isVisible() || ms <= 0) {
        (this->*next)();
        return;
    }
    stepNext_ = next;
    stepTimer_.start(ms);
}

// ------------------------------------------------------------------ 显示

void BoardWidget::显示(int layer) {
    // Numbers past the top ask for nothing while an animation holds the picture.
    if (animating_ && layer > 7) return;
    // Out-of-range numbers are clamped: 9 (when no animation runs) becomes TipOnly, and -3 becomes
    // Board.
    显示(static_cast<BoardLayer>(std::clamp(layer, 0, 7)));
}

void BoardWidget::显示(BoardLayer layer) {
    if (animating_) {
        // The animation owns the picture; the repaint follows when it ends.
        deferredLayer_ = deferredLayer_ ? std::min(*deferredLayer_, layer) : layer;
        return;
    }
    // The start page leaves the layers and caches untouched; its painter is valid only during the
    // emit.
    if (startPageShown) {
        QPainter p(&picture_);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        const QImage background = queries_->Background(pictureSize_);
        if (background.isNull()) p.fillRect(QRect(QPoint(0, 0), pictureSize_), QColor(236, 226, 204));
        else p.drawImage(0, 0, background);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        emit startPagePaintRequested(p, pictureSize_);
        p.end();
        update();
        return;
    }
    UpdateScale();
    // Cleared before the layers paint and read after them to choose the shake.
    matedDrawn_ = false;
    {
        QPainter p(&picture_);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Board paints from nothing; TipOnly draws over the picture as it stands.
        if (layer > BoardLayer::Board && layer < BoardLayer::TipOnly) {
            // Start from the saved picture below the first layer painted.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, caches_[static_cast<size_t>(layer) - 1]);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        for (int k = static_cast<int>(layer); k <= static_cast<int>(BoardLayer::Panel); ++k) {
            PaintLayer(static_cast<BoardLayer>(k), p);
            // The painter is ended before picture_ is copied into the cache, so the copy holds the
            // finished layer; the next paint detaches it.
            p.end();
            caches_[static_cast<size_t>(k)] = picture_;
            p.begin(&picture_);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
        }
        // The tip and the panel's moving parts are drawn on top and are not saved into any cache.
        PaintTipLayer(p);
        PaintPanelMotion(p, false);
    }
    update();
    const GameRecord& r = session_.record();
    // A check shakes only when the pieces or markers were repainted (layers up to Hints); a drawn
    // mate always shakes, unless noShake_ is set.
    if (((r.checkedKing != 0 && layer <= BoardLayer::Hints) || matedDrawn_) && !noShake_)
        Shake(matedDrawn_ ? r.matedKing : r.checkedKing);
    if (layer != BoardLayer::TipOnly) emit painted(layer);
}

void BoardWidget::PaintLayer(BoardLayer layer, QPainter& p) {
    switch (layer) {
    case BoardLayer::Board: PaintBoardLayer(p); break;
    case BoardLayer::Pieces: PaintPiecesLayer(p); break;
    case BoardLayer::Markers: PaintMarkersLayer(p); break;
    case BoardLayer::Hints: PaintHintsLayer(p); break;
    case BoardLayer::Selection: PaintSelectionLayer(p); break;
    case BoardLayer::Panel: PaintPanelLayer(p); break;
    default: break;
    }
}

// ------------------------------------------------------------------ tips

void BoardWidget::提示(std::string_view text, int milliseconds, Rgb colour) {
    tipText_ = std::string(text);
    tipColour_ = colour;
    显示(BoardLayer::Tip);
    // At least 1 ms, so a zero or negative time still clears the tip.
    tipTimer_.start(std::max(milliseconds, 1));
    emit tipChanged(tipText_, colour);
}

void BoardWidget::清除提示() {
    // Stopped first so an old timeout cannot fire after the tip is cleared.
    tipTimer_.stop();
    tipText_.clear();
    显示(BoardLayer::Tip);
}

// ------------------------------------------------------------------ widget events

void BoardWidget::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    // The exposed rect is copied from the same place in the picture.
    DrawImagePart(p, QPointF(event->rect().topLeft()), picture_, QRectF(event->rect()));
}

void BoardWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize before = picture_.size();
    SetPictureSize(size());
    // Only a real change of the picture's size repaints from layer 0.
    if (picture_.size() != before) 显示(BoardLayer::Board);
}

bool BoardWidget::event(QEvent* event) {
    // Moved to a screen of another resolution: the picture follows it.
    if (event->type() == QEvent::ScreenChangeInternal && !picture_.isNull()) {
        const QSize before = picture_.size();
        // The same logical size is passed again, and a changed device ratio rebuilds the picture.
        SetPictureSize(pictureSize_);
        if (picture_.size() != before) 显示(BoardLayer::Board);
    }
    return QWidget::event(event);
}

}  // namespace desk::ui
