#pragma once
// Shared by the reader fuzz targets: read a text into a fresh record, then write the record in
// every format, so that what a reader leaves behind is also exercised.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/record.h"
#include "records/dhtmlxq.h"
#include "records/hxc.h"
#include "records/pgn.h"
#include "records/record_files_text.h"

namespace fuzz {

// Inputs beyond this size only slow the fuzzer down; the readers' limits are tested elsewhere.
inline constexpr size_t kMaxInput = 1 << 16;

inline desk::GameRecord FreshRecord(const std::string& path) {
    desk::GameRecord r;
    desk::ResetRecordFields(r, true, desk::RecordDefaults{});
    r.filePath = path;
    return r;
}

inline void WriteEverything(const desk::GameRecord& r) {
    (void)desk::HxcText(r);
    (void)desk::PgnLines(r);
    (void)desk::DhtmlXqText(r);
}

inline void ReadPgnAndWrite(const std::string& path, const std::string& text) {
    desk::GameRecord r = FreshRecord(path);
    desk::ReadPgnText(r, path, text, nullptr);
    WriteEverything(r);
}

}  // namespace fuzz
