#pragma once
// Windows-style INI files as the image folders keep them: GBK text on disk, UTF-8 in memory.
// Sections and keys match without regard to ASCII case, blanks around names and values are
// ignored, and lines starting with ';' are comments. Editing keeps every other line as it was.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desk {

class IniFile {
public:
    // An empty document.
    IniFile() = default;
    // Reads the file; a missing or unreadable file gives an empty document.
    static IniFile Load(const std::filesystem::path& path);
    // Reads text already in memory (GBK or UTF-8 with or without a byte-order mark).
    static IniFile Parse(std::string_view bytes);

    // The value of a key, or nothing when the section or key is absent.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    // GetPrivateProfileInt: the leading integer of the value (optional sign, decimal digits);
    // the default when the key is absent, 0 when the value does not start with digits.
    int Integer(std::string_view section, std::string_view key, int defaultValue) const;
    // Sets a key, appending the section and the key when they are missing.
    void Set(std::string_view section, std::string_view key, std::string_view value);

    // The document as GBK text with CRLF line ends.
    std::string Serialize() const;
    // Writes the document to a temporary file beside the path and renames it over the path.
    bool Save(const std::filesystem::path& path) const;

private:
    std::vector<std::string> lines_;  // UTF-8, without line ends
};

// The file in the folder whose name matches ignoring ASCII case (Windows file names do),
// preferring the exact spelling; nothing when there is no such file.
std::optional<std::filesystem::path> FindFileIgnoringCase(const std::filesystem::path& folder, std::string_view name);

}  // namespace desk
