/*
 * Forwards the session's opening classification to the ECCO functions of desk, turning the UTF-8
 * move text into GBK and the returned names back into UTF-8.
 */
#include "app/app_ecco.h"

#include "core/gbk.h"
#include "records/ecco.h"

namespace desk {

uint32_t EccoClassifier::EccoIndex(std::string_view wxfMoves) {
    const std::string gbk = Utf8ToGbk(wxfMoves);
    return desk::EccoIndex(gbk.c_str());
}

std::string EccoClassifier::EccoOpening(uint32_t index) { return GbkToUtf8(desk::EccoOpening(index)); }

std::string EccoClassifier::EccoVariation(uint32_t index) { return GbkToUtf8(desk::EccoVariation(index)); }

}  // namespace desk
