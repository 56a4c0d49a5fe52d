// libFuzzer target: DhtmlXQ/UBB text to PGN, then the PGN reader.
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > fuzz::kMaxInput) return 0;
    const std::string text = desk::DecodeRecordText(std::string_view(reinterpret_cast<const char*>(data), size));
    fuzz::ReadPgnAndWrite("x.UBB", desk::UbbToPgnText(text));
    return 0;
}
