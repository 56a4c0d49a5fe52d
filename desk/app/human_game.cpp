#include "app/human_game.h"

#include <algorithm>
#include <ctime>

#include "app/engine_bridge.h"
#include "app/game_session.h"
#include "base/system.h"
#include "core/record.h"
#include "core/rules.h"
#include "engine/engine.h"
#include "training/achievements.h"
#include "training/settings_record.h"

namespace desk {

namespace {

constexpr int kNoticeMs = 3000;

// A kept position the game can go on from: both kings on the board. A damaged settings file
// would otherwise leave every game of the series on a board without kings.
bool PlayablePosition(const std::string& fen) {
    if (fen.empty()) return false;
    RulesBoard board{};
    CchessFen2Board(board, fen);
    return KingSquare(board, Side::Red) != 0 && KingSquare(board, Side::Black) != 0;
}

}  // namespace

std::array<std::string, 5> HumanEngineOptionLines(int level, EngineProtocol protocol) {
    struct Tier {
        int hash;
        const char* idle;
        const char* style;
        const char* randomness;
        int threads;
    };
    static constexpr Tier kTiers[] = {
        {16, "large", "solid", "large", 1},
        {32, "medium", "normal", "medium", 1},
        {128, "small", "normal", "small", 2},
        {512, "none", "risky", "none", 2},
    };
    const int tier = level <= 9 ? 0 : level <= 19 ? 1 : level <= 29 ? 2 : 3;
    const Tier& t = kTiers[tier];
    if (protocol == EngineProtocol::UCCI) {
        // The idle line of the three lower tiers ends in a blank, as the engines have always
        // been sent it.
        const std::string idle = std::string("setoption idle ") + t.idle + (tier < 3 ? " " : "");
        return {engine_cmd::Hash(protocol, t.hash), idle, std::string("setoption style ") + t.style,
                std::string("setoption randomness ") + t.randomness, engine_cmd::Threads(protocol, t.threads)};
    }
    return {engine_cmd::Hash(protocol, t.hash), std::string("setoption name idle value ") + t.idle,
            std::string("setoption name style value ") + t.style,
            std::string("setoption name randomness value ") + t.randomness, engine_cmd::Threads(protocol, t.threads)};
}

HumanGame::HumanGame(SettingsRecord& settings, GameSession& session, SessionEngineBridge& bridge, Screen& screen,
                     Scheduler& scheduler)
    : settings_(settings), session_(session), bridge_(bridge), screen_(screen), scheduler_(scheduler) {}

HumanGame::~HumanGame() { StopTimers(); }

Side HumanGame::playerColour() const { return settings_.HumanSide; }

void HumanGame::StopTimers() {
    if (soundTimer_ != 0) scheduler_.Stop(soundTimer_);
    if (countingTimer_ != 0) scheduler_.Stop(countingTimer_);
    soundTimer_ = countingTimer_ = 0;
}

// ---------------------------------------------------------------- 人机开始

void HumanGame::Start() {
    // A finished game whose steps are still on their way (the function was chosen again
    // meanwhile) is counted before the next one starts.
    if (soundTimer_ != 0 || countingTimer_ != 0) {
        StopTimers();
        CountFinishedGame(settings_, finished_);
        if (countersChanged) countersChanged();
    }
    screen_.SetOfferButton(false, "和局");
    session_.humanSide = playerColour();

    std::string fen = DecodeResumePosition(settings_.ResumePosition);
    if (!PlayablePosition(fen)) fen = std::string(ResumeStartFen);

    const int level = HumanEngineLevel(settings_.counters.wins.Value(), settings_.counters.losses.Value());
    ChooseEngine();
    SendEngineOptions(level);
    engineLevel_ = std::max(0, level);
    EnginePlay& play = bridge_.play();
    const bool engine = play.Slot(0).Loaded();
    if (engine) play.Slot(0).level = engineLevel_;

    session_.NewGameFromFen(fen);
    FillHeader();

    // The player's colour at the bottom of the board.
    const bool flipped = playerColour() == Side::Black;
    if (settings_.boardFlipped != flipped) {
        settings_.boardFlipped = flipped;
        if (viewChanged) viewChanged();
    }

    EngineSides sides;
    if (engine) sides.Flag(0, computerColour()) = true;
    bridge_.SetSides(sides);
    // The per-side strength beside the clocks: a human on the player's side.
    GameRecord& r = session_.record();
    (playerColour() == Side::Red ? r.redLevel : r.blackLevel) = -1;
    (computerColour() == Side::Red ? r.redLevel : r.blackLevel) = engine ? engineLevel_ : -1;
    if (engine && SideToMove(r.board) == computerColour()) bridge_.StartGameClock();

    session_.PushSnapshot();
    session_.pendingOffer = EngineOffer::None;
    screen_.RefreshWindowTitle();
    if (panelChanged) panelChanged();
}

void HumanGame::ChooseEngine() {
    EnginePlay& play = bridge_.play();
    const std::string chosen = ChooseTrainingEngine(play);
    if (!chosen.empty() && mainEngineChosen) mainEngineChosen(chosen);
    if (!play.Slot(0).Loaded()) screen_.Tip(kNoEngineNotice, kNoticeMs, kTipBlue);
}

void HumanGame::SendEngineOptions(int level) {
    EnginePlay& play = bridge_.play();
    if (!play.Slot(0).Loaded()) return;
    for (const std::string& line : HumanEngineOptionLines(level, play.Slot(0).protocol)) play.SendCommand(line, 0);
}

void HumanGame::FillHeader() {
    GameRecord& r = session_.record();
    const std::string player = settings_.PlayerName;
    const std::string computer = bridge_.play().Slot(0).displayName;
    r.Event = std::string(kHumanGameEvent);
    r.Date = now ? now() : base::LocalTimeText(base::TimeText::DateTime);
    r.Red = playerColour() == Side::Red ? player : computer;
    r.Black = playerColour() == Side::Red ? computer : player;
    r.Result = GameResult::Unknown;
    r.notationFormat = 0;
    r.Explainer = player;
    r.Producer = player;
    r.Round.clear();
    r.Site.clear();
    r.RedTeam.clear();
    r.BlackTeam.clear();
    r.ECCO.clear();
    r.Opening.clear();
    r.Variation.clear();
}

// ---------------------------------------------------------------- the end of a game

void HumanGame::KeepPosition(const std::string& plainFen) { settings_.ResumePosition = EncodeResumePosition(plainFen); }

void HumanGame::CheckResult() {
    if (session_.playMode != PlayMode::HumanVsComputer) return;
    const GameResult result = session_.record().Result;
    if (result == GameResult::Unknown || soundTimer_ != 0 || countingTimer_ != 0) return;
    finished_ = result;
    soundTimer_ = scheduler_.Start(kSoundStepDelayMs, false, [this] { SoundStep(); });
}

void HumanGame::SoundStep() {
    soundTimer_ = 0;
    ScheduleCounting(finished_);
    const GameResult won = WinFor(playerColour());
    if (finished_ == won) screen_.PlayCue("过关", true);
    else if (finished_ != GameResult::Draw) screen_.PlayCue("失败", true);
}

void HumanGame::ScheduleCounting(GameResult result) {
    if (countingTimer_ != 0) return;
    finished_ = result;
    countingTimer_ = scheduler_.Start(kCountingStepDelayMs, false, [this] { CountingStep(); });
}

void HumanGame::CountingStep() {
    countingTimer_ = 0;
    // The counters, the player's next colour and the start position, kept in the settings file
    // at once: a program that ends without its exit save keeps every counted game.
    CountFinishedGame(settings_, finished_);
    finished_ = GameResult::Unknown;
    if (countersChanged) countersChanged();
    if (session_.playMode == PlayMode::HumanVsComputer) Start();
    else if (panelChanged) panelChanged();
}

void HumanGame::Resign() {
    // A game already decided (or not of this function) has nothing left to resign.
    if (session_.playMode != PlayMode::HumanVsComputer || session_.record().Result != GameResult::Unknown) return;
    session_.humanSide = playerColour();
    session_.ResignButton();  // asks first; No changes nothing
    // A resigned game goes straight to the counting step.
    if (session_.record().Result != GameResult::Unknown) ScheduleCounting(session_.record().Result);
}

void HumanGame::AcceptOffer() {
    if (session_.playMode != PlayMode::HumanVsComputer) return;
    if (session_.record().Result != GameResult::Unknown) {
        // The game ended before the offer was taken up: the offer is void.
        screen_.SetOfferButton(false, session_.pendingOffer == EngineOffer::Resign ? "胜利" : "和局");
        session_.pendingOffer = EngineOffer::None;
        return;
    }
    session_.humanSide = playerColour();
    session_.OfferButton();
    session_.pendingOffer = EngineOffer::None;
    screen_.RepaintTitlePanel();
    CheckResult();
}

}  // namespace desk
