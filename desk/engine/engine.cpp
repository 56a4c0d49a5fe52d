#include "engine/engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <random>
#include <thread>

#include "engine/text.h"

namespace desk {
namespace fs = std::filesystem;

namespace {

constexpr int kSearchStartDelayMs = 500;
constexpr int kPollIntervalMs = 10;
constexpr int kLoadPassMs = 10;
constexpr int kLoadBurstLines = 64;  // lines read back to back before the handshake pauses
constexpr int kMaxStaleLines = 10000;

const char* const kSentHeader = "------------------------------------【发送指令】-------------------------------";
const char* const kReceivedHeader = "------------------------------------【引擎反馈】-------------------------------";
constexpr size_t kLogCutAt = 15000;
constexpr size_t kLogKeep = 12000;

std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// "folder\file" (or "folder/file") -> "folder".
std::string FolderPart(const std::string& engineFile) {
    const size_t at = engineFile.find_last_of("\\/");
    return at == std::string::npos ? std::string() : engineFile.substr(0, at);
}

std::vector<fs::directory_entry> SortedEntries(const fs::path& folder) {
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    return entries;
}

bool IsFolder(const fs::directory_entry& e) {
    std::error_code ec;
    return e.is_directory(ec);
}

// A line by which an engine that does not speak UCCI refuses "ucci" ("Unknown command: ucci").
bool RefusesUcci(const std::string& line) {
    const std::string lower = AsciiLower(line);
    return lower.find("unknown") != std::string::npos && lower.find("ucci") != std::string::npos &&
           lower.find("ucciok") == std::string::npos;
}

}  // namespace

// ---------------------------------------------------------------- host defaults

double EngineHost::Random() {
    std::mt19937_64 generator(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
}

int EngineHost::LogicalProcessors() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

std::unique_ptr<EngineLink> EngineHost::OpenEngine(const fs::path& path) {
    auto pipe = std::make_unique<EnginePipe>();
    if (!pipe->Open(path.string())) return nullptr;
    return pipe;
}

// ---------------------------------------------------------------- finding engines

fs::path EnginePath(const fs::path& engineFolder, const std::string& engineFile) {
    std::string relative = engineFile;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return engineFolder / fs::path(relative);
}

bool EngineFileInsideFolder(const std::string& engineFile) {
    std::string relative = engineFile;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const fs::path path(relative);
    if (path.empty() || path.is_absolute()) return false;
    for (const auto& part : path)
        if (part == "..") return false;
    return true;
}

std::string FirstEngineFile(const fs::path& folder) {
    for (const auto& e : SortedEntries(folder)) {
        std::error_code ec;
        if (e.is_regular_file(ec) && GetAppType(e.path().string()) == kConsoleProgram)
            return e.path().filename().string();
    }
    return {};
}

std::string 查找引擎(const fs::path& folder, const std::string& remembered) {
    std::error_code ec;
    if (!remembered.empty() && fs::is_regular_file(EnginePath(folder, remembered), ec)) return remembered;
    for (const auto& e : SortedEntries(folder)) {
        if (!IsFolder(e)) continue;
        const std::string file = FirstEngineFile(e.path());
        if (!file.empty()) return e.path().filename().string() + "\\" + file;
    }
    return {};
}

void 加载引擎菜单(EngineMenus& menus, const fs::path& engineFolder, const std::string& remembered) {
    if (menus.main.size() != 1) return;
    menus.main[0].enabled = false;
    const std::string rememberedFolder = FolderPart(remembered);
    for (const auto& e : SortedEntries(engineFolder)) {
        if (!IsFolder(e)) continue;
        const std::string folder = e.path().filename().string();
        // The caption is shown in upper case; the folder keeps its real name, which is what a
        // case-sensitive file system needs when the item is chosen.
        menus.main.push_back(
            {AsciiUpper(folder), folder, true, !rememberedFolder.empty() && folder == rememberedFolder});
        menus.secondary.push_back({AsciiUpper(folder), folder, true, false});
    }
    menus.secondary[0].checked = true;
}

std::string LoadFailureText(const std::string& engineFile) {
    return "打开引擎文件出错：\n\n" + engineFile + "\n\n 可能不是中国象棋引擎文件！";
}

// ---------------------------------------------------------------- slots and dialogue

EnginePlay::EnginePlay(EngineHost& host, fs::path engineFolder) : host_(host), engineFolder_(std::move(engineFolder)) {}

EnginePlay::~EnginePlay() {
    for (auto& slot : slots_)
        if (slot.link) slot.link->Close();
}

void EnginePlay::Notice(const std::string& text) {
    if (!host_.StartScreenShown()) host_.Notice(text);
}

void EnginePlay::SendCommand(const std::string& line, int slot) {
    if (slot != 0 && slot != 1) return;
    EngineSlot& s = Slot(slot);
    if (s.link) s.link->WriteLine(line);
    AddLog(line, slot, true);
}

void EnginePlay::LogEngineLine(const std::string& line, int slot) { AddLog(line, slot, false); }

void EnginePlay::SetConsoleOpen(bool open) {
    if (open && !consoleOpen_) log_.clear();  // a newly opened console starts a fresh log
    consoleOpen_ = open;
}

void EnginePlay::AddLog(const std::string& line, int slot, bool sent) {
    if (!consoleOpen_) {
        log_.clear();
        return;
    }
    const bool wasEmpty = log_.empty();
    if (CharCount(log_) > kLogCutAt) log_ = LastChars(log_, kLogKeep);
    const char* header = sent ? kSentHeader : kReceivedHeader;
    if (wasEmpty) log_ = header;
    else if (sent != lastLogSent_) log_ += std::string("\n") + header;
    lastLogSent_ = sent;
    const TimeOfDay t = host_.Now();
    log_ += "\n" + Two(t.hour) + ":" + Two(t.minute) + ":" + Two(t.second) + "." + Two(t.centisecond) +
            (slot == 0 ? "主" : "副") + (sent ? "<<" : ">>") + line;
    host_.DialogueLogChanged(log_);
}

void EnginePlay::StopThinking() {
    if (thinkingSlot_ != 0) SendCommand(engine_cmd::kStop, thinkingSlot_ - 1);
}

void EnginePlay::ReleaseSlot(int slot) {
    EngineSlot& s = Slot(slot);
    if (s.link) s.link->Close();
    s.link.reset();
    s.engineFile.clear();
}

void EnginePlay::CloseEngine(int slot) {
    if (thinkingSlot_ != 0) StopThinking();
    if (slot == 0 && Slot(1).Loaded()) CloseEngine(1);
    EngineSlot& s = Slot(slot);
    if (!s.Loaded()) {
        ReleaseSlot(slot);
        return;
    }
    s.engineFile.clear();
    SendCommand(engine_cmd::kQuit, slot);
    // Wait for "bye", at most a second; the time is checked on every pass, so an engine that
    // keeps talking cannot hold the program here.
    const int64_t t0 = host_.TickMs();
    while (s.link) {
        if (auto line = s.link->ReadLine()) {
            LogEngineLine(*line, slot);
            if (*line == engine_cmd::kBye) break;
        } else {
            if (!s.link->Alive()) break;
            host_.SleepMs(kLoadPassMs);
        }
        if (host_.TickMs() - t0 > kByeWaitMs) break;
    }
    ReleaseSlot(slot);
}

bool EnginePlay::LoadEngine(const std::string& engineFile, int slot, bool verbose) {
    if (loading_ || (slot != 0 && slot != 1)) return false;
    loading_ = true;
    if (engineFile.empty()) {
        host_.RefreshWindowTitle();
        loading_ = false;
        return false;
    }
    if (thinkingSlot_ != 0) StopThinking();
    CloseEngine(slot);
    EngineSlot& s = Slot(slot);
    if (engineFile.find_first_of("\\/") != std::string::npos) s.displayName = FolderPart(engineFile);
    host_.PumpEvents();
    if (verbose) Notice("加载引擎【" + s.displayName + "】.....");
    s.engineFile = engineFile;

    const fs::path path = EnginePath(engineFolder_, engineFile);
    if (!EngineFileInsideFolder(engineFile) || GetAppType(path.string()) != kConsoleProgram) {
        s.engineFile.clear();
        host_.RefreshWindowTitle();
        if (verbose) host_.WarningBox(LoadFailureText(engineFile));
        loading_ = false;
        return false;
    }

    const int64_t t0 = host_.TickMs();
    s.link = host_.OpenEngine(path);
    // "ucci" goes first; "uci" follows when no "ucciok" came within a second, or at once when
    // the engine refuses "ucci". The first answer decides. An engine that speaks both dialects
    // (fairy-stockfish) takes the dialect of the last handshake line it reads, and one that
    // starts slowly reads "ucci" and "uci" back to back before it answers either: when
    // "ucciok" comes after "uci" was sent, "ucci" goes once more before anything else.
    SendCommand(engine_cmd::kUcci, slot);
    bool uciSent = false;
    s.optionLines.clear();
    s.name.clear();
    s.version.clear();
    s.copyright.clear();
    s.author.clear();
    s.user.clear();

    bool ok = false;
    EngineProtocol answered = EngineProtocol::UCI;
    int counter = 10;
    int burst = 0;
    while (s.link) {
        auto line = ReadHandshakeLine(s, burst);
        const int64_t elapsed = host_.TickMs() - t0;
        if (++counter > 10 && verbose) {
            Notice("加载引擎【" + s.displayName + "】....." + std::to_string(elapsed) + "毫秒");
            counter = 0;
        }
        if (line) {
            LogEngineLine(*line, slot);
            const std::string& l = *line;
            if (StartsWith(l, "id name ")) s.name = l.substr(8);
            else if (StartsWith(l, "id version ")) s.version = l.substr(11);
            else if (StartsWith(l, "id copyright ")) s.copyright = l.substr(13);
            else if (StartsWith(l, "id author ")) s.author = l.substr(10);
            else if (StartsWith(l, "id user ")) s.user = l.substr(8);
            else if (StartsWith(l, "option")) s.optionLines += l + "|";
            else if (l == engine_cmd::kUciOk || l == engine_cmd::kUcciOk) {
                answered = l == engine_cmd::kUcciOk ? EngineProtocol::UCCI : EngineProtocol::UCI;
                ok = true;
                if (answered == EngineProtocol::UCCI && uciSent) {
                    SendCommand(engine_cmd::kUcci, slot);
                    ReadRepeatedUcciAnswer(slot, t0);
                }
                Notice("成功加载引擎【" + s.displayName + "】....." + std::to_string(host_.TickMs() - t0) + "毫秒");
                break;
            }
        }
        if (!uciSent && line && RefusesUcci(*line)) {
            SendCommand(engine_cmd::kUci, slot);
            uciSent = true;
        }
        if (!uciSent && elapsed >= kUciFallbackMs) {
            SendCommand(engine_cmd::kUci, slot);
            uciSent = true;
        }
        // The silence limit counts only while nothing comes; an engine that has died, or one
        // that talks on and on without ever answering, is given up as well.
        const bool silent = !line && elapsed > kHandshakeSilenceMs;
        const bool gone = !s.link || (!line && !s.link->Alive());  // window events may have closed it
        if (silent || gone || elapsed > kHandshakeHardLimitMs) {
            if (verbose) Notice("加载【" + s.displayName + "】引擎.....失败");
            break;
        }
    }

    if (ok) {
        s.protocol = answered;
        Sides().secondRed = false;
        Sides().secondBlack = false;
        if (answered == EngineProtocol::UCCI) SendCommand(engine_cmd::kMillisec, slot);
    } else {
        SendCommand(engine_cmd::kQuit, slot);
        ReleaseSlot(slot);
        if (verbose) host_.WarningBox(LoadFailureText(engineFile));
    }
    host_.RefreshWindowTitle();
    host_.RepaintSideIcons();
    loading_ = false;
    return ok;
}

// One line of the handshake, if one is waiting. Lines already waiting are read without pausing
// (up to a burst), so an engine that prints a long banner before "ucciok" is not overtaken by
// the "uci" fallback on a busy machine, while one that never stops talking still lets the
// clock run. Window events are pumped either way.
std::optional<std::string> EnginePlay::ReadHandshakeLine(EngineSlot& s, int& burst) {
    auto line = s.link->ReadLine();
    if (!line || ++burst >= kLoadBurstLines) {
        host_.SleepMs(kLoadPassMs);
        burst = 0;
    }
    host_.PumpEvents();
    return line;
}

// After "ucci" went a second time: the engine's answer to "uci" and to the repeated "ucci"
// are read and logged up to the next "ucciok", so that they do not reach the first search.
// The identity and options read before the first "ucciok" stay. An engine that answers "ucci"
// only once is waited for until it has been silent for a second; one that dies, or talks on
// past the handshake's limit, ends the wait as well. The engine is in UCCI either way: the
// last handshake line it reads is "ucci".
void EnginePlay::ReadRepeatedUcciAnswer(int slot, int64_t t0) {
    EngineSlot& s = Slot(slot);
    int64_t lastLine = host_.TickMs();
    int burst = 0;
    while (s.link) {
        auto line = ReadHandshakeLine(s, burst);
        const int64_t now = host_.TickMs();
        if (line) {
            LogEngineLine(*line, slot);
            if (*line == engine_cmd::kUcciOk) return;
            lastLine = now;
        } else if (now - lastLine > kUciFallbackMs || !s.link->Alive()) {
            return;
        }
        if (now - t0 > kHandshakeHardLimitMs) return;
    }
}

void EnginePlay::SendNewGameCommands() {
    const EngineProtocol p0 = slots_[0].protocol;
    SendCommand(engine_cmd::NewGame(p0), 0);
    if (slots_[1].Loaded()) {
        const EngineProtocol p1 = slots_[1].protocol;
        SendCommand(engine_cmd::NewGame(p1), 1);
        SendCommand(engine_cmd::PonderOff(p0), 0);
        SendCommand(engine_cmd::PonderOff(p1), 1);
    } else {
        SendCommand(engine_cmd::PonderOff(p0), 0);
    }
}

void EnginePlay::SendHashAndThreads(int slot) {
    const EngineProtocol p = Slot(slot).protocol;
    SendCommand(engine_cmd::Hash(p, kHashMegabytes), slot);
    SendCommand(engine_cmd::Threads(p, host_.LogicalProcessors()), slot);
}

bool EnginePlay::EngineBusy() {
    return thinkingSlot_ != 0 || moveShowing_ || host_.TimerActive(EngineTimer::OutputPoll) ||
           host_.TimerActive(EngineTimer::EngineMove);
}

bool EnginePlay::ChooseMainEngine(EngineMenus& menus, int item) {
    if (EngineBusy()) {
        host_.Notice(kEngineBusyNotice);
        return false;
    }
    if (item <= 0 || item >= static_cast<int>(menus.main.size())) return false;
    const std::string folder = menus.main[static_cast<size_t>(item)].folder;
    LoadEngine(folder + "\\" + FirstEngineFile(engineFolder_ / fs::path(folder)), 0, true);
    rememberedMainEngine = slots_[0].engineFile;
    for (auto& m : menus.main) m.checked = false;
    menus.main[static_cast<size_t>(item)].checked = true;
    SendHashAndThreads(0);
    return true;
}

bool EnginePlay::ChooseSecondaryEngine(EngineMenus& menus, int item) {
    if (EngineBusy()) {
        host_.Notice(kEngineBusyNotice);
        return false;
    }
    if (item < 0 || item >= static_cast<int>(menus.secondary.size())) return false;
    bool loaded = false;
    if (item == 0) {
        CloseEngine(1);
    } else {
        const std::string folder = menus.secondary[static_cast<size_t>(item)].folder;
        loaded = LoadEngine(folder + "\\" + FirstEngineFile(engineFolder_ / fs::path(folder)), 1, true);
    }
    for (auto& m : menus.secondary) m.checked = false;
    menus.secondary[static_cast<size_t>(item != 0 && !loaded ? 0 : item)].checked = true;
    SendHashAndThreads(1);
    return true;
}

void EnginePlay::LoadStartupEngine() {
    if (slots_[0].Loaded()) return;
    rememberedMainEngine = 查找引擎(engineFolder_, rememberedMainEngine);
    LoadEngine(rememberedMainEngine, 0, true);
}

// ---------------------------------------------------------------- the search cycle

const std::array<const char*, 5> kDrawOfferTexts = {
    "我们和了吧，你赢不了我的！", "想赢我，不可能！和局吧！",       "我们还是和了吧，下盘见输赢！",
    "这盘肯定是和局，你同意不？", "看来我们都不会输，只能是和了！",
};
const std::array<const char*, 5> kResignTexts = {
    "这盘你要赢了，你真厉害，佩服佩服！！", "你下的真不错，这下我输定了！",
    "这盘我让着你先赢，下一盘你就要输哦！", "遇到了高手！这下我输定了！",
    "别得意！这盘你要赢了，下盘可说不准！",
};

bool EnginePlay::MoveUnderWay() {
    return loading_ || moveShowing_ || host_.TimerActive(EngineTimer::EngineMove) || host_.MoveShowing();
}

void EnginePlay::EngineTurnCheck() {
    if (!host_.ClockRunning()) return;
    if (thinkingSlot_ != 0) {
        host_.SetStatusLine("引擎思考时间：" + FormatClock(host_.TickMs() - searchStart_, true) +
                            " 允许思考时间:" + allowanceText_ + analysis_.SpeedText());
        return;
    }
    // Nothing starts while a move waits for its delay or is still being animated or spoken: the
    // position is asked for once that move is over.
    if (MoveUnderWay()) return;
    const Side side = SideToMove(host_.Board());
    int slot = -1;
    if (SlotPlays(0, side)) slot = 0;
    else if (SlotPlays(1, side)) slot = 1;
    if (slot < 0) return;
    searchStartSlot_ = slot;
    if (!host_.TimerActive(EngineTimer::SearchStart)) host_.StartTimer(EngineTimer::SearchStart, kSearchStartDelayMs);
}

void EnginePlay::OnTimer(EngineTimer timer) {
    switch (timer) {
    case EngineTimer::SearchStart:
        host_.StopTimer(EngineTimer::SearchStart);
        // Half a second has passed since the turn check: the position may have been taken back
        // or the colour handed to the player meanwhile, or a move may be being shown. Only the
        // engine that still plays the colour to move is asked, and never while another search
        // or engine move is under way; the next turn check asks again otherwise.
        if (!host_.ClockRunning() || thinkingSlot_ != 0 || MoveUnderWay()) break;
        if (!SlotPlays(searchStartSlot_, SideToMove(host_.Board()))) break;
        SearchRequest(searchStartSlot_);
        break;
    case EngineTimer::OutputPoll: PollTick(); break;
    case EngineTimer::EngineMove: PlayEngineMove(); break;
    }
}

void EnginePlay::ScheduleEngineMove() {
    const int64_t interval = engineMoveDelay - (host_.TickMs() - searchStart_);
    host_.StartTimer(EngineTimer::EngineMove, static_cast<int>(std::clamp<int64_t>(interval, 1, INT32_MAX)));
}

void EnginePlay::SearchRequest(int slot) {
    if (slot != 0 && slot != 1) return;
    EngineSlot& s = Slot(slot);
    if (!s.Loaded() || loading_) return;
    if (!s.link || !s.link->Alive()) {
        EngineGone(slot);
        return;
    }
    searchStart_ = host_.TickMs();
    thinkingSlot_ = slot + 1;
    analysis_.Clear();

    if (host_.BookOption()) {
        const BookProbe book = host_.ProbeBook();
        if (!book.statistics.empty() && !book.candidates.empty()) {
            const size_t n = std::min<size_t>(book.candidates.size(), 10);
            const size_t pick = std::min(n - 1, static_cast<size_t>(host_.Random() * static_cast<double>(n)));
            allowanceText_ = "开局库着法";
            bestmoveLine_.clear();
            chosenMove_ = book.candidates[pick];
            ScheduleEngineMove();
            return;
        }
    }

    const RulesBoard& board = host_.Board();
    const int notation = host_.Notation();
    analysis_.Start(board, notation);
    Move moves[kMaxLegalMoves];
    const int count = std::clamp(CchessGenMoves(analysis_.Board(), moves), 0, kMaxLegalMoves);
    const bool redToMove = SideToMove(analysis_.Board()) == Side::Red;

    if (count == 0) {
        host_.SetResult(redToMove ? GameResult::BlackWins : GameResult::RedWins);
        host_.RefreshTitleComment();
        host_.GameOver("胜利", redToMove ? "红方认输" : "黑方认输");
        thinkingSlot_ = 0;
        return;
    }

    const Square enemyKing = analysis_.Board().pieces[redToMove ? 32 : 16];
    for (int i = 0; i < count && enemyKing != 0; ++i) {
        if (MoveTarget(moves[i]) == enemyKing) {
            allowanceText_ = "必然着法";
            bestmoveLine_.clear();
            chosenMove_ = moves[i];
            ScheduleEngineMove();
            return;
        }
    }

    if (s.level <= 19) {
        const int r = static_cast<int>(std::floor(host_.Random() * (std::max(s.level, 0) + 5)));
        if (r == 1) {
            const int pick = std::min(count - 1, static_cast<int>(host_.Random() * count));
            allowanceText_ = "无思考瞎走一下";
            bestmoveLine_.clear();
            chosenMove_ = moves[pick];
            ScheduleEngineMove();
            return;
        }
    }

    // Whatever still waits in the pipe answers an earlier, stopped search (its "bestmove"
    // would otherwise be taken for this position's): it is logged and dropped.
    for (int i = 0; i < kMaxStaleLines; ++i) {
        auto stale = s.link->ReadLine();
        if (!stale) break;
        LogEngineLine(*stale, slot);
    }
    const std::string position = PositionText(host_.PliesToCursor(), board, host_.RoundCounter());
    SendCommand(engine_cmd::Position(s.protocol, position), slot);
    const Allowance allowance = ThinkingAllowance(s.level);
    if (!allowance.byDepth) {
        allowanceText_ = desk::AllowanceText(allowance.ms);
        SendCommand(engine_cmd::GoTime(s.protocol, allowance.ms), slot);
    } else {
        SendCommand(engine_cmd::GoDepth(s.protocol, allowance.depth), slot);
        allowanceText_ = "不限制时间";
    }
    chosenMove_ = 0;
    bestmoveLine_.clear();
    pollState_ = EnginePollState::Reading;
    host_.StartTimer(EngineTimer::OutputPoll, kPollIntervalMs);
}

void EnginePlay::PollTick() {
    if (thinkingSlot_ == 0) {
        host_.StopTimer(EngineTimer::OutputPoll);
        pollState_ = EnginePollState::Reading;
        return;
    }
    const int slot = thinkingSlot_ - 1;
    EngineSlot& s = Slot(slot);
    if (!s.link) {  // the engine was closed during its search
        host_.StopTimer(EngineTimer::OutputPoll);
        thinkingSlot_ = 0;
        pollState_ = EnginePollState::Reading;
        return;
    }
    auto line = s.link->ReadLine();
    if (!line) {
        // An engine that has gone away ends its search the way "nobestmove" does.
        const bool gone = !s.link->Alive();
        if (pollState_ == EnginePollState::Reading && !gone) return;
        if (pollState_ == EnginePollState::MoveGiven) ScheduleEngineMove();
        host_.StopTimer(EngineTimer::OutputPoll);
        thinkingSlot_ = 0;
        pollState_ = EnginePollState::Reading;
        if (gone) EngineGone(slot);
        return;
    }
    LogEngineLine(*line, slot);
    const std::string& l = *line;
    if (StartsWith(l, "bestmove ")) {
        chosenMove_ = ParseBestmove(l).move;
        bestmoveLine_ = l;
        pollState_ = EnginePollState::MoveGiven;
    } else if (StartsWith(l, "nobestmove") || l == "readyok") {
        pollState_ = EnginePollState::NoMove;
    } else if (StartsWith(l, "info string ")) {
        // engine chatter
    } else if (StartsWith(l, "info ")) {
        if (analysis_.AddInfoLine(l)) host_.AnalysisChanged();
    }
}

void EnginePlay::MoveNow() {
    // ThinkingSlot stays set, so the poll reads on to the "bestmove" the engine answers.
    if (thinkingSlot_ != 0 && pollState_ == EnginePollState::Reading && host_.TimerActive(EngineTimer::OutputPoll))
        StopThinking();
}

void EnginePlay::PlayEngineMove() {
    host_.StopTimer(EngineTimer::EngineMove);
    if (!host_.ApplyEngineMove(chosenMove_)) {
        EngineMoveDone(false);
        return;
    }
    // The move's last steps wait until it has been animated and spoken (with its announcements
    // and rulings); until then no new search starts.
    moveShowing_ = true;
    host_.WhenMoveShown([this] {
        moveShowing_ = false;
        EngineMoveDone(true);
    });
}

void EnginePlay::EngineMoveDone(bool made) {
    if (made) {
        host_.PushSnapshot();
        const int drawMode = std::clamp(static_cast<int>(host_.Random() * 5), 0, 4);
        const PlayMode mode = host_.CurrentPlayMode();
        if (mode == PlayMode::HumanVsComputer || mode == PlayMode::RecordEditing || mode == PlayMode::EngineDebugging) {
            const EngineOffer offer = OfferOf(bestmoveLine_);
            if (offer == EngineOffer::Draw) {
                Notice(kDrawOfferTexts[static_cast<size_t>(drawMode)]);
                host_.EnableOfferButton(EngineOffer::Draw, "和局");
                host_.SetStatusLine(kDrawOfferStatus);
            } else if (offer == EngineOffer::Resign) {
                Notice(kResignTexts[static_cast<size_t>(drawMode)]);
                host_.EnableOfferButton(EngineOffer::Resign, "胜利");
                host_.SetStatusLine(kResignStatus);
            }
        }
    }
    thinkingSlot_ = 0;
    if (host_.Result() != GameResult::Unknown) host_.StartResultTimer();
}

void EnginePlay::CancelSearchStart() { host_.StopTimer(EngineTimer::SearchStart); }

EngineSides& EnginePlay::Sides() {
    EngineSides* held = host_.SideFlags();
    return held ? *held : ownSides_;
}

const EngineSides& EnginePlay::Sides() const {
    const EngineSides* held = host_.SideFlags();
    return held ? *held : ownSides_;
}

void EnginePlay::EngineGone(int slot) {
    EngineSlot& s = Slot(slot);
    if (thinkingSlot_ == slot + 1) thinkingSlot_ = 0;
    Notice("引擎【" + s.displayName + "】已经退出");
    ReleaseSlot(slot);
    Sides().Flag(slot, Side::Red) = false;
    Sides().Flag(slot, Side::Black) = false;
    RecomputeSideLevels();
    host_.RefreshWindowTitle();
    host_.RepaintSideIcons();
}

void EnginePlay::OnGameOver() {
    // A search still running (the player resigned while the engine thought) is told to stop, so
    // that its answer comes at once and is dropped by the next search instead of arriving in the
    // middle of it.
    if (thinkingSlot_ != 0 && host_.TimerActive(EngineTimer::OutputPoll)) StopThinking();
    thinkingSlot_ = 0;
    CancelSearchStart();
    Sides().Clear();
}

// ---------------------------------------------------------------- levels and sides

void EnginePlay::RecomputeSideLevels() {
    auto levelFor = [this](Side colour) {
        if (SlotPlays(0, colour)) return slots_[0].level;
        if (SlotPlays(1, colour)) return slots_[1].level;
        return kHumanLevel;
    };
    host_.SetSideLevels(levelFor(Side::Red), levelFor(Side::Black));
}

void EnginePlay::EnterPlayMode(PlayMode playMode) {
    const PlayModeLevels levels = LevelsForPlayMode(playMode);
    if (levels.mainLevel != kKeepLevel) slots_[0].level = levels.mainLevel;
    if (levels.secondaryLevel != kKeepLevel) slots_[1].level = levels.secondaryLevel;
    if (levels.freeSides) {
        CancelSearchStart();
        Sides().Clear();
        RecomputeSideLevels();
        SendHashAndThreads(0);
    }
}

void EnginePlay::ApplyLevelDialog(const LevelDialogModel& dialog) {
    if (dialog.setMain) slots_[0].level = dialog.Slider();
    if (dialog.setSecondary) slots_[1].level = dialog.Slider();
    RecomputeSideLevels();
}

void EnginePlay::ToggleSide(Side colour) {
    if (loading_) return;
    if (!IsFreeMode(host_.CurrentPlayMode())) {
        Notice("抱歉，现在你不能更改下棋方");
        return;
    }
    CancelSearchStart();  // a start for the old sides; the next turn check sees the new ones
    if (SlotPlays(0, colour) || SlotPlays(1, colour)) {
        Sides().Flag(0, colour) = false;
        Sides().Flag(1, colour) = false;
        StopThinking();
        thinkingSlot_ = 0;
        host_.SetSidePlayer(colour, host_.PlayerName(), kHumanLevel);
    } else {
        const int taker = slots_[1].Loaded() && SlotPlays(0, Opponent(colour)) ? 1 : 0;
        EngineSlot& s = slots_[static_cast<size_t>(taker)];
        Sides().Flag(taker, colour) = true;
        host_.SetSidePlayer(colour, s.displayName, s.level);
        host_.StartGameClock();
    }
    host_.RepaintBoardAndSides();
}

// ---------------------------------------------------------------- analysis panel

AnalysisPanelView AnalysisPanelRows(const std::vector<std::string>& entries, const std::string& bookStatistics) {
    AnalysisPanelView view;
    const int count = static_cast<int>(entries.size());
    if (count > 0) {
        view.scrollValue = 1;
        view.scrollMax = count;
        for (int i = count; i >= std::max(1, count - 4); --i) view.rows.push_back(entries[static_cast<size_t>(i - 1)]);
        return view;
    }
    if (bookStatistics.empty()) return view;
    size_t start = 0;
    for (;;) {
        const size_t eol = bookStatistics.find('\n', start);
        std::string piece = bookStatistics.substr(start, eol == std::string::npos ? std::string::npos : eol - start);
        if (!piece.empty() && piece.back() == '\r') piece.pop_back();
        view.rows.push_back(std::move(piece));
        if (eol == std::string::npos) break;
        start = eol + 1;
    }
    view.scrollValue = 1;
    view.scrollMax = static_cast<int>(view.rows.size()) - 1;
    return view;
}

std::vector<std::string> AnalysisPanelScrolled(const std::vector<std::string>& entries, int value) {
    std::vector<std::string> rows;
    const int count = static_cast<int>(entries.size());
    const int first = std::min(count, count - (value - 1));
    for (int i = first; i >= std::max(1, first - 4); --i) rows.push_back(entries[static_cast<size_t>(i - 1)]);
    return rows;
}

TimeOfDay LocalTimeOfDay() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const int centis = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000 / 10);
    return {local.tm_hour, local.tm_min, local.tm_sec, centis};
}

}  // namespace desk
