// libFuzzer target: the XQF reader, its PGN conversion and the PGN reader after it.
#include "fuzz_common.h"
#include "records/conv.h"
#include "records/xqf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > fuzz::kMaxInput) return 0;
    desk::ImportedGame game;
    std::string error;
    if (!desk::ReadXqfBytes(std::string_view(reinterpret_cast<const char*>(data), size), game, error)) return 0;
    fuzz::ReadPgnAndWrite("x.PGN", desk::ImportedGameToPgn(game).text);
    return 0;
}
