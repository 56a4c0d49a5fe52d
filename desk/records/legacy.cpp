/*
 * Reads older foreign record formats into an ImportedGame, choosing the format by file extension
 * alone. ReadLegacyRecordFile checks the size, reads the bytes and dispatches through
 * ReadLegacyBytes to one reader per format, with XQF going to ReadXqfBytes. Each reader in this
 * file resets the game, decodes its layout into a flat list of moves, appends them as the main
 * line and sets startFen. A structural problem fails the read with a Chinese error text, while
 * truncation or an unreadable move after readable ones usually only sets damaged and keeps the
 * moves before it.
 */
#include "records/legacy.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <vector>

#include "base/files.h"
#include "base/text.h"
#include "core/gbk.h"
#include "records/xqf.h"

namespace desk {
namespace {

// The multi-byte readers are little-endian; for example, bytes 0x34, 0x12 give 0x1234.
uint8_t Byte(std::string_view bytes, size_t at) { return static_cast<uint8_t>(bytes[at]); }
uint32_t U16(std::string_view b, size_t at) { return Byte(b, at) | Byte(b, at + 1) << 8; }
uint32_t U32(std::string_view b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

// A zero-terminated GBK text in a fixed field.
std::string FieldText(std::string_view bytes, size_t at, size_t size) {
    // Reading stops at a zero byte, at the field's end or at the data's end. Trailing CR, LF and
    // blanks are trimmed before the GBK conversion.
    std::string raw;
    for (size_t i = at; i < at + size && i < bytes.size() && bytes[i] != 0; ++i) raw += bytes[i];
    while (!raw.empty() && (raw.back() == '\n' || raw.back() == '\r' || raw.back() == ' ')) raw.pop_back();
    return GbkToUtf8(raw);
}

// Appends a main line of moves to the game.
void AppendLine(ImportedGame& game, const std::vector<Move>& moves) {
    // Each move becomes the child of the previous one, starting at the root, index 0.
    int at = 0;
    for (Move move : moves) at = game.AddChild(at, move);
}

// The side of the piece on the first move's source, red when it cannot be told.
std::string FenWithSide(const char board[9][10], const std::vector<Move>& moves) {
    // Lowercase letters are Black's pieces. With no moves, or a source square off the board, Red
    // moves first.
    Side side = Side::Red;
    if (!moves.empty() && SquareOnBoard(MoveSource(moves.front()))) {
        const char piece = board[SquareFile(MoveSource(moves.front()))][SquareRank(MoveSource(moves.front()))];
        if (piece != 0 && piece >= 'a') side = Side::Black;
    }
    return PlacementFen(board) + (side == Side::Black ? " b" : " w") + " - - 0 1";
}

// Point from file and rank counted from the top of the board (Black's back rank = 0).
Square FromTop(int file, int rankFromTop) {
    // A return of 0 marks a point off the board; callers test for it. No board point maps to 0,
    // since FromTop(0, 0) = SquareAt(0, 9) = 3 + 16 * 3 = 51.
    if (file < 0 || file > 8 || rankFromTop < 0 || rankFromTop > 9) return 0;
    return SquareAt(file, 9 - rankFromTop);
}

}  // namespace

LegacyFormat LegacyFormatOfPath(const std::filesystem::path& path) {
    // The extension is upper-cased, so ".mxq" and ".Xqi" are matched as well.
    const std::string ext = base::AsciiUpper(path.extension().string());
    if (ext == ".XQF") return LegacyFormat::Xqf;
    if (ext == ".MXQ") return LegacyFormat::Mxq;
    if (ext == ".CHE") return LegacyFormat::Che;
    if (ext == ".CHN" || ext == ".XQI") return LegacyFormat::Chn;
    if (ext == ".CCM") return LegacyFormat::Ccm;
    return LegacyFormat::Unknown;
}

const char* LegacyFormatName(LegacyFormat format) {
    switch (format) {
    case LegacyFormat::Xqf: return "XQF";
    case LegacyFormat::Mxq: return "MXQ";
    case LegacyFormat::Che: return "CHE";
    case LegacyFormat::Chn: return "CHN";
    case LegacyFormat::Ccm: return "CCM";
    case LegacyFormat::Unknown: break;
    }
    return "";
}

// ---- MXQ: length-prefixed texts; eleven header texts, "Moves", the moves, "Ends" ----

bool ReadMxqBytes(std::string_view bytes, ImportedGame& game, std::string& error) {
    // Each record is one length byte followed by that many bytes, so no record exceeds 255 bytes.
    game.Reset();
    std::vector<std::string_view> records;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t n = Byte(bytes, at);
        // If a length runs past the end of the data, the game is marked damaged, and the records
        // before it are kept.
        if (at + 1 + n > bytes.size()) {
            game.damaged = true;
            break;
        }
        records.push_back(bytes.substr(at + 1, n));
        at += 1 + n;
    }
    const auto movesAt = std::find(records.begin(), records.end(), std::string_view("Moves"));
    // "Moves" must be record 11, with exactly eleven header texts before it, which also guarantees
    // that records[0] to records[10] exist.
    if (movesAt == records.end() || movesAt - records.begin() != 11) {
        error = "找不到着法段（“Moves”）";
        return false;
    }
    game.site = GbkToUtf8(records[0]);
    game.date = GbkToUtf8(records[1]);
    game.title = GbkToUtf8(records[2]);
    struct Marker {
        const char* text;
        int result;
    };
    // The markers are tried in this order, and the first found splits the title. For example,
    // "A-胜-B" gives red "A", black "B" and result 1.
    static const Marker kMarkers[] = {{"-胜-", 1}, {"-勝-", 1}, {"-负-", 3}, {"-負-", 3}, {"-和-", 2}};
    for (const Marker& marker : kMarkers) {
        const auto p = game.title.find(marker.text);
        if (p == std::string::npos) continue;
        game.red = game.title.substr(0, p);
        game.black = game.title.substr(p + std::string_view(marker.text).size());
        game.result = marker.result;
        break;
    }
    std::vector<Move> moves;
    auto it = movesAt + 1;
    for (; it != records.end() && *it != "Ends"; ++it) {
        const std::string_view m = *it;
        const auto point = [](char file, char rank) -> Square {
            // A point is a file digit 0 to 8 followed by a rank letter A to J, where A is rank 0
            // on Red's side.
            if (file < '0' || file > '8' || rank < 'A' || rank > 'J') return -1;
            return SquareAt(file - '0', rank - 'A');
        };
        if (m.size() != 5 || m[2] != '-' || point(m[0], m[1]) < 0 || point(m[3], m[4]) < 0) {
            game.damaged = true;
            break;
        }
        moves.push_back(MakeMove(point(m[0], m[1]), point(m[3], m[4])));
    }
    // A missing "Ends" record marks the game damaged; a bad move has already done so before
    // breaking out.
    if (it == records.end()) game.damaged = true;
    AppendLine(game, moves);
    // How the game ended stands as a comment on the last position.
    const std::string ending = GbkToUtf8(records[10]);
    // The ending goes on the last appended node, which is the root when there are no moves.
    game.nodes.back().comment = ending;
    game.startFen = std::string(kStandardStartFen);
    return true;
}

// ---- CHE: decimal numbers; type, ply count, ten numbers per ply ----

bool ReadCheBytes(std::string_view bytes, ImportedGame& game, std::string& error) {
    game.Reset();
    std::vector<int64_t> numbers;
    size_t at = 0;
    while (at < bytes.size()) {
        while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        if (at >= bytes.size()) break;
        size_t end = at;
        if (bytes[end] == '-') ++end;
        const size_t digits = end;
        while (end < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[end])) && end - digits < 18) ++end;
        if (end == digits || (end < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[end]))))
            break;  // the numbers end at the first token that is not an integer
        numbers.push_back(std::stoll(std::string(bytes.substr(at, end - at))));
        at = end;
    }
    // At least a type and a ply count are needed, and the count must not be negative.
    if (numbers.size() < 2 || numbers[1] < 0) {
        error = "不是QQ象棋的数字棋谱";
        return false;
    }
    const int64_t type = numbers[0];
    const int64_t declared = numbers[1];
    // Ten numbers follow per ply; for example, 25 numbers hold (25 - 2) / 10 = 2 whole plies.
    const int64_t available = static_cast<int64_t>((numbers.size() - 2) / 10);
    if (declared > available) game.damaged = true;
    const int64_t plies = std::min(declared, available);
    const int base = type == 0 ? 1 : 0;  // older files count points from 1
    std::vector<Move> moves;
    for (int64_t i = 0; i < plies; ++i) {
        const int64_t* g = &numbers[2 + 10 * i];
        const auto point = [&](int64_t rank, int64_t file) -> Square {
            rank -= base;
            file -= base;
            if (rank < 0 || rank > 9 || file < 0 || file > 8) return -1;
            return SquareAt(static_cast<int>(file), static_cast<int>(rank));
        };
        // In each group of ten, numbers 3 and 4 are the source rank and file, and numbers 5 and 6
        // are the destination.
        const Square from = point(g[3], g[4]), to = point(g[5], g[6]);
        if (from < 0 || to < 0) {
            game.damaged = true;
            break;
        }
        moves.push_back(MakeMove(from, to));
    }
    AppendLine(game, moves);
    game.startFen = std::string(kStandardStartFen);
    return true;
}

// ---- CHN (and XQI): the "GL" layout with a header and 36-byte move records, or the older
// layout of 32-byte records after 188 bytes ----

bool ReadChnBytes(std::string_view bytes, ImportedGame& game, std::string& error) {
    game.Reset();
    // The GL header takes 0x1D8 = 472 bytes before the first 36-byte move record.
    constexpr size_t kGlHeader = 0x1D8, kGlRecord = 36;
    if (bytes.size() >= 2 && bytes[0] == 'G' && bytes[1] == 'L') {
        if (bytes.size() < kGlHeader) {
            error = "文件头不完整";
            return false;
        }
        game.date = FieldText(bytes, 0x08, 28);
        game.title = FieldText(bytes, 0x24, 64);
        game.red = FieldText(bytes, 0x78, 20);
        game.black = FieldText(bytes, 0xA0, 20);
        char board[9][10] = {};
        // The low three bits of a code give the piece type, and bit 8 marks a lowercase (Black)
        // piece.
        static constexpr char kType[8] = {0, 'r', 'n', 'c', 'k', 'a', 'b', 'p'};
        int kings = 0;
        for (int column = 0; column < 9; ++column) {
            for (int row = 0; row < 10; ++row) {
                // The board is stored by column, ten bytes each, with rows counted from the top,
                // hence rank 9 - row.
                const uint8_t code = Byte(bytes, 0xB4 + 10 * column + row);
                const char type = kType[code & 7];
                if (code == 0 || type == 0) continue;
                if (type == 'k') ++kings;
                board[column][9 - row] = (code & 8) ? type : static_cast<char>(type - 'a' + 'A');
            }
        }
        // A board without any king is refused outright.
        if (kings == 0) {
            error = "开局棋盘中没有将帅";
            return false;
        }
        std::vector<Move> moves;
        // A trailing partial record marks the game damaged and is not read.
        const size_t count = (bytes.size() - kGlHeader) / kGlRecord;
        if ((bytes.size() - kGlHeader) % kGlRecord != 0) game.damaged = true;
        for (size_t i = 0; i < count; ++i) {
            const size_t r = kGlHeader + i * kGlRecord;
            const uint8_t src = Byte(bytes, r + 14), dst = Byte(bytes, r + 15);
            // Only the first record may be the 0xFF, 0xFF root marker.
            if (i == 0 && src == 0xFF && dst == 0xFF) continue;  // the root record
            // The low nibble is the file and the high nibble the rank from the top; for example,
            // 0x92 is file 2, top rank 9, that is SquareAt(2, 0). A 0xFF byte gives file 15, which
            // FromTop rejects.
            const Square from = FromTop(src & 15, src >> 4), to = FromTop(dst & 15, dst >> 4);
            if (from == 0 || to == 0) {
                game.damaged = true;
                break;
            }
            moves.push_back(MakeMove(from, to));
        }
        AppendLine(game, moves);
        game.startFen = FenWithSide(board, moves);
        return true;
    }
    constexpr size_t kOldHeader = 188, kOldRecord = 32;
    // The older layout must be exactly the header plus whole 32-byte records.
    if (bytes.size() < kOldHeader || (bytes.size() - kOldHeader) % kOldRecord != 0) {
        error = "文件长度与联众棋谱的结构不符";
        return false;
    }
    std::vector<std::array<int, 4>> points;  // source file, rank, destination file, rank
    for (size_t r = kOldHeader; r + kOldRecord <= bytes.size(); r += kOldRecord)
        points.push_back({static_cast<int>(U16(bytes, r + 4)), static_cast<int>(U16(bytes, r + 6)),
                          static_cast<int>(U16(bytes, r + 8)), static_cast<int>(U16(bytes, r + 10))});
    // Stored from Black's side when the first mover stands in the top half: turn it round.
    const bool turned = !points.empty() && points.front()[1] < 5;
    std::vector<Move> moves;
    for (const auto& p : points) {
        Square from = turned ? FromTop(8 - p[0], 9 - p[1]) : FromTop(p[0], p[1]);
        Square to = turned ? FromTop(8 - p[2], 9 - p[3]) : FromTop(p[2], p[3]);
        // Unlike the GL layout, a bad point here fails the whole file.
        if (from == 0 || to == 0) {
            error = "着法中的棋盘坐标超出范围";
            return false;
        }
        moves.push_back(MakeMove(from, to));
    }
    AppendLine(game, moves);
    game.startFen = std::string(kStandardStartFen);
    return true;
}

// ---- CCM: the 17pk layout (12-byte header, 9-byte plies) or the older 7-byte records ----

bool ReadCcmBytes(std::string_view bytes, ImportedGame& game, std::string& error) {
    game.Reset();
    std::vector<Move> moves;
    // The 17pk layout is recognised by the 16-bit values 1 and 18 at the start; the ply count is
    // at offset 8.
    if (bytes.size() >= 12 && U16(bytes, 0) == 1 && U16(bytes, 2) == 18) {
        const uint64_t declared = U32(bytes, 8);
        const uint64_t available = (bytes.size() - 12) / 9;
        // A count that disagrees with the data marks the game damaged, and the smaller of the two
        // counts is read.
        if (declared != available || (bytes.size() - 12) % 9 != 0) game.damaged = true;
        const uint64_t plies = std::min(declared, available);
        for (uint64_t i = 0; i < plies; ++i) {
            const size_t r = 12 + static_cast<size_t>(i) * 9;
            const Square from = FromTop(Byte(bytes, r + 3), Byte(bytes, r + 4));
            const Square to = FromTop(Byte(bytes, r + 5), Byte(bytes, r + 6));
            if (from == 0 || to == 0) {
                game.damaged = true;
                break;
            }
            moves.push_back(MakeMove(from, to));
        }
    } else {
        // The older layout must be a non-empty multiple of 7 bytes; each record holds the source
        // file, destination file, source rank and destination rank at offsets 3 to 6.
        if (bytes.empty() || bytes.size() % 7 != 0) {
            error = "文件长度与中游棋谱的结构不符";
            return false;
        }
        // Byte 5 is the first record's source rank; a value below 5 means the board is stored
        // turned round.
        const bool turned = Byte(bytes, 5) < 5;
        for (size_t r = 0; r + 7 <= bytes.size(); r += 7) {
            int sf = Byte(bytes, r + 3), df = Byte(bytes, r + 4), sr = Byte(bytes, r + 5), dr = Byte(bytes, r + 6);
            if (turned) {
                sf = 8 - sf, df = 8 - df, sr = 9 - sr, dr = 9 - dr;
            }
            const Square from = FromTop(sf, sr), to = FromTop(df, dr);
            if (from == 0 || to == 0) {
                error = "着法中的棋盘坐标超出范围";
                return false;
            }
            moves.push_back(MakeMove(from, to));
        }
    }
    AppendLine(game, moves);
    game.startFen = std::string(kStandardStartFen);
    return true;
}

bool ReadLegacyBytes(LegacyFormat format, std::string_view bytes, ImportedGame& game, std::string& error) {
    switch (format) {
    case LegacyFormat::Xqf: return ReadXqfBytes(bytes, game, error);
    case LegacyFormat::Mxq: return ReadMxqBytes(bytes, game, error);
    case LegacyFormat::Che: return ReadCheBytes(bytes, game, error);
    case LegacyFormat::Chn: return ReadChnBytes(bytes, game, error);
    case LegacyFormat::Ccm: return ReadCcmBytes(bytes, game, error);
    case LegacyFormat::Unknown: break;
    }
    error = "不是可识别的棋谱格式";
    return false;
}

bool ReadLegacyRecordFile(const std::filesystem::path& path, ImportedGame& game, std::string& message) {
    const LegacyFormat format = LegacyFormatOfPath(path);
    const std::string name = path.string();
    if (format == LegacyFormat::Unknown) {
        message = name + "：不支持的棋谱格式";
        return false;
    }
    const std::string formatName = LegacyFormatName(format);
    std::error_code ec;
    // The size is checked before reading, so an oversized file gets its own message.
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        message = name + "：无法打开" + formatName + "棋谱文件";
        return false;
    }
    if (size > kMaxLegacyFileBytes) {
        message = name + "：文件过大，不是" + formatName + "棋谱";
        return false;
    }
    const std::optional<std::string> bytes = base::ReadWholeFile(path, kMaxLegacyFileBytes);
    if (!bytes) {
        message = name + "：无法读取" + formatName + "棋谱文件";
        return false;
    }
    std::string error;
    // The message joins the path, the format name and the reader's own error text.
    if (!ReadLegacyBytes(format, *bytes, game, error)) {
        message = name + "：无法按" + formatName + "格式读取（" + error + "）";
        return false;
    }
    return true;
}

}  // namespace desk
