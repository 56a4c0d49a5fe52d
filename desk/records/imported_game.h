#pragma once
// A game record as read from a foreign file, before it becomes the program's GameRecord:
// the start position, the header texts and the move tree with comments.
//
// Texts are UTF-8 in memory. Moves use the rules library's squares (x + 16 * y).
#include <string>
#include <vector>

#include "core/record.h"  // kStandardStartFen
#include "core/rules.h"

namespace desk {

struct ImportedNode {
    Move move = 0;        // 0 for the root, which stands for the start position
    std::string comment;  // comment on the position after the move
    int parent = -1;      // index of the parent node, -1 for the root
    // The children in order, as a list (-1 ends it): the first child continues the main line.
    int firstChild = -1, lastChild = -1, nextSibling = -1;
};

struct ImportedGame {
    std::string startFen;  // full FEN: placement, side, " - - 0 1"
    std::string title, event, date, site, red, black, opening, commentator, author;
    int result = 0;                                   // 0 unknown, 1 red wins, 2 draw, 3 black wins
    bool damaged = false;                             // the file broke off or was corrupt; what came before is kept
    std::vector<ImportedNode> nodes{ImportedNode{}};  // nodes[0] is the root

    // Back to a fresh game (the root alone), keeping the room the nodes had.
    void Reset();
    // Appends a node below parent and returns its index.
    int AddChild(int parent, Move move);
    // The children of a node, in order.
    std::vector<int> Children(int node) const;
    // Moves of the first child at every node, from the root.
    std::vector<Move> MainLine() const;
    // Number of move nodes (all nodes but the root).
    int MoveCount() const { return static_cast<int>(nodes.size()) - 1; }
    // Number of nodes that are not the first child of their parent.
    int AlternativeCount() const;
    // Number of nodes, the root included, that carry a comment.
    int CommentCount() const;
    // Side to move at the start, from startFen: 0 red, 1 black.
    Side StartSide() const;
};

// Square of file 0..8 (from Red's left) and rank 0..9 (from Red's back rank).
constexpr Square SquareAt(int file, int rank) { return (file + 3) + 16 * (12 - rank); }
constexpr int SquareFile(Square s) { return s % 16 - 3; }
constexpr int SquareRank(Square s) { return 12 - s / 16; }
constexpr bool SquareOnBoard(Square s) {
    return s >= 0 && s < 256 && SquareFile(s) >= 0 && SquareFile(s) <= 8 && SquareRank(s) >= 0 && SquareRank(s) <= 9;
}

// Placement text of a FEN from a 9 x 10 board of FEN letters (0 = empty), [file][rank].
std::string PlacementFen(const char board[9][10]);

}  // namespace desk
