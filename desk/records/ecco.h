#pragma once
// Opening classification into the ECCO codes A00-E99 (ECCO 2004): the code, the opening name
// and the variation name of the first plies of a game from the standard start.
//
// The classifier reads WXF move texts ("C2.5", "H8+7"; N and B are accepted for the horse and
// the elephant, "=" for a sideways move), concatenated or separated by blanks. Only the first
// 20 plies count.
#include <cstdint>
#include <string>
#include <string_view>

namespace desk {

struct EccoName {
    const char* code;       // "C20"
    const char* opening;    // UTF-8
    const char* variation;  // UTF-8, empty when the code has none
};
extern const EccoName kEccoNames[];
extern const int kEccoNameCount;

struct EccoResult {
    std::string code;       // three characters
    std::string opening;    // UTF-8
    std::string variation;  // UTF-8, may be empty
};

// Classifies the WXF texts of the first plies (UTF-8 or ASCII).
EccoResult ClassifyWxf(std::string_view wxfTexts);

// ---- The classification library's calls, as the program makes them ----

// Called once at start-up. A non-zero flag would ask for traditional characters; only the
// simplified names exist, so the flag is ignored.
void EccoInitOpenVar(int32_t flag);
// GBK text: the WXF texts of the first plies, concatenated. The index's bytes, from the lowest,
// are the three characters of the code and a zero.
uint32_t EccoIndex(const char* wxfTexts);
// The opening and variation names of an index, as zero-terminated GBK texts that stay valid
// for the life of the program ("" for an index that is no code).
const char* EccoOpening(uint32_t index);
const char* EccoVariation(uint32_t index);

}  // namespace desk
