/*
 * Keeps one game record and carries out the player's and the engines' actions on it: moves,
 * navigation, variations, undo and redo, comments, the game tick and the move-list panel. A move
 * is tried, written into the record and replayed on the board. Its animation then runs through
 * ShowMove, and what follows it (rulings, cues, snapshots) waits for MoveShown. showing_,
 * showingLater_ and afterShown_ are the state shared by that path. Most commands call
 * FinishShowingMove first, so any waiting follow-up runs before the record changes again. The
 * engine side is reached only through the optional EngineHooks pointer, and every call checks it
 * for null.
 */
#include "app/game_session.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "base/system.h"
#include "core/apply_rulings.h"
#include "core/notation_io.h"

namespace desk {

// ---------------------------------------------------------------- clock

int64_t SystemClock::NowMs() {
    using namespace std::chrono;
    // steady_clock never goes backwards, but its epoch is unspecified, so only differences between
    // two readings mean anything.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The date text comes from base::LocalTimeText in its Date form; ResetRecord uses it as the new
// game's date when tags are reset.
std::string SystemClock::Today() { return base::LocalTimeText(base::TimeText::Date); }

namespace {

// How long the session's ordinary tips stay on screen; game-over tips use 5000 ms instead.
constexpr int kTipMs = 3000;

// Writes milliseconds as seconds with trailing zeros dropped. Adding 1000 before taking the three
// digits keeps the leading zeros, so 2050 gives "2" and the fraction "050", which becomes "2.05".
// 1500 gives "1.5", and 3000 gives just "3".
std::string SecondsText(int ms) {
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
        while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
        text += "." + fraction;
    }
    return text;
}

}  // namespace

// ---------------------------------------------------------------- construction

GameSession::GameSession(Screen& screen, EngineHooks* engine, OpeningClassifier* classifier, Clock* clock,
                         Scheduler* scheduler)
    : screen_(screen), engine_(engine), classifier_(classifier), clock_(clock), scheduler_(scheduler) {
    // Without a given clock the session makes its own SystemClock, and ownClock_ keeps it alive as
    // long as the session.
    if (!clock_) {
        ownClock_ = std::make_unique<SystemClock>();
        clock_ = ownClock_.get();
    }
    // The record starts with all tags reset and default RecordDefaults, so no player name or date
    // is filled in yet.
    ResetRecordFields(record_, true, RecordDefaults{});
}

// Stops the repeating game tick so the scheduler can no longer call GameTick on a destroyed
// session.
GameSession::~GameSession() { StopGameTick(); }

// Turn timing works on the low 32 bits of NowMs. GameTick truncates its tick the same way, so
// their differences agree.
int32_t GameSession::NowTick() { return static_cast<int32_t>(clock_->NowMs()); }

void GameSession::StopSearchIfRunning() {
    // Stops the search only if an engine is attached and is actually searching.
    if (engine_ && engine_->Searching()) engine_->StopSearch();
}

void GameSession::CancelSearchStart() {
    if (engine_) engine_->CancelSearchStart();
}

bool GameSession::EngineAloneToMove() const {
    // True when some engine plays the side to move and no engine plays the other side. Undo and
    // Redo use it to step past an engine's reply.
    const Side toMove = SideToMove(record_.board);
    return sides.AnyPlays(toMove) && !sides.AnyPlays(Opponent(toMove));
}

void GameSession::RefreshBook() {
    if (hooks_.refreshBook) hooks_.refreshBook();
}

std::string GameSession::PlayerNameOrUser() const {
    // A missing hook and an empty name both fall back to the operating system's user name.
    std::string name = hooks_.playerName ? hooks_.playerName() : std::string();
    if (!name.empty()) return name;
    return base::OsUserName();
}

// ---------------------------------------------------------------- record

void GameSession::ResetRecord(bool resetTags, bool quiet) {
    // Any pending move animation is finished and any search stopped or pending search start
    // dropped before the reset. Otherwise their follow-ups or an engine move would act on the new,
    // empty game. With quiet set, the engine gets no new-game commands.
    FinishShowingMove();
    StopSearchIfRunning();
    CancelSearchStart();
    if (!quiet && engine_) engine_->SendNewGameCommands();
    RecordDefaults defaults;
    if (resetTags) {
        defaults.playerName = PlayerNameOrUser();
        defaults.today = clock_->Today();
    }
    // A side played by the main engine takes the main engine's level, and one played by the second
    // engine takes the secondary level. A human side, or any side when no engine is attached, gets
    // -1.
    auto levelOf = [&](Side side) {
        if (!engine_) return -1;
        if (sides.MainPlays(side)) return engine_->MainLevel();
        if (sides.SecondPlays(side)) return engine_->SecondaryLevel();
        return -1;
    };
    defaults.redLevel = levelOf(Side::Red);
    defaults.blackLevel = levelOf(Side::Black);
    ResetRecordFields(record_, resetTags, defaults);
    lastRuling_.clear();
    screen_.RefreshWindowTitle();
}

void GameSession::NewGameFromFen(std::string_view fen) {
    // The file path is cleared first, so the new game is not tied to the previous file. The start
    // FEN is set only after the reset.
    record_.filePath.clear();
    ResetRecord(true, false);
    SetStartFen(record_, fen);
    RefreshBook();
}

void GameSession::NewGameMenu(int item) {
    // Refused with a tip while the engine is busy. An unknown menu item does nothing.
    if (EngineBusy()) {
        screen_.Tip(kEngineBusyText, kTipMs, kTipBlue);
        return;
    }
    const NewGameItem* entry = FindNewGameItem(item);
    if (!entry) return;
    // The hook lets the host carry out its own mode entry. Without it, only the field is set.
    if (hooks_.selectPlayMode) hooks_.selectPlayMode(PlayMode::RecordEditing);
    else playMode = PlayMode::RecordEditing;
    NewGameFromFen(entry->fen);
    screen_.Repaint(0);
    // The preset moves are applied without announcement and not as engine moves, so they are not
    // animated and their rulings are settled at once. One snapshot after all of them makes the
    // whole opening a single undo step, and the fresh game is not counted as modified.
    for (Move move : ParseMoveList(entry->moves)) ApplyMove(move, false, false);
    PushSnapshot();
    recordModified = false;
}

void GameSession::PushSnapshot() { undo_.Push(record_); }

void GameSession::SetPlyComment(std::string_view text, int ply) {
    // A ply outside 0..lineEndIndex falls back to the ply under the cursor. The record is marked
    // modified and snapshotted only when the text really changes.
    if (ply < 0 || ply > record_.lineEndIndex) ply = record_.cursor;
    if (record_.plies[ply].comment != text) {
        record_.plies.Edit(ply).comment = std::string(text);
        recordModified = true;
        PushSnapshot();
    }
    screen_.RepaintTitlePanel();
}

void GameSession::MirrorCommand() {
    // Mirroring is refused while the engine is busy. Against the computer, the resume position is
    // renewed to the mirrored board.
    if (EngineBusy()) {
        screen_.Tip(kEngineBusyText, kTipMs, kTipBlue);
        return;
    }
    MirrorRecord(record_);
    if (playMode == PlayMode::HumanVsComputer) RenewResumePosition();
    screen_.Repaint(0);
    screen_.RepaintMoveList();
    PushSnapshot();
}

void GameSession::SetNotationFormat(int notation) {
    // Only formats 0, 1 and 2 are accepted; any other value leaves the record unchanged.
    if (notation < 0 || notation > 2) return;
    record_.notationFormat = static_cast<int16_t>(notation);
    screen_.Repaint(0);
    screen_.RepaintMoveList();
}

// ---------------------------------------------------------------- moves

void GameSession::RenewResumePosition() {
    if (!hooks_.renewResumePosition) return;
    // The resume position is the board's FEN followed by " - - 0 " and the current round counter.
    // Nothing is done without the hook.
    hooks_.renewResumePosition(CchessBoard2Fen(record_.board) + " - - 0 " + std::to_string(record_.roundCounter));
}

void GameSession::MoveCue(uint32_t status, bool byEngine) {
    // The cue depends on two things: whether the move captured, and whether an engine or a human
    // made it.
    if (status & kStatusCapture) screen_.PlayCue(byEngine ? "机吃" : "人吃", false);
    else screen_.PlayCue(byEngine ? "机走" : "人走", false);
}

bool GameSession::ApplyMove(Move move, bool announce, bool byEngine) {
    GameRecord& r = record_;
    // A previous move still being animated is finished first, so its follow-up runs against the
    // record it belongs to.
    FinishShowingMove();
    lastStatus_ = 0;
    StopSearchIfRunning();
    // The turn's timing restarts with the move; a refused move leaves the clocks alone.
    const int32_t now = NowTick();

    // The move-number limit, the board's room for held moves and the current line's room.
    if (r.roundCounter >= kMaxRound || r.board.moveCount > kMaxBoardMoves || r.cursor >= kMaxLinePly) {
        if (announce) screen_.MessageBox("超过最大回合数限制！", Buttons::Ok, Icon::Warning, Answer::Ok);
        return false;
    }

    // The notation texts are built before the board changes, because they describe the move from
    // the position it is made in.
    const PlyTexts texts = NewPlyTexts(move, r.board);
    const Side mover = SideToMove(r.board);
    r.matedKing = 0;
    r.checkedKing = 0;
    uint32_t status = 0;
    // A zero result means the move was refused, and the board is left as it was. The refusal's
    // status is still kept in lastStatus_. With announce set, a refusal for leaving the king in
    // check marks the mover's king.
    if (CchessTryMove(r.board, status, move) == 0) {
        lastStatus_ = status;
        if (announce && (status & kStatusRefusedCheck)) {
            r.checkedKing = KingSquare(r.board, mover);
            screen_.PlayCue("禁止", false);
            screen_.Tip("有将军！", kTipMs, kTipBlue);
            screen_.Repaint(1);
        }
        return false;
    }
    lastStatus_ = status;
    r.turnStartTick = now;
    // The trial move is taken back so the board holds the position before the move while the ply
    // is added. It is made again after the cursor moves.
    CchessUndoMove(r.board);
    // A move made before the line's end starts a new branch, so the move list and title panel are
    // redrawn.
    if (r.cursor < r.lineEndIndex) {
        StopSearchIfRunning();
        screen_.RepaintMoveList();
        screen_.RepaintTitlePanel();
    }

    // AddPly returns the new ply's index. Zero means the record had no room for another variation
    // block, and the move is refused.
    const int index = AddPly(r, move);
    if (index == 0) {  // no room for another variation block
        if (announce) screen_.MessageBox("超过最大回合数限制！", Buttons::Ok, Icon::Warning, Answer::Ok);
        return false;
    }
    r.clockRunning = true;
    {
        // The round number written into the ply's FEN is one lower when Red made the move.
        const std::string fen = PlyFen(r.board, mover == Side::Red ? r.roundCounter - 1 : r.roundCounter);
        const int16_t capture = (status & kStatusCapture) ? 1 : 0;
        // A move that follows the line mostly finds its ply as it would write it: an entry is
        // written only when something in it changes.
        const PlyRecord& held = r.plies[index];
        if (held.move != move || held.sideToMove != mover || held.capture != capture || held.chinese != texts.chinese ||
            held.wxf != texts.wxf || held.iccs != texts.iccs || held.fen != fen) {
            PlyRecord& ply = r.plies.Edit(index);
            ply.chinese = texts.chinese;
            ply.wxf = texts.wxf;
            ply.iccs = texts.iccs;
            ply.move = move;
            ply.sideToMove = mover;
            ply.fen = fen;
            ply.capture = capture;
        }
    }
    CchessSetIrrev(r.board);

    // The forward step onto the new ply, without cues. The move was tried above and its rulings
    // are known: it is only made again (the board ends exactly as after CchessTryMove).
    r.cursor = index;
    CchessReplayMove(r.board, move);
    // The round follows from the cursor. For example, cursor 5 with startRound 1 gives round 3.
    r.roundCounter = static_cast<int16_t>(r.cursor / 2 + r.startRound);
    // Announced and engine moves are animated, and their rulings follow in AfterMoveMade once the
    // animation ends. So a true return does not mean the rulings are set yet. Silent moves settle
    // them before returning.
    if (announce || byEngine) {
        r.selectedSquare = 0;
        r.lastFrom = MoveSource(move);
        r.lastTo = MoveTarget(move);
        // The rest of the move (book statistics, announcements, rulings) follows once the piece
        // has arrived and the move has been spoken.
        ShowMove(move, false, SpokenForm(texts.chinese),
                 [this, status, announce, byEngine] { AfterMoveMade(status, announce, byEngine); });
    } else {
        AfterMoveMade(status, announce, byEngine);
    }
    return true;
}

void GameSession::AfterMoveMade(uint32_t status, bool announce, bool byEngine) {
    GameRecord& r = record_;
    // Settles what the move led to: book refresh, panel updates, opening name and game rulings.
    // Mate is tested before check, so a mating move never gets the check cue.
    RefreshBook();

    if (announce || byEngine) {
        screen_.RepaintMoveList();
        screen_.RepaintTitlePanel();
        ClassifyOpeningAuto();
        if (playMode == PlayMode::HumanVsComputer) RenewResumePosition();
    }

    const Side toMove = SideToMove(r.board);
    bool repaintTitle = false;
    if (status & kStatusMate) {
        // Mate marks the king of the side now to move, which has lost. The cue depends on whether
        // the main engine played the winning side.
        r.matedKing = KingSquare(r.board, toMove);
        const Side winner = Opponent(toMove);
        const GameResult result = WinFor(winner);
        r.Result = result;
        lastRuling_ = result == GameResult::RedWins ? "红胜" : "黑胜";
        // Without announce, the result and ruling are stored silently; only announced moves end
        // the game through GameOver.
        if (announce) GameOver(sides.MainPlays(winner) ? "输棋" : "胜利", lastRuling_);
        repaintTitle = true;
    } else {
        if (announce) {
            if (status & kStatusCheck) {
                r.checkedKing = KingSquare(r.board, toMove);
                screen_.PlayCue(byEngine ? "机将" : "人将", false);
                screen_.Tip("将军！", kTipMs, kTipBlue);
                screen_.Repaint(1);
            } else {
                MoveCue(status, byEngine);
            }
        }
        if (status & kStatusNaturalDraw) {
            r.Result = GameResult::Draw;
            lastRuling_ = "自然作和";
            if (announce) GameOver("和棋", lastRuling_);
            repaintTitle = true;
        } else if (status & kStatusRepetition) {
            const GameResult result = RepetitionResult(status, toMove);
            r.Result = result;
            lastRuling_ = RepetitionText(result);
            if (announce) {
                std::string_view cue = "和棋";
                if (result != GameResult::Draw)
                    cue = sides.MainPlays(result == GameResult::RedWins ? Side::Red : Side::Black) ? "输棋" : "胜利";
                GameOver(cue, lastRuling_);
            }
        }
    }
    if (repaintTitle && (announce || byEngine)) screen_.RepaintTitlePanel();
}

bool GameSession::PlayBoardMove(Move move) {
    if (!ApplyMove(move, true, false)) return false;
    recordModified = true;
    // The snapshot waits until the move is shown, so it already holds the result and ruling that
    // AfterMoveMade sets.
    AfterMoveShown([this] { PushSnapshot(); });
    return true;
}

// ---------------------------------------------------------------- a move on its way to the screen

void GameSession::ShowMove(Move move, bool backward, std::string_view spoken, std::function<void()> later) {
    // Each show gets a new id. A completion callback that arrives for an earlier, already finished
    // show is then ignored by MoveShown.
    FinishShowingMove();
    const int id = ++lastShowId_;
    showing_ = id;
    showingLater_ = std::move(later);
    screen_.AnimateMoveThen(move, backward, spoken, [this, id] { MoveShown(id); });
}

void GameSession::MoveShown(int id) {
    if (id != showing_) return;  // ended already (FinishShowingMove)
    // The exchange clears showingLater_ before the call, so a re-entrant MoveShown cannot run the
    // same follow-up twice.
    if (auto later = std::exchange(showingLater_, nullptr)) later();
    // Whatever waited for the move runs in turn; it may queue more.
    while (!afterShown_.empty()) {
        auto next = std::move(afterShown_.front());
        afterShown_.erase(afterShown_.begin());
        next();
    }
    // showing_ is cleared only if nothing started a new show in the meantime.
    if (showing_ == id) showing_ = 0;
}

void GameSession::AfterMoveShown(std::function<void()> then) {
    // An empty function is ignored. With no move showing, the action runs at once.
    if (!then) return;
    if (showing_ == 0) then();
    else afterShown_.push_back(std::move(then));
}

void GameSession::FinishShowingMove() {
    if (showing_ == 0) return;
    const int id = showing_;
    // After FinishAnimation the screen may already have called MoveShown. The id check makes the
    // follow-ups run exactly once, so they have all run before the caller goes on.
    screen_.FinishAnimation();
    if (showing_ == id) MoveShown(id);  // a screen that cannot cut it short: the rest runs now
}

void GameSession::GameOver(std::string_view cue, std::string_view text) {
    // Ending a game stops the game clock, clears the side flags so no engine plays on, and clears
    // the engine's busy count.
    record_.clockRunning = false;
    std::string ruling(text);  // text may view lastRuling_ itself
    screen_.Tip(ruling + "！", 5000, kTipBlue);
    lastRuling_ = std::move(ruling);
    screen_.PlayCue(cue, false);
    sides.Clear();
    if (engine_) engine_->ClearBusyCount();
    if (record_.matedKing != 0) screen_.Repaint(1);
}

void GameSession::NoLegalMove() {
    // The side to move, which has no legal move, loses the game.
    const Side toMove = SideToMove(record_.board);
    record_.Result = WinFor(Opponent(toMove));
    screen_.RepaintTitlePanel();
    GameOver("胜利", toMove == Side::Red ? "红方认输" : "黑方认输");
}

void GameSession::ResignButton() {
    // Asks with No as the default. After a resignation the human's side loses, and the optional
    // post-game timer starts.
    if (screen_.MessageBox("是否真的要认输？", Buttons::YesNo, Icon::Warning, Answer::No) != Answer::Yes) return;
    record_.Result = WinFor(Opponent(humanSide));
    screen_.RepaintTitlePanel();
    GameOver("失败", humanSide == Side::Red ? "红方认输" : "黑方认输");
    if (hooks_.startPostGameTimer) hooks_.startPostGameTimer();
}

void GameSession::OfferButton() {
    // The button is disabled with the caption that matches the pending offer. With no draw or
    // resign offer pending, only that happens.
    screen_.SetOfferButton(false, pendingOffer == EngineOffer::Resign ? "胜利" : "和局");
    if (pendingOffer == EngineOffer::Draw) {
        record_.Result = GameResult::Draw;
        GameOver("和棋", humanSide == Side::Red ? "红方接受提和" : "黑方接受提和。");
    } else if (pendingOffer == EngineOffer::Resign) {
        // The engine, playing the other colour, resigns.
        record_.Result = WinFor(humanSide);
        GameOver("胜利", humanSide == Side::Black ? "红方认输" : "黑方认输");
    }
}

void GameSession::SetPendingOffer(EngineOffer offer) {
    // Only draw and resign offers enable the button; any other value is just stored.
    pendingOffer = offer;
    if (offer == EngineOffer::Draw) screen_.SetOfferButton(true, "和局");
    else if (offer == EngineOffer::Resign) screen_.SetOfferButton(true, "胜利");
}

void GameSession::ClassifyOpeningAuto() {
    GameRecord& r = record_;
    // Classifies only with a classifier, automatic classification on, a standard start and a line
    // of at most 20 plies. The WXF texts of plies 1 to the line's end are joined.
    if (!classifier_ || !r.autoEcco || !r.standardStart || r.lineEndIndex > 20) return;
    std::string moves;
    for (int i = 1; i <= r.lineEndIndex; ++i) moves += r.plies[i].wxf.view();
    const uint32_t index = classifier_->EccoIndex(moves);
    std::string code;
    // The index packs up to three code characters, lowest byte first, and a zero byte ends them.
    // For example, 0x303141 gives "A10".
    for (int b = 0; b < 3; ++b) {
        char c = static_cast<char>((index >> (8 * b)) & 0xFF);
        if (c == 0) break;
        code += c;
    }
    r.ECCO = code;
    r.Opening = classifier_->EccoOpening(index);
    r.Variation = classifier_->EccoVariation(index);
    screen_.RepaintTitlePanel();
    screen_.StatusText("开局名称：" + (hooks_.openingTitle ? hooks_.openingTitle(r) : OpeningTitle(r)));
}

// ---------------------------------------------------------------- navigation

bool GameSession::GoToPly(int index) {
    FinishShowingMove();
    GameRecord& r = record_;
    // An index outside 0..lineEndIndex is refused with a tip. Jumps are not animated, and only a
    // pending search start is cancelled.
    if (index < 0 || index > r.lineEndIndex) {
        screen_.Tip("棋谱错误", kTipMs, kTipBlue);
        return false;
    }
    CancelSearchStart();
    r.matedKing = 0;
    r.checkedKing = 0;
    r.cursor = index;
    LoadPlyPosition(r, index);
    RefreshBook();
    screen_.Repaint(1);
    return true;
}

bool GameSession::StepBack() {
    FinishShowingMove();
    GameRecord& r = record_;
    // At the first ply there is nothing to undo, and a tip is shown.
    if (r.cursor <= 0) {
        screen_.Tip("棋谱已经到最前面了", kTipMs, kTipBlue);
        return false;
    }
    CancelSearchStart();
    r.matedKing = 0;
    r.checkedKing = 0;
    const Move undone = r.plies[r.cursor].move;
    --r.cursor;
    LoadPlyPosition(r, r.cursor);
    if (!quietNavigation) {
        r.selectedSquare = 0;
        // The last-move marks are swapped because the animation plays the move backwards. With
        // quietNavigation set, there is no animation and no book refresh.
        r.lastFrom = MoveTarget(undone);
        r.lastTo = MoveSource(undone);
        ShowMove(undone, true, {}, [this] {
            RefreshBook();
            screen_.Repaint(1);
        });
    } else {
        screen_.Repaint(1);
    }
    return true;
}

bool GameSession::StepForward(bool cues) {
    FinishShowingMove();
    GameRecord& r = record_;
    // At the line's end, autoplay is switched off if it was running.
    if (r.cursor >= r.lineEndIndex) {
        if (autoplay) {
            autoplay = false;
            screen_.Tip("棋谱已经到最后，自动关闭播放棋谱", kTipMs, kTipBlue);
        } else {
            screen_.Tip("棋谱已经到最后了", kTipMs, kTipBlue);
        }
        return false;
    }
    CancelSearchStart();
    ++r.cursor;
    const PlyRecord& ply = r.plies[r.cursor];
    uint32_t status = 0;
    // The move comes from the record and is replayed. The status is kept only for the step's cues.
    CchessTryMove(r.board, status, ply.move);
    r.roundCounter = static_cast<int16_t>(r.cursor / 2 + r.startRound);
    if (!quietNavigation) {
        RefreshBook();
        r.selectedSquare = 0;
        r.lastFrom = MoveSource(ply.move);
        r.lastTo = MoveTarget(ply.move);
        // The cues of the step follow the animation.
        ShowMove(ply.move, false, SpokenForm(ply.chinese), [this, status, cues] { StepCues(status, cues); });
    } else {
        StepCues(status, cues);
    }
    return true;
}

void GameSession::StepCues(uint32_t status, bool cues) {
    GameRecord& r = record_;
    if (cues) {
        const Side toMove = SideToMove(r.board);
        // Cues play only when asked for. The engine or human form of the cue depends on whether
        // the main engine plays the side now to move.
        const bool byEngine = sides.MainPlays(toMove);
        if (status & kStatusMate) {
            r.matedKing = KingSquare(r.board, toMove);
            screen_.PlayCue("胜利", false);
            screen_.Repaint(1);
        } else if (status & kStatusCheck) {
            screen_.PlayCue(byEngine ? "机将" : "人将", false);
        } else {
            MoveCue(status, byEngine);
        }
    }
}

const VariationMenu& GameSession::SetVariationMenu(int index) {
    // The built menu is kept because ChooseVariation reads its tag and ticked item later.
    variationMenu_ = BuildVariationMenu(record_, index);
    return variationMenu_;
}

void GameSession::ChooseVariation(int number) {
    const int tag = variationMenu_.tag;
    // The tag must be a ply of the line, and the cursor is moved onto it first. Choosing the
    // ticked variation, which is already on the line, does nothing.
    if (tag < 1 || tag > record_.lineEndIndex) return;
    if (tag != record_.cursor && !GoToPly(tag)) return;
    bool ticked = false;
    for (const VariationMenuItem& item : variationMenu_.items)
        if (item.number == number && item.checked) ticked = true;
    if (ticked) return;
    // The cursor steps back onto the parent ply without animation while the variations at the tag
    // are exchanged. It then steps forward onto the chosen ply without cues, and the menu is
    // rebuilt.
    quietNavigation = true;
    StepBack();
    交换变着(record_, tag, number, false);
    quietNavigation = false;
    StepForward(false);
    screen_.Repaint(1);
    SetVariationMenu(tag);
}

void GameSession::ToggleAutoplay() {
    autoplay = !autoplay;
    if (!autoplay) {
        screen_.Tip("关闭自动播放棋谱", kTipMs, kTipBlue);
        return;
    }
    // Restarting the step time makes the first autoplay step wait a full interval.
    lastAutoplayStep_ = clock_->NowMs();
    screen_.Tip("启动自动播放棋谱，播放间隔时间：" + SecondsText(autoplayInterval) + "秒", kTipMs, kTipBlue);
}

void GameSession::SetAutoplayIntervalItem(int item) {
    // Only items 0 to 7 are accepted.
    if (item < 0 || item > 7) return;
    autoplayInterval = AutoplayIntervalOfItem(item);
}

void GameSession::DeleteCommand() {
    GameRecord& r = record_;
    // Confirmation is asked only when plies follow the cursor.
    if (r.cursor < r.lineEndIndex) {
        Answer answer =
            screen_.MessageBox("必须清除以后所有的着法。\n是否继续？", Buttons::YesNo, Icon::Question, Answer::Yes);
        if (answer != Answer::Yes) return;
    }
    if (engine_ && engine_->MainLoaded() && engine_->Busy()) engine_->StopSearch();
    // StepBack moves the cursor back one ply before CutLine. At ply 0 StepBack refuses with a tip,
    // and CutLine still runs.
    StepBack();
    CutLine(r);
    screen_.RepaintMoveList();
    screen_.RepaintTitlePanel();
    ClassifyOpeningAuto();
    screen_.Repaint(1);
    PushSnapshot();
}

void GameSession::Undo() {
    FinishShowingMove();
    // Undo is refused while the engine is busy, in ranked modes and when no snapshot is left.
    if (EngineBusy()) {
        screen_.Tip(kEngineBusyText, kTipMs, kTipBlue);
        return;
    }
    if (IsRankedMode(playMode)) {
        screen_.Tip("抱歉，现在你不能使用恢复功能", kTipMs, kTipBlue);
        return;
    }
    if (!undo_.CanUndo()) {
        screen_.Tip("没有可以恢复的内容了", kTipMs, kTipBlue);
        return;
    }
    // A search start still pending would otherwise ask the engine about the restored position,
    // where the player may be to move.
    CancelSearchStart();
    record_ = undo_.Undo();
    // Against an engine one undo takes back the player's move together with the engine's reply:
    // the player is to move again and can try another move. Every step restores a whole
    // snapshot, so redo brings back exactly what was there.
    while (EngineAloneToMove() && undo_.CanUndo()) record_ = undo_.Undo();
    screen_.ClearTip();
    screen_.Repaint(0);
    screen_.RepaintMoveList();
}

void GameSession::Redo() {
    FinishShowingMove();
    if (EngineBusy()) {
        screen_.Tip(kEngineBusyText, kTipMs, kTipBlue);
        return;
    }
    if (IsRankedMode(playMode)) {
        screen_.Tip("抱歉，现在你不能使用重做功能", kTipMs, kTipBlue);
        return;
    }
    if (!undo_.CanRedo()) {
        screen_.Tip("没有可以重做的内容了", kTipMs, kTipBlue);
        return;
    }
    CancelSearchStart();
    record_ = undo_.Redo();
    // The pair undo took back comes back together: the player's move and the engine's reply.
    while (EngineAloneToMove() && undo_.CanRedo()) record_ = undo_.Redo();
    screen_.ClearTip();
    screen_.Repaint(0);
    screen_.RepaintMoveList();
}

// ---------------------------------------------------------------- game tick

void GameSession::GameTick() {
    const int64_t now = clock_->NowMs();
    // Autoplay steps only while no move is being shown, and only once more than the interval has
    // passed since the last step.
    if (autoplay && !moveShowing() && now - lastAutoplayStep_ > autoplayInterval) {
        lastAutoplayStep_ = now;
        if (StepForward(true)) screen_.Repaint(1);
    }
    GameRecord& r = record_;
    if (r.clockRunning) {
        const int32_t tick = static_cast<int32_t>(now);
        // Thinking time goes to the side to move, except during record editing without
        // clockWhileEditing. turnStartTick moves on either way, so paused time is never counted
        // later.
        if (!(playMode == PlayMode::RecordEditing && !clockWhileEditing))
            r.thinkingTime[static_cast<size_t>(SideCode(SideToMove(r.board)))] += tick - r.turnStartTick;
        r.turnStartTick = tick;
        // The engine gets its clock step only while the game clock runs.
        if (engine_) engine_->ClockTick();
    }
}

void GameSession::StartGameTick() {
    // Needs a scheduler. The stored timer id prevents a second repeating 100 ms tick.
    if (!scheduler_ || gameTickTimer_ != 0) return;
    gameTickTimer_ = scheduler_->Start(100, true, [this] { GameTick(); });
}

void GameSession::StopGameTick() {
    if (!scheduler_ || gameTickTimer_ == 0) return;
    scheduler_->Stop(gameTickTimer_);
    gameTickTimer_ = 0;
}

// ---------------------------------------------------------------- move list panel

std::string GameSession::MoveListMouseMove(int x, int y, int panelHeight, int scroll) {
    if (!IsFreeMode(playMode)) return {};  // the panel reacts only in record editing, collection and debugging
    // Returns the hover tip: a ply's comment or a button's tip. The panel is redrawn only when the
    // hovered item changes.
    const int item = MoveListHitTest(x, y, panelHeight, scroll, record_.lineEndIndex);
    if (item != listHover_) {
        listHover_ = item;
        screen_.RepaintMoveList();
    }
    if (IsPlyItem(item)) return record_.plies[PlyOfItem(item)].comment;
    return std::string(MoveListButtonTip(item));
}

void GameSession::MoveListMouseDown(int x, int y, int panelHeight, int scroll) {
    if (!IsFreeMode(playMode)) return;
    listHover_ = MoveListHitTest(x, y, panelHeight, scroll, record_.lineEndIndex);
    // The pressed item is recorded so the release can check for a click.
    listPressedItem_ = listHover_;
    listPressed_ = true;
    screen_.RepaintMoveList();
}

bool GameSession::MoveListMouseUp(int x, int y, int panelHeight, int scroll, bool rightButton) {
    const bool wasPressed = listPressed_;
    listPressed_ = false;
    // A right-button release clears the press and returns true before the mode check. Every other
    // case returns false.
    if (rightButton) return true;
    if (!IsFreeMode(playMode)) return false;
    const int item = MoveListHitTest(x, y, panelHeight, scroll, record_.lineEndIndex);
    // The command runs only when the press and release land on the same item.
    if (wasPressed && item != kListNothing && item == listPressedItem_) MoveListCommand(item);
    screen_.RepaintMoveList();
    return false;
}

void GameSession::ShowPlyComment() {
    const std::string& comment = record_.plies[record_.cursor].comment;
    // An empty comment leaves the status line unchanged.
    if (!comment.empty()) screen_.StatusText(comment);
}

void GameSession::MoveListCommand(int item) {
    if (!IsFreeMode(playMode)) return;
    GameRecord& r = record_;
    switch (item) {
    case kListBack:
        StepBack();
        ShowPlyComment();
        break;
    case kListForward:
        StepForward(false);
        screen_.Repaint(1);
        ShowPlyComment();
        break;
    case kListFirst:
    case kListStartLine:
        // Both the first-ply button and the start-of-line button go to ply 0 and clear the mate
        // and last-move marks.
        r.matedKing = r.lastFrom = r.lastTo = 0;
        GoToPly(0);
        ShowPlyComment();
        break;
    case kListLast:
        GoToPly(r.lineEndIndex);
        ShowPlyComment();
        break;
    case kListAutoplay: ToggleAutoplay(); break;
    case kListDelete: DeleteCommand(); break;
    default:
        if (!IsPlyItem(item)) return;
        {
            const int index = PlyOfItem(item);
            if (index > r.lineEndIndex) return;
            // A ply with alternatives opens the variation menu instead of moving. Clicking the
            // current ply only shows its comment again.
            if (r.plies[index].nextAlternative != 0) {
                screen_.PopupVariationMenu(SetVariationMenu(index));
            } else if (index != r.cursor) {
                r.matedKing = r.checkedKing = r.selectedSquare = r.lastFrom = r.lastTo = 0;
                GoToPly(index);
            }
            ShowPlyComment();
        }
        break;
    }
}

}  // namespace desk
