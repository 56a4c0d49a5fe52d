// chessdesk-cli convert IN OUT: reads a record file of any supported kind (HXC, PGN, DhtmlXQ in
// .htm/.html/.ubb/.txt, CBF, and XQF/MXQ/CHE/CHN/CCM through the legacy converter) and writes it
// as HXC when OUT ends in ".hxc" (any case), else as PGN.
// chessdesk-cli moves FILE: the main line as ICCS moves without dash on one line, then
// "result N" (0 unknown, 1 red wins, 2 draw, 3 black wins).
#include <cstdio>
#include <string>

#include "cli.h"
#include "records/record_files.h"

namespace {

bool Load(const std::string& path, desk::GameRecord& record) {
    desk::EccoLibraryClassifier classifier;
    std::string message;
    if (!desk::LoadRecordFile(record, path, &classifier, message)) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return false;
    }
    return true;
}

int RunConvert(const cli::Args& args) {
    if (args.size() != 2) return cli::UsageError("convert");
    desk::GameRecord record;
    if (!Load(args[0], record)) return 1;
    if (!desk::WriteRecordFile(record, args[1])) {
        std::fprintf(stderr, "%s: 无法保存文件\n", args[1].c_str());
        return 1;
    }
    return 0;
}

int RunMoves(const cli::Args& args) {
    if (args.size() != 1) return cli::UsageError("moves");
    desk::GameRecord record;
    if (!Load(args[0], record)) return 1;
    std::string line;
    for (int i = 1; i <= record.lineEndIndex; ++i) {
        if (i > 1) line += ' ';
        line += desk::MoveToIccs(record.plies[i].move);
    }
    std::printf("%s\nresult %d\n", line.c_str(), record.Result);
    return 0;
}

}  // namespace

CHESSDESK_CLI_COMMAND("convert", "IN OUT", RunConvert);
CHESSDESK_CLI_COMMAND("moves", "FILE", RunMoves);
