/*
 * Reads and writes record files outside any game session. LoadRecordFile resets the record, then
 * picks a route by extension: HXC goes to its own reader, legacy binary formats are parsed in
 * memory into an ImportedGame or converted to a PGN file when a target is given, and PGN, CBF and
 * DhtmlXQ pages are read as bytes, decoded to UTF-8, turned into PGN text where needed and handed
 * to ReadPgnText. Each successful route ends with filePath naming the file that was opened.
 * WriteRecordFile chooses HXC or PGN by the path's last four characters.
 */
#include "records/record_files.h"

#include <atomic>
#include <system_error>

#include <unistd.h>

#include "base/files.h"
#include "base/text.h"
#include "core/gbk.h"
#include "records/cbf.h"
#include "records/conv.h"
#include "records/dhtmlxq.h"
#include "records/ecco.h"
#include "records/pgn.h"
#include "records/record_files_text.h"
#include "records/text_exports.h"
#include "records/titles.h"

namespace desk {

// Built once on first call and shared after that; the first filter's pattern joins every extension
// the later filters list.
const std::vector<FileFilter>& OpenDialogFilters() {
    static const std::vector<FileFilter> filters = {
        {"所有鹤溪能支持的棋谱", "*.HXC;*.PGN;*.XQF;*.MXQ;*.CHE;*.CHN;*.CCM;*.CBF;*.HTM"},
        {"鹤溪棋谱(支持变着,文本格式) *.HXC", "*.HXC"},
        {"国标通用便携式棋谱(支持变着)*.PGN", "*.PGN"},
        {"演播室棋谱(不支持变着)*.XQF", "*.XQF"},
        {"弈天象棋棋谱 *.MXQ", "*.MXQ"},
        {"QQ象棋棋谱 *.CHE", "*.CHE"},
        {"联众象棋棋谱 *.CHN", "*.CHN"},
        {"中游象棋棋谱 *.CCM", "*.CCM"},
        {"含东萍DhtmlXQ动态棋盘网页 *.HTM", "*.HTM"},
        {"象棋桥XML棋谱(支持变着)*.CBF", "*.CBF"},
    };
    return filters;
}

const std::vector<FileFilter>& SaveDialogFilters() {
    static const std::vector<FileFilter> filters = {
        {"鹤溪棋谱(支持变着,文本格式) *.HXC", "*.HXC"},
        {"国标通用便携式棋谱(支持变着)*.PGN", "*.PGN"},
    };
    return filters;
}

// ---------------------------------------------------------------- without a session

void ResetRecordForReading(GameRecord& record, const std::string& path) {
    // The header strings are cleared after the defaults are applied, so any header text the
    // defaults set is emptied; ReadPgnText, for one, then fills an empty Event from the file name.
    ResetRecordFields(record, false, RecordDefaults{});
    record.Event.clear();
    record.Round = record.Date = record.Site = record.RedTeam = record.BlackTeam = record.Red = record.Black = "";
    record.ECCO = record.Opening = record.Variation = record.Explainer = record.Producer = "";
    record.Result = GameResult::Unknown;
    record.startSide = Side::Red;
    record.startRound = record.roundCounter = 1;
    record.filePath = path;
}

bool LoadRecordFile(GameRecord& record, const std::string& path, OpeningClassifier* classifier, std::string& message,
                    const std::string& convertedPath) {
    // Only the final extension counts, upper-cased, so "game.pgn" and "GAME.PGN" take the same
    // branch.
    const std::string extension = AsciiUpper(std::filesystem::path(path).extension().string());
    ResetRecordForReading(record, path);

    if (extension == ".HXC") {
        // The HXC reader gets the path itself and does its own reading, so none of the byte
        // decoding below applies; any status other than Ok or TooLarge is reported as a damaged or
        // foreign file.
        switch (ReadHxcRecord(record, path, {}, classifier)) {
        case RecordReadStatus::Ok: return true;
        case RecordReadStatus::TooLarge: message = path + ": 文件太大，不是棋谱文件"; return false;
        default: message = path + ": 不是鹤溪象棋的棋谱文件，或者此文件已经损坏"; return false;
        }
    }

    std::string bytes;
    const LegacyFormat legacy = LegacyFormatOfPath(path);
    // Without a target path the legacy file is never written out as PGN: its bytes are parsed
    // straight into an ImportedGame, which is then read into the record.
    if (legacy != LegacyFormat::Unknown && convertedPath.empty()) {
        // Read in memory, the same record as through the converted file. The tree's room is
        // kept for the next file (a large tree takes megabytes).
        thread_local ImportedGame game;
        std::string why;
        if (!ReadLegacyRecordFile(path, game, why)) {
            message = why.empty() ? path + ": 无法转换此棋谱文件" : why;
            return false;
        }
        // filePath is set again after the reader runs, so the record names the opened file
        // whatever the reader left there.
        ReadImportedGame(record, path, game, classifier);
        record.filePath = path;
        return true;
    }
    if (legacy != LegacyFormat::Unknown) {
        static std::atomic<int> counter{0};
        std::filesystem::path target = convertedPath;
        if (target.empty())
            target = std::filesystem::temp_directory_path() /
                     ("chessdesk-convert-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".PGN");
        std::string why;
        // With convertedPath given, the PGN is written there, read back and left in place for the
        // caller; a failed conversion reports the converter's reason, or a general one when it
        // gave none.
        const bool converted = ConvertLegacyToPgn(path, legacy, target, why);
        if (converted) ReadWholeFile(target, bytes);
        if (convertedPath.empty()) {
            std::error_code ignored;
            std::filesystem::remove(target, ignored);
        }
        if (!converted) {
            message = why.empty() ? path + ": 无法转换此棋谱文件" : why;
            return false;
        }
    } else {
        const bool known = extension == ".PGN" || extension == ".CBF" || extension == ".HTM" || extension == ".HTML" ||
                           extension == ".UBB" || extension == ".TXT";
        if (!known) {
            message = path + ": 不支持的中国象棋棋谱文件";
            return false;
        }
        bool tooLarge = false;
        // tooLarge tells a file over the size limit apart from one that could not be read at all.
        if (!ReadWholeFile(path, bytes, &tooLarge)) {
            message = path + (tooLarge ? ": 文件太大，不是棋谱文件" : ": 无法读取此文件");
            return false;
        }
    }
    // Every byte source meets here: the bytes are decoded to UTF-8 whatever their encoding, since
    // the converters and ReadPgnText work on UTF-8 text.
    std::string text = DecodeRecordText(bytes);
    std::string readPath = path;
    if (extension == ".CBF") {
        text = CbfToPgnText(text);
    } else if (extension == ".HTM" || extension == ".HTML" || extension == ".UBB" || extension == ".TXT") {
        text = UbbToPgnText(text);
        if (text.empty()) {
            message = path + ": 查找不到东评UBB代码。此文件中没有包含UBB代码";
            return false;
        }
        // The reading path is given an ".HTM" ending so that ReadPgnText switches the notation to
        // Chinese; for "game.txt" the four-character ".TXT" is cut and "game.HTM" is passed.
        readPath = path.substr(0, path.size() - extension.size()) + ".HTM";  // shown in Chinese notation
    }
    // ReadPgnText fails only when the text lacks the Game tag at its start, so the message names
    // that tag; on success filePath is set back from readPath to the real path.
    if (ReadPgnText(record, readPath, text, classifier) != RecordReadStatus::Ok) {
        message = path + ": 不是中国象棋的PGN文件（文件开头必需是：[Game \"Chinese Chess\"]）";
        return false;
    }
    record.filePath = path;
    return true;
}

bool WriteRecordFile(const GameRecord& record, const std::string& path) {
    // The test looks at the last four characters upper-cased, so "a.hxc" is written as HXC and any
    // other name, whatever its ending, as PGN.
    return LastFourUpper(path) == ".HXC" ? WriteHxcFile(record, path) : WritePgnFile(record, path);
}

}  // namespace desk
