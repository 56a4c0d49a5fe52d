#include "records/conv.h"

#include <algorithm>
#include <deque>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

#include "base/files.h"
#include "core/gbk.h"
#include "core/rules.h"
#include "records/ecco.h"
#include "records/hxc.h"
#include "records/pgn.h"
#include "records/record_files_text.h"

namespace desk {
namespace {

constexpr const char* kDroppedNote = "（此后的着法不合规则，已略去）";
constexpr const char* kDamagedNote = "（棋谱文件不完整或已损坏，只读出了损坏处之前的着法）";

// The WXF and Chinese texts of a move are functions of its WXF code and the side that moves;
// the few codes of a game are worked out once.
class MoveTextCache {
public:
    struct Entry {
        std::string wxf, chinese;
        WxfText readBack = 0;  // the WXF code the Chinese text reads back as
        // ChineseTextToMove reads the Chinese text exactly as readBack (no blanks, ASCII digits
        // or fifth character for it to change first).
        bool readBackExact = false;
        // Whether the PGN reader takes the Chinese text as one token, and how (worked out by
        // the straight reader when it first needs it): -1 not yet known, 0 not one token, 1 one
        // token whose GBK bytes are well-formed UTF-8, 2 one token whose bytes are not.
        mutable int8_t token = -1;
    };
    // The entry stays where it is for the life of the cache.
    const Entry& Of(WxfText code, Side side) {
        // Looked up for every move of a game: an open table of keys, code and side plus one (0
        // marks a free slot).
        const uint64_t key = (static_cast<uint64_t>(code) << 1 | static_cast<uint64_t>(SideCode(side))) + 1;
        size_t slot = Hash(key) & (slots_.size() - 1);
        while (slots_[slot].key != 0) {
            if (slots_[slot].key == key) return entries_[slots_[slot].entry];
            slot = (slot + 1) & (slots_.size() - 1);
        }
        Entry e;
        // As NewPlyTexts makes them.
        e.wxf = UnpackWxf(code);
        e.chinese = UnpackChinese(CchessFile2Chin(PackWxf(e.wxf), side));
        e.readBack = CchessChin2File(PackChinese(e.chinese));
        e.readBackExact = std::all_of(e.chinese.begin(), e.chinese.end(),
                                      [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) &&
                          Utf8ToUtf32(e.chinese).size() <= 4;
        entries_.push_back(std::move(e));
        slots_[slot] = {key, entries_.size() - 1};
        if (2 * entries_.size() > slots_.size()) Grow();
        return entries_.back();
    }

private:
    struct Slot {
        uint64_t key = 0;  // 0: free
        size_t entry = 0;
    };
    static size_t Hash(uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 40); }
    void Grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        for (const Slot& e : old) {
            if (e.key == 0) continue;
            size_t slot = Hash(e.key) & (slots_.size() - 1);
            while (slots_[slot].key != 0) slot = (slot + 1) & (slots_.size() - 1);
            slots_[slot] = e;
        }
    }
    std::deque<Entry> entries_;
    std::vector<Slot> slots_ = std::vector<Slot>(64);
};

// The texts of a code are the same in every game, so they are kept for the life of the thread:
// a WXF code is four characters of a small alphabet, so there are a few thousand at most.
MoveTextCache& ThreadTexts() {
    thread_local MoveTextCache cache;
    return cache;
}

struct NodeText {
    bool kept = false;
    const MoveTextCache::Entry* texts = nullptr;  // of a kept move node
    // Kept children, in order, as a list: the first continues the main line.
    int firstChild = -1, lastChild = -1, nextSibling = -1;
    std::string comment;
    // For a read straight into a record: CchessBoard2Fen of the position before the move (in
    // Annotated::fens), its side to move, and whether the PGN reader reads the Chinese text back
    // as this move.
    uint32_t fenAt = 0, fenLength = 0;
    Side side = Side::Red;
    bool readsBack = false;
};

struct Annotated {
    std::vector<NodeText> nodes;
    std::string fens;
    int plies = 0;
    int dropped = 0;
};

// True when the PGN reader reads the Chinese text of `code` back as `move` on the board before
// it (ChineseTextToMove), found without a search where that is certain: a text that names its
// piece by its file (letter and file digit in WXF) and whose Chinese form reads back as the same
// code names exactly one legal move, since a second piece of the kind on the file would have
// been named by its place (advisors and elephants only when their moves could be mistaken).
bool ReadsBack(const MoveTextCache::Entry& texts, WxfText code, Move move, const MoveWalker& before) {
    const char piece = static_cast<char>(code & 0xFF), file = static_cast<char>((code >> 8) & 0xFF);
    const bool byFile =
        ((piece >= 'A' && piece <= 'Z') || (piece >= 'a' && piece <= 'z')) && file >= '1' && file <= '9';
    if (byFile && texts.readBack == code) return true;
    if (texts.readBackExact) return before.FileToMove(texts.readBack) == move;
    RulesBoard board;
    before.ToBoard(board);
    return ChineseTextToMove(texts.chinese, board) == move;
}

// Walks the tree in pre-order on one position, taking moves back to the parent of each node;
// decides which nodes are kept and gives them their Chinese texts (with forRecord, also what a
// straight read into a record needs).
void Annotate(const ImportedGame& game, Annotated& out, bool forRecord = false) {
    std::vector<NodeText>& nodes = out.nodes;
    nodes.assign(game.nodes.size(), NodeText{});
    MoveWalker walker = [&] {
        RulesBoard start;
        CchessFen2Board(start, Utf8ToGbk(game.startFen));
        return MoveWalker(start);
    }();
    std::vector<int> path{0};  // nodes whose moves are on the board, the root first
    nodes[0].kept = true;
    nodes[0].comment = game.nodes[0].comment;
    if (game.damaged) nodes[0].comment += nodes[0].comment.empty() ? kDamagedNote : std::string("\n") + kDamagedNote;
    std::vector<int> pending;  // nodes to visit, last first
    const auto pushChildren = [&](int n) {
        const auto at = static_cast<std::ptrdiff_t>(pending.size());
        for (int c = game.nodes[n].firstChild; c >= 0; c = game.nodes[c].nextSibling) pending.push_back(c);
        std::reverse(pending.begin() + at, pending.end());
    };
    pushChildren(0);
    int& plies = out.plies;
    int& dropped = out.dropped;
    plies = 0;
    dropped = 0;
    // Counts a node and everything below it as left out.
    const auto dropSubtree = [&](int top) {
        std::vector<int> stack{top};
        while (!stack.empty()) {
            const int n = stack.back();
            stack.pop_back();
            ++dropped;
            for (int c = game.nodes[n].firstChild; c >= 0; c = game.nodes[c].nextSibling) stack.push_back(c);
        }
    };
    // A FEN takes at most 90 + 9 + 2 characters.
    out.fens.clear();
    if (forRecord) out.fens.reserve(game.nodes.size() * 101);
    while (!pending.empty()) {
        const int node = pending.back();
        pending.pop_back();
        const int parent = game.nodes[node].parent;
        while (path.back() != parent) {
            walker.Undo();
            path.pop_back();
        }
        const Move move = game.nodes[node].move;
        if (static_cast<int>(path.size()) > kConvMaxLinePlies || plies >= kConvMaxPlies) {
            dropSubtree(node);
            // A line cut at the record's length says so on its last ply.
            if (static_cast<int>(path.size()) > kConvMaxLinePlies) {
                const std::string note = "（第" + std::to_string(path.size()) + "步起的着法超出了每路着法最多" +
                                         std::to_string(kConvMaxLinePlies) + "步的限制，已略去）";
                std::string& comment = nodes[parent].comment;
                if (comment.find(note) == std::string::npos) comment += comment.empty() ? note : "\n" + note;
            }
            continue;
        }
        // The texts are taken on the board before the move (they are only kept once the rules
        // have accepted it). Only legality is asked of the rules, no rulings.
        bool legal = false;
        const size_t fenAt = out.fens.size();
        WxfText code = 0;
        Side side = Side::Red;
        bool readsBack = false;
        const MoveTextCache::Entry* texts = nullptr;
        if (SquareOnBoard(MoveSource(move)) && SquareOnBoard(MoveTarget(move))) {
            code = walker.MoveToFile(move);
            side = walker.SideToMove();
            texts = &ThreadTexts().Of(code, side);
            if (forRecord) {
                walker.AppendFen(out.fens);
                readsBack = ReadsBack(*texts, code, move, walker);
            }
            legal = walker.Make(move);
        }
        if (!legal) {
            if (forRecord) out.fens.resize(fenAt);
            dropSubtree(node);
            std::string& note = nodes[parent].comment;
            if (note.find(kDroppedNote) == std::string::npos)
                note += note.empty() ? kDroppedNote : std::string("\n") + kDroppedNote;
            continue;
        }
        path.push_back(node);
        ++plies;
        NodeText& t = nodes[node];
        t.kept = true;
        t.texts = texts;
        t.comment = game.nodes[node].comment;
        if (forRecord) {
            t.fenAt = static_cast<uint32_t>(fenAt);
            t.fenLength = static_cast<uint32_t>(out.fens.size() - fenAt);
            t.side = side;
            t.readsBack = readsBack;
        }
        NodeText& p = nodes[parent];
        if (p.firstChild < 0) p.firstChild = node;
        else nodes[p.lastChild].nextSibling = node;
        p.lastChild = node;
        pushChildren(node);
    }
}

// The annotations of the game being read, kept for the next game of the thread: a large tree
// takes megabytes, which fresh memory would have the system map in page by page every time.
Annotated& ScratchAnnotated() {
    thread_local Annotated scratch;
    return scratch;
}

std::string TagLine(const char* name, std::string value) {
    std::string clean;
    for (char c : value)
        if (c != '\r' && c != '\n') clean += c;
    return std::string("[") + name + " \"" + clean + "\"]";
}

// A comment's text as it stands between its braces: braces inside become parentheses, line
// breaks CR LF.
void AppendCommentText(std::string& out, std::string_view comment) {
    for (char c : comment) {
        if (c == '{') c = '(';
        if (c == '}') c = ')';
        if (c == '\n') {
            out += "\r\n";
            continue;
        }
        out += c;
    }
}

// A comment in braces.
std::string CommentLine(const std::string& comment) {
    std::string text = "{";
    AppendCommentText(text, comment);
    return text + "}";
}

const char* ResultText(int result) {
    switch (result) {
    case 1: return "1-0";
    case 2: return "1/2-1/2";
    case 3: return "0-1";
    default: return "*";
    }
}

class MoveLines {
public:
    MoveLines(const std::vector<NodeText>& nodes, const ImportedGame& game, Side startSide)
        : nodes_(nodes), game_(game), startSide_(startSide) {}

    std::vector<std::string> Write() {
        if (nodes_[0].firstChild >= 0) WriteLines(nodes_[0].firstChild);
        return std::move(lines_);
    }

private:
    struct Frame {
        int node;  // node being written
        int k;     // ply number of node
        bool alternative;
        bool written;     // the node's ply is written
        int nextSibling;  // next alternative of node to write, -1 none
    };

    void Ply(int node, int k) {
        const int round = 1 + (k - 1) / 2;
        const bool black = (k % 2 == 0) == (startSide_ == Side::Red);
        std::string number = std::to_string(round);
        if (number.size() < 3) number.insert(0, 3 - number.size(), ' ');
        number += ". ";
        const std::string& text = nodes_[node].texts->chinese;
        if (!black) {
            lines_.push_back(number + text);
            needNumber_ = false;
            return;
        }
        if (needNumber_ || lines_.empty()) lines_.push_back(number + std::string(8, ' ') + " " + text);
        else lines_.back() += " " + text;
        needNumber_ = true;
    }

    void WriteLines(int first) {
        std::vector<Frame> stack{{first, 1, false, false, -1}};
        needNumber_ = true;
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (!f.written) {
                Ply(f.node, f.k);
                if (!nodes_[f.node].comment.empty()) {
                    lines_.push_back(CommentLine(nodes_[f.node].comment));
                    needNumber_ = true;
                }
                // The alternatives of a node are the kept siblings after it. Only a first child
                // is followed by them; the first ply of an alternative has none of its own (its
                // siblings follow the line it branches from).
                f.written = true;
                f.nextSibling =
                    nodes_[game_.nodes[f.node].parent].firstChild == f.node ? nodes_[f.node].nextSibling : -1;
            }
            if (f.nextSibling >= 0) {
                const int alternative = f.nextSibling;
                f.nextSibling = nodes_[alternative].nextSibling;
                lines_.push_back("(");
                stack.push_back({alternative, f.k, true, false, -1});
                continue;
            }
            if (nodes_[f.node].firstChild >= 0) {
                f.node = nodes_[f.node].firstChild;
                ++f.k;
                f.written = false;
                continue;
            }
            if (f.alternative) {
                lines_.push_back(")");
                needNumber_ = true;
            }
            stack.pop_back();
        }
    }

    const std::vector<NodeText>& nodes_;
    const ImportedGame& game_;
    Side startSide_;
    std::vector<std::string> lines_;
    bool needNumber_ = true;
};

std::string StandardPlacement() {
    const std::string fen(kStandardStartFen);
    return fen.substr(0, fen.find(' ') + 2);
}

std::string g_lastMessage;

int32_t Convert(const char* source, const char* target, LegacyFormat format) {
    if (source == nullptr || target == nullptr) {
        g_lastMessage = "转换棋谱：缺少文件名";
        return 0;
    }
    // The program hands over GBK texts; a path that is already UTF-8 is taken as it is.
    const std::filesystem::path from(AnyToUtf8(source));
    const std::filesystem::path to(AnyToUtf8(target));
    std::string message;
    if (!ConvertLegacyToPgn(from, format, to, message)) {
        g_lastMessage = message;
        return 0;
    }
    g_lastMessage.clear();
    return 1;
}

// The placement and side of the start ("... w"), and the opening of a game from the standard
// start, from up to twenty plies of its main line.
struct StartAndOpening {
    std::string head;
    bool standard = false;
    EccoResult ecco;
};

StartAndOpening StartOf(const ImportedGame& game, const std::vector<NodeText>& nodes) {
    StartAndOpening start;
    start.head = game.startFen.substr(0, game.startFen.find(' ') + 2);
    start.standard = start.head == StandardPlacement();
    if (start.standard) {
        std::string wxf;
        int at = 0;
        for (int i = 0; i < 20 && nodes[at].firstChild >= 0; ++i) {
            at = nodes[at].firstChild;
            wxf += nodes[at].texts->wxf;
        }
        start.ecco = ClassifyWxf(wxf);
    }
    return start;
}

std::string PgnOfAnnotated(const ImportedGame& game, const std::vector<NodeText>& nodes, const StartAndOpening& start);

}  // namespace

PgnConversion ImportedGameToPgn(const ImportedGame& game) {
    PgnConversion result;
    Annotated& annotated = ScratchAnnotated();
    Annotate(game, annotated);
    result.plies = annotated.plies;
    result.droppedMoves = annotated.dropped;
    result.text = PgnOfAnnotated(game, annotated.nodes, StartOf(game, annotated.nodes));
    return result;
}

namespace {

std::string PgnOfAnnotated(const ImportedGame& game, const std::vector<NodeText>& nodes, const StartAndOpening& start) {
    const Side startSide = game.StartSide();
    const std::string& head = start.head;
    const bool standard = start.standard;
    const EccoResult& ecco = start.ecco;

    std::vector<std::string> lines;
    lines.push_back(TagLine("Game", "Chinese Chess"));
    lines.push_back(TagLine("Event", game.title.empty() ? game.event : game.title));
    lines.push_back(TagLine("Round", ""));
    lines.push_back(TagLine("Date", game.date));
    lines.push_back(TagLine("Site", game.site));
    lines.push_back(TagLine("RedTeam", ""));
    lines.push_back(TagLine("Red", game.red));
    lines.push_back(TagLine("BlackTeam", ""));
    lines.push_back(TagLine("Black", game.black));
    lines.push_back(TagLine("Result", ResultText(game.result)));
    lines.push_back(TagLine("ECCO", ecco.code));
    lines.push_back(TagLine("Opening", ecco.opening));
    lines.push_back(TagLine("Variation", ecco.variation));
    lines.push_back(TagLine("Explainer", game.commentator));
    lines.push_back(TagLine("Producer", game.author));
    if (!standard) lines.push_back(TagLine("FEN", head + " - - 0 1"));
    if (!nodes[0].comment.empty()) lines.push_back(CommentLine(nodes[0].comment));
    for (std::string& line : MoveLines(nodes, game, startSide).Write()) lines.push_back(std::move(line));
    lines.push_back(std::string(" ") + ResultText(game.result));
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// ---- Reading a game straight into a record ----
//
// The record must come out exactly as reading the game's PGN text would make it: the text is
// written in GBK, decoded again, its line breaks and (in the move text) its blanks dropped, its
// Chinese move texts read back into moves. The straight reader repeats those steps on each
// text and writes the moves the tree already holds; whatever it cannot be sure of sends the game
// through the PGN text after all.

// A text as it comes back from the GBK file: characters without a GBK form become "?".
std::string ThroughGbk(std::string_view utf8) {
    for (unsigned char c : utf8)
        if (c >= 0x80) return GbkToUtf8(Utf8ToGbk(utf8));
    return std::string(utf8);
}

// A header value as the PGN reader takes it back.
std::string TagValueAsRead(std::string_view value) {
    std::string clean;
    clean.reserve(value.size());
    for (char c : value)
        if (c != '\r' && c != '\n') clean += c;
    return ThroughGbk(clean);
}

// Quotes and brackets in a header value change where the reader finds its tags.
bool PlainTagValue(std::string_view value) { return value.find_first_of("\"[]") == std::string_view::npos; }

// A comment as the PGN reader takes it back: braces written as parentheses, the CR LF pairs of
// its line breaks dropped, blanks dropped.
std::string CommentAsRead(std::string_view comment) {
    std::string line;
    line.reserve(comment.size() + 8);
    AppendCommentText(line, comment);
    std::string out;
    out.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\r' && i + 1 < line.size() && line[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (line[i] != ' ') out += line[i];
    }
    return ThroughGbk(out);
}

// A Chinese move text the PGN reader takes as one token: four characters, each two bytes in GBK.
// `notUtf8` tells whether its GBK bytes, standing alone, are not well-formed UTF-8.
bool WholeChineseToken(std::string_view chinese, bool& notUtf8) {
    const std::string gbk = Utf8ToGbk(chinese);
    if (gbk.size() != 8) return false;
    for (size_t i = 0; i < 8; i += 2) {
        const auto lead = static_cast<unsigned char>(gbk[i]);
        if (lead < 0x81 || lead == 0xFF) return false;
    }
    if (Utf8ToUtf32(chinese).size() != 4 || GbkToUtf8(gbk) != chinese) return false;
    notUtf8 = !IsValidUtf8(gbk);
    return true;
}

// Deepest nesting of variations the PGN reader follows.
constexpr int kReaderMaxNesting = 64;

class StraightReader {
public:
    StraightReader(GameRecord& record, const ImportedGame& game, const Annotated& annotated)
        : record_(record), game_(game), nodes_(annotated.nodes), fens_(annotated.fens), fresh_(record) {}

    // False when a move text would not read back as its move (the record is then half written).
    bool Read() {
        int writeIndex = 1;
        if (nodes_[0].firstChild >= 0) return Line(nodes_[0].firstChild, writeIndex, 1, 1);
        record_.plies.Edit(0).endOfLine = 1;
        return true;
    }

private:
    // The line from `node` on, written from writeIndex; firstPly is the game ply of its first ply.
    bool Line(int node, int& writeIndex, int lineFirst, int firstPly) {
        ChainWalk walk = fresh_;
        PlyTexts texts;
        while (true) {
            const NodeText& text = nodes_[node];
            if (!text.readsBack) return false;
            const Move move = game_.nodes[node].move;
            texts.iccs = MoveToIccsDash(move);
            texts.wxf = text.texts->wxf;
            texts.chinese = text.texts->chinese;
            StoreReadPly(record_, writeIndex, move, texts, text.side,
                         std::string_view(fens_).substr(text.fenAt, text.fenLength));
            ++writeIndex;
            if (!text.comment.empty()) record_.plies.Edit(writeIndex - 1).comment = CommentAsRead(text.comment);
            // A first child is followed by its alternatives; the first ply of an alternative
            // has none of its own.
            if (nodes_[game_.nodes[node].parent].firstChild == node) {
                for (int alternative = text.nextSibling; alternative >= 0;
                     alternative = nodes_[alternative].nextSibling) {
                    const int replaced = writeIndex - 1;
                    const int head = AttachVariation(record_, replaced, walk);
                    if (head == 0) return false;
                    int variationIndex = head;
                    if (!Line(alternative, variationIndex, head, firstPly + (replaced - lineFirst))) return false;
                }
            }
            if (text.firstChild < 0) break;
            node = text.firstChild;
        }
        record_.plies.Edit(writeIndex - 1).endOfLine = 1;
        return true;
    }

    GameRecord& record_;
    const ImportedGame& game_;
    const std::vector<NodeText>& nodes_;
    const std::string& fens_;
    ChainWalk fresh_;
};

// Checks that do not need the board: every header value plain, every kept ply a whole token,
// one of them enough to make the GBK text malformed as UTF-8 (so that it is decoded as GBK), no
// more alternatives than the record has blocks, no deeper nesting than the reader follows.
bool StraightReadable(const ImportedGame& game, const std::vector<NodeText>& nodes, const StartAndOpening& start) {
    for (const std::string* value : {&game.title, &game.event, &game.date, &game.site, &game.red, &game.black,
                                     &game.commentator, &game.author, &start.head})
        if (!PlainTagValue(*value)) return false;
    for (const std::string* value : {&start.ecco.code, &start.ecco.opening, &start.ecco.variation})
        if (!PlainTagValue(*value)) return false;
    bool malformed = false;
    int alternatives = 0;
    // Kept nodes with their nesting depth (alternatives entered on the way).
    std::vector<std::pair<int, int>> pending{{0, 0}};
    while (!pending.empty()) {
        const auto [node, nesting] = pending.back();
        pending.pop_back();
        if (nesting > kReaderMaxNesting - 1) return false;
        for (int child = nodes[node].firstChild; child >= 0; child = nodes[child].nextSibling) {
            // The texts are shared by every game of the thread: each is looked at once.
            const MoveTextCache::Entry* texts = nodes[child].texts;
            if (texts->token < 0) {
                bool notUtf8 = false;
                texts->token = static_cast<int8_t>(!WholeChineseToken(texts->chinese, notUtf8) ? 0 : notUtf8 ? 2 : 1);
            }
            if (texts->token == 0) return false;
            malformed |= texts->token == 2;
            const bool alternative = child != nodes[node].firstChild;
            if (alternative) ++alternatives;
            pending.push_back({child, nesting + (alternative ? 1 : 0)});
        }
    }
    return malformed && alternatives < kMaxBlocks - 1;
}

bool ReadStraight(GameRecord& record, std::string_view path, const ImportedGame& game, const Annotated& annotated,
                  const StartAndOpening& start) {
    const std::vector<NodeText>& nodes = annotated.nodes;
    if (!StraightReadable(game, nodes, start)) return false;
    const std::string event = TagValueAsRead(game.title.empty() ? game.event : game.title);
    record.Event = event.empty() ? FileNameLessExtension(path) : event;
    record.Round.clear();
    record.Date = TagValueAsRead(game.date);
    record.Site = TagValueAsRead(game.site);
    record.RedTeam.clear();
    record.Red = TagValueAsRead(game.red);
    record.BlackTeam.clear();
    record.Black = TagValueAsRead(game.black);
    record.Explainer = TagValueAsRead(game.commentator);
    record.Producer = TagValueAsRead(game.author);
    record.Result = GameResultOfCode(game.result);
    record.ECCO = TagValueAsRead(start.ecco.code);
    record.Opening = TagValueAsRead(start.ecco.opening);
    record.Variation = TagValueAsRead(start.ecco.variation);
    record.autoEcco = false;
    record.readNotes.gamesInFile = 1;
    if (!start.standard) SetReadStartFen(record, start.head + " - - 0 1");
    if (!nodes[0].comment.empty()) record.plies.Edit(0).comment = CommentAsRead(nodes[0].comment);
    record.plies.GrowTo(kMaxLinePly + 1);
    if (!StraightReader(record, game, annotated).Read()) return false;
    const int before = record.lineEndIndex;
    SetLineEndFromFlags(record);
    if (record.lineEndIndex == 0) record.lineEndIndex = before;
    return true;
}

}  // namespace

void ReadImportedGame(GameRecord& record, std::string_view path, const ImportedGame& game,
                      OpeningClassifier* classifier) {
    Annotated& annotated = ScratchAnnotated();
    Annotate(game, annotated, true);
    const StartAndOpening start = StartOf(game, annotated.nodes);
    const GameRecord reset = record;
    if (ReadStraight(record, path, game, annotated, start)) {
        if (classifier) ClassifyOpening(record, 5, *classifier);
        return;
    }
    record = reset;
    const std::string gbk = Utf8ToGbk(PgnOfAnnotated(game, annotated.nodes, start));
    ReadPgnText(record, path, DecodeRecordText(gbk), classifier);
}

bool ConvertLegacyToPgn(const std::filesystem::path& source, LegacyFormat format, const std::filesystem::path& target,
                        std::string& message) {
    std::error_code ec;
    ImportedGame game;
    bool ok = false;
    if (format == LegacyFormat::Unknown || LegacyFormatOfPath(source) == format) {
        ok = ReadLegacyRecordFile(source, game, message);
    } else {
        // The format comes from the caller, not from the name: read the bytes as that format.
        bool tooLarge = false;
        const std::optional<std::string> bytes = base::ReadWholeFile(source, kMaxLegacyFileBytes, &tooLarge);
        const std::string name = source.string() + "：";
        if (tooLarge) {
            message = name + "文件过大，不是" + LegacyFormatName(format) + "棋谱";
        } else if (!bytes) {
            message = name + "无法打开" + LegacyFormatName(format) + "棋谱文件";
        } else {
            std::string error;
            ok = ReadLegacyBytes(format, *bytes, game, error);
            if (!ok) message = name + "无法按" + LegacyFormatName(format) + "格式读取（" + error + "）";
        }
    }
    if (!ok) {
        std::filesystem::remove(target, ec);
        return false;
    }
    const std::string gbk = Utf8ToGbk(ImportedGameToPgn(game).text);
    if (!base::ReplaceFileContents(target, gbk)) {
        std::filesystem::remove(target, ec);
        message = target.string() + "：无法写入转换后的PGN棋谱";
        return false;
    }
    return true;
}

int32_t ConvInit(int32_t) {
    g_lastMessage.clear();
    return 1;
}
int32_t ConvXqf2Pgn(const char* source, const char* target) { return Convert(source, target, LegacyFormat::Xqf); }
int32_t ConvMxq2Pgn(const char* source, const char* target) { return Convert(source, target, LegacyFormat::Mxq); }
int32_t ConvChe2Pgn(const char* source, const char* target) { return Convert(source, target, LegacyFormat::Che); }
int32_t ConvChn2Pgn(const char* source, const char* target) { return Convert(source, target, LegacyFormat::Chn); }
int32_t ConvCcm2Pgn(const char* source, const char* target) { return Convert(source, target, LegacyFormat::Ccm); }
const std::string& ConvLastMessage() { return g_lastMessage; }

}  // namespace desk
