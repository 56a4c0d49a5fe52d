/*
 * Forwards each classifier call to the free ECCO functions, qualified with ::desk:: so the members
 * do not call themselves, converting UTF-8 to GBK going in and GBK to UTF-8 coming out.
 */
#include "records/opening_classifier.h"

#include "core/gbk.h"
#include "records/ecco.h"

namespace desk {

uint32_t EccoLibraryClassifier::EccoIndex(std::string_view wxfMoves) {
    return ::desk::EccoIndex(Utf8ToGbk(wxfMoves).c_str());
}
std::string EccoLibraryClassifier::EccoOpening(uint32_t index) { return GbkToUtf8(::desk::EccoOpening(index)); }
std::string EccoLibraryClassifier::EccoVariation(uint32_t index) { return GbkToUtf8(::desk::EccoVariation(index)); }

}  // namespace desk
