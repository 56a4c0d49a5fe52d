// MoveWalker: one compact position that a reader walks a tree of known moves on.
#include <algorithm>
#include <cstring>

#include "rules.h"
#include "rules_internal.h"

namespace desk {
using namespace rules;

MoveWalker::MoveWalker(const RulesBoard& board) : pos_(std::make_unique<Pos>()) {
    LoadPos(board, *pos_);
    made_.reserve(64);
}

MoveWalker::~MoveWalker() = default;

Side MoveWalker::SideToMove() const { return SideOfCode(pos_->side); }

PieceNumber MoveWalker::At(Square s) const { return InBoard(s) ? pos_->sq[s] : 0; }

WxfText MoveWalker::MoveToFile(Move move) const { return MoveToFileOn(*pos_, move); }

Move MoveWalker::FileToMove(WxfText text) const { return FileToMoveOn(*pos_, text); }

bool MoveWalker::Make(Move move) {
    // The test CchessReplayMove makes on a board record.
    if (move <= 0 || move > 0xFFFF) return false;
    Pos& p = *pos_;
    const int s = MoveSource(move), d = MoveTarget(move);
    const int n = p.sq[s];
    if (!IsPiece(n) || ColorOf(n) != p.side) return false;
    if (!IsPieceMove(p, s, d)) return false;
    const int mover = p.side;
    const int cap = MakeOn(p, s, d);
    // A move that leaves the mover's own side in check is taken back and refused.
    if (InCheck(p, mover)) {
        UnmakeOn(p, s, d, cap);
        return false;
    }
    made_.push_back({static_cast<uint8_t>(s), static_cast<uint8_t>(d), static_cast<uint8_t>(cap)});
    // Each bit marks a board row whose FEN text must be rebuilt; squares are stored 16 per row
    // from row 3, so row 3 maps to bit 0 and row 12 to bit 9.
    staleRows_ |= 1u << (RowOf(s) - 3) | 1u << (RowOf(d) - 3);
    return true;
}

// Runs none of Make's tests, so the move must be one Make would accept in this position.
void MoveWalker::MakeFound(Move move) {
    const int s = MoveSource(move), d = MoveTarget(move);
    const int cap = MakeOn(*pos_, s, d);
    made_.push_back({static_cast<uint8_t>(s), static_cast<uint8_t>(d), static_cast<uint8_t>(cap)});
    staleRows_ |= 1u << (RowOf(s) - 3) | 1u << (RowOf(d) - 3);
}

// With nothing made, this does nothing; otherwise the captured piece is restored from the saved
// record.
void MoveWalker::Undo() {
    if (made_.empty()) return;
    const Made m = made_.back();
    made_.pop_back();
    UnmakeOn(*pos_, m.source, m.target, m.captured);
    staleRows_ |= 1u << (RowOf(m.source) - 3) | 1u << (RowOf(m.target) - 3);
}

void MoveWalker::UpdateRows() const {
    // Each pass clears the lowest set bit, and ctz gives that bit's row, so only the changed rows
    // are rewritten.
    for (uint32_t stale = staleRows_; stale; stale &= stale - 1) {
        const int row = __builtin_ctz(stale);
        rowLength_[row] = static_cast<uint8_t>(WriteFenRow(pos_->sq + 16 * (row + 3), rowText_[row]));
    }
    staleRows_ = 0;
}

void MoveWalker::AppendFen(std::string& out) const {
    UpdateRows();
    // At most 90 letters, 9 slashes and 2 more: put together in a buffer and appended once.
    char text[104];
    size_t length = 0;
    for (int row = 0; row < 10; ++row) {
        // The whole row buffer is copied but only rowLength_ bytes are counted, so the next row
        // overwrites the excess.
        std::memcpy(text + length, rowText_[row], sizeof rowText_[row]);
        length += rowLength_[row];
        text[length++] = '/';
    }
    // The slash after the last row becomes the space before the side letter.
    text[length - 1] = ' ';
    text[length++] = pos_->side == kBlack ? 'b' : 'w';
    out.append(text, length);
}

void MoveWalker::ToBoard(RulesBoard& board) const {
    // Zeroing first leaves every byte that StorePos does not write at zero.
    std::memset(&board, 0, sizeof board);
    StorePos(*pos_, board);
}

}  // namespace desk
