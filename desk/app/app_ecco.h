#pragma once
// The session's opening classifier over the ECCO classifier of desk/records. The classifier's
// calls speak GBK, the session UTF-8; the texts are converted on the way.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/interfaces.h"

namespace desk {

class EccoClassifier final : public OpeningClassifier {
public:
    uint32_t EccoIndex(std::string_view wxfMoves) override;
    std::string EccoOpening(uint32_t index) override;
    std::string EccoVariation(uint32_t index) override;
};

}  // namespace desk
