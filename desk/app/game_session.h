#pragma once
// The game session: the one GameRecord of the run and every operation that changes it (moves,
// rulings, navigation, variations, editing, undo), with the play mode, the engine side flags,
// autoplay and the thinking clocks. It reaches screen, engines, classifier and time only through
// the interfaces of interfaces.h, so it runs the same under the Qt front end, the command line
// and tests.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/interfaces.h"
#include "core/navigation.h"
#include "core/record.h"
#include "core/undo.h"
#include "engine/analysis.h"
#include "engine/engine_sides.h"
#include "engine/play_mode.h"

namespace desk {

inline constexpr std::string_view kEngineBusyText = "引擎正在思考下棋中，请先停止它";

class GameSession {
public:
    // The screen must outlive the session; engine, classifier, clock and scheduler may be null
    // (defaults: no engine, no classification, the system clock, no game-tick timer).
    GameSession(Screen& screen, EngineHooks* engine = nullptr, OpeningClassifier* classifier = nullptr,
                Clock* clock = nullptr, Scheduler* scheduler = nullptr);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    SessionHooks& hooks() { return hooks_; }
    GameRecord& record() { return record_; }
    const GameRecord& record() const { return record_; }
    const UndoHistory& undoHistory() const { return undo_; }

    // ---- State owned here ----
    PlayMode playMode = PlayMode::None;            // None until the first choice
    EngineSides sides;                             // the four engine side flags (engine play uses these)
    Side humanSide = Side::Red;                    // HumanSide of the human-versus-computer game
    EngineOffer pendingOffer = EngineOffer::None;  // PendingOffer: a draw offered, or the engine resigned
    bool recordModified = false;                   // RecordModified
    bool quietNavigation = false;
    bool autoplay = false;
    int autoplayInterval = 2000;     // ms
    bool clockWhileEditing = false;  // the clocks run in record editing

    // ---- Game record (start, reset, editing) ----
    void ResetRecord(bool resetTags, bool quiet);
    void NewGameFromFen(std::string_view fen);
    // 新开局 item i (0, 2..4, 6..21).
    void NewGameMenu(int item);
    void PushSnapshot();
    // The comment of the ply at `ply` of the current line (-1: the cursor's ply; an index the
    // line no longer reaches falls back to the cursor's ply, so typed text is never dropped).
    void SetPlyComment(std::string_view text, int ply = -1);
    // 左右互换棋子.
    void MirrorCommand();
    // 记谱格式 item 0..2.
    void SetNotationFormat(int notation);

    // ---- Moves and rulings ----
    // Returns true when the move was made and recorded.
    bool ApplyMove(Move move, bool announce, bool byEngine);
    // A move the player made on the board: ApplyMove announced, then on success an undo
    // snapshot and RecordModified.
    bool PlayBoardMove(Move move);
    void GameOver(std::string_view cue, std::string_view text);
    // The side to move has no legal move when an engine move is asked for.
    void NoLegalMove();
    // 认输 and 和局 buttons.
    void ResignButton();
    void OfferButton();
    // An engine offers a draw or resigns: the 和局 button is enabled with its caption.
    void SetPendingOffer(EngineOffer offer);
    // Automatic opening classification.
    void ClassifyOpeningAuto();
    // MoveStatus of the last ApplyMove (0 when refused before trying) and the text of the last
    // ruling that ended a game ("" when none).
    uint32_t lastStatus() const { return lastStatus_; }
    const std::string& lastRuling() const { return lastRuling_; }

    // ---- A move on its way to the screen ----
    // True while a move (or a step through the record) is being animated or spoken. Its later
    // steps (book statistics, announcements, rulings) follow once it has finished, and so does
    // whatever is handed to AfterMoveShown meanwhile.
    bool moveShowing() const { return showing_ != 0; }
    // Runs `then` once the move being shown has finished, or at once when none is.
    void AfterMoveShown(std::function<void()> then);
    // Brings a running animation to its end now; its later steps run before this returns.
    void FinishShowingMove();

    // ---- Navigation ----
    bool GoToPly(int index);
    bool StepBack();
    bool StepForward(bool cues);
    // 设置变着菜单 for the ply at index, then a choice of item number k.
    const VariationMenu& SetVariationMenu(int index);
    void ChooseVariation(int number);
    const VariationMenu& variationMenu() const { return variationMenu_; }
    void ToggleAutoplay();
    // 播放棋谱间隔 item 0..7.
    void SetAutoplayIntervalItem(int item);
    // Removes the selected ply and everything after it.
    void DeleteCommand();
    // 恢复 and 重做 (toolbar commands 5 and 6).
    void Undo();
    void Redo();

    // ---- The game tick (every 100 ms): autoplay and thinking clocks ----
    void GameTick();
    void StartGameTick();
    void StopGameTick();

    // ---- Move list panel (mouse in panel coordinates) ----
    // Returns the tooltip for the item under the mouse ("" for none).
    std::string MoveListMouseMove(int x, int y, int panelHeight, int scroll);
    void MoveListMouseDown(int x, int y, int panelHeight, int scroll);
    // Returns true when the release was a right-button one (the main menu is to pop up).
    bool MoveListMouseUp(int x, int y, int panelHeight, int scroll, bool rightButton);
    // A panel command for an item (buttons, start line, plies) as the release runs it.
    void MoveListCommand(int item);
    int moveListHover() const { return listHover_; }
    bool moveListPressed() const { return listPressed_; }

private:
    int32_t NowTick();
    bool EngineBusy() const { return engine_ && engine_->Busy(); }
    void StopSearchIfRunning();
    void AfterMoveMade(uint32_t status, bool announce, bool byEngine);
    void StepCues(uint32_t status, bool cues);
    void ShowMove(Move move, bool backward, std::string_view spoken, std::function<void()> later);
    void MoveShown(int id);
    // A search start still pending is for a position that is about to change.
    void CancelSearchStart();
    // True when an engine plays the colour to move in the record and the player the other one.
    bool EngineAloneToMove() const;
    void RefreshBook();
    void RenewResumePosition();
    void MoveCue(uint32_t status, bool byEngine);
    void ShowPlyComment();
    std::string PlayerNameOrUser() const;

    Screen& screen_;
    EngineHooks* engine_;
    OpeningClassifier* classifier_;
    Clock* clock_;
    Scheduler* scheduler_;
    std::unique_ptr<Clock> ownClock_;
    SessionHooks hooks_;
    GameRecord record_;
    UndoHistory undo_;
    VariationMenu variationMenu_;
    uint32_t lastStatus_ = 0;
    std::string lastRuling_;
    int64_t lastAutoplayStep_ = 0;
    int gameTickTimer_ = 0;
    int listHover_ = 0;
    int listPressedItem_ = 0;
    bool listPressed_ = false;
    int showing_ = 0;  // the move being shown (0: none)
    int lastShowId_ = 0;
    std::function<void()> showingLater_;
    std::vector<std::function<void()>> afterShown_;
};

}  // namespace desk
