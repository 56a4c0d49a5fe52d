#pragma once
// UndoHistory: whole copies of the GameRecord. Index 0 means empty; snapshots are numbered from
// 1. Never cleared during a run; a new snapshot drops the ones after the current index.
#include <deque>

#include "core/record.h"

namespace desk {

class UndoHistory {
public:
    // PushSnapshot: the index advances, the history is cut there and the record copied in.
    void Push(const GameRecord& record) {
        entries_.resize(static_cast<size_t>(index_));
        entries_.push_back(record);
        ++index_;
    }
    bool CanUndo() const { return index_ > 1; }
    bool CanRedo() const { return index_ < static_cast<int>(entries_.size()); }
    // The snapshot before the current one (CanUndo must hold).
    const GameRecord& Undo() { return entries_[static_cast<size_t>(--index_ - 1)]; }
    // The snapshot after the current one (CanRedo must hold).
    const GameRecord& Redo() { return entries_[static_cast<size_t>(++index_ - 1)]; }
    int index() const { return index_; }
    int size() const { return static_cast<int>(entries_.size()); }
    const GameRecord& at(int number) const { return entries_[static_cast<size_t>(number - 1)]; }

private:
    std::deque<GameRecord> entries_;  // a deque: snapshots never move once taken
    int index_ = 0;
};

}  // namespace desk
