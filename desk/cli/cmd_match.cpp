// chessdesk-cli match [--engine PATH] [--level L] [--games N]: the engine plays itself from the
// start position, every move through the game session as in the program's engine debugging
// mode, and one line is printed per game:
//   game N: result R TEXT (P plies)
// R the result code (1 red wins, 2 draw, 3 black wins), TEXT the ruling that ended the game
// ("红胜", "自然作和", "黑方长打作负", ...), P the plies played. A game that cannot go on (the
// engine left, or its moves keep being refused) is printed with result 0 and TEXT "-", and the
// match stops. Each move gets the time `analyse` gives a search (the level's allowance and
// 30 s more): an engine that does not play its move in that time loses the game on time
// ("红方超时作负" or "黑方超时作负"), and the match stops there too, since whatever the engine
// still sends would be taken for its next answer. When the match stops early the cause goes
// to standard error and the exit status is 1. Without --engine the engine is the one the
// program finds in its folder "引擎". Scripts read this output: keep it stable.
#include <cstdio>
#include <string>

#include "app/app_console.h"
#include "cli.h"
#include "core/rules.h"

namespace {

constexpr int kDefaultLevel = 20;
constexpr int64_t kGameLimitMs = int64_t{24} * 3600 * 1000;

bool ReadNumber(const std::string& text, int low, int high, int& value) {
    try {
        size_t used = 0;
        value = std::stoi(text, &used);
        return used == text.size() && value >= low && value <= high;
    } catch (const std::exception&) {
        return false;
    }
}

int RunMatch(const cli::Args& args) {
    std::string enginePath;
    int level = kDefaultLevel;
    int games = 1;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--engine" && i + 1 < args.size()) {
            enginePath = args[++i];
        } else if (a == "--level" && i + 1 < args.size()) {
            if (!ReadNumber(args[++i], 0, desk::kMaxLevel, level)) return cli::UsageError("match");
        } else if (a == "--games" && i + 1 < args.size()) {
            if (!ReadNumber(args[++i], 1, 1000000, games)) return cli::UsageError("match");
        } else {
            return cli::UsageError("match");
        }
    }

    const desk::EngineLocation where = desk::LocateEngine(enginePath);
    if (where.file.empty()) {
        std::fprintf(stderr, "chessdesk-cli match: no engine found: %s\n",
                     (enginePath.empty() ? where.folder.string() : enginePath).c_str());
        return 1;
    }
    desk::ConsoleApp console(where.folder);
    desk::SessionEngineBridge& bridge = console.engine();
    desk::EnginePlay& play = console.play();
    desk::GameSession& session = console.session();
    bridge.hurry = true;  // nobody watches the board
    play.engineMoveDelay = 1;
    session.playMode = desk::PlayMode::EngineDebugging;  // engine debugging: the colours may be given to engines
    if (!play.LoadEngine(where.file, 0, false)) {
        std::fprintf(stderr, "chessdesk-cli match: %s\n",
                     ("打开引擎文件出错：" + desk::EnginePath(where.folder, where.file).string()).c_str());
        return 1;
    }
    play.Slot(0).level = level;
    session.StartGameTick();

    for (int game = 1; game <= games; ++game) {
        session.NewGameFromFen(desk::kStandardStartFen);  // the engine hears "new game"
        bridge.ToggleSide(desk::Side::Red);               // the main engine takes red,
        bridge.ToggleSide(desk::Side::Black);             // and black as well
        const desk::MatchGame end = desk::PlayMatchGame(console, desk::SearchLimitMs(level), kGameLimitMs);
        std::printf("game %d: result %d %s (%d plies)\n", game, desk::GameResultCode(end.result),
                    end.result != desk::GameResult::Unknown && !end.ruling.empty() ? end.ruling.c_str() : "-",
                    end.plies);
        std::fflush(stdout);
        if (end.result == desk::GameResult::Unknown || end.lostOnTime) {
            if (!end.cause.empty()) std::fprintf(stderr, "chessdesk-cli match: %s\n", end.cause.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

CHESSDESK_CLI_COMMAND("match", "[--engine PATH] [--level L] [--games N]", RunMatch);
