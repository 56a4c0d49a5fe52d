/*
 * Builds the position text for a search: the board's FEN at the start, otherwise the FEN after the
 * last capture followed by the later ICCS moves.
 */
#include "engine/position.h"

namespace desk {

std::string PositionText(const std::vector<PlyInfo>& plies, const RulesBoard& board, int roundCounter) {
    const int cursor = static_cast<int>(plies.size()) - 1;
    if (cursor <= 0)
        return CchessBoard2Fen(board) + " - - 0 " +
               std::to_string(SideToMove(board) == Side::Red ? roundCounter - 1 : roundCounter);

    // The search stops at entry 0 when no ply captured.
    int k = cursor;
    while (k > 0 && !plies[static_cast<size_t>(k)].capture) --k;
    const PlyInfo& from = plies[static_cast<size_t>(k)];
    RulesBoard scratch{};
    CchessFen2Board(scratch, from.fen);
    if (k > 0) {
        uint32_t status = 0;
        CchessTryMove(scratch, status, from.move);
    }
    // A capture at ply 5 gives move number (5 + 1) / 2 = 3.
    std::string text = CchessBoard2Fen(scratch) + " - - 0 " + std::to_string((k + 1) / 2);
    if (k < cursor) {
        text += " moves";
        for (int i = k + 1; i <= cursor; ++i) text += " " + MoveToIccs(plies[static_cast<size_t>(i)].move);
    }
    return text;
}

}  // namespace desk
