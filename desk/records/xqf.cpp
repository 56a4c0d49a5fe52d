#include "records/xqf.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/gbk.h"

namespace desk {
namespace {

constexpr size_t kHeaderSize = 1024;
constexpr int kMaxVersion = 18;

struct XqfKeys {
    uint8_t pos = 0, src = 0, dst = 0;
    int32_t comment = 0;
    std::array<uint8_t, 32> stream{};
};

uint8_t Byte(std::string_view bytes, size_t at) { return static_cast<uint8_t>(bytes[at]); }

XqfKeys DeriveKeys(std::string_view h, int version) {
    XqfKeys keys;
    if (version <= 10) return keys;  // nothing is enciphered before version 1.1
    const auto f = [](uint32_t b) { return 54u * b * b + 221u; };
    const uint32_t sum = Byte(h, 0x0C), xy = Byte(h, 0x0D), xyf = Byte(h, 0x0E), xyt = Byte(h, 0x0F);
    keys.pos = static_cast<uint8_t>(f(xy) * xy);
    keys.src = static_cast<uint8_t>(f(xyf) * keys.pos);
    keys.dst = static_cast<uint8_t>(f(xyt) * keys.src);
    keys.comment = static_cast<int32_t>((sum * 256 + xy) % 32000 + 767);
    const uint8_t mask = Byte(h, 0x03);
    const uint8_t streamKey[4] = {
        static_cast<uint8_t>((sum & mask) | Byte(h, 0x08)),
        static_cast<uint8_t>((xy & mask) | Byte(h, 0x09)),
        static_cast<uint8_t>((xyf & mask) | Byte(h, 0x0A)),
        static_cast<uint8_t>((xyt & mask) | Byte(h, 0x0B)),
    };
    static constexpr char kCopyright[] = "[(C) Copyright Mr. Dong Shiwei.]";
    static_assert(sizeof(kCopyright) == 33);
    for (int i = 0; i < 32; ++i)
        keys.stream[i] = static_cast<uint8_t>(static_cast<uint8_t>(kCopyright[i]) & streamKey[i % 4]);
    return keys;
}

// A header text: a length byte, then the text, which may run on past its field (old writers
// did that); it stops at a zero byte and never leaves the header.
std::string HeaderText(std::string_view h, size_t at) {
    const size_t length = Byte(h, at);
    std::string raw;
    for (size_t i = at + 1; i < at + 1 + length && i < kHeaderSize; ++i) {
        if (h[i] == 0) break;
        raw += h[i];
    }
    // A GBK lead byte without its trail byte at the end is a cut character: drop it.
    size_t i = 0;
    while (i < raw.size()) {
        if (static_cast<uint8_t>(raw[i]) >= 0x81 && static_cast<uint8_t>(raw[i]) != 0xFF) {
            if (i + 1 >= raw.size()) {
                raw.pop_back();
                break;
            }
            i += 2;
        } else {
            ++i;
        }
    }
    return GbkToUtf8(raw);
}

std::string TrimComment(std::string text) {
    while (!text.empty()) {
        const char c = text.back();
        if (c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == 0) text.pop_back();
        else break;
    }
    // Line breaks are held as "\n" whatever the writer used.
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

int ResultCode(uint8_t stored) {
    switch (stored) {
    case 1: return 1;  // red wins
    case 2: return 3;  // black wins
    case 3:
    case 4: return 2;  // draw (4 is written by some converters)
    default: return 0;
    }
}

struct MoveRecord {
    uint8_t src = 0, dst = 0, tag = 0;
    bool hasNext = false, hasAlternative = false;
    std::string comment;  // GBK
};

class BodyReader {
public:
    BodyReader(std::string_view bytes, int version, const XqfKeys& keys)
        : bytes_(bytes), version_(version), keys_(keys), at_(kHeaderSize) {}

    // False when the data ends (or is corrupt) where a record is expected.
    bool Next(MoveRecord& record) {
        if (at_ + 4 > bytes_.size()) return false;
        record.src = Plain(at_);
        record.dst = Plain(at_ + 1);
        record.tag = Plain(at_ + 2);
        at_ += 4;
        record.comment.clear();
        int64_t length = 0;
        if (version_ <= 10) {
            record.hasNext = (record.tag & 0xF0) != 0;
            record.hasAlternative = (record.tag & 0x0F) != 0;
            if (at_ + 4 > bytes_.size()) return false;
            length = PlainInt32(at_);
            at_ += 4;
        } else {
            record.hasNext = (record.tag & 0x80) != 0;
            record.hasAlternative = (record.tag & 0x40) != 0;
            if (record.tag & 0x20) {
                if (at_ + 4 > bytes_.size()) return false;
                length = static_cast<int64_t>(PlainInt32(at_)) - keys_.comment;
                at_ += 4;
            }
        }
        if (length < 0 || length > static_cast<int64_t>(bytes_.size() - at_)) {
            corrupt_ = true;
            return false;
        }
        record.comment.resize(static_cast<size_t>(length));
        for (size_t i = 0; i < static_cast<size_t>(length); ++i) record.comment[i] = static_cast<char>(Plain(at_ + i));
        at_ += static_cast<size_t>(length);
        return true;
    }
    bool corrupt() const { return corrupt_; }

private:
    uint8_t Plain(size_t at) const { return static_cast<uint8_t>(Byte(bytes_, at) - keys_.stream[at % 32]); }
    int32_t PlainInt32(size_t at) const {
        const uint32_t v =
            Plain(at) | Plain(at + 1) << 8 | Plain(at + 2) << 16 | static_cast<uint32_t>(Plain(at + 3)) << 24;
        return static_cast<int32_t>(v);
    }

    std::string_view bytes_;
    int version_;
    const XqfKeys& keys_;
    size_t at_;
    bool corrupt_ = false;
};

Square DecodePoint(uint8_t stored, uint8_t offset, uint8_t key) {
    const int point = static_cast<uint8_t>(stored - offset - key);
    if (point > 89) return 0;
    return SquareAt(point / 10, point % 10);
}

}  // namespace

bool ReadXqfBytes(std::string_view bytes, ImportedGame& game, std::string& error) {
    game.Reset();
    if (bytes.size() < 2 || bytes[0] != 'X' || bytes[1] != 'Q') {
        error = "文件头不是“XQ”";
        return false;
    }
    if (bytes.size() < kHeaderSize) {
        error = "文件头不完整（只有 " + std::to_string(bytes.size()) + " 字节）";
        return false;
    }
    const std::string_view h = bytes.substr(0, kHeaderSize);
    const int version = Byte(h, 2);
    if (version > kMaxVersion) {
        error = "不支持的XQF版本 " + std::to_string(version);
        return false;
    }
    if (version > 10 && (Byte(h, 0x0C) + Byte(h, 0x0D) + Byte(h, 0x0E) + Byte(h, 0x0F)) % 256 != 0) {
        error = "密钥校验不符，文件已损坏";
        return false;
    }
    const XqfKeys keys = DeriveKeys(h, version);

    // Start position: slot order gives the piece type.
    static constexpr char kSlotPiece[16] = {'r', 'n', 'b', 'a', 'k', 'a', 'b', 'n',
                                            'r', 'c', 'c', 'p', 'p', 'p', 'p', 'p'};
    std::array<int, 32> slots{};
    for (int i = 0; i < 32; ++i) {
        const uint8_t stored = Byte(h, 0x10 + i);
        if (version <= 10) {
            slots[i] = stored;
        } else if (version == 11) {
            slots[i] = static_cast<uint8_t>(stored - keys.pos);
        } else {
            slots[(i + 1 + keys.pos) % 32] = static_cast<uint8_t>(stored - keys.pos);
        }
    }
    char board[9][10] = {};
    for (int slot = 0; slot < 32; ++slot) {
        const int point = slots[slot];
        if (point > 89) continue;
        char& cell = board[point / 10][point % 10];
        if (cell != 0) continue;  // two pieces on one point: only in corrupt files; keep the first
        const char piece = kSlotPiece[slot % 16];
        cell = slot < 16 ? static_cast<char>(piece - 'a' + 'A') : piece;
    }

    game.title = HeaderText(h, 0x50);
    game.event = HeaderText(h, 0xD0);
    game.date = HeaderText(h, 0x110);
    game.site = HeaderText(h, 0x120);
    game.red = HeaderText(h, 0x130);
    game.black = HeaderText(h, 0x140);
    game.opening = HeaderText(h, 0x150);
    game.commentator = HeaderText(h, 0x1D0);
    game.author = HeaderText(h, 0x1E0);
    game.result = ResultCode(Byte(h, 0x33));

    // The move tree, in pre-order: after a record come its child (when it has a next move),
    // then, once that subtree is done, its sibling (when it has an alternative).
    BodyReader reader(bytes, version, keys);
    MoveRecord record;
    bool ended = false;
    // A move record takes at least four bytes.
    game.nodes.reserve(std::min<size_t>((bytes.size() - kHeaderSize) / 4 + 1, size_t{1} << 18));
    if (reader.Next(record)) {
        game.nodes[0].comment = TrimComment(GbkToUtf8(record.comment));
        std::vector<int> pendingSiblings;  // parents that still expect a sibling subtree
        int parent = 0;
        bool more = record.hasNext;
        while (more) {
            if (!reader.Next(record)) {
                ended = true;
                break;
            }
            const Move move =
                MakeMove(DecodePoint(record.src, 0x18, keys.src), DecodePoint(record.dst, 0x20, keys.dst));
            const int index = game.AddChild(parent, move);
            game.nodes[index].comment = TrimComment(GbkToUtf8(record.comment));
            if (record.hasAlternative) pendingSiblings.push_back(parent);
            if (record.hasNext) {
                parent = index;
            } else if (!pendingSiblings.empty()) {
                parent = pendingSiblings.back();
                pendingSiblings.pop_back();
            } else {
                more = false;
            }
        }
        // A tree that breaks off after only its root record is a known habit of old writers
        // (the root claims a move that was never written); anything else is damage.
        if (ended && (game.MoveCount() > 0 || reader.corrupt())) game.damaged = true;
    } else {
        game.damaged = reader.corrupt();
    }

    // Side to move: the colour of the piece that makes the first move, else the header's word.
    Side side = SideOfCode(Byte(h, 0x32));
    if (game.nodes[0].firstChild >= 0) {
        const Move first = game.nodes[static_cast<size_t>(game.nodes[0].firstChild)].move;
        const Square from = MoveSource(first);
        if (SquareOnBoard(from)) {
            const char piece = board[SquareFile(from)][SquareRank(from)];
            if (piece != 0) side = piece >= 'a' ? Side::Black : Side::Red;
        }
    }
    game.startFen = PlacementFen(board) + (side == Side::Black ? " b" : " w") + " - - 0 1";
    return true;
}

}  // namespace desk
