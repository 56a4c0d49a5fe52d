/*
 * Turns a CBF XML record into PGN text with ICCS moves. Header elements are cut out with
 * TextBetween, entity-decoded by DecodeXmlEntities and written as PGN tags, and the result code is
 * mapped to a PGN result. The move list is read one line per move into a running segment.
 * Placeholder marks left at branch points are later replaced by the segments that end there, which
 * is how the variations are put in place.
 */
#include "records/cbf.h"

#include "records/dhtmlxq.h"
#include "records/pgn.h"
#include "records/record_files_text.h"

namespace desk {

namespace {

void AppendUtf8(std::string& out, unsigned long code) {
    // NUL, values past U+10FFFF and surrogate halves all become U+FFFD, so the output is always
    // well-formed UTF-8.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A placeholder in the output for a line that is still to be written; it is replaced in place once
// that line's end is seen.
constexpr std::string_view kBranchMark = "[{变着链接}]";

// True when the line holds name="1" or name='1', with either quote style.
bool HasAttribute(std::string_view line, std::string_view name) {
    return FindNoCase(line, std::string(name) + "=\"1\"") != std::string_view::npos ||
           FindNoCase(line, std::string(name) + "='1'") != std::string_view::npos;
}

}  // namespace

std::string DecodeXmlEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        const size_t semicolon = c == '&' ? text.find(';', pos + 1) : std::string_view::npos;
        // An '&' with no ';' after it, or one whose name would be longer than 11 characters, is
        // copied as a plain character.
        if (semicolon == std::string_view::npos || semicolon - pos > 12) {
            out += c;
            ++pos;
            continue;
        }
        const std::string_view name = text.substr(pos + 1, semicolon - pos - 1);
        bool known = true;
        if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "amp") out += '&';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else if (name.size() >= 2 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            unsigned long code = 0;
            // "&#x;" leaves no digits, so it is kept as written.
            bool ok = !digits.empty();
            for (char d : digits) {
                int v = d >= '0' && d <= '9'          ? d - '0'
                        : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                        : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                      : -1;
                if (v < 0) {
                    ok = false;
                    break;
                }
                code = code * (hex ? 16 : 10) + static_cast<unsigned long>(v);
                // Large values are held at 0x110000 so that the accumulator cannot overflow;
                // AppendUtf8 then writes U+FFFD for them.
                if (code > 0x10FFFF) code = 0x110000;
            }
            if (ok) AppendUtf8(out, code);
            known = ok;
        } else {
            known = false;
        }
        // For an unknown name only the '&' is copied, and scanning resumes right after it, so the
        // rest passes through as ordinary text.
        if (known) {
            pos = semicolon + 1;
        } else {
            out += c;
            ++pos;
        }
    }
    return out;
}

std::string CbfToPgnText(std::string_view source) {
    std::string text(source);
    // The output always opens with the game tag and a Format tag of ICCS, before any header tag
    // taken from the file.
    std::string out = std::string(kPgnGameTag) + std::string(kCrLf) + PgnTagLine("Format", "ICCS");
    auto element = [&](std::string_view name) {
        return DecodeXmlEntities(
            TextBetween(text, "<" + std::string(name) + ">", "</" + std::string(name) + ">", false));
    };
    static constexpr std::pair<std::string_view, std::string_view> kTags[] = {
        {"Contest", "Event"}, {"Round", "Round"},         {"Date", "Date"},   {"Site", "Site"}, {"RedTeam", "RedTeam"},
        {"Red", "Red"},       {"BlackTeam", "BlackTeam"}, {"Black", "Black"}, {"ECCO", "ECCO"}, {"FEN", "FEN"},
    };
    for (const auto& [element_name, tag] : kTags) {
        const std::string value = element(element_name);
        // Elements that are missing or empty give no tag.
        if (!value.empty()) out += PgnTagLine(tag, value);
    }
    const std::string resultCode = element("RecordResult");
    // Codes 1, 2 and 3 are red win, draw and black win; anything else, including a missing
    // element, gives "*".
    const std::string_view result = resultCode == "1"   ? "1-0"
                                    : resultCode == "2" ? "1/2-1/2"
                                    : resultCode == "3" ? "0-1"
                                                        : "*";
    out += PgnTagLine("Result", result);

    std::string list = TextBetween(text, "<MoveList>", "</MoveList>", false);
    // The pseudo-move "00-00" carries the comment that stands before the first move.
    const std::string start = TextBetween(list, "<Move value=\"00-00\"><![CDATA[", "]]></Move>", false);
    if (!start.empty()) out += "{" + start + "}";
    // Without a move list the text is closed here with the result and the game separator.
    if (list.empty()) {
        out += std::string(kCrLf) + std::string(result) + std::string(kCrLf) + std::string(kPgnSeparator);
        return out;
    }

    // The first segment to end replaces this mark, so the main line is written without
    // parentheses.
    out += kBranchMark;
    // Lines end in LF or CR LF; line 0 (the rest of the <MoveList> line) is not looked at.
    std::vector<std::string> lines = SplitText(list, "\n");
    std::string p;
    bool first = true;
    static constexpr std::string_view kMoveStart = "<Move value=\"";
    static constexpr std::string_view kFileLetters = "ABCDEFGHIJ";
    static constexpr std::string_view kRankDigits = "9876543210";
    for (size_t n = 1; n < lines.size(); ++n) {
        std::string& line = lines[n];
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string note = TextBetween(line, "<![CDATA[", "]]></Move>", false);
        const size_t at = FindNoCase(line, kMoveStart);
        if (at == std::string::npos) continue;
        // The five characters after value=" hold two digit pairs around a dash, such as "77-47".
        const std::string v = line.substr(at + kMoveStart.size(), 5);
        // "00-00" adds no move, but its branch and end attributes below still count.
        if (v != "00-00") {
            // A missing or non-digit character reads as 0.
            auto digit = [&](size_t i) {
                return i < v.size() && v[i] >= '0' && v[i] <= '9' ? static_cast<size_t>(v[i] - '0') : 0;
            };
            // Files 0 to 9 map to A to J, and ranks are reversed, so "77-47" becomes H2-E2.
            p += kFileLetters[digit(0)];
            p += kRankDigits[digit(1)];
            p += '-';
            p += kFileLetters[digit(3)];
            p += kRankDigits[digit(4)];
            if (!note.empty()) {
                std::string clean;
                for (char c : note)
                    if (c != '{' && c != '}' && c != '(' && c != ')') clean += c;
                if (!clean.empty()) p += "{" + clean + "}";
            }
        }
        // A move that starts a branch leaves a mark after it inside the segment, to be filled by a
        // later segment.
        if (HasAttribute(line, "branch")) p += kBranchMark;
        if (HasAttribute(line, "end")) {
            // rfind picks the mark left most recently, so the segment that ends next fills the
            // latest open branch point; with no mark left, the segment is dropped.
            const size_t mark = out.rfind(kBranchMark);
            if (mark != std::string::npos) {
                out.replace(mark, kBranchMark.size(), first ? p : "(" + p + ")");
            }
            first = false;
            p.clear();
        }
    }
    return out;
}

}  // namespace desk
