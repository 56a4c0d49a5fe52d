#pragma once
// The older binary record formats read into an ImportedGame: XQF (see xqf.h), MXQ (YiTian),
// CHE (QQ Xiangqi), CHN and XQI (Lianzhong), CCM (Zhongyou and 17pk).
#include <filesystem>
#include <string>
#include <string_view>

#include "records/imported_game.h"

namespace desk {

enum class LegacyFormat { Unknown, Xqf, Mxq, Che, Chn, Ccm };

// The format a file name's extension stands for (upper or lower case); ".XQI" is read as CHN.
LegacyFormat LegacyFormatOfPath(const std::filesystem::path& path);
// "XQF", "MXQ", "CHE", "CHN", "CCM" (empty for Unknown).
const char* LegacyFormatName(LegacyFormat format);

// Per-format readers over the file's bytes. False, with the reason in error (UTF-8), when the
// bytes cannot be read as that format.
bool ReadMxqBytes(std::string_view bytes, ImportedGame& game, std::string& error);
bool ReadCheBytes(std::string_view bytes, ImportedGame& game, std::string& error);
bool ReadChnBytes(std::string_view bytes, ImportedGame& game, std::string& error);
bool ReadCcmBytes(std::string_view bytes, ImportedGame& game, std::string& error);
bool ReadLegacyBytes(LegacyFormat format, std::string_view bytes, ImportedGame& game, std::string& error);

// Largest file any of these readers accepts (the largest real record seen is 130 KB); it bounds
// what a damaged file can make the readers allocate.
inline constexpr uintmax_t kMaxLegacyFileBytes = 4u << 20;

// Reads a record file of any of these formats, chosen by its extension. False with a message
// that names the file and the format (UTF-8) when it cannot be read.
bool ReadLegacyRecordFile(const std::filesystem::path& path, ImportedGame& game, std::string& message);

}  // namespace desk
