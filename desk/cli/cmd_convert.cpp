// chessdesk-cli convert IN OUT: reads a record file of any supported kind (HXC, PGN, DhtmlXQ in
// .htm/.html/.ubb/.txt, CBF, and XQF/MXQ/CHE/CHN/CCM through the legacy converter) and writes it
// as HXC when OUT ends in ".hxc", as PGN when it ends in ".pgn" (any case). Any other name, and
// an OUT that is the IN file itself (also through a link or another spelling of its path), is
// refused with exit code 1 before anything is read or written.
// chessdesk-cli moves FILE: the main line as ICCS moves without dash on one line, then
// "result N" (0 unknown, 1 red wins, 2 draw, 3 black wins).
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "cli.h"
#include "records/hxc.h"
#include "records/record_files.h"
#include "records/record_files_text.h"

namespace {

bool Load(const std::string& path, desk::GameRecord& record) {
    desk::EccoLibraryClassifier classifier;
    std::string message;
    if (!desk::LoadRecordFile(record, path, &classifier, message)) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return false;
    }
    // Further games in the file, plies past the limit of a line: the user is told.
    const std::string notice = desk::ReadNoticeText(record);
    if (!notice.empty()) {
        std::string text;
        for (char c : notice)
            if (c != '\r') text += c;
        std::fprintf(stderr, "%s: %s\n", path.c_str(), text.c_str());
    }
    return true;
}

// Why OUT may not be written for IN; empty when it may.
std::string RefusedTarget(const std::string& in, const std::string& out) {
    const std::string extension = desk::AsciiUpper(std::filesystem::path(out).extension().string());
    if (extension != ".HXC" && extension != ".PGN")
        return out + ": 只能写出鹤溪棋谱（.hxc）或PGN棋谱（.pgn），不写其他格式的文件";
    std::error_code ec;
    if (std::filesystem::equivalent(in, out, ec) && !ec) return out + ": 输出文件就是输入文件，不能覆盖原来的棋谱";
    return {};
}

int RunConvert(const cli::Args& args) {
    if (args.size() != 2) return cli::UsageError("convert");
    if (const std::string why = RefusedTarget(args[0], args[1]); !why.empty()) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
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
    std::printf("%s\nresult %d\n", line.c_str(), desk::GameResultCode(record.Result));
    return 0;
}

}  // namespace

CHESSDESK_CLI_COMMAND("convert", "IN OUT", RunConvert);
CHESSDESK_CLI_COMMAND("moves", "FILE", RunMoves);
