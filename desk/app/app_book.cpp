/*
 * Fills the engine bridge's book hooks from one opening book; the probe hook probes whatever
 * position the bridge holds at each call.
 */
#include "app/app_book.h"

namespace desk {

BookProbe ProbeOpeningBook(OpeningBook& book, const RulesBoard& board, int notation, AnalysisEntrySink& sink) {
    book.BookStats(board, notation, sink);
    BookProbe probe;
    probe.statistics = book.BookStatsText();
    // Each row's move is cast to Move, keeping the book's order.
    for (const BookRow& row : book.Candidates()) probe.candidates.push_back(static_cast<Move>(row.move));
    return probe;
}

void ConnectOpeningBook(SessionEngineBridge& bridge, OpeningBook& book, AnalysisEntrySink& sink) {
    bridge.bookOption = [&book] { return book.BookOption(); };
    bridge.probeBook = [&bridge, &book, &sink] {
        return ProbeOpeningBook(book, bridge.Board(), bridge.Notation(), sink);
    };
}

}  // namespace desk
