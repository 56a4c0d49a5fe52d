#include "core/record.h"

#include <algorithm>
#include <charconv>

#include "core/node_memory.h"

namespace desk {

// ---------------------------------------------------------------- PlyStore

const PlyRecord& PlyStore::Blank() {
    static const PlyRecord blank;
    return blank;
}

void PlyStore::ResetToStart() {
    table_ = std::make_shared<Table>(1);
    size_ = 1;
    SetSyncToken(0);
}

void PlyStore::GrowTo(int count) {
    if (count <= size_) return;
    const size_t chunksNeeded = ((static_cast<size_t>(count) - 1) >> kChunkShift) + 1;
    if (chunksNeeded > table_->size()) {
        if (table_.use_count() > 1) table_ = std::make_shared<Table>(*table_);
        table_->resize(chunksNeeded);
    }
    size_ = count;
}

std::shared_ptr<PlyRecord>& PlyStore::Slot(int index) {
    if (index < 0 || index >= size_) index = 0;
    const auto u = static_cast<size_t>(index);
    if (table_.use_count() > 1) table_ = std::make_shared<Table>(*table_);
    std::shared_ptr<Chunk>& chunk = (*table_)[u >> kChunkShift];
    if (!chunk) chunk = MakeNode<Chunk>();
    else if (chunk.use_count() > 1) chunk = MakeNode<Chunk>(*chunk);
    std::shared_ptr<Page>& page = chunk->pages[(u >> kPageShift) & (kChunkPages - 1)];
    if (!page) page = MakeNode<Page>();
    else if (page.use_count() > 1) page = MakeNode<Page>(*page);
    return page->entries[u & (kPageSize - 1)];
}

PlyRecord& PlyStore::Edit(int index) {
    if (index < 0 || index >= size_) index = 0;
    Note(index);
    std::shared_ptr<PlyRecord>& entry = Slot(index);
    if (!entry) entry = MakeNode<PlyRecord>();
    else if (entry.use_count() > 1) entry = MakeNode<PlyRecord>(*entry);
    return *entry;
}

void PlyStore::SwapRun(int a, int b, int count) {
    if (count <= 0) return;
    if (!RunsApart(a, b, count)) {
        // Entries outside the array stand for entry 0, and overlapping runs are swapped entry by
        // entry in order: each swap is noted on its own.
        for (int j = 0; j < count; ++j) {
            int x = a + j, y = b + j;
            if (x == y) continue;
            if (x < 0 || x >= size_) x = 0;
            if (y < 0 || y >= size_) y = 0;
            if (x == y) continue;
            if (token_ != 0 && touched_.size() + 3 > kMaxTouched) SetSyncToken(0);
            Note(-1 - x);
            Note(y);
            Note(1);
            ExchangeRuns(x, y, 1);
        }
        return;
    }
    if (token_ != 0 && touched_.size() + 3 > kMaxTouched) SetSyncToken(0);
    Note(-1 - a);
    Note(b);
    Note(count);
    ExchangeRuns(a, b, count);
}

void PlyStore::SwapEntries(int a, int b, int count) {
    if (RunsApart(a, b, count)) {
        ExchangeRuns(a, b, count);
        return;
    }
    for (int j = 0; j < count; ++j)
        if (RunsApart(a + j, b + j, 1)) ExchangeRuns(a + j, b + j, 1);
}

void PlyStore::UnswapEntries(int a, int b, int count) {
    if (RunsApart(a, b, count)) {
        ExchangeRuns(a, b, count);  // apart: the order of the swaps does not matter
        return;
    }
    for (int j = count - 1; j >= 0; --j)
        if (RunsApart(a + j, b + j, 1)) ExchangeRuns(a + j, b + j, 1);
}

void PlyStore::ExchangeRuns(int a, int b, int count) {
    while (count > 0) {
        // After Slot(a) every node on a's path is unshared, so Slot(b) cannot replace them; the
        // slots up to the end of either page are in the same page.
        std::shared_ptr<PlyRecord>* first = &Slot(a);
        std::shared_ptr<PlyRecord>* second = &Slot(b);
        const int inPage = static_cast<int>(std::min(kPageSize - (static_cast<size_t>(a) & (kPageSize - 1)),
                                                     kPageSize - (static_cast<size_t>(b) & (kPageSize - 1))));
        const int n = std::min(count, inPage);
        for (int j = 0; j < n; ++j) first[j].swap(second[j]);
        a += n;
        b += n;
        count -= n;
    }
}

void PlyStore::SetEntry(int index, EntryPointer entry) {
    if (index < 0 || index >= size_) return;
    if (EntryAt(index) == entry) return;
    Slot(index) = std::move(entry);
}

void PlyStore::ShrinkTo(int count) {
    if (count >= size_ || count < 1) return;
    for (int i = count; i < size_; ++i)
        if (const EntryPointer* entry = Find(i); entry && *entry) Slot(i).reset();
    size_ = count;
}

// ---------------------------------------------------------------- helpers

std::string PlyFen(const RulesBoard& board, int number) {
    std::string fen = CchessBoard2Fen(board);
    fen += " - - 0 ";
    fen += std::to_string(number);
    return fen;
}

int RoundOfFen(std::string_view fen) {
    size_t at = fen.find(" - - 0 ");
    if (at == std::string_view::npos) return 1;
    std::string_view rest = fen.substr(at + 7);
    size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    if (digits == 0) return 1;
    // Long digit runs only grow the number: anything past four digits is above the clamp.
    if (digits > 6) return 999;
    int value = 0;
    std::from_chars(rest.data(), rest.data() + digits, value);
    return std::clamp(value, 1, 999);
}

bool IsStandardStartFen(std::string_view fen) { return fen.find(kStandardPlacementAndSide) != std::string_view::npos; }

Square KingSquare(const RulesBoard& board, Side side) { return board.pieces[side == Side::Red ? 16 : 32]; }

Square MirrorSquare(Square s) {
    if (s == 0) return 0;
    Square m = 16 * (s / 16) + 14 - (s % 16);
    return m >= 0 && m <= 255 ? m : 0;
}

int LineEnd(const GameRecord& record, int first) {
    int last = std::min(record.plies.upperBound(), first <= 0 ? kMaxLinePly : LastEntryOfBlock(BlockOf(first)));
    const int end = record.plies.FindFirst(first, last, [](const PlyRecord& ply) { return ply.endOfLine == 1; });
    return end >= 0 ? end : std::max(first, last);
}

bool ForEachWrittenEntry(const GameRecord& record, const std::function<bool(int)>& visit) {
    if (record.plies.upperBound() < 1) return true;
    std::vector<int> pending{1};
    std::vector<bool> seen(static_cast<size_t>(record.plies.upperBound() / kBlockSize + 2), false);
    while (!pending.empty()) {
        const int first = pending.back();
        pending.pop_back();
        const size_t block = static_cast<size_t>(BlockOf(first));
        if (block >= seen.size() || seen[block]) continue;
        seen[block] = true;
        const int last = LineEnd(record, first);
        for (int i = first; i <= last; ++i) {
            if (!visit(i)) return false;
            const int next = record.plies[i].nextAlternative;
            if (next > 0 && FirstEntryOfBlock(next) <= record.plies.upperBound())
                pending.push_back(FirstEntryOfBlock(next));
        }
    }
    return true;
}

namespace {

// Follows the links from the last of `members` for as long as they lead to a block inside the
// array that is not a member yet; returns the lowest block number met on the way.
int FollowChain(const GameRecord& record, std::vector<int>& members, std::unordered_set<int>& seen) {
    int lowest = kMaxBlocks + 1;
    int block = record.plies[members.back()].nextAlternative;
    while (block > 0) {
        const int first = FirstEntryOfBlock(block);
        if (first > record.plies.upperBound() || !seen.insert(first).second) break;
        members.push_back(first);
        lowest = std::min(lowest, block);
        block = record.plies[first].nextAlternative;
    }
    return lowest;
}

}  // namespace

namespace {

// The chain members of the ply at `index` into `members` (see ChainMembers), stopping early after
// the first member past the head for which stop(first) holds.
template <class Stop>
void WalkChain(const GameRecord& record, int index, std::vector<int>& members, Stop stop) {
    members.assign(1, index);
    // Every member after the first heads a block: the blocks met are noted one bit each.
    thread_local std::vector<uint64_t> seen;
    seen.assign(static_cast<size_t>(record.plies.size() / kBlockSize / 64 + 1), 0);
    int block = record.plies[index].nextAlternative;
    while (block > 0) {
        const int first = FirstEntryOfBlock(block);
        if (first > record.plies.upperBound() || first == index) break;
        uint64_t& word = seen[static_cast<size_t>(block / 64)];
        const uint64_t bit = uint64_t{1} << (block % 64);
        if (word & bit) break;
        word |= bit;
        members.push_back(first);
        if (stop(first)) break;
        block = record.plies[first].nextAlternative;
    }
}

}  // namespace

std::vector<int> ChainMembers(const GameRecord& record, int index) {
    std::vector<int> members;
    WalkChain(record, index, members, [](int) { return false; });
    return members;
}

ChainWalk::ChainWalk(const GameRecord& record) : freshFrom_(std::max(1, record.plies.upperBound() / kBlockSize)) {}

const std::vector<int>& ChainWalk::Members(const GameRecord& record, int index) {
    if (index != index_ || !trusted_) {
        index_ = index;
        trusted_ = true;
        members_.assign(1, index);
        seen_.clear();
        seen_.insert(index);
    }
    if (FollowChain(record, members_, seen_) < freshFrom_) trusted_ = false;
    return members_;
}

void ChainWalk::Added(int first) {
    if (index_ < 0) return;
    members_.push_back(first);
    seen_.insert(first);
}

void ChainWalk::Removed(int first) {
    if (members_.size() >= 2 && members_.back() == first) {
        members_.pop_back();
        seen_.erase(first);
    } else {
        index_ = -1;
    }
}

void SetLineEndFromFlags(GameRecord& record) {
    const int last = std::min(record.plies.upperBound(), kMaxLinePly);
    const int end = record.plies.FindFirst(1, last, [](const PlyRecord& ply) { return ply.endOfLine == 1; });
    record.lineEndIndex = end >= 0 ? end : 0;
}

// ---------------------------------------------------------------- line operations

namespace {

// The block a new variation gets: the next after the array's end; 0 when there is no room.
int NextFreeBlock(const GameRecord& record) {
    int block = record.plies.upperBound() / kBlockSize;
    if (record.plies.upperBound() < kMaxLinePly) block = 1;  // block 0 not laid out yet
    return block >= 1 && block <= kMaxBlocks ? block : 0;
}

void GrowForBlock(GameRecord& record, int block) { record.plies.GrowTo(block * kBlockSize + kBlockSize + 1); }

}  // namespace

namespace {

// 交换变着 with the chain members of the ply at index already found.
void SwapAlternativeIn(GameRecord& record, int index, const std::vector<int>& members, int n, bool byCount) {
    PlyStore& plies = record.plies;
    int member = index;
    if (byCount) {
        member = members[std::min<size_t>(static_cast<size_t>(std::max(n, 0)), members.size() - 1)];
    } else {
        for (size_t k = 1; k < members.size(); ++k) {
            member = members[k];
            if (plies[member].ordinal == n) break;
        }
    }
    if (member == index) return;
    int lineLength = LineEnd(record, index) - index + 1;
    int memberLength = LineEnd(record, member) - member + 1;
    // Both lines are exchanged whole; the longer one decides how many entries move. Neither may
    // leave its block (a line in block 0 ends at entry 1000).
    int count = std::max(lineLength, memberLength);
    count = std::min({count, kMaxLinePly - index + 1, LastEntryOfBlock(BlockOf(member)) - member + 1});
    plies.SwapRun(index, member, count);
    // The links at the two heads go back, so the chain keeps its order.
    int16_t a = plies[index].nextAlternative;
    plies.Edit(index).nextAlternative = plies[member].nextAlternative;
    plies.Edit(member).nextAlternative = a;
    SetLineEndFromFlags(record);
}

}  // namespace

void 交换变着(GameRecord& record, int index, int n, bool byCount) {
    if (index < 1 || index > kMaxLinePly) return;
    SwapAlternativeIn(record, index, ChainMembers(record, index), n, byCount);
}

int AddPly(GameRecord& record, Move move) {
    PlyStore& plies = record.plies;
    const int cursor = record.cursor;
    if (cursor < 0 || cursor >= kMaxLinePly) return 0;
    // 1. A fresh record: lay out block 0.
    if (plies.size() == 1) {
        plies.GrowTo(kMaxLinePly + 1);
        PlyRecord& first = plies.Edit(1);
        first = PlyRecord{};
        first.endOfLine = 1;
        record.lineEndIndex = 1;
        return 1;
    }
    // 2. At the end of the line: extend it.
    if (plies[cursor].endOfLine == 1) {
        plies.Edit(cursor).endOfLine = 0;
        PlyRecord& next = plies.Edit(cursor + 1);
        next.endOfLine = 1;
        next.nextAlternative = 0;
        next.ordinal = 0;
        next.comment.clear();
        record.lineEndIndex = cursor + 1;
        return cursor + 1;
    }
    // 3. The move that follows in the line.
    if (plies[cursor + 1].move == move) return cursor + 1;
    // 4. A move already held as an alternative: bring it into the line. The chain is walked up
    // to that alternative only.
    thread_local std::vector<int> members;
    WalkChain(record, cursor + 1, members, [&](int first) { return plies[first].move == move; });
    if (members.size() > 1 && plies[members.back()].move == move) {
        SwapAlternativeIn(record, cursor + 1, members, static_cast<int>(members.size()) - 1, true);
        return cursor + 1;
    }
    // 5. A new alternative; the former continuation goes into its block.
    int block = NextFreeBlock(record);
    if (block == 0) return 0;
    GrowForBlock(record, block);
    plies.Edit(members.back()).nextAlternative = static_cast<int16_t>(block);
    PlyRecord& head = plies.Edit(FirstEntryOfBlock(block));
    head = PlyRecord{};
    head.endOfLine = 1;
    head.ordinal = static_cast<uint8_t>(members.size());
    members.push_back(FirstEntryOfBlock(block));  // the chain as it stands now
    SwapAlternativeIn(record, cursor + 1, members, static_cast<int>(members.size()) - 1, true);
    return cursor + 1;
}

void CutLine(GameRecord& record) {
    PlyStore& plies = record.plies;
    const int cursor = record.cursor;
    const int lineEnd = record.lineEndIndex;
    record.lineEndIndex = cursor;
    if (cursor >= kMaxLinePly || cursor + 1 > plies.upperBound() || cursor >= lineEnd ||
        plies[cursor + 1].nextAlternative == 0) {
        plies.Edit(cursor).endOfLine = 1;
        return;
    }
    std::vector<int> members = ChainMembers(record, cursor + 1);
    交换变着(record, cursor + 1, 999, true);
    // The last member now holds the removed tail: cut it off and renumber the rest.
    plies.Edit(members[members.size() - 2]).nextAlternative = 0;
    for (size_t k = 0; k + 1 < members.size(); ++k) plies.Edit(members[k]).ordinal = static_cast<uint8_t>(k);
}

void StoreReadPly(GameRecord& record, int index, Move move, const PlyTexts& texts, Side side,
                  std::string_view boardFen) {
    if (index < 1) return;
    if (index > record.plies.upperBound()) record.plies.GrowTo(LastEntryOfBlock(BlockOf(index)) + 1);
    PlyRecord& ply = record.plies.Edit(index);
    ply.iccs = texts.iccs;
    ply.wxf = texts.wxf;
    ply.chinese = texts.chinese;
    ply.sideToMove = side;
    // The FEN is put together in place: a board FEN, " - - 0 ", the move number (the field cuts
    // anything longer, as it would cut the whole text).
    char fen[sizeof(FenField) + 16];
    const size_t head = std::min(boardFen.size(), sizeof(FenField));
    std::memcpy(fen, boardFen.data(), head);
    size_t length = head;
    static constexpr std::string_view kTail = " - - 0 ";
    std::memcpy(fen + length, kTail.data(), kTail.size());
    length += kTail.size();
    length = static_cast<size_t>(std::to_chars(fen + length, fen + sizeof fen, index / 2).ptr - fen);
    ply.fen = std::string_view(fen, length);
    ply.move = move;
}

void WritePly(GameRecord& record, int& index, Move move, RulesBoard& readerBoard) {
    if (index < 1) return;
    StoreReadPly(record, index, move, NewPlyTexts(move, readerBoard), SideToMove(readerBoard),
                 CchessBoard2Fen(readerBoard));
    // Only the position and the held moves matter here: no rulings are asked for.
    CchessReplayMove(readerBoard, move);
    CchessSetIrrev(readerBoard);
    ++index;
}

int AttachVariation(GameRecord& record, int index) {
    ChainWalk walk(record);
    return AttachVariation(record, index, walk);
}

int AttachVariation(GameRecord& record, int index, ChainWalk& walk) {
    const std::vector<int>& members = walk.Members(record, index);
    const int last = members.back();
    const size_t count = members.size();
    int block = NextFreeBlock(record);
    if (block == 0) return 0;
    GrowForBlock(record, block);
    record.plies.Edit(last).nextAlternative = static_cast<int16_t>(block);
    PlyRecord& head = record.plies.Edit(FirstEntryOfBlock(block));
    head = PlyRecord{};
    head.ordinal = static_cast<uint8_t>(count);
    walk.Added(FirstEntryOfBlock(block));
    return FirstEntryOfBlock(block);
}

void DetachVariation(GameRecord& record, int index, int first, ChainWalk& walk) {
    const int block = BlockOf(first);
    const std::vector<int>& members = walk.Members(record, index);
    const size_t n = members.size();
    // In a chain of blocks added by this read each block is linked from one entry only: the
    // member before it.
    if (walk.trusted_ && n >= 2 && members[n - 1] == first && record.plies[members[n - 2]].nextAlternative == block) {
        record.plies.Edit(members[n - 2]).nextAlternative = 0;
    } else {
        for (int member : members) {
            if (record.plies[member].nextAlternative == block) {
                record.plies.Edit(member).nextAlternative = 0;
                break;
            }
        }
    }
    walk.Removed(first);
}

namespace {

void MirrorLine(GameRecord& record, int first, std::vector<bool>& done) {
    int block = BlockOf(first);
    if (static_cast<size_t>(block) >= done.size() || done[static_cast<size_t>(block)]) return;
    done[static_cast<size_t>(block)] = true;
    int last = LineEnd(record, first);
    if (first == 1 && record.lineEndIndex < 1) return;  // an empty current line
    for (int i = first; i <= last; ++i) {
        PlyRecord& ply = record.plies.Edit(i);
        ply.move = MirrorMove(ply.move);
        ply.iccs = MoveToIccsDash(ply.move);
        WxfText wxf = CchessFileMirror(PackWxf(ply.wxf));
        ply.wxf = UnpackWxf(wxf);
        ply.chinese = UnpackChinese(CchessFile2Chin(wxf, ply.sideToMove));
        ply.fen = CchessFenMirror(ply.fen);
    }
    for (int i = first; i <= last; ++i) {
        int next = record.plies[i].nextAlternative;
        if (next > 0 && FirstEntryOfBlock(next) <= record.plies.upperBound())
            MirrorLine(record, FirstEntryOfBlock(next), done);
    }
}

}  // namespace

void MirrorRecord(GameRecord& record) {
    record.plies.Edit(0).fen = CchessFenMirror(record.plies[0].fen);
    std::vector<bool> done(static_cast<size_t>(record.plies.upperBound() / kBlockSize + 1), false);
    if (record.plies.upperBound() >= 1) MirrorLine(record, 1, done);
    CchessBoardMirror(record.board);
    record.selectedSquare = MirrorSquare(record.selectedSquare);
    record.lastFrom = MirrorSquare(record.lastFrom);
    record.lastTo = MirrorSquare(record.lastTo);
}

// ---------------------------------------------------------------- header and start

void ResetRecordFields(GameRecord& record, bool resetTags, const RecordDefaults& defaults) {
    record.plies.ResetToStart();
    PlyRecord& start = record.plies.Edit(0);
    start.fen = kStandardStartFen;
    start.capture = 1;
    CchessFen2Board(record.board, kStandardStartFen);
    CchessSetIrrev(record.board);
    if (resetTags) {
        record.Event = "人机大战";
        record.Date = defaults.today;
        record.Round.clear();
        record.Site.clear();
        record.RedTeam.clear();
        record.BlackTeam.clear();
        record.ECCO.clear();
        record.Opening.clear();
        record.Variation.clear();
        record.Red = record.Black = record.Explainer = record.Producer = defaults.playerName;
        record.Result = GameResult::Unknown;
        record.startSide = Side::Red;
        record.startRound = 1;
        record.roundCounter = 1;
    }
    record.standardStart = true;
    record.cursor = 0;
    record.lineEndIndex = 0;
    record.matedKing = record.checkedKing = record.selectedSquare = record.lastFrom = record.lastTo = 0;
    record.clockRunning = false;
    record.autoEcco = true;
    record.notationFormat = 0;
    record.thinkingTime = {0, 0};
    record.filePath.clear();
    record.readNotes = ReadNotes{};
    record.redLevel = defaults.redLevel;
    record.blackLevel = defaults.blackLevel;
}

void SetStartFen(GameRecord& record, std::string_view fen) {
    if (!fen.empty()) {
        record.standardStart = IsStandardStartFen(fen);
        record.plies.Edit(0).fen = fen;
        CchessFen2Board(record.board, fen);
        CchessSetIrrev(record.board);
    }
    record.roundCounter = static_cast<int16_t>(RoundOfFen(fen));
    record.startSide = SideToMove(record.board);
    record.startRound = record.roundCounter;
}

void LoadPlyPosition(GameRecord& record, int index) {
    // The board's held moves carry the repetition and natural-draw rulings, so the line is
    // replayed from its last capture at or before the ply (or from the start): a move played after
    // navigating is ruled as it would be after playing the line through. Nothing before a
    // capture can recur or count towards the natural draw, so the replay stops there.
    const PlyStore& plies = record.plies;
    RulesBoard exact;
    CchessFen2Board(exact, plies[index].fen);
    if (index > 0) CchessReplayMove(exact, plies[index].move);
    CchessSetIrrev(exact);

    RulesBoard& board = record.board;
    record.roundCounter = static_cast<int16_t>(index / 2 + record.startRound);
    // One ply back from the position after the next ply (a step back): the board takes that move
    // back and keeps the rest of its history, so stepping back costs no replay.
    if (index < record.lineEndIndex && board.moveCount > 0) {
        RulesBoard next = exact;
        RulesBoard back = board;
        CchessUndoMove(back);
        if (CchessReplayMove(next, plies[index + 1].move) && SamePlacementAndSide(board, next) &&
            SamePlacementAndSide(back, exact)) {
            board = back;
            return;
        }
    }

    int from = index;
    while (from > 0 && plies[from].capture == 0) --from;
    CchessFen2Board(board, plies[from].fen);
    CchessSetIrrev(board);
    std::vector<Move> line;
    for (int i = from > 0 ? from : 1; i <= index; ++i) line.push_back(plies[i].move);
    const int count = static_cast<int>(line.size());
    const bool replayed = CchessReplayLine(board, line.data(), count) == count;
    // A line whose FENs and moves disagree (a damaged or hand-made record) keeps the ply's own
    // position, without history.
    if (!replayed || !SamePlacementAndSide(board, exact)) board = exact;
}

// ---------------------------------------------------------------- new-game menu

const std::vector<NewGameItem>& NewGameItems() {
    static constexpr std::string_view standard = kStandardStartFen;
    // 飞象局 lines open with the bishop move g0e2 (42953).
    static const std::vector<NewGameItem> items = {
        {0, "常规开局", standard, ""},
        {2, "让单马", "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKAB1R w - - 0 1", ""},
        {3, "让双马", "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/R1BAKAB1R w - - 0 1", ""},
        {4, "让九子", "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/9/1C5C1/9/RN2K2NR w - - 0 1", ""},
        {6, "屏风马", standard, "42922,21812,43466,22842"},
        {7, "顺炮", standard, "42922,22362"},
        {8, "列炮", standard, "42922,22356"},
        {9, "反功马", standard, "42922,21812,43466,22618,51915,22842"},
        {10, "左单提马", standard, "42922,22842,43466,21300,51915"},
        {11, "右单提马", standard, "42922,21812,43466,23354"},
        {12, "飞象局-右象对左中炮", standard, "42953,22362,43466,22842"},
        {13, "飞象局-右象对左炮过宫", standard, "42953,22106,43466,22842"},
        {14, "飞象局-右象对右士角炮", standard, "42953,22100"},
        {15, "仙人指路之对兵局", standard, "34197,31081"},
        {16, "仙人指路之对卒底炮", standard, "34197,21844"},
        {17, "仙人指路之对中炮", standard, "34197,22362"},
        {18, "仙人指路之对过宫炮", standard, "34197,22106"},
        {19, "仙人指路之金钩炮", standard, "34197,21850"},
        {20, "仙人指路之飞象", standard, "34197,22325"},
        {21, "仙人指路之起马", standard, "34197,22842"},
    };
    return items;
}

const NewGameItem* FindNewGameItem(int item) {
    for (const NewGameItem& entry : NewGameItems())
        if (entry.item == item) return &entry;
    return nullptr;
}

std::vector<Move> ParseMoveList(std::string_view moves) {
    std::vector<Move> result;
    while (!moves.empty()) {
        size_t comma = moves.find(',');
        std::string_view part = moves.substr(0, comma);
        Move m = 0;
        auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), m);
        if (ec == std::errc() && ptr == part.data() + part.size()) result.push_back(m);
        if (comma == std::string_view::npos) break;
        moves.remove_prefix(comma + 1);
    }
    return result;
}

std::string OpeningTitle(const GameRecord& r) {
    std::string t = r.Opening;
    if (!r.Opening.empty() && !r.Variation.empty()) t += "——";
    t += r.Variation;
    if (r.ECCO.empty()) return t;
    if (!r.Opening.empty() || !r.Variation.empty()) return t + "(" + r.ECCO + ")";
    return t + "(ECCO开局编号：" + r.ECCO + ")";
}

}  // namespace desk
