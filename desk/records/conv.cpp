#include "records/conv.h"

#include <fstream>
#include <system_error>
#include <vector>

#include "base/files.h"
#include "core/gbk.h"
#include "core/rules.h"
#include "records/ecco.h"

namespace desk {
namespace {

constexpr const char* kDroppedNote = "（此后的着法不合规则，已略去）";
constexpr const char* kDamagedNote = "（棋谱文件不完整或已损坏，只读出了损坏处之前的着法）";

struct NodeText {
    bool kept = false;
    std::string chinese;
    std::string wxf;
    std::vector<int> children;  // kept children, in order
    std::string comment;
};

// Walks the tree in pre-order with one board, taking moves back to the parent of each node;
// decides which nodes are kept and gives them their Chinese texts.
std::vector<NodeText> Annotate(const ImportedGame& game, int& plies, int& dropped) {
    std::vector<NodeText> out(game.nodes.size());
    RulesBoard board;
    CchessFen2Board(board, Utf8ToGbk(game.startFen));
    std::vector<int> path{0};  // nodes whose moves are on the board, the root first
    out[0].kept = true;
    out[0].comment = game.nodes[0].comment;
    if (game.damaged) out[0].comment += out[0].comment.empty() ? kDamagedNote : std::string("\n") + kDamagedNote;
    std::vector<int> pending;  // nodes to visit, last first
    for (auto it = game.nodes[0].children.rbegin(); it != game.nodes[0].children.rend(); ++it)
        pending.push_back(*it);
    plies = 0;
    dropped = 0;
    // Counts a node and everything below it as left out.
    const auto dropSubtree = [&](int top) {
        std::vector<int> stack{top};
        while (!stack.empty()) {
            const int n = stack.back();
            stack.pop_back();
            ++dropped;
            for (int c : game.nodes[n].children) stack.push_back(c);
        }
    };
    while (!pending.empty()) {
        const int node = pending.back();
        pending.pop_back();
        const int parent = game.nodes[node].parent;
        while (path.back() != parent) {
            CchessUndoMove(board);
            path.pop_back();
        }
        const Move move = game.nodes[node].move;
        if (static_cast<int>(path.size()) > kConvMaxLinePlies || plies >= kConvMaxPlies) {
            dropSubtree(node);
            // A line cut at the record's length says so on its last ply.
            if (static_cast<int>(path.size()) > kConvMaxLinePlies) {
                const std::string note = "（第" + std::to_string(path.size()) + "步起的着法超出了每路着法最多" +
                                         std::to_string(kConvMaxLinePlies) + "步的限制，已略去）";
                std::string& comment = out[parent].comment;
                if (comment.find(note) == std::string::npos) comment += comment.empty() ? note : "\n" + note;
            }
            continue;
        }
        // The texts are taken on the board before the move, once the rules have accepted it.
        uint32_t status = 0;
        const bool legal = SquareOnBoard(MoveSource(move)) && SquareOnBoard(MoveTarget(move)) &&
                           CchessTryMove(board, status, move);
        PlyTexts texts;
        if (legal) {
            CchessUndoMove(board);
            texts = NewPlyTexts(move, board);
            CchessTryMove(board, status, move);
        }
        if (!legal) {
            dropSubtree(node);
            std::string& note = out[parent].comment;
            if (note.find(kDroppedNote) == std::string::npos)
                note += note.empty() ? kDroppedNote : std::string("\n") + kDroppedNote;
            continue;
        }
        path.push_back(node);
        ++plies;
        NodeText& t = out[node];
        t.kept = true;
        t.chinese = texts.chinese;
        t.wxf = texts.wxf;
        t.comment = game.nodes[node].comment;
        out[parent].children.push_back(node);
        const auto& children = game.nodes[node].children;
        for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
    }
    return out;
}

std::string TagLine(const char* name, std::string value) {
    std::string clean;
    for (char c : value)
        if (c != '\r' && c != '\n') clean += c;
    return std::string("[") + name + " \"" + clean + "\"]";
}

// A comment in braces; braces inside become parentheses, line breaks CR LF.
std::string CommentLine(const std::string& comment) {
    std::string text = "{";
    for (char c : comment) {
        if (c == '{') c = '(';
        if (c == '}') c = ')';
        if (c == '\n') {
            text += "\r\n";
            continue;
        }
        text += c;
    }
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
    MoveLines(const std::vector<NodeText>& nodes, const ImportedGame& game, int startSide)
        : nodes_(nodes), game_(game), startSide_(startSide) {}

    std::vector<std::string> Write() {
        if (!nodes_[0].children.empty()) WriteLines(nodes_[0].children.front());
        return std::move(lines_);
    }

private:
    struct Frame {
        int node;     // node being written
        int k;        // ply number of node
        bool alternative;
        size_t sibling;  // next alternative of node to write; 0 before node is written
    };

    void Ply(int node, int k) {
        const int round = 1 + (k - 1) / 2;
        const bool black = (k % 2 == 0) == (startSide_ == 0);
        std::string number = std::to_string(round);
        if (number.size() < 3) number.insert(0, 3 - number.size(), ' ');
        number += ". ";
        const std::string& text = nodes_[node].chinese;
        if (!black) {
            lines_.push_back(number + text);
            needNumber_ = false;
            return;
        }
        if (needNumber_ || lines_.empty())
            lines_.push_back(number + std::string(8, ' ') + " " + text);
        else
            lines_.back() += " " + text;
        needNumber_ = true;
    }

    // The alternatives of a node are the kept siblings after it.
    const std::vector<int>& Siblings(int node) const {
        return nodes_[game_.nodes[node].parent].children;
    }

    void WriteLines(int first) {
        std::vector<Frame> stack{{first, 1, false, 0}};
        needNumber_ = true;
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.sibling == 0) {
                Ply(f.node, f.k);
                if (!nodes_[f.node].comment.empty()) {
                    lines_.push_back(CommentLine(nodes_[f.node].comment));
                    needNumber_ = true;
                }
                // Only a first child is followed by its alternatives; the first ply of an
                // alternative has none of its own (its siblings follow the line it branches from).
                const std::vector<int>& siblings = Siblings(f.node);
                f.sibling = siblings.front() == f.node ? 1 : siblings.size();
            }
            const std::vector<int>& siblings = Siblings(f.node);
            if (f.sibling < siblings.size()) {
                const int alternative = siblings[f.sibling++];
                lines_.push_back("(");
                stack.push_back({alternative, f.k, true, 0});
                continue;
            }
            const std::vector<int>& children = nodes_[f.node].children;
            if (!children.empty()) {
                f.node = children.front();
                ++f.k;
                f.sibling = 0;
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
    int startSide_;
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

}  // namespace

PgnConversion ImportedGameToPgn(const ImportedGame& game) {
    PgnConversion result;
    const std::vector<NodeText> nodes = Annotate(game, result.plies, result.droppedMoves);
    const int startSide = game.StartSide();
    const std::string head = game.startFen.substr(0, game.startFen.find(' ') + 2);
    const bool standard = head == StandardPlacement();

    // The opening of a game from the standard start, from up to twenty plies of its main line.
    std::string wxf;
    EccoResult ecco;
    if (standard) {
        int at = 0;
        for (int i = 0; i < 20 && !nodes[at].children.empty(); ++i) {
            at = nodes[at].children.front();
            wxf += nodes[at].wxf;
        }
        ecco = ClassifyWxf(wxf);
    }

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
    for (const std::string& line : lines) result.text += line + "\r\n";
    return result;
}

bool ConvertLegacyToPgn(const std::filesystem::path& source, LegacyFormat format,
                        const std::filesystem::path& target, std::string& message) {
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
