#pragma once
// UndoHistory: snapshots of the GameRecord. Index 0 means empty; snapshots are numbered from 1.
// Never cleared during a run; a new snapshot drops the ones after the current index.
//
// Undo and redo restore exactly the record a snapshot was taken from, but a snapshot does not
// copy the record: it keeps what changed since the snapshot before it. The history holds the
// record of its current snapshot; each snapshot keeps
//   - the header texts, shared with the snapshot before when they are the same,
//   - the small fields,
//   - the array's growth, the swaps of entries (as runs) and the entries that changed (the
//     entry objects before and after), as the record's ply store noted them since the last
//     snapshot; or, when the store was replaced as a whole (a reset, a file read), both stores;
//   - the words of the rules board that changed, as the exclusive or of before and after (the
//     same words turn the board either way).
// Undo takes the changes of the current snapshot back, redo makes those of the next again.
// A snapshot's board bytes and swaps lie in blocks of memory the history keeps, one after the
// other, and its changed entries in one queue: a new snapshot costs no allocation of its own, and
// cutting the history gives their room back for the next snapshots.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "core/node_memory.h"
#include "core/record.h"

namespace desk {

class UndoHistory {
public:
    // PushSnapshot: the index advances, the history is cut there and the record's changes
    // kept. The record's ply store is marked as seen (and an entry edited back to what it was
    // shares the kept object again).
    void Push(GameRecord& record) {
        Cut();
        Snapshot& snapshot = entries_.emplace_back();
        snapshot.payload = payload_.Position();
        snapshot.changesFrom = snapshot.changesTo = static_cast<uint32_t>(changes_.size());
        if (index_ == 0) {
            snapshot.texts = std::make_shared<const RecordTexts>(record);
            current_ = record;
        } else {
            const RecordTexts& texts = record;
            const Snapshot& before = entries_[entries_.size() - 2];
            if (texts == *before.texts) {
                snapshot.texts = before.texts;
            } else {
                snapshot.texts = std::make_shared<const RecordTexts>(texts);
                static_cast<RecordTexts&>(current_) = texts;
            }
            TakePlies(record, snapshot);
            TakeBoard(record.board, snapshot);
        }
        snapshot.state = record;
        static_cast<RecordState&>(current_) = record;
        ++index_;
        Mark(record);
    }
    bool CanUndo() const { return index_ > 1; }
    bool CanRedo() const { return index_ < static_cast<int>(entries_.size()); }
    // The snapshot before the current one (CanUndo must hold). The reference stays valid until
    // the history is used again.
    const GameRecord& Undo() {
        Back(entries_[static_cast<size_t>(index_ - 1)], current_);
        --index_;
        Fields(entries_[static_cast<size_t>(index_ - 1)], current_);
        current_.plies.SetSyncToken(++lastToken_);
        return current_;
    }
    // The snapshot after the current one (CanRedo must hold).
    const GameRecord& Redo() {
        ++index_;
        const Snapshot& snapshot = entries_[static_cast<size_t>(index_ - 1)];
        Forward(snapshot, current_);
        Fields(snapshot, current_);
        current_.plies.SetSyncToken(++lastToken_);
        return current_;
    }
    int index() const { return index_; }
    int size() const { return static_cast<int>(entries_.size()); }
    // The record of snapshot `number` (1..size()).
    GameRecord at(int number) const {
        GameRecord record = current_;
        for (int k = index_; k > number; --k) Back(entries_[static_cast<size_t>(k - 1)], record);
        for (int k = index_ + 1; k <= number; ++k) Forward(entries_[static_cast<size_t>(k - 1)], record);
        Fields(entries_[static_cast<size_t>(number - 1)], record);
        return record;
    }

private:
    // Edits followed through the swaps after them, at most (edits times runs of swaps).
    static constexpr size_t kMaxFollowedEdits = size_t{1} << 16;
    struct PlyChange {
        int index;
        PlyStore::EntryPointer before, after;
    };
    // Memory for the snapshots' board bytes and swaps, taken in order from blocks that are kept:
    // the history only ever drops its newest snapshots, so giving room back is moving back to
    // where the first dropped snapshot began.
    class PayloadStack {
    public:
        struct Mark {
            uint32_t block = 0, used = 0;
        };
        PayloadStack() = default;
        PayloadStack(const PayloadStack&) = delete;
        PayloadStack& operator=(const PayloadStack&) = delete;
        ~PayloadStack() {
            for (Block& block : blocks_) Release(block);
        }
        Mark Position() const { return {static_cast<uint32_t>(current_), static_cast<uint32_t>(used_)}; }
        void* Take(size_t bytes, size_t align) {
            size_t at = (used_ + align - 1) & ~(align - 1);
            if (current_ >= blocks_.size() || at + bytes > blocks_[current_].size) {
                NextBlock(bytes);
                at = 0;
            }
            used_ = at + bytes;
            return blocks_[current_].data + at;
        }
        void Rewind(Mark mark) {
            current_ = mark.block;
            used_ = mark.used;
        }

    private:
        static constexpr size_t kBlockBytes = size_t{1} << 16;
        struct Block {
            unsigned char* data = nullptr;
            size_t size = 0;
        };
        // Blocks of the usual size are shared by all histories through one free list.
        static NodeMemory& BlockMemory() {
            static NodeMemory* memory = new NodeMemory(kBlockBytes);  // lives as long as the program
            return *memory;
        }
        static void Release(Block& block) {
            if (!block.data) return;
            if (block.size == kBlockBytes) BlockMemory().Give(block.data);
            else delete[] block.data;
            block = Block{};
        }
        void NextBlock(size_t bytes) {
            const size_t next = current_ < blocks_.size() ? current_ + 1 : current_;
            if (next >= blocks_.size()) blocks_.resize(next + 1);
            Block& block = blocks_[next];
            // Blocks from `next` on hold nothing any more: one too small is replaced.
            if (block.size < bytes) {
                Release(block);
                block.size = std::max(kBlockBytes, bytes);
                block.data = block.size == kBlockBytes ? static_cast<unsigned char*>(BlockMemory().Take())
                                                       : new unsigned char[block.size];
            }
            current_ = next;
            used_ = 0;
        }
        std::vector<Block> blocks_;
        size_t current_ = 0, used_ = 0;
    };
    // The stores before and after a change that replaced the record's store as a whole.
    struct WholeStores {
        std::shared_ptr<const PlyStore> before, after;
    };
    struct Snapshot {
        std::shared_ptr<const RecordTexts> texts;
        RecordState state;
        PayloadStack::Mark payload;  // where its board bytes and swaps begin
        // Ply changes from the snapshot before: growth, swaps (swapValues values: runs of a, b,
        // count), then the entries changes_[changesFrom .. changesTo - 1]; or the whole store.
        uint32_t swapValues = 0;
        uint32_t changesFrom = 0, changesTo = 0;
        int sizeBefore = 0, sizeAfter = 0;
        const int32_t* swaps = nullptr;
        std::unique_ptr<WholeStores> stores;
        // Board changes: the number of runs, the runs (offset, length), then the runs' bytes
        // before exclusive-or after. Null when the board did not change.
        const uint16_t* board = nullptr;
    };

    // Drops the snapshots after the current one, with their payloads and entry changes.
    void Cut() {
        if (static_cast<size_t>(index_) >= entries_.size()) return;
        const Snapshot& first = entries_[static_cast<size_t>(index_)];
        payload_.Rewind(first.payload);
        changes_.resize(first.changesFrom);
        entries_.resize(static_cast<size_t>(index_));
    }

    void Mark(GameRecord& record) {
        ++lastToken_;
        record.plies.SetSyncToken(lastToken_);
        current_.plies.SetSyncToken(lastToken_);
    }

    void TakePlies(GameRecord& record, Snapshot& snapshot) {
        PlyStore& live = record.plies;
        PlyStore& kept = current_.plies;
        if (live.SyncToken() == 0 || live.SyncToken() != kept.SyncToken() || live.size() < kept.size()) {
            snapshot.stores = std::make_unique<WholeStores>();
            snapshot.stores->before = std::make_shared<const PlyStore>(kept);
            snapshot.stores->after = std::make_shared<const PlyStore>(live);
            kept = live;
            return;
        }
        snapshot.sizeBefore = kept.size();
        snapshot.sizeAfter = live.size();
        kept.GrowTo(live.size());
        // The swaps first, in order, as runs (a, b, count) of Swap(a + j, b + j); a run that
        // continues the one before is joined to it.
        const std::vector<int>& journal = live.Journal();
        std::vector<int32_t>& runs = swapsBuffer_;
        runs.clear();
        size_t edits = 0;
        for (size_t k = 0; k < journal.size(); ++k) {
            if (journal[k] >= 0) {
                ++edits;
                continue;
            }
            const int a = -1 - journal[k], b = journal[k + 1], count = journal[k + 2];
            k += 2;
            kept.SwapEntries(a, b, count);
            const size_t n = runs.size();
            if (n >= 3 && runs[n - 3] + runs[n - 1] == a && runs[n - 2] + runs[n - 1] == b) {
                runs[n - 1] += count;
            } else {
                runs.insert(runs.end(), {a, b, count});
            }
        }
        if (!runs.empty()) {
            auto* stored = static_cast<int32_t*>(payload_.Take(runs.size() * sizeof(int32_t), alignof(int32_t)));
            std::memcpy(stored, runs.data(), runs.size() * sizeof(int32_t));
            snapshot.swaps = stored;
            snapshot.swapValues = static_cast<uint32_t>(runs.size());
        }
        // Then the entries whose objects differ. Only an edit puts a new object into the live
        // store; swaps move objects, and the kept store has made the same swaps. So the entries to
        // look at are where each edited entry went through the swaps after its edit. An index met
        // twice is passed the second time: the two stores hold the same object there by then.
        const size_t swapRuns = (journal.size() - edits) / 3;
        if (edits * swapRuns > kMaxFollowedEdits) {
            // Too many to follow one by one: every index the journal names is looked at.
            for (size_t k = 0; k < journal.size(); ++k) {
                if (journal[k] >= 0) {
                    TakeEntry(live, journal[k]);
                    continue;
                }
                const int a = -1 - journal[k], b = journal[k + 1], count = journal[k + 2];
                k += 2;
                for (int j = 0; j < count; ++j) {
                    TakeEntry(live, a + j);
                    TakeEntry(live, b + j);
                }
            }
        } else {
            for (size_t k = 0; k < journal.size(); ++k) {
                if (journal[k] < 0) {
                    k += 2;
                    continue;
                }
                int index = journal[k];
                for (size_t s = k + 1; s < journal.size(); ++s) {
                    if (journal[s] >= 0) continue;
                    const int a = -1 - journal[s], b = journal[s + 1], count = journal[s + 2];
                    s += 2;
                    if (index >= a && index < a + count) index = b + (index - a);
                    else if (index >= b && index < b + count) index = a + (index - b);
                }
                TakeEntry(live, index);
            }
        }
        snapshot.changesTo = static_cast<uint32_t>(changes_.size());
    }
    // Notes the entry at index when the live store holds another object there than the kept one.
    void TakeEntry(PlyStore& live, int index) {
        PlyStore& kept = current_.plies;
        const PlyRecord& a = kept[index];
        const PlyRecord& b = live[index];
        if (&a == &b) return;  // the same object, or both blank
        PlyStore::EntryPointer before = kept.EntryAt(index);
        if (a == b) {
            live.SetEntry(index, std::move(before));  // written back as it was: share the kept object
            return;
        }
        PlyStore::EntryPointer after = live.EntryAt(index);
        kept.SetEntry(index, after);
        changes_.push_back({index, std::move(before), std::move(after)});
    }

    // The rules board is compared and kept in 32-bit words.
    static constexpr size_t kBoardWords = sizeof(RulesBoard) / 4;
    static_assert(sizeof(RulesBoard) % 4 == 0 && alignof(RulesBoard) >= 4);
    static uint32_t BoardWord(const RulesBoard& board, size_t w) {
        uint32_t value;
        std::memcpy(&value, reinterpret_cast<const unsigned char*>(&board) + 4 * w, 4);
        return value;
    }

    void TakeBoard(const RulesBoard& board, Snapshot& snapshot) {
        RulesBoard& kept = current_.board;
        const auto* nowBytes = reinterpret_cast<const unsigned char*>(&board);
        const auto* keptBytes = reinterpret_cast<const unsigned char*>(&kept);
        // The runs of words that differ (first word, words), gathered in a buffer kept for the next
        // snapshot.
        std::vector<uint16_t>& runs = runsBuffer_;
        runs.clear();
        size_t words = 0;
        size_t w = 0;
        while (w < kBoardWords) {
            // Whole equal stretches up to the next 256-byte boundary are passed at once.
            const size_t boundary = std::min((w | 63) + 1, kBoardWords);
            if (std::memcmp(nowBytes + 4 * w, keptBytes + 4 * w, 4 * (boundary - w)) == 0) {
                w = boundary;
                continue;
            }
            if (BoardWord(board, w) == BoardWord(kept, w)) {
                ++w;
                continue;
            }
            size_t end = w + 1;
            while (end < kBoardWords && BoardWord(board, end) != BoardWord(kept, end)) ++end;
            runs.push_back(static_cast<uint16_t>(w));
            runs.push_back(static_cast<uint16_t>(end - w));
            words += end - w;
            w = end;
        }
        if (runs.empty()) return;
        // One block at its exact size: the number of runs, the runs, then their words (before
        // exclusive-or after) from the next 4-byte boundary on.
        const size_t head = (1 + runs.size() + 1) / 2 * 2;
        auto* block = static_cast<uint16_t*>(payload_.Take(head * sizeof(uint16_t) + words * 4, 4));
        block[0] = static_cast<uint16_t>(runs.size() / 2);
        std::memcpy(block + 1, runs.data(), runs.size() * sizeof(uint16_t));
        auto* change = reinterpret_cast<unsigned char*>(block + head);
        auto* keptWords = reinterpret_cast<unsigned char*>(&kept);
        for (size_t r = 0; r < runs.size(); r += 2) {
            const size_t first = runs[r], count = runs[r + 1];
            for (size_t k = first; k < first + count; ++k) {
                const uint32_t value = BoardWord(board, k) ^ BoardWord(kept, k);
                std::memcpy(change, &value, 4);
                change += 4;
            }
            std::memcpy(keptWords + 4 * first, nowBytes + 4 * first, 4 * count);
        }
        snapshot.board = block;
    }

    // Takes the changes of `snapshot` back on `record` (the record of that snapshot).
    void Back(const Snapshot& snapshot, GameRecord& record) const {
        if (snapshot.stores) {
            record.plies = *snapshot.stores->before;
        } else {
            for (size_t c = snapshot.changesTo; c > snapshot.changesFrom; --c)
                record.plies.SetEntry(changes_[c - 1].index, changes_[c - 1].before);
            for (size_t r = snapshot.swapValues; r >= 3; r -= 3)
                record.plies.UnswapEntries(snapshot.swaps[r - 3], snapshot.swaps[r - 2], snapshot.swaps[r - 1]);
            record.plies.ShrinkTo(snapshot.sizeBefore);
        }
        TurnBoard(snapshot, record.board);
    }
    // Makes the changes of `snapshot` on the record of the snapshot before it.
    void Forward(const Snapshot& snapshot, GameRecord& record) const {
        if (snapshot.stores) {
            record.plies = *snapshot.stores->after;
        } else {
            record.plies.GrowTo(snapshot.sizeAfter);
            for (size_t r = 0; r + 3 <= snapshot.swapValues; r += 3)
                record.plies.SwapEntries(snapshot.swaps[r], snapshot.swaps[r + 1], snapshot.swaps[r + 2]);
            for (size_t c = snapshot.changesFrom; c < snapshot.changesTo; ++c)
                record.plies.SetEntry(changes_[c].index, changes_[c].after);
        }
        TurnBoard(snapshot, record.board);
    }
    // Turns the board of one side of `snapshot` into that of the other.
    static void TurnBoard(const Snapshot& snapshot, RulesBoard& board) {
        if (!snapshot.board) return;
        auto* bytes = reinterpret_cast<unsigned char*>(&board);
        const uint16_t* runs = snapshot.board + 1;
        const size_t count = 2 * size_t{snapshot.board[0]};
        const auto* change = reinterpret_cast<const unsigned char*>(snapshot.board + (1 + count + 1) / 2 * 2);
        for (size_t r = 0; r < count; r += 2) {
            for (size_t k = runs[r]; k < size_t{runs[r]} + runs[r + 1]; ++k) {
                uint32_t value, turn;
                std::memcpy(&value, bytes + 4 * k, 4);
                std::memcpy(&turn, change, 4);
                value ^= turn;
                std::memcpy(bytes + 4 * k, &value, 4);
                change += 4;
            }
        }
    }
    static void Fields(const Snapshot& snapshot, GameRecord& record) {
        static_cast<RecordTexts&>(record) = *snapshot.texts;
        static_cast<RecordState&>(record) = snapshot.state;
    }

    std::deque<Snapshot, NodeAllocator<Snapshot>> entries_;  // a deque: snapshots never move once taken
    GameRecord current_;                                     // the record of snapshot index_
    int index_ = 0;
    uint64_t lastToken_ = 0;
    PayloadStack payload_;
    std::deque<PlyChange, NodeAllocator<PlyChange>> changes_;  // the snapshots' entry changes, in order
    std::vector<uint16_t> runsBuffer_;                         // TakeBoard's working space
    std::vector<int32_t> swapsBuffer_;                         // TakePlies' working space
};

}  // namespace desk
