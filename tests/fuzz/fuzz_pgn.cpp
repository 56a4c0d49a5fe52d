// libFuzzer target: the PGN reader, behind a Game tag so that the move reader is reached, in
// each notation.
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > fuzz::kMaxInput) return 0;
    const std::string text = desk::DecodeRecordText(std::string_view(reinterpret_cast<const char*>(data), size));
    fuzz::ReadPgnAndWrite("x.PGN", text);
    fuzz::ReadPgnAndWrite("x.PGN", "[Game \"Chinese Chess\"]" + text);
    fuzz::ReadPgnAndWrite("x.PGN", "[Game \"Chinese Chess\"][Format \"WXF\"]" + text);
    fuzz::ReadPgnAndWrite("x.PGN", "[Game \"Chinese Chess\"][Format \"ICCS\"]" + text);
    return 0;
}
