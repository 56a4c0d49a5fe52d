#pragma once
// Record files without a session: the kinds the open and save dialogs offer, reading a file of
// any supported kind by its extension, and writing HXC or PGN. The commands that run on the game
// session (open, save, paste, copy) are RecordFiles in desk/app.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"
#include "records/hxc.h"
#include "records/opening_classifier.h"

namespace desk {

struct FileFilter {
    std::string caption;  // "国标通用便携式棋谱(支持变着)*.PGN"
    std::string pattern;  // "*.PGN"
};

// The ten filters of the open dialog and the two of the save dialog (HXC first).
const std::vector<FileFilter>& OpenDialogFilters();
const std::vector<FileFilter>& SaveDialogFilters();

// The record as LoadRecordFile hands it to a reader: the defaults, an empty header, the
// standard start, `path` as its file.
void ResetRecordForReading(GameRecord& record, const std::string& path);

// Without a session: reads a record file of any supported kind into `record` (reset here with
// its header kept empty), as the command line and the tests do. Legacy formats are converted to
// `convertedPath` (empty: a file in the system's temporary folder, removed afterwards).
// DhtmlXQ pages are taken from ".HTM", ".HTML", ".UBB" and ".TXT" files. False with a message
// (UTF-8, naming the file) when the file cannot be read.
bool LoadRecordFile(GameRecord& record, const std::string& path, OpeningClassifier* classifier, std::string& message,
                    const std::string& convertedPath = {});
// Writes HXC when path ends in ".HXC" (any case), else PGN. False when it could not be written.
bool WriteRecordFile(const GameRecord& record, const std::string& path);

}  // namespace desk
