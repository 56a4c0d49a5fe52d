#pragma once
// The opening classifier as the record readers and the game session see it (EccoIndex,
// EccoOpening, EccoVariation), and its one implementation over the ECCO classifier of ecco.h.
// The ECCO calls speak GBK, this interface UTF-8; the texts are converted on the way.
#include <cstdint>
#include <string>
#include <string_view>

namespace desk {

class OpeningClassifier {
public:
    virtual ~OpeningClassifier() = default;
    // The index of the concatenated WXF texts of the first plies; its four bytes, lowest first,
    // begin with the three-character ECCO code.
    virtual uint32_t EccoIndex(std::string_view wxfMoves) = 0;
    virtual std::string EccoOpening(uint32_t index) = 0;
    virtual std::string EccoVariation(uint32_t index) = 0;
};

// The opening classification library behind the OpeningClassifier interface.
class EccoLibraryClassifier final : public OpeningClassifier {
public:
    uint32_t EccoIndex(std::string_view wxfMoves) override;
    std::string EccoOpening(uint32_t index) override;
    std::string EccoVariation(uint32_t index) override;
};

}  // namespace desk
