#pragma once
// UndoHistory: snapshots of the GameRecord. Index 0 means empty; snapshots are numbered from 1.
// Never cleared during a run; a new snapshot drops the ones after the current index.
//
// A snapshot restores exactly the record it was taken from, but does not copy all of it: the
// plies are shared pages already (PlyStore), and the rules board, most of which is the held
// move history, is kept in blocks that a snapshot shares with the one before it wherever
// their bytes are the same. A move changes two or three of the blocks.
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>

#include "core/record.h"

namespace desk {

// A RulesBoard held in fixed blocks of bytes, each shared with other SharedBoards that hold the
// same bytes there.
class SharedBoard {
public:
    // Takes the board; blocks equal to those of `like` (may be null) are shared with it.
    void Assign(const RulesBoard& board, const SharedBoard* like) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&board);
        for (size_t i = 0; i < kBlocks; ++i) {
            const size_t size = BlockSize(i);
            const uint8_t* from = bytes + i * kBlockBytes;
            if (like && like->blocks_[i] && std::memcmp(like->blocks_[i]->data(), from, size) == 0) {
                blocks_[i] = like->blocks_[i];
            } else {
                auto block = std::make_shared<Block>();
                std::memcpy(block->data(), from, size);
                blocks_[i] = std::move(block);
            }
        }
    }
    void CopyTo(RulesBoard& board) const {
        auto* bytes = reinterpret_cast<uint8_t*>(&board);
        for (size_t i = 0; i < kBlocks; ++i) std::memcpy(bytes + i * kBlockBytes, blocks_[i]->data(), BlockSize(i));
    }

private:
    static constexpr size_t kBlockBytes = 512;
    static constexpr size_t kBlocks = (sizeof(RulesBoard) + kBlockBytes - 1) / kBlockBytes;
    static constexpr size_t BlockSize(size_t i) {
        return i + 1 < kBlocks ? kBlockBytes : sizeof(RulesBoard) - i * kBlockBytes;
    }
    using Block = std::array<uint8_t, kBlockBytes>;
    std::array<std::shared_ptr<const Block>, kBlocks> blocks_;
};

class UndoHistory {
public:
    // PushSnapshot: the index advances, the history is cut there and the record kept.
    void Push(const GameRecord& record) {
        entries_.resize(static_cast<size_t>(index_));
        const SharedBoard* like = entries_.empty() ? nullptr : &entries_.back().board;
        Snapshot& snapshot = entries_.emplace_back();
        snapshot.fields = record;
        snapshot.board.Assign(record.board, like);
        ++index_;
    }
    bool CanUndo() const { return index_ > 1; }
    bool CanRedo() const { return index_ < static_cast<int>(entries_.size()); }
    // The snapshot before the current one (CanUndo must hold). The reference stays valid until
    // the next call of Undo or Redo.
    const GameRecord& Undo() { return Restore(--index_); }
    // The snapshot after the current one (CanRedo must hold).
    const GameRecord& Redo() { return Restore(++index_); }
    int index() const { return index_; }
    int size() const { return static_cast<int>(entries_.size()); }
    GameRecord at(int number) const {
        GameRecord record;
        Fill(number, record);
        return record;
    }

private:
    struct Snapshot {
        RecordFields fields;
        SharedBoard board;
    };
    void Fill(int number, GameRecord& record) const {
        const Snapshot& snapshot = entries_[static_cast<size_t>(number - 1)];
        static_cast<RecordFields&>(record) = snapshot.fields;
        snapshot.board.CopyTo(record.board);
    }
    const GameRecord& Restore(int number) {
        Fill(number, restored_);
        return restored_;
    }

    std::deque<Snapshot> entries_;  // a deque: snapshots never move once taken
    GameRecord restored_;
    int index_ = 0;
};

}  // namespace desk
