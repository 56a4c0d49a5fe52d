/*
 * Stores the imported move tree as a flat vector of nodes linked by index: each node knows its
 * parent, first child, last child and next sibling. Because of lastChild, AddChild appends in
 * constant time while keeping children in order, and the reading methods simply follow these
 * links. PlacementFen turns a file-by-rank board of FEN letters into FEN placement text.
 */
#include "records/imported_game.h"

namespace desk {

void ImportedGame::Reset() {
    // The vector is moved out and cleared so that its capacity survives the reassignment below. A
    // single root is then put back, because the fresh game's vector is replaced.
    std::vector<ImportedNode> room = std::move(nodes);
    room.clear();
    *this = ImportedGame{};
    room.emplace_back();
    nodes = std::move(room);
}

int ImportedGame::AddChild(int parent, Move move) {
    const int index = static_cast<int>(nodes.size());
    ImportedNode& node = nodes.emplace_back();
    node.move = move;
    node.parent = parent;
    ImportedNode& up = nodes[static_cast<size_t>(parent)];
    // The previous last child is linked to the new node without walking the sibling list.
    if (up.firstChild < 0) up.firstChild = index;
    else nodes[static_cast<size_t>(up.lastChild)].nextSibling = index;
    up.lastChild = index;
    return index;
}

std::vector<int> ImportedGame::Children(int node) const {
    std::vector<int> children;
    for (int c = nodes[static_cast<size_t>(node)].firstChild; c >= 0; c = nodes[static_cast<size_t>(c)].nextSibling)
        children.push_back(c);
    return children;
}

std::vector<Move> ImportedGame::MainLine() const {
    std::vector<Move> line;
    // The main line follows first children from the root until a node has none.
    for (int at = nodes[0].firstChild; at >= 0; at = nodes[static_cast<size_t>(at)].firstChild)
        line.push_back(nodes[static_cast<size_t>(at)].move);
    return line;
}

int ImportedGame::AlternativeCount() const {
    int count = 0;
    for (const ImportedNode& node : nodes)
        if (node.nextSibling >= 0) ++count;
    return count;
}

int ImportedGame::CommentCount() const {
    int count = 0;
    for (const ImportedNode& node : nodes)
        if (!node.comment.empty()) ++count;
    return count;
}

Side ImportedGame::StartSide() const {
    const auto blank = startFen.find(' ');
    // Only a 'b' right after the first blank means Black; an empty FEN or any other letter means
    // Red.
    return blank != std::string::npos && blank + 1 < startFen.size() && startFen[blank + 1] == 'b' ? Side::Black
                                                                                                   : Side::Red;
}

std::string PlacementFen(const char board[9][10]) {
    std::string fen;
    // FEN starts at the top rank, rank 9. Runs of empty points are written as one digit, at most
    // 9. For example, a rook at file 0 followed by eight empties gives "R8".
    for (int rank = 9; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 9; ++file) {
            const char piece = board[file][rank];
            if (piece == 0) {
                ++empty;
                continue;
            }
            if (empty > 0) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += piece;
        }
        if (empty > 0) fen += static_cast<char>('0' + empty);
        if (rank > 0) fen += '/';
    }
    return fen;
}

}  // namespace desk
