/*
 * Hosts an engine without a window, with a real clock, an in-memory timer map and a bare game.
 * NewGame sets the board and a ply list whose first entry is the start position. PlayMove applies
 * each move, records the position it was played from, and sets the result from mate, draw and
 * repetition status bits. RunUntil drives an EnginePlay: a turn check every 100 ms, then the
 * earliest due timer in timers_, which StartTimer and StopTimer fill and empty. The `play` pointer
 * is told when a game ends.
 */
#include "engine/console_host.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "core/apply_rulings.h"
#include "engine/text.h"

namespace desk {

ConsoleEngineHost::ConsoleEngineHost() { NewGame(std::string(kStandardStartFen)); }

bool ConsoleEngineHost::NewGame(const std::string& fen) {
    RulesBoard board{};
    CchessFen2Board(board, fen);
    // A zero in slot 16 or 32 of pieces means that king is missing; board_ then keeps its previous
    // position.
    if (board.pieces[16] == 0 || board.pieces[32] == 0) return false;
    board_ = board;
    // The first ply holds only the start FEN, with move 0.
    plies_ = {{0, true, fen}};
    const size_t tail = fen.find(" - - 0 ");
    // The round is read after " - - 0 " and held to 1..999, e.g. "... - - 0 12" starts at round
    // 12; otherwise it is 1.
    startRound_ = tail == std::string::npos ? 1 : static_cast<int>(std::clamp<int64_t>(LeadingNumber(fen.substr(tail + 7)), 1, 999));
    roundCounter_ = startRound_;
    result_ = 0;
    resultText_.clear();
    timers_.clear();
    return true;
}

bool ConsoleEngineHost::PlayMove(Move move) {
    // Once a result is set, every further move is refused.
    if (result_ != 0 || move == 0) return false;
    PlyInfo ply;
    ply.move = move;
    ply.fen = CchessBoard2Fen(board_) + " - - 0 " + std::to_string(board_.side == 0 ? roundCounter_ - 1 : roundCounter_);
    uint32_t status = 0;
    // An illegal move leaves neither the board nor the ply list changed.
    if (CchessTryMove(board_, status, move) == 0) return false;
    ply.capture = (status & kStatusCapture) != 0;
    if (ply.capture) CchessSetIrrev(board_);
    plies_.push_back(ply);
    // plies_ includes the start entry, so with a start round of 1, three moves give 3 / 2 + 1 = 2.
    roundCounter_ = static_cast<int>(plies_.size() - 1) / 2 + startRound_;
    const int sideNow = board_.side;
    if (status & kStatusMate) {
        // After mate, sideNow is the side left to move: side 1 gives result 1 ("红胜"), any other
        // gives 3.
        result_ = sideNow == 1 ? 1 : 3;
        resultText_ = sideNow == 1 ? "红胜" : "黑胜";
    } else if (status & kStatusNaturalDraw) {
        result_ = 2;
        resultText_ = "自然作和";
    } else if (status & kStatusRepetition) {
        result_ = RepetitionResult(status, sideNow);
        resultText_ = RepetitionText(result_);
    }
    if (result_ != 0 && play) play->OnGameOver();
    return true;
}

bool ConsoleEngineHost::ApplyEngineMove(Move move) {
    if (play) play->StopThinking();
    if (PlayMove(move)) return true;
    ++refusedMoves;
    return false;
}

void ConsoleEngineHost::GameOver(const std::string&, const std::string& text) {
    // Only the text is kept; the cue is ignored and result_ is left as it is.
    resultText_ = text;
    if (play) play->OnGameOver();
}

int64_t ConsoleEngineHost::TickMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void ConsoleEngineHost::SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TimeOfDay ConsoleEngineHost::Now() { return LocalTimeOfDay(); }

void ConsoleEngineHost::Notice(const std::string& text) {
    notices.push_back(text);
    if (onNotice) onNotice(text);
}

void ConsoleEngineHost::StartTimer(EngineTimer timer, int intervalMs) {
    // A timer already running keeps its due time; changing its interval needs StopTimer first.
    if (timers_.count(timer)) return;
    // In hurry mode the output poll runs every millisecond, and every other timer is due at once.
    if (hurry) intervalMs = timer == EngineTimer::OutputPoll ? 1 : 0;
    timers_[timer] = {TickMs() + intervalMs, intervalMs};
}

bool ConsoleEngineHost::RunUntil(EnginePlay& enginePlay, const std::function<bool()>& done, int64_t limitMs) {
    const int64_t deadline = TickMs() + limitMs;
    int64_t nextTurnCheck = TickMs();
    while (!done()) {
        const int64_t now = TickMs();
        if (now > deadline) return false;
        if (now >= nextTurnCheck) {  // the game tick
            enginePlay.EngineTurnCheck();
            nextTurnCheck = now + 100;
        }
        // The earliest due timer fires; otherwise wait a millisecond.
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
            if (next == timers_.end() || it->second.at < next->second.at) next = it;
        if (next != timers_.end() && next->second.at <= now) {
            const EngineTimer timer = next->first;
            // It is rescheduled before OnTimer, so a handler that stops it erases the new entry.
            // An interval of 0 is raised to 1 ms so a timer left running cannot fire on every
            // pass.
            next->second.at = now + std::max(next->second.interval, 1);
            enginePlay.OnTimer(timer);
            continue;
        }
        SleepMs(1);
    }
    return true;
}

}  // namespace desk
