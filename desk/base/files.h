#pragma once
// Reading and writing whole files.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace desk::base {

inline constexpr std::uintmax_t kNoSizeLimit = UINTMAX_MAX;

// The bytes of a regular file (a link is followed). Nothing when the path names no regular file,
// it cannot be read, or it holds more than maxBytes bytes; tooLarge (when given) then says whether
// the size was the reason.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::uintmax_t maxBytes = kNoSizeLimit,
                                         bool* tooLarge = nullptr);

// Replaces the contents of a file the user owns so that no failure ever leaves it half-written:
// the bytes go to a new file of a unique name in the same folder, which reaches the disk (fsync)
// before it is renamed over the old one. A link is followed: its target is written and the link
// stays, except a link into the protected shipped folder (see ProtectShippedFolder), which is
// replaced by a file of its own. An existing file keeps its permissions (and owner, where
// allowed); a new one gets the permissions the umask gives. A file that is not a regular file,
// or is read-only, is refused even for a user the system would let write it. On failure the old
// file is untouched, no temporary file is left, `error` (when given) says why, and the result is
// false.
bool ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

}  // namespace desk::base
