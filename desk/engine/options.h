#pragma once
// What the engine information view shows about an engine's options: the list of option names
// taken from the option lines the engine sent while loading, the kind of each option, and the
// fixed descriptions of the well-known ones.
#include <optional>
#include <string>
#include <vector>

#include "engine/protocol.h"

namespace desk {

struct OptionEntry {
    std::string name;  // shown in the list ("Hash", "usemillisec")
    std::string line;  // the whole option line
};

// The option lines as stored by the engine slot ("option ...|option ...|"), split at "|" with
// empty pieces skipped; each named by the text after "option " (UCCI) or "option name " (UCI)
// up to the first " type".
std::vector<OptionEntry> OptionEntries(const std::string& optionLines, EngineProtocol protocol);

// The kind label of an option line: "(整数)，最小：1 最大：1024 默认：16" and the like. Nothing
// when the line names no known kind (the view then keeps its previous label).
std::optional<std::string> OptionKindLabel(const std::string& optionLine);

// The description shown for a list entry (compared lower-cased); a fixed text for unknown ones.
std::string OptionDescription(const std::string& entryName);

// The view's protocol field.
std::string ProtocolCaption(EngineProtocol protocol);
// The view's "执子：" field: "[执红方]", "[执黑方]", both, or empty.
std::string SidesCaption(bool playsRed, bool playsBlack);

}  // namespace desk
