// libFuzzer target: the HXC reader on a supplied text (the bytes decoded as a record file is).
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > fuzz::kMaxInput) return 0;
    const std::string text = desk::DecodeRecordText(std::string_view(reinterpret_cast<const char*>(data), size));
    desk::GameRecord r = fuzz::FreshRecord("");
    desk::ReadHxcRecord(r, "", "\r\n" + std::string(desk::kHxcFormatLine) + "\r\n" + text, nullptr);
    fuzz::WriteEverything(r);
    desk::GameRecord raw = fuzz::FreshRecord("");
    desk::ReadHxcRecord(raw, "", text, nullptr);
    fuzz::WriteEverything(raw);
    return 0;
}
