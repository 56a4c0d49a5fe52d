/*
 * Keeps an INI file as its list of text lines, so edits leave comments, order and unknown keys in
 * place. Parse converts the bytes once with AnyToUtf8 and splits them into lines. Value and
 * Integer scan for a section and key, ignoring ASCII case. Set replaces the first matching entry,
 * inserts a new one after the section's last entry, or appends a new section. Serialize ends every
 * line with CRLF and converts the text with Utf8ToGbk, and Save passes it to
 * base::ReplaceFileContents. FindFileIgnoringCase resolves a file name regardless of case.
 */
#include "ui/geometry_ini.h"

#include <climits>
#include <system_error>

#include "base/files.h"
#include "base/text.h"
#include "core/gbk.h"

namespace desk {
namespace {

// Blanks of an INI line (its line break is already gone).
std::string_view Trim(std::string_view s) { return base::Trim(s, " \t\r"); }

// "[name]" -> name; nothing for other lines.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    // Text after ']' is ignored, so "[数据] ;x" names 数据. "[]" gives an empty name, and "[abc" is
    // not a section.
    size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

// "key=value" -> key and value; nothing for comments and lines without '='.
bool SplitEntry(std::string_view line, std::string_view& key, std::string_view& value) {
    std::string_view t = Trim(line);
    // Only ';' starts a comment. Section headers are excluded here so they never count as entries.
    if (t.empty() || t.front() == ';' || t.front() == '[') return false;
    // The split is at the first '=', so "a=b=c" has key "a" and value "b=c".
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    key = Trim(t.substr(0, eq));
    value = Trim(t.substr(eq + 1));
    return true;
}

}  // namespace

IniFile IniFile::Load(const std::filesystem::path& path) {
    const std::optional<std::string> bytes = base::ReadWholeFile(path);
    // A missing or unreadable file gives an empty document, so every lookup returns its default.
    if (!bytes) return IniFile();
    return Parse(*bytes);
}

IniFile IniFile::Parse(std::string_view bytes) {
    IniFile ini;
    const std::string text = AnyToUtf8(bytes);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Removes the '\r' of CRLF files. A final newline adds no empty line, because the loop
        // stops once start reaches the end: "a\nb\n" gives two lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ini.lines_.push_back(std::move(line));
        start = end + 1;
    }
    return ini;
}

// A section name may appear more than once; scanning continues through each occurrence, and the
// first matching key wins.
std::optional<std::string> IniFile::Value(std::string_view section, std::string_view key) const {
    bool inSection = false;
    for (const std::string& line : lines_) {
        if (auto name = SectionName(line)) {
            inSection = base::EqualsIgnoringAsciiCase(*name, section);
            continue;
        }
        std::string_view k, v;
        if (inSection && SplitEntry(line, k, v) && base::EqualsIgnoringAsciiCase(k, key)) return std::string(v);
    }
    return std::nullopt;
}

// Reads only the leading digits: "12px" gives 12, while "abc" or an empty value gives 0, not the
// default. "99999999999" saturates to INT_MAX, and with '-' in front it gives -INT_MAX.
int IniFile::Integer(std::string_view section, std::string_view key, int defaultValue) const {
    std::optional<std::string> value = Value(section, key);
    if (!value) return defaultValue;
    std::string_view s = *value;
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    long long n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
        if (n > INT_MAX) {  // saturate instead of overflowing on absurd values
            n = INT_MAX;
            break;
        }
    }
    return int(negative ? -n : n);
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string entry = std::string(key) + "=" + std::string(value);
    bool inSection = false;
    // Set right after a matching header, then moved past each entry of that section. Blank or
    // comment lines after the last entry are not counted, so the new key goes directly after the
    // last entry. With repeated sections, the last occurrence decides.
    size_t sectionEnd = std::string::npos;  // index after the last entry of the section
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (auto name = SectionName(lines_[i])) {
            inSection = base::EqualsIgnoringAsciiCase(*name, section);
            if (inSection) sectionEnd = i + 1;
            continue;
        }
        if (!inSection) continue;
        std::string_view k, v;
        if (SplitEntry(lines_[i], k, v)) {
            if (base::EqualsIgnoringAsciiCase(k, key)) {
                // Only the first match is replaced, and its line is rewritten as key=value using
                // the key passed in.
                lines_[i] = entry;
                return;
            }
            sectionEnd = i + 1;
        }
    }
    if (sectionEnd == std::string::npos) {
        // A blank line separates the new section, unless the file is empty or already ends in a
        // blank line.
        if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
        lines_.push_back("[" + std::string(section) + "]");
        lines_.push_back(entry);
        return;
    }
    lines_.insert(lines_.begin() + std::ptrdiff_t(sectionEnd), entry);
}

std::string IniFile::Serialize() const {
    std::string text;
    for (const std::string& line : lines_) {
        text += line;
        // Every line ends with CRLF, the last one included.
        text += "\r\n";
    }
    return Utf8ToGbk(text);
}

bool IniFile::Save(const std::filesystem::path& path) const { return base::ReplaceFileContents(path, Serialize()); }

std::optional<std::filesystem::path> FindFileIgnoringCase(const std::filesystem::path& folder, std::string_view name) {
    std::error_code error;
    const std::filesystem::path exact = folder / std::filesystem::path(std::string(name));
    // A hit on the exact name skips the directory scan.
    if (std::filesystem::is_regular_file(exact, error)) return exact;
    std::optional<std::filesystem::path> found;
    // An error ends the scan quietly and returns whatever was found so far; a missing folder gives
    // nothing.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string candidate = it->path().filename().string();
        if (base::EqualsIgnoringAsciiCase(candidate, name) && it->is_regular_file(error)) {
            // Several spellings: take the smallest name so the choice does not depend on
            // the order the file system lists them in.
            if (!found || candidate < found->filename().string()) found = it->path();
        }
    }
    return found;
}

}  // namespace desk
