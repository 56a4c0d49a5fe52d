#pragma once
// Small text and file helpers shared by the record readers and writers.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace desk {

inline constexpr std::string_view kCrLf = "\r\n";

// Largest record file the readers take; real records are a few hundred kilobytes at most.
inline constexpr std::uintmax_t kMaxRecordFileBytes = 64u << 20;

// Reads a whole record file (base::ReadWholeFile with the record size limit). False when it cannot
// be read or is larger than kMaxRecordFileBytes (tooLarge then says which).
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes, bool* tooLarge = nullptr);

// A text file's bytes as UTF-8: well-formed UTF-8 (a leading byte-order mark dropped) is taken as
// it is, anything else is read as GBK.
std::string DecodeRecordText(std::string_view bytes);

// The record code spells these base helpers unqualified.
using base::AsciiUpper;
using base::FindNoCase;

// Every occurrence of `from` replaced by `to`.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
// Every CR LF pair removed.
std::string RemoveCrLf(std::string_view text);
// The pieces of text between the separators.
std::vector<std::string> SplitText(std::string_view text, std::string_view separator);

// The file name of a path: the text after its last "\" or "/" (the whole path when it has none).
std::string FileNameOfPath(std::string_view path);
// The file name less its last four characters (an extension such as ".PGN"); counts characters,
// not bytes.
std::string FileNameLessExtension(std::string_view path);
// The extension as the record handling compares it: the last four characters, upper-cased.
std::string LastFourUpper(std::string_view path);
// The path names one of the temporary paste files ("棋谱\粘贴…").
bool IsPastePath(std::string_view path);

// Decimal value of a text as the reader takes "结果=" and the like: leading blanks, an optional
// sign and digits; 0 when there are none. Clamped to the 32-bit range.
long long LeadingInteger(std::string_view text);

}  // namespace desk
