#include "core/notation_io.h"

#include <memory>
#include <vector>

#include "base/text.h"
#include "core/gbk.h"

namespace desk {

std::string_view NotationCaption(int notation) {
    switch (notation) {
    case 1: return "WXF 纵线格式：C2.5";
    case 2: return "ICCS坐标格式：H2-E2";
    default: return "中文纵线格式：炮二平五";
    }
}

namespace {

// Nesting deeper than this is skipped like a variation without a ply before it.
constexpr int kMaxNesting = 64;

// Byte length of the next `count` characters from pos, not past end.
size_t TokenLength(std::string_view text, size_t pos, size_t end, int count) {
    size_t at = pos;
    for (int i = 0; i < count && at < end; ++i) at += base::Utf8CharLength(text, at);
    return (at > end ? end : at) - pos;
}

bool StartsWith(std::string_view text, size_t pos, size_t end, std::string_view what) {
    return end - pos >= what.size() && text.substr(pos, what.size()) == what;
}

// Position after the ")" that matches the "(" at pos (comments are passed over whole).
size_t SkipVariation(std::string_view text, size_t pos, size_t end) {
    int depth = 0;
    while (pos < end) {
        char c = text[pos];
        if (c == '{') {
            size_t close = text.find('}', pos + 1);
            pos = close == std::string_view::npos || close >= end ? end : close + 1;
            continue;
        }
        ++pos;
        if (c == '(') ++depth;
        if (c == ')' && --depth <= 0) return pos;
    }
    return end;
}

// A Chinese move text as the rules library reads it: ASCII digits in the second and fourth
// places become full-width digits.
std::string NormalisedChinese(std::string_view utf8) {
    std::u32string cps = Utf8ToUtf32(utf8);
    for (size_t i : {size_t{1}, size_t{3}})
        if (i < cps.size() && cps[i] >= U'1' && cps[i] <= U'9') cps[i] = cps[i] - U'1' + U'１';
    if (cps.size() > 4) cps.resize(4);
    return Utf32ToUtf8(cps);
}

// Coordinates with a dash ("H2-E2", any case): no WXF text has this shape, so the WXF reader
// takes it as coordinates. The writers give a ply that has no WXF text in this form.
bool IsIccsShaped(std::string_view text, size_t pos, size_t end) {
    if (end - pos < 5 || end > text.size()) return false;
    auto file = [](char c) { return (c >= 'A' && c <= 'I') || (c >= 'a' && c <= 'i'); };
    auto rank = [](char c) { return c >= '0' && c <= '9'; };
    return file(text[pos]) && rank(text[pos + 1]) && text[pos + 2] == '-' && file(text[pos + 3]) && rank(text[pos + 4]);
}

bool IsWxfLead(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '+' || c == '-' || c == '='; }

// A WXF text that opens with a digit: one of four or five pawns on a file, counted from the
// front ("2P.4"). Only the whole form counts, so that a move number written without its dot
// before a pawn move ("1P7+1") is still passed over.
bool IsOrdinalPawnText(std::string_view text, size_t pos, size_t end) {
    if (end - pos < 4) return false;
    const char direction = text[pos + 2];
    return text[pos] >= '1' && text[pos] <= '5' && (text[pos + 1] == 'P' || text[pos + 1] == 'p') &&
           (direction == '+' || direction == '-' || direction == '.' || direction == '=') && text[pos + 3] >= '1' &&
           text[pos + 3] <= '9';
}

struct Reader {
    GameRecord& record;
    std::string_view text;
    int notation;
    ChainWalk freshWalk;  // a walk that trusts only the blocks this read adds
    bool stop = false;

    // One line: entries from lineFirst on, the first of which is game ply firstPly.
    void Line(int& writeIndex, RulesBoard& board, size_t& pos, size_t end, int lineFirst, int firstPly, int depth) {
        const bool mainLine = depth == 0;
        // A line may not run past game ply 1000 (it must fit block 0 when it is shown).
        const int lastEntry = lineFirst + (kMaxLinePly - firstPly);
        std::unique_ptr<RulesBoard> before;  // the board before the last written ply
        std::string pending;                 // a comment before the first ply of a variation
        int pendingOn = 0;                   // the entry that received it
        bool cut = false;                    // plies of this line were left out for want of room
        int skipped = 0;                     // how many
        ChainWalk walk = freshWalk;          // the chain of the ply the variations replace

        while (pos < end && !stop) {
            const char c = text[pos];
            if (c == '{') {
                size_t close = text.find('}', pos + 1);
                if (close == std::string_view::npos || close > end) close = end;
                std::string comment(text.substr(pos + 1, close - pos - 1));
                pos = close < end ? close + 1 : end;
                if (writeIndex > lineFirst) {
                    int target = writeIndex - 1;
                    if (target == pendingOn && !pending.empty()) comment = pending + "\n" + comment;
                    record.plies.Edit(target).comment = std::move(comment);
                } else if (mainLine) {
                    record.plies.Edit(0).comment = std::move(comment);
                } else {
                    pending = pending.empty() ? comment : pending + "\n" + comment;
                }
            } else if (c == '(') {
                if (cut) {
                    // An alternative to a ply that was left out is left out with it.
                    const size_t after = SkipVariation(text, pos, end);
                    Drop(CountTokens(pos, after), firstPly + (writeIndex - lineFirst));
                    pos = after;
                    continue;
                }
                if (writeIndex <= lineFirst || !before || depth + 1 > kMaxNesting) {
                    pos = SkipVariation(text, pos, end);
                    continue;
                }
                const int replaced = writeIndex - 1;
                const int first = AttachVariation(record, replaced, walk);
                if (first == 0) {
                    // No room for another block.
                    const size_t after = SkipVariation(text, pos, end);
                    Drop(CountTokens(pos, after), firstPly + (replaced - lineFirst));
                    pos = after;
                    continue;
                }
                ++pos;
                auto copy = std::make_unique<RulesBoard>(*before);
                int variationIndex = first;
                Line(variationIndex, *copy, pos, end, first, firstPly + (replaced - lineFirst), depth + 1);
                if (variationIndex == first) DetachVariation(record, replaced, first, walk);
            } else if (c == ')') {
                ++pos;
                break;
            } else if (c == '*') {
                record.Result = GameResult::Unknown;
                stop = true;
                ++pos;
            } else if (c == '.') {
                ++pos;
            } else if ((c == '0' || c == '1') && !(notation == 1 && IsOrdinalPawnText(text, pos, end))) {
                if (StartsWith(text, pos, end, "1/2-1/2")) {
                    record.Result = GameResult::Draw;
                    stop = true;
                } else if (StartsWith(text, pos, end, "1-0")) {
                    record.Result = GameResult::RedWins;
                    stop = true;
                } else if (StartsWith(text, pos, end, "0-1")) {
                    record.Result = GameResult::BlackWins;
                    stop = true;
                }
                ++pos;
            } else {
                size_t tokenLength = TokenFrom(pos, end);
                if (tokenLength == 0) {
                    pos += base::Utf8CharLength(text, pos);
                    if (pos > end) pos = end;
                    continue;
                }
                std::string_view token = text.substr(pos, tokenLength);
                pos += tokenLength;
                if (writeIndex > lastEntry) {
                    // No room left in this line: the ply is left out, and the user is told.
                    Drop(1, firstPly + (writeIndex - lineFirst) + skipped++);
                    cut = true;
                    continue;
                }
                Move move = TokenMove(token, board);
                if (!before) before = std::make_unique<RulesBoard>();
                *before = board;
                bool firstOfVariation = !mainLine && writeIndex == lineFirst;
                const int written = writeIndex;
                WritePly(record, writeIndex, move, board);
                // A token that names no legal move leaves the board as it was; the ply keeps
                // the text it was read from, so that writing the record gives it back.
                if (board.side == before->side) KeepTokenText(written, token, move, *before);
                if (firstOfVariation && !pending.empty()) {
                    record.plies.Edit(lineFirst).comment = pending;
                    pendingOn = lineFirst;
                }
            }
        }
        // The last entry written in this line closes it (entry 0 for an empty main line).
        if (writeIndex > lineFirst || mainLine) record.plies.Edit(writeIndex - 1).endOfLine = 1;
    }

    // Counts plies that a line could not take.
    void Drop(int count, int gamePly) {
        if (count <= 0) return;
        ReadNotes& notes = record.readNotes;
        if (notes.droppedPlies == 0 || gamePly < notes.firstDroppedPly) notes.firstDroppedPly = gamePly;
        notes.droppedPlies += count;
    }

    // The move tokens in text[from, to), as reading them would have found them.
    int CountTokens(size_t from, size_t to) const {
        int count = 0;
        size_t at = from;
        while (at < to) {
            const char c = text[at];
            if (c == '{') {
                const size_t close = text.find('}', at + 1);
                at = close == std::string_view::npos || close >= to ? to : close + 1;
            } else if (c == '(' || c == ')' || c == '.' || c == '*' || c == '0' || c == '1') {
                if (StartsWith(text, at, to, "1/2-1/2")) at += 7;
                else if (StartsWith(text, at, to, "1-0") || StartsWith(text, at, to, "0-1")) at += 3;
                else ++at;
            } else if (const size_t n = TokenFrom(at, to); n > 0) {
                ++count;
                at += n;
            } else {
                at += base::Utf8CharLength(text, at);
            }
        }
        return count;
    }

    // The texts of a ply whose token names no legal move: the token itself in the notation it
    // was read in, and what can be said of it in the others without a move.
    void KeepTokenText(int index, std::string_view token, Move move, const RulesBoard& board) {
        PlyRecord& ply = record.plies.Edit(index);
        const int tokenNotation = TokenNotation(token);
        if (tokenNotation == 0) {
            ply.chinese = token;
            if (const WxfText wxf = CchessChin2File(PackChinese(NormalisedChinese(token))); wxf != 0)
                ply.wxf = UnpackWxf(wxf);
        } else if (tokenNotation == 1) {
            ply.wxf = token;
            if (ply.chinese.empty()) {
                if (const ChineseMoveText chinese = CchessFile2Chin(PackWxf(token), SideToMove(board)); chinese != 0)
                    ply.chinese = UnpackChinese(chinese);
            }
        } else {
            // Coordinates are the only faithful text of such a move: a WXF or Chinese text taken
            // from the piece on its first point (which may be the other side's) could read back
            // as a legal move of the side to move.
            ply.iccs = token;
            ply.wxf.clear();
            ply.chinese.clear();
        }
        if (move == 0 && tokenNotation != 2) ply.iccs.clear();
    }

    // Byte length of the move token starting at pos, 0 when the character starts none.
    size_t TokenFrom(size_t pos, size_t end) const {
        const auto lead = static_cast<unsigned char>(text[pos]);
        if (notation == 0) {
            if (lead < 0x80) return 0;
            size_t n = base::Utf8CharLength(text, pos);
            std::string gbk = Utf8ToGbk(text.substr(pos, n));
            if (gbk.size() != 2) return 0;  // no GBK form: counts as single-byte
            return TokenLength(text, pos, end, 4);
        }
        if (notation == 1 && IsOrdinalPawnText(text, pos, end)) return 4;
        if (!IsWxfLead(static_cast<char>(lead))) return 0;
        if (notation == 1 && IsIccsShaped(text, pos, end)) return 5;
        return TokenLength(text, pos, end, notation == 1 ? 4 : 5);
    }

    // The notation a token is written in: coordinates may stand among WXF tokens.
    int TokenNotation(std::string_view token) const {
        return notation == 1 && IsIccsShaped(token, 0, token.size()) ? 2 : notation;
    }

    Move TokenMove(std::string_view token, const RulesBoard& board) const {
        const int tokenNotation = TokenNotation(token);
        if (tokenNotation == 0) return ChineseTextToMove(token, board);
        if (tokenNotation == 1) return WxfTextToMove(token, board);
        return IccsDashToMove(base::AsciiUpper(token));
    }
};

struct Writer {
    const GameRecord& record;
    int notation;
    std::string out;
    std::vector<bool> written;  // blocks already written (guards against damaged links)

    bool Claim(int block) {
        if (block < 0) return false;
        if (static_cast<size_t>(block) >= written.size()) written.resize(static_cast<size_t>(block) + 1, false);
        if (written[static_cast<size_t>(block)]) return false;
        written[static_cast<size_t>(block)] = true;
        return true;
    }

    void Plies(int first, bool variation) {
        const int last = LineEnd(record, first);
        for (int i = first; i <= last; ++i) {
            const PlyRecord& ply = record.plies[i];
            out += PlyWriteText(ply, notation);
            if (!ply.comment.empty()) {
                out += '{';
                out += ply.comment;
                out += '}';
            }
            if (!(variation && i == first)) Alternatives(ply.nextAlternative);
        }
    }

    // The variation lines of a chain, from the block `block` on.
    void Alternatives(int block) {
        while (block > 0 && FirstEntryOfBlock(block) <= record.plies.upperBound() && Claim(block)) {
            const int first = FirstEntryOfBlock(block);
            out += '(';
            Plies(first, true);
            out += ')';
            block = record.plies[first].nextAlternative;
        }
    }
};

}  // namespace

std::string_view PlyWriteText(const PlyRecord& ply, int notation) {
    const std::string_view text = ply.Text(notation);
    return text.empty() && notation == 1 ? ply.iccs.view() : text;
}

bool ReadMoveText(GameRecord& record, std::string_view text, int& writeIndex, RulesBoard& board, size_t& pos,
                  size_t end) {
    if (end > text.size()) end = text.size();
    if (writeIndex < 1) writeIndex = 1;
    if (record.plies.upperBound() < LastEntryOfBlock(BlockOf(writeIndex)))
        record.plies.GrowTo(LastEntryOfBlock(BlockOf(writeIndex)) + 1);
    Reader reader{record, text, record.notationFormat, ChainWalk(record)};
    const int firstPly = writeIndex <= kMaxLinePly ? writeIndex : 1;
    reader.Line(writeIndex, board, pos, end, writeIndex, firstPly, 0);
    return reader.stop;
}

void ReadMoveList(GameRecord& record, std::string_view text) {
    RulesBoard board{};
    CchessFen2Board(board, record.plies[0].fen);
    CchessSetIrrev(board);
    int writeIndex = 1;
    size_t pos = 0;
    ReadMoveText(record, text, writeIndex, board, pos, text.size());
    SetLineEndFromFlags(record);
}

std::string WriteMoveTokens(const GameRecord& record, int startIndex, int notation) {
    Writer writer{record, notation, {}, {}};
    if (startIndex <= 1) {
        if (record.lineEndIndex >= 1) {
            writer.Claim(0);
            writer.Plies(1, false);
        }
    } else {
        writer.Alternatives(BlockOf(startIndex));
    }
    return std::move(writer.out);
}

std::string SpokenForm(std::string_view chinese) {
    static constexpr std::string_view fullWidth[] = {"１", "２", "３", "４", "５", "６", "７", "８", "９"};
    static constexpr std::string_view numerals[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
    std::string out;
    size_t pos = 0;
    while (pos < chinese.size()) {
        size_t n = base::Utf8CharLength(chinese, pos);
        std::string_view ch = chinese.substr(pos, n);
        pos += n;
        bool replaced = false;
        for (int d = 0; d < 9 && !replaced; ++d) {
            if (ch == fullWidth[d] || ch == numerals[d]) {
                out += static_cast<char>('1' + d);
                replaced = true;
            }
        }
        if (replaced) continue;
        if (ch == "仕") out += "士";
        else if (ch == "相") out += "象";
        else out += ch;
    }
    return out;
}

}  // namespace desk
