#pragma once
// Book moves for engine sides: the engine bridge's book hooks over the opening book of
// desk/book. The probe is BookStats on the shown position (the analysis entries are rebuilt
// through the sink), then the statistics text and the candidates, best first.
#include "app/engine_bridge.h"
#include "book/book_lookup.h"

namespace desk {

// The book and the sink must outlive the bridge's use of the hooks.
void ConnectOpeningBook(SessionEngineBridge& bridge, OpeningBook& book, AnalysisEntrySink& sink);

// One probe of the book for `board` in `notation`.
BookProbe ProbeOpeningBook(OpeningBook& book, const RulesBoard& board, int notation, AnalysisEntrySink& sink);

}  // namespace desk
