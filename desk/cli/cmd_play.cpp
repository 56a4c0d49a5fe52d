// chessdesk-cli play [--fen FEN] ICCS...: plays moves through the game session and prints one
// line per move ("ICCS CHINESE WXF STATUS", STATUS the decimal MoveStatus or "refused"), then
// "fen PLACEMENT SIDE" and "result RESULT TEXT" (TEXT "-" when no ruling ended the game).
// Scripts read this output: keep it stable.
#include <cstdio>
#include <string>

#include "app/app_console.h"
#include "app/game_session.h"
#include "cli.h"
#include "core/rules.h"

namespace {

std::string OrDash(std::string text) { return text.empty() ? "-" : text; }

int RunPlay(const cli::Args& args) {
    std::string fen;
    size_t first = 0;
    if (!args.empty() && args[0] == "--fen") {
        if (args.size() < 2) return cli::UsageError("play");
        fen = args[1];
        first = 2;
    }
    desk::SilentScreen screen;
    desk::GameSession session(screen);
    session.playMode = desk::PlayMode::RecordEditing;
    session.NewGameFromFen(fen);
    for (size_t i = first; i < args.size(); ++i) {
        const std::string& iccs = args[i];
        const desk::Move move = desk::IccsToMove(iccs);
        desk::PlyTexts texts = desk::NewPlyTexts(move, session.record().board);
        const bool made = move != 0 && session.ApplyMove(move, false, false);
        std::string status = made ? std::to_string(session.lastStatus()) : "refused";
        std::printf("%s %s %s %s\n", iccs.c_str(), OrDash(texts.chinese).c_str(), OrDash(texts.wxf).c_str(),
                    status.c_str());
    }
    const desk::GameRecord& record = session.record();
    std::printf("fen %s\n", desk::CchessBoard2Fen(record.board).c_str());
    std::printf("result %d %s\n", desk::GameResultCode(record.Result),
                record.Result != desk::GameResult::Unknown ? OrDash(session.lastRuling()).c_str() : "-");
    return 0;
}

}  // namespace

CHESSDESK_CLI_COMMAND("play", "[--fen FEN] ICCS...", RunPlay);
