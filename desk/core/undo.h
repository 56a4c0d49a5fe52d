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
//   - the bytes of the rules board that changed.
// Undo takes the changes of the current snapshot back, redo makes those of the next again.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "core/record.h"

namespace desk {

class UndoHistory {
public:
    // PushSnapshot: the index advances, the history is cut there and the record's changes
    // kept. The record's ply store is marked as seen (and an entry edited back to what it was
    // shares the kept object again).
    void Push(GameRecord& record) {
        entries_.resize(static_cast<size_t>(index_));
        Snapshot& snapshot = entries_.emplace_back();
        if (index_ == 0) {
            snapshot.texts = std::make_shared<const RecordTexts>(record);
            current_ = record;
        } else {
            const RecordTexts& texts = record;
            const Snapshot& before = entries_[entries_.size() - 2];
            snapshot.texts = texts == *before.texts ? before.texts : std::make_shared<const RecordTexts>(texts);
            TakePlies(record, snapshot);
            TakeBoard(record.board, snapshot);
            static_cast<RecordTexts&>(current_) = texts;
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
    struct Snapshot {
        std::shared_ptr<const RecordTexts> texts;
        RecordState state;
        // Ply changes from the snapshot before: growth, swaps (runs of a, b, count), then
        // entries; or the whole store.
        std::vector<int> swaps;
        std::vector<PlyChange> plies;
        int sizeBefore = 0, sizeAfter = 0;
        std::shared_ptr<const PlyStore> storeBefore, storeAfter;
        // Board changes, in one block: the number of runs, the runs (offset, length), then for
        // each run its bytes before and after. Null when the board did not change.
        std::unique_ptr<uint16_t[]> board;
    };

    void Mark(GameRecord& record) {
        ++lastToken_;
        record.plies.SetSyncToken(lastToken_);
        current_.plies.SetSyncToken(lastToken_);
    }

    void TakePlies(GameRecord& record, Snapshot& snapshot) {
        PlyStore& live = record.plies;
        PlyStore& kept = current_.plies;
        if (live.SyncToken() == 0 || live.SyncToken() != kept.SyncToken() || live.size() < kept.size()) {
            snapshot.storeBefore = std::make_shared<const PlyStore>(kept);
            snapshot.storeAfter = std::make_shared<const PlyStore>(live);
            kept = live;
            return;
        }
        snapshot.sizeBefore = kept.size();
        snapshot.sizeAfter = live.size();
        kept.GrowTo(live.size());
        // The swaps first, in order, as runs (a, b, count) of Swap(a + j, b + j); a run that
        // continues the one before is joined to it.
        const std::vector<int>& journal = live.Journal();
        std::vector<int>& runs = snapshot.swaps;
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
        // Then the entries whose objects differ. Only an edit puts a new object into the live
        // store; swaps move objects, and the kept store has made the same swaps. So the entries to
        // look at are where each edited entry went through the swaps after its edit. An index met
        // twice is passed the second time: the two stores hold the same object there by then.
        const size_t swapRuns = (journal.size() - edits) / 3;
        if (edits * swapRuns > kMaxFollowedEdits) {
            // Too many to follow one by one: every index the journal names is looked at.
            for (size_t k = 0; k < journal.size(); ++k) {
                if (journal[k] >= 0) {
                    TakeEntry(live, journal[k], changesBuffer_);
                    continue;
                }
                const int a = -1 - journal[k], b = journal[k + 1], count = journal[k + 2];
                k += 2;
                for (int j = 0; j < count; ++j) {
                    TakeEntry(live, a + j, changesBuffer_);
                    TakeEntry(live, b + j, changesBuffer_);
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
                TakeEntry(live, index, changesBuffer_);
            }
        }
        // Kept at their exact size: a snapshot stays for the rest of the run.
        snapshot.plies.assign(std::make_move_iterator(changesBuffer_.begin()),
                              std::make_move_iterator(changesBuffer_.end()));
        changesBuffer_.clear();
    }
    // Notes the entry at index when the live store holds another object there than the kept one.
    void TakeEntry(PlyStore& live, int index, std::vector<PlyChange>& changes) {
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
        changes.push_back({index, std::move(before), std::move(after)});
    }

    void TakeBoard(const RulesBoard& board, Snapshot& snapshot) {
        const auto* now = reinterpret_cast<const uint8_t*>(&board);
        auto* kept = reinterpret_cast<uint8_t*>(&current_.board);
        constexpr size_t kSize = sizeof(RulesBoard);
        // Gathered in buffers kept for the next snapshot, then stored at their exact size: a
        // snapshot stays for the rest of the run, so it holds no spare room.
        std::vector<uint16_t>& runs = runsBuffer_;
        std::vector<uint8_t>& bytes = bytesBuffer_;
        runs.clear();
        bytes.clear();
        size_t i = 0;
        while (i < kSize) {
            // Whole equal stretches up to the next 256-byte boundary are passed at once.
            const size_t boundary = std::min((i | 255) + 1, kSize);
            if (std::memcmp(now + i, kept + i, boundary - i) == 0) {
                i = boundary;
                continue;
            }
            if (i + 8 <= kSize && std::memcmp(now + i, kept + i, 8) == 0) {
                i += 8;
                continue;
            }
            if (now[i] == kept[i]) {
                ++i;
                continue;
            }
            size_t end = i + 1;
            // Runs closer than eight bytes are joined.
            while (end < kSize && end - i < 0xFFFF) {
                size_t same = 0;
                while (end + same < kSize && same < 8 && now[end + same] == kept[end + same]) ++same;
                if (same == 8 || end + same == kSize) break;
                end += same + 1;
            }
            runs.push_back(static_cast<uint16_t>(i));
            runs.push_back(static_cast<uint16_t>(end - i));
            bytes.insert(bytes.end(), kept + i, kept + end);
            bytes.insert(bytes.end(), now + i, now + end);
            std::memcpy(kept + i, now + i, end - i);
            i = end;
        }
        if (runs.empty()) return;
        const size_t words = 1 + runs.size() + (bytes.size() + 1) / 2;
        snapshot.board = std::make_unique_for_overwrite<uint16_t[]>(words);
        snapshot.board[0] = static_cast<uint16_t>(runs.size() / 2);
        std::memcpy(snapshot.board.get() + 1, runs.data(), runs.size() * sizeof(uint16_t));
        std::memcpy(snapshot.board.get() + 1 + runs.size(), bytes.data(), bytes.size());
    }

    // Takes the changes of `snapshot` back on `record` (the record of that snapshot).
    static void Back(const Snapshot& snapshot, GameRecord& record) {
        if (snapshot.storeBefore) {
            record.plies = *snapshot.storeBefore;
        } else {
            for (auto it = snapshot.plies.rbegin(); it != snapshot.plies.rend(); ++it)
                record.plies.SetEntry(it->index, it->before);
            for (size_t r = snapshot.swaps.size(); r >= 3; r -= 3)
                record.plies.UnswapEntries(snapshot.swaps[r - 3], snapshot.swaps[r - 2], snapshot.swaps[r - 1]);
            record.plies.ShrinkTo(snapshot.sizeBefore);
        }
        Board(snapshot, record.board, false);
    }
    // Makes the changes of `snapshot` on the record of the snapshot before it.
    static void Forward(const Snapshot& snapshot, GameRecord& record) {
        if (snapshot.storeAfter) {
            record.plies = *snapshot.storeAfter;
        } else {
            record.plies.GrowTo(snapshot.sizeAfter);
            for (size_t r = 0; r + 3 <= snapshot.swaps.size(); r += 3)
                record.plies.SwapEntries(snapshot.swaps[r], snapshot.swaps[r + 1], snapshot.swaps[r + 2]);
            for (const PlyChange& change : snapshot.plies) record.plies.SetEntry(change.index, change.after);
        }
        Board(snapshot, record.board, true);
    }
    static void Board(const Snapshot& snapshot, RulesBoard& board, bool after) {
        if (!snapshot.board) return;
        auto* bytes = reinterpret_cast<uint8_t*>(&board);
        const uint16_t* runs = snapshot.board.get() + 1;
        const size_t count = 2 * size_t{snapshot.board[0]};
        const auto* kept = reinterpret_cast<const uint8_t*>(runs + count);
        for (size_t r = 0; r < count; r += 2) {
            const size_t offset = runs[r], length = runs[r + 1];
            std::memcpy(bytes + offset, kept + (after ? length : 0), length);
            kept += 2 * length;
        }
    }
    static void Fields(const Snapshot& snapshot, GameRecord& record) {
        static_cast<RecordTexts&>(record) = *snapshot.texts;
        static_cast<RecordState&>(record) = snapshot.state;
    }

    std::deque<Snapshot> entries_;  // a deque: snapshots never move once taken
    GameRecord current_;            // the record of snapshot index_
    int index_ = 0;
    uint64_t lastToken_ = 0;
    std::vector<uint16_t> runsBuffer_;  // TakeBoard's working space
    std::vector<uint8_t> bytesBuffer_;
    std::vector<PlyChange> changesBuffer_;  // TakePlies' working space
};

}  // namespace desk
