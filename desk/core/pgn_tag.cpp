/*
 * Cuts one PGN tag out of a text and gives its value, matching the tag name without regard to
 * case.
 */
#include "core/pgn_tag.h"

#include <algorithm>

#include "base/text.h"

namespace desk {

bool TakePgnTag(std::string& value, std::string& text, std::string_view name) {
    value.clear();
    const std::string opening = "[" + std::string(name) + " \"";
    const size_t p = base::FindNoCase(text, opening);
    if (p == std::string::npos) return false;
    const size_t s = p + name.size() + 3;  // first character of the value
    // The search starts at the opening quote, so an empty value like [Name ""] matches at s - 1:
    // value stays empty and the tag is still cut out.
    const size_t q = text.find("\"]", s - 1);
    if (q == std::string::npos) {
        text.erase(0, std::min(text.size(), s + 4));
        return true;
    }
    if (q >= s) value = text.substr(s, q - s);
    text.erase(p, q + 2 - p);
    return true;
}

}  // namespace desk
