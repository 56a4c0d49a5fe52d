#pragma once
// Little helpers for writing byte fixtures of the fixed-layout files by hand.
#include <cstdint>
#include <string>
#include <string_view>

namespace fixture {

inline std::string I32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF), static_cast<char>((u >> 16) & 0xFF),
            static_cast<char>((u >> 24) & 0xFF)};
}
inline std::string Bool(bool v) { return v ? std::string("\xFF\xFF", 2) : std::string(2, '\0'); }
// A text as stored: 16-bit little-endian byte count, then the (GBK) bytes given.
inline std::string Text(std::string_view gbk) {
    return std::string{static_cast<char>(gbk.size() & 0xFF), static_cast<char>(gbk.size() >> 8)} + std::string(gbk);
}

}  // namespace fixture
