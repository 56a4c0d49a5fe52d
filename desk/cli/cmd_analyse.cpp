// chessdesk-cli analyse [--engine PATH] [--level L] [--log] FEN: one search request for a position, as
// the program makes it when an engine is to move. Prints the analysis entries (oldest first,
// one per line, in Chinese notation), then a last line "move ICCS" (ICCS without dash), or a
// line with the reason and "move none". Without --engine the engine is the one the program
// finds in its folder "引擎". With --log the engine dialogue goes to standard error. Scripts
// read this output: keep it stable.
//
// Exit status: 0 when the search ran (with or without a move), 1 when no engine could be used
// or it failed during the search, 2 for wrong arguments.
#include <cstdio>
#include <string>

#include "app/app_console.h"
#include "cli.h"
#include "core/rules.h"

namespace {

constexpr int kDefaultLevel = 20;

void Finish(const std::string& reason, const std::string& move) {
    if (!reason.empty()) std::printf("%s\n", reason.c_str());
    std::printf("move %s\n", move.c_str());
}

int RunAnalyse(const cli::Args& args) {
    std::string enginePath;
    int level = kDefaultLevel;
    std::string fen;
    bool log = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--engine" && i + 1 < args.size()) {
            enginePath = args[++i];
        } else if (a == "--level" && i + 1 < args.size()) {
            try {
                size_t used = 0;
                level = std::stoi(args[++i], &used);
                if (used != args[i].size()) return cli::UsageError("analyse");
            } catch (const std::exception&) {
                return cli::UsageError("analyse");
            }
            if (level < 0 || level > desk::kMaxLevel) return cli::UsageError("analyse");
        } else if (a == "--log") {
            log = true;
        } else if (a.rfind("--", 0) == 0) {
            return cli::UsageError("analyse");
        } else {
            fen += (fen.empty() ? "" : " ") + a;  // an unquoted FEN arrives in pieces
        }
    }
    if (fen.empty()) return cli::UsageError("analyse");
    desk::RulesBoard check{};
    desk::CchessFen2Board(check, fen);
    if (check.pieces[16] == 0 || check.pieces[32] == 0) {
        std::fprintf(stderr, "chessdesk-cli analyse: not a position with both kings: %s\n", fen.c_str());
        return 2;
    }

    const desk::EngineLocation where = desk::LocateEngine(enginePath);
    if (where.file.empty()) {
        Finish("没有找到引擎：" + (enginePath.empty() ? (where.folder).string() : enginePath), "none");
        return 1;
    }
    desk::ConsoleApp console(where.folder);
    desk::SessionEngineBridge& bridge = console.engine();
    desk::EnginePlay& play = console.play();
    desk::GameSession& session = console.session();
    if (log) {
        play.SetConsoleOpen(true);
        bridge.dialogueLogChanged = [](const std::string& text) {
            const size_t eol = text.rfind('\n');
            std::fprintf(stderr, "%s\n", text.substr(eol == std::string::npos ? 0 : eol + 1).c_str());
        };
    }
    bridge.hurry = true;  // no start delay; the move is taken as soon as it is known
    play.engineMoveDelay = 1;
    session.playMode = desk::PlayMode::EngineDebugging;
    session.NewGameFromFen(fen);
    if (!play.LoadEngine(where.file, 0, false)) {
        Finish("打开引擎文件出错：" + desk::EnginePath(where.folder, where.file).string(), "none");
        return 1;
    }
    play.SendNewGameCommands();
    play.Slot(0).level = level;

    const int64_t limit = desk::SearchLimitMs(level);
    play.SearchRequest(0);
    const bool ended = console.RunUntil([&] { return !bridge.Busy(); }, limit);

    for (const std::string& entry : play.AnalysisEntries()) std::printf("%s\n", entry.c_str());
    if (!ended) {
        play.StopThinking();
        Finish("引擎超时没有给出着法", "none");
        return 1;
    }
    if (bridge.engineMovesPlayed() > 0) {
        Finish("", desk::MoveToIccs(bridge.lastEngineMove()));
        return 0;
    }
    if (bridge.engineMovesRefused() > 0) {
        const std::string line =
            play.BestmoveLine().empty() ? desk::MoveToIccs(play.ChosenMove()) : play.BestmoveLine();
        Finish("引擎着法不合法：" + line, "none");
        return 1;
    }
    if (session.record().Result != desk::GameResult::Unknown) {  // no legal move: the side to move has lost
        Finish(session.lastRuling(), "none");
        return 0;
    }
    if (!play.Slot(0).Loaded()) {  // the engine went away during its search
        const auto& messages = console.silentScreen().messages();
        Finish(messages.empty() ? "引擎已经退出" : messages.back(), "none");
        return 1;
    }
    Finish("引擎没有给出着法", "none");
    return 0;
}

}  // namespace

CHESSDESK_CLI_COMMAND("analyse", "[--engine PATH] [--level L] [--log] FEN", RunAnalyse);
