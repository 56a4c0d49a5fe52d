// The moves shown step by step (with the spoken move text) and the shaking king of a check.
#include "ui/board_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QApplication>
#include <QPainter>

#include "app/game_session.h"
#include "base/text.h"
#include "core/record.h"
#include "ui/image.h"

namespace desk::ui {

int VoiceClipLength(std::string_view character) {
    static const std::vector<std::string_view> kCharacters =
        base::SplitUtf8Chars("123456789车马炮帅兵将士象卒退前后中平进");
    static constexpr int kLengths[] = {335, 437, 404, 502, 507, 367, 396, 330, 591, 381, 458, 363,
                                       436, 305, 385, 385, 352, 425, 425, 567, 334, 334, 456, 456};
    for (size_t i = 0; i < kCharacters.size(); ++i)
        if (kCharacters[i] == character) return kLengths[i];
    return 10;
}

int AnimationSteps(int moveSpeed) {
    if (moveSpeed <= 0) return 0;
    if (moveSpeed <= 3) return 7;
    if (moveSpeed <= 6) return 15;
    if (moveSpeed <= 9) return 23;
    return 30;
}

// ------------------------------------------------------------------ check shake

void BoardWidget::Shake(Square king) {
    const QRectF rect = SquareRect(king);
    if (rect.isEmpty() || pieceImage_.isNull()) return;
    // Repaints asked for while the king shakes follow it, without another shake.
    animating_ = true;
    deferredLayer_.reset();
    shake_ = std::make_unique<ShakeState>();
    shake_->king = king;
    shake_->before = picture_;
    ShakeFrame();
}

void BoardWidget::ShakeFrame() {
    if (!shake_) return;
    if (shake_->frame >= 10) {
        EndShake();
        return;
    }
    // Five times 4 pixels left, then 4 pixels right, 50 ms each.
    const double dx = shake_->frame % 2 == 0 ? -4 : 4;
    ++shake_->frame;
    const Square king = shake_->king;
    const QRectF rect = SquareRect(king);
    const bool mated = king == session_.record().matedKing;
    {
        QPainter p(&picture_);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, shake_->before);
        Restore(p, 0, rect);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        const QRectF moved = rect.translated(dx, 0);
        if (mated) {
            p.setCompositionMode(QPainter::RasterOp_NotDestination);
            p.fillRect(moved.toAlignedRect(), Qt::black);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        DrawPiece(p, king, moved);
        if (mated) {
            p.setCompositionMode(QPainter::RasterOp_NotDestination);
            p.fillRect(moved.toAlignedRect(), Qt::black);
        }
    }
    Flush();
    After(50, &BoardWidget::ShakeFrame);
}

void BoardWidget::EndShake() {
    if (!shake_) return;
    if (stepNext_ == &BoardWidget::ShakeFrame) {
        stepTimer_.stop();
        stepNext_ = nullptr;
    }
    picture_ = shake_->before;
    shake_.reset();
    animating_ = false;
    update();
    if (deferredLayer_) {
        const BoardLayer layer = *std::exchange(deferredLayer_, std::nullopt);
        noShake_ = true;
        显示(layer);
        noShake_ = false;
    }
}

// ------------------------------------------------------------------ animation

void BoardWidget::AnimateMove(Move move, bool backward, std::string_view spoken, std::function<void()> done) {
    // Whatever still moves comes to its end first: a shaking king, an earlier move.
    EndShake();
    FinishAnimation();
    GameRecord& r = session_.record();
    r.selectedSquare = 0;
    r.lastFrom = backward ? MoveTarget(move) : MoveSource(move);
    r.lastTo = backward ? MoveSource(move) : MoveTarget(move);
    if (startPageShown) {
        if (done) done();
        return;
    }

    emit windowEnabledRequested(false);
    animating_ = true;
    deferredLayer_.reset();
    animation_ = std::make_unique<Animation>();
    Animation& a = *animation_;
    a.done = std::move(done);
    a.from = r.lastFrom;
    a.to = r.lastTo;

    // The move read aloud, character by character, each clip starting when the one before it
    // has had its time.
    if (options_.readMovesAloud && options_.soundOn && !backward)
        for (std::string_view character : base::SplitUtf8Chars(spoken)) a.characters.emplace_back(character);
    a.voiceClock.start();
    if (a.characters.empty()) {
        emit cueRequested("移动", false);
    } else {
        SpeakDue(true);
    }

    // The board already shows the position after the step: the moving piece stands on the end
    // point (for a step back that took a capture back, the start point holds the captured one).
    Square pieceSquare = a.to;
    if (PieceStripCell(r.board.squares[a.to]) < 0) pieceSquare = a.from;
    const int cell = PieceStripCell(r.board.squares[pieceSquare]);
    a.start = SquareRect(a.from);
    a.end = SquareRect(a.to);
    if (cell < 0 || a.start.isEmpty() || a.end.isEmpty()) {
        AnimationSpeech();
        return;
    }
    a.cell = cell;
    a.speed = options_.moveSpeed;
    a.steps = AnimationSteps(a.speed);
    a.previous = a.start;
    {
        QPainter p(&picture_);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, caches_[1]);
        Restore(p, 0, a.start);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        PaintPanelLayer(p);
        PaintPanelMotion(p, false, false);
        p.end();
        caches_[6] = picture_;
        p.begin(&picture_);
        DrawPieceCell(p, cell, a.start);
    }
    if (a.speed > 0) {
        Flush();
        After(a.speed, &BoardWidget::AnimationStep);
        return;
    }
    // An instant move shows the whole new picture at once (markers and player panel included,
    // without the check shake, which follows at the end) and is spoken over it.
    animating_ = false;
    noShake_ = true;
    显示(BoardLayer::Pieces);
    noShake_ = false;
    animating_ = true;
    AnimationSpeech();
}

void BoardWidget::SpeakDue(bool force) {
    if (!animation_) return;
    Animation& a = *animation_;
    if (a.nextCharacter >= a.characters.size()) return;
    if (!force && a.voiceClock.elapsed() < a.nextVoiceAt) return;
    const std::string& c = a.characters[a.nextCharacter];
    emit cueRequested(c, true);
    int length = VoiceClipLength(c);
    if (a.nextCharacter == 0) length = length * 3 / 2;
    a.nextVoiceAt = a.voiceClock.elapsed() + length;
    ++a.nextCharacter;
}

// One step of the piece; each waits `speed` ms after it is drawn.
void BoardWidget::AnimationStep() {
    if (!animation_) return;
    Animation& a = *animation_;
    if (a.step > 0) SpeakDue(false);
    if (a.step >= a.steps) {
        AnimationSpeech();
        return;
    }
    ++a.step;
    const double f = static_cast<double>(a.step) / a.steps;
    const QRectF at(a.start.x() + (a.end.x() - a.start.x()) * f, a.start.y() + (a.end.y() - a.start.y()) * f,
                    a.start.width() + (a.end.width() - a.start.width()) * f,
                    a.start.height() + (a.end.height() - a.start.height()) * f);
    {
        QPainter p(&picture_);
        Restore(p, 6, a.previous);
        DrawPieceCell(p, a.cell, at);
    }
    a.previous = at;
    Flush();
    After(a.speed, &BoardWidget::AnimationStep);
}

// Characters still unspoken after the last step are played in turn, polling every 50 ms; the
// last step stays on screen meanwhile.
void BoardWidget::AnimationSpeech() {
    if (!animation_) return;
    Animation& a = *animation_;
    while (a.nextCharacter < a.characters.size()) {
        if (wait || !isVisible()) {
            SpeakDue(true);  // a test clock, or nobody looking: no real waiting
            continue;
        }
        SpeakDue(false);
        if (a.nextCharacter < a.characters.size()) {
            After(50, &BoardWidget::AnimationSpeech);
            return;
        }
    }
    EndAnimation(false);
}

void BoardWidget::FinishAnimation() {
    EndShake();
    if (animation_) EndAnimation(true);
}

void BoardWidget::EndAnimation(bool cut) {
    if (!animation_) return;
    if (stepNext_ == &BoardWidget::AnimationStep || stepNext_ == &BoardWidget::AnimationSpeech) {
        stepTimer_.stop();
        stepNext_ = nullptr;
    }
    // A cut animation drops the characters not yet spoken; its piece is put on its end point.
    (void)cut;
    const std::unique_ptr<Animation> a = std::move(animation_);
    if (a->cell >= 0 && a->speed > 0) {
        QPainter p(&picture_);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, caches_[1]);
        Restore(p, 0, a->start);
        Restore(p, 0, a->end);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        DrawPieceCell(p, a->cell, a->end);
        p.end();
        caches_[1] = picture_;
    }
    animating_ = false;
    emit windowEnabledRequested(true);
    // The pieces come from the record (which already holds the new position), so a capture
    // taken back reappears too.
    显示(std::min(BoardLayer::Pieces, deferredLayer_.value_or(BoardLayer::Pieces)));
    if (a->done) a->done();
}

}  // namespace desk::ui
