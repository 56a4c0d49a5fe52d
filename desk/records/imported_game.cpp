#include "records/imported_game.h"

namespace desk {

int ImportedGame::AddChild(int parent, Move move) {
    ImportedNode node;
    node.move = move;
    node.parent = parent;
    nodes.push_back(std::move(node));
    const int index = static_cast<int>(nodes.size()) - 1;
    nodes[parent].children.push_back(index);
    return index;
}

std::vector<Move> ImportedGame::MainLine() const {
    std::vector<Move> line;
    int at = 0;
    while (!nodes[at].children.empty()) {
        at = nodes[at].children.front();
        line.push_back(nodes[at].move);
    }
    return line;
}

int ImportedGame::AlternativeCount() const {
    int count = 0;
    for (const ImportedNode& node : nodes)
        if (node.children.size() > 1) count += static_cast<int>(node.children.size()) - 1;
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
    return blank != std::string::npos && blank + 1 < startFen.size() && startFen[blank + 1] == 'b' ? Side::Black
                                                                                                   : Side::Red;
}

std::string PlacementFen(const char board[9][10]) {
    std::string fen;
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
