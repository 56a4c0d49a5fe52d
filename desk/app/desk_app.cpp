#include "app/desk_app.h"

#include <algorithm>
#include <system_error>

#include "app/app_book.h"
#include "app/challenge.h"
#include "app/engine_bridge.h"
#include "app/game_session.h"
#include "app/human_game.h"
#include "app/record_commands.h"
#include "book/book_lookup.h"
#include "booktable/booktable.h"
#include "core/rules.h"
#include "records/conv.h"
#include "records/ecco.h"
#include "training/endgame_db.h"

namespace desk {

namespace fs = std::filesystem;

// The book lines of the shown position. They take the place of the analysis entries, so the
// analysis panel lists every book move (best at the top) and scrolls through them.
class DeskApp::BookLines : public AnalysisEntrySink {
public:
    explicit BookLines(EnginePlay& play) : play_(play) {}
    void ReplaceEntries(const std::vector<std::string>& lines) override {
        entries = lines;
        play_.ReplaceAnalysisEntries(lines);
    }
    std::vector<std::string> entries;

private:
    EnginePlay& play_;
};

DeskApp::DeskApp(DeskAppSetup setup, Screen& screen, Clock& clock, Scheduler& scheduler, RecordFileUi* recordUi)
    : setup_(std::move(setup)), screen_(screen), clock_(clock), scheduler_(scheduler) {
    // The settings record sizes the window (first run: the default size).
    if (setup_.settingsFile)
        settings_ =
            LoadSettingsFile(SettingsPath(), setup_.screenWidthTwips, setup_.screenHeightTwips, &settingsCheck_);

    classifier_ = std::make_unique<EccoLibraryClassifier>();
    // The engine link first, then the session that calls it, then the link to the session.
    bridge_ = std::make_unique<SessionEngineBridge>(screen_, clock_, scheduler_, setup_.engineFolder);
    session_ = std::make_unique<GameSession>(screen_, bridge_.get(), classifier_.get(), &clock_, &scheduler_);
    bridge_->Attach(*session_);
    // The opening book: book moves for engine sides, the book lines and the hint arrows. The
    // book option itself lives in the settings record.
    if (setup_.openingBook) {
        book_ = std::make_unique<OpeningBook>(setup_.programDir);
        book_->SetActiveBook(settings_.openingBookFile);
        book_->ApplyStartupDefault();
        bookLines_ = std::make_unique<BookLines>(bridge_->play());
        ConnectOpeningBook(*bridge_, *book_, *bookLines_);
        bridge_->bookOption = [this] { return settings_.useBookMoves; };
        session_->hooks().refreshBook = [this] { RefreshBook(); };
    }
    if (setup_.settingsFile) session_->hooks().playerName = [this] { return settings_.PlayerName; };
    // 人机大战: the kept position follows every move, a finished game is counted and written.
    human_ = std::make_unique<HumanGame>(settings_, *session_, *bridge_, screen_, scheduler_);
    session_->hooks().renewResumePosition = [this](const std::string& plain) { human_->KeepPosition(plain); };
    bridge_->startResultTimer = [this] { human_->CheckResult(); };
    human_->countersChanged = [this] { SaveSettingsNow(); };
    human_->mainEngineChosen = [this](const std::string& file) { settings_.mainEnginePath = file; };
    if (recordUi) {
        records_ = std::make_unique<RecordFiles>(*session_, screen_, *recordUi, setup_.programDir, bridge_.get(),
                                                 classifier_.get());
        records_->mainEngineName = [this] { return MainEngineName(); };
    }
    challenges_ = std::make_unique<Challenges>(*session_, *bridge_, settings_, screen_, scheduler_,
                                               setup_.programDir / std::string(EndgameDatabaseFileName));
    challenges_->progressChanged = [this] { SaveSettingsNow(); };
}

DeskApp::~DeskApp() {
    StopGameTick();
    human_.reset();
    challenges_.reset();
    bridge_->Detach();
}

EnginePlay& DeskApp::play() { return bridge_->play(); }

// ---------------------------------------------------------------- settings

fs::path DeskApp::SettingsPath() const {
    return (setup_.settingsFolder.empty() ? setup_.programDir : setup_.settingsFolder) / std::string(SettingsFileName);
}

void DeskApp::ApplySettings() {
    session_->autoplayInterval = settings_.autoPlayIntervalMs > 0 ? settings_.autoPlayIntervalMs : 2000;
    bridge_->play().engineMoveDelay = settings_.engineMoveDelayMs > 0 ? settings_.engineMoveDelayMs : 1500;
    session_->clockWhileEditing = settings_.clockRunsDuringEditing;
}

void DeskApp::SaveSettingsAtExit() {
    // Stepping back in the level challenge never loses the position reached.
    challenges_->RestoreFurthest();
    if (book_) settings_.openingBookFile = book_->ActiveBook();
    std::string error;
    if (!desk::SaveSettingsAtExit(SettingsPath(), settings_, &error))
        screen_.MessageBox("无法保存配置文件 " + SettingsPath().string(), Buttons::Ok, Icon::Warning, Answer::Ok);
}

void DeskApp::SaveSettingsNow() {
    if (!setup_.settingsFile) return;
    // Written with the furthest level-challenge position, as at exit.
    SettingsRecord record = settings_;
    if (challenges_) record.counters.challengePosition.Set(challenges_->PositionToSave());
    if (book_) record.openingBookFile = book_->ActiveBook();
    std::string error;
    if (!SaveSettingsFile(SettingsPath(), record, &error)) screen_.Tip("无法保存配置文件 " + error, 3000, kTipBlue);
}

// ---------------------------------------------------------------- rankings

const RankingBoard& DeskApp::ranking(RankingKind kind) const { return rankings_[0][static_cast<size_t>(kind)]; }

const RankingBoard& DeskApp::rankingAtStart(RankingKind kind) const { return rankings_[1][static_cast<size_t>(kind)]; }

void DeskApp::MergeRankingScore(RankingKind kind, std::int32_t score) {
    RankingBoard& board = rankings_[0][static_cast<size_t>(kind)];
    if (board.fetchedAt.empty()) return;
    if (MergePlayerScore(board, settings_.PlayerName, score))
        WriteRankingFile(setup_.programDir / std::string(RankingFileName), rankings_[0]);
}

void DeskApp::RequestRanking(RankingKind kind) {
    RankingBoard& board = rankings_[0][static_cast<size_t>(kind)];
    board.fetched = false;
    if (syncRanking) syncRanking(kind);
    if (!board.fetched)
        screen_.MessageBox("获取排名失败！！！\r\n\r\n请打开【帮助】里的同步功能，确保能同步成后，再获取排名",
                           Buttons::Ok, Icon::None, Answer::Ok);
}

// ---------------------------------------------------------------- start-up and shutdown

void DeskApp::BeginStartup() {
    // First run: the defaults of every option (and a default opening book in any case).
    ApplyFirstRunDefaults(settings_, PlayerName());
    // A damaged settings file is said once, with where its copy was kept.
    if (settingsCheck_.damaged) {
        std::string text = "配置文件已损坏：\r\n" + SettingsPath().string() + "\r\n\r\n";
        if (settingsCheck_.backup.empty()) text += "无法另存损坏的文件，退出时不会覆盖它。";
        else text += "损坏的文件已另存为：\r\n" + settingsCheck_.backup.string();
        text += "\r\n\r\n完整的设置已读出，其余的设置使用默认值。";
        screen_.MessageBox(text, Buttons::Ok, Icon::Warning, Answer::Ok);
        settingsCheck_.damaged = false;
    }
    if (book_) {
        book_->SetActiveBook(settings_.openingBookFile);
        book_->ApplyStartupDefault();
    }

    // Both ranking sets (the downloaded and the one shown) start from the ranking file.
    rankings_[0] = ReadRankingFile(setup_.programDir / std::string(RankingFileName));
    rankings_[1] = rankings_[0];
}

void DeskApp::StartEmptyGame() {
    // Every file is found relative to the program folder.
    std::error_code error;
    fs::current_path(setup_.programDir, error);

    CchessInit(0);
    EccoInitOpenVar(0);
    ConvInit(0);

    // The empty game and the first undo entry.
    session_->ResetRecord(true, true);
    session_->PushSnapshot();
}

void DeskApp::FinishStartup() {
    // The main engine: the remembered one, else the first of the engine folder; none found
    // loads nothing and says nothing.
    EnginePlay& play = bridge_->play();
    if (!play.Slot(0).Loaded()) {
        play.rememberedMainEngine = settings_.mainEnginePath;
        play.LoadStartupEngine();
        settings_.mainEnginePath = play.rememberedMainEngine;
    }
    countersAtStart_ = settings_.counters;
}

void DeskApp::CloseEngines() { bridge_->Detach(); }

// ---------------------------------------------------------------- main functions

bool DeskApp::EnterPlayMode(PlayMode mode) {
    session_->record().Result = GameResult::Unknown;
    session_->playMode = mode;
    // The engine side of a main function: levels, side flags, hash and threads.
    bridge_->EnterPlayMode(mode);
    bool unflipped = false;
    if (mode == PlayMode::StepByStep && settings_.boardFlipped) {
        settings_.boardFlipped = false;
        unflipped = true;
    }
    if (mode == PlayMode::StepByStep) challenges_->EnterStepByStep();
    else if (mode == PlayMode::LevelChallenge) challenges_->EnterLevelChallenge();
    else challenges_->Leave();
    // 人机大战 goes on with the kept game, whatever was on the board.
    if (mode == PlayMode::HumanVsComputer) human_->Start();
    return unflipped;
}

void DeskApp::MoveNow() {
    if (IsFreeMode(session_->playMode)) {
        // The engine is told to stop; the move it answers with is played as usual.
        bridge_->play().MoveNow();
        screen_.Tip("已经停止引擎思考，引擎会立即走棋", 3000, kTipBlue);
    } else {
        screen_.Tip("抱歉，现在你不能使用停止引擎思考的功能", 3000, kTipBlue);
    }
}

void DeskApp::ChooseMainEngine(EngineMenus& menus, int index) {
    if (bridge_->play().ChooseMainEngine(menus, index)) settings_.mainEnginePath = bridge_->play().rememberedMainEngine;
}

void DeskApp::ChooseSecondaryEngine(EngineMenus& menus, int index) {
    bridge_->play().ChooseSecondaryEngine(menus, index);
}

void DeskApp::ChooseBook(BookMenu& menu, int index) {
    if (!book_) return;
    book_->ChooseBookItem(menu, static_cast<size_t>(std::max(0, index)));
    settings_.openingBookFile = book_->ActiveBook();
    RefreshBook();
}

std::string DeskApp::MainEngineName() const {
    const EngineSlot& main = bridge_->play().Slot(0);
    return main.Loaded() ? main.displayName : std::string();
}

// ---------------------------------------------------------------- the opening book

const std::vector<std::string>& DeskApp::bookEntries() const {
    static const std::vector<std::string> none;
    return bookLines_ ? bookLines_->entries : none;
}

void DeskApp::RefreshBook() {
    if (!book_) return;
    const GameRecord& r = session_->record();
    book_->BookStats(r.board, r.notationFormat, *bookLines_);
    if (book_->Candidates().empty() && !bookLines_->entries.empty()) {
        // A position the book does not know: the lines of the last one it knew are not shown
        // for it. An engine's analysis stays until its next search.
        if (bridge_->play().AnalysisEntries() == bookLines_->entries) bridge_->play().ReplaceAnalysisEntries({});
        bookLines_->entries.clear();
    }
    bookKey_ = booktable::PositionKey(r.board);
    bookKeyValid_ = true;
    if (bookChanged) bookChanged();
}

std::vector<Move> DeskApp::ShownBookMoves() {
    if (!book_) return {};
    // The candidates belong to the position BookStats last ran on; a position reached without
    // it (a repaint racing the refresh) is looked up here, so arrows never show another
    // position's moves. A missing or unreadable book simply has no candidates.
    if (!bookKeyValid_ || bookKey_ != booktable::PositionKey(session_->record().board)) RefreshBook();
    std::vector<Move> moves;
    for (const HintArrow& arrow : book_->HintArrows()) moves.push_back(arrow.move);
    return moves;
}

// ---------------------------------------------------------------- the game tick

void DeskApp::StartGameTick() {
    if (gameTick_ != 0) return;
    gameTick_ = scheduler_.Start(100, true, [this] { GameTick(); });
}

void DeskApp::StopGameTick() {
    if (gameTick_ == 0) return;
    scheduler_.Stop(gameTick_);
    gameTick_ = 0;
}

void DeskApp::GameTick() {
    if (tickHeld && tickHeld()) return;
    if (beforeTick) beforeTick();
    // Autoplay, the thinking clocks (not in record editing while the clock stands) and the
    // engine's turn.
    session_->GameTick();
    // A finished game's result steps.
    human_->CheckResult();
    // A finished puzzle goes on to its result steps.
    challenges_->ResultCheck();
    if (afterTick) afterTick();
}

}  // namespace desk
