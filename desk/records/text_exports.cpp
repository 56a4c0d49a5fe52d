/*
 * Builds the texts copied from the shown position: a FEN line, and a character drawing of the
 * board that TextBoardCopyText joins with the record's PGN lines into one CR LF separated text.
 * TextBoardLines stamps piece characters from PieceChar onto a fixed grid of box-drawing lines,
 * while FenCopyText stands alone.
 */
#include "records/text_exports.h"

#include "base/text.h"
#include "records/pgn.h"
#include "records/record_files_text.h"

namespace desk {

std::string FenCopyText(const GameRecord& record) {
    // The castling and en passant fields are always "-" and the halfmove clock 0; only the move
    // number comes from the record.
    return CchessBoard2Fen(record.board) + " - - 0 " + std::to_string(record.roundCounter);
}

namespace {

// The piece's character: red 车马炮帅仕相兵, black 车马炮将士象卒.
std::string PieceChar(int piece) {
    static const std::vector<std::string_view> kChars = base::SplitUtf8Chars("车马炮帅仕相兵车马炮将士象卒");
    // Numbers 16-31 are red pieces and 32-47 black; the low four bits give the slot, e.g. 39 is
    // black slot 7, a rook, so index 0 + 7 picks the black 车.
    const int base = piece & 15;
    const bool black = piece >= 32;
    // 0 king, 1-2 advisors, 3-4 bishops, 5-6 knights, 7-8 rooks, 9-10 cannons, 11-15 pawns.
    int type;  // index in the red half: 车0 马1 炮2 帅3 仕4 相5 兵6
    if (base == 0) type = 3;
    else if (base <= 2) type = 4;
    else if (base <= 4) type = 5;
    else if (base <= 6) type = 1;
    else if (base <= 8) type = 0;
    else if (base <= 10) type = 2;
    else type = 6;
    return std::string(kChars[static_cast<size_t>(type + (black ? 7 : 0))]);
}

}  // namespace

std::vector<std::string> TextBoardLines(const RulesBoard& board, bool flipped) {
    static const char* const kGrid[19] = {
        " ┌--┬--┬--┬--┬--┬--┬--┬--┐ ",        " │  │  │  │＼│／│  │  │  │ ", " ├--┼--┼--┼--┼--┼--┼--┼--┤ ",
        " │  │  │  │／│＼│  │  │  │ ",        " ├--⊙--┼--┼--┼--┼--┼--⊙--┤ ", " │  │  │  │  │  │  │  │  │ ",
        " ⊙--┼--⊙--┼--⊙--┼--⊙--┼--⊙ ",        " │  │  │  │  │  │  │  │  │ ", " ├--┴--┴--┴--┴--┴--┴--┴--┤ ",
        " │                              │ ", " ├--┬--┬--┬--┬--┬--┬--┬--┤ ", " │  │  │  │  │  │  │  │  │ ",
        " ⊙--┼--⊙--┼--⊙--┼--⊙--┼--⊙ ",        " │  │  │  │  │  │  │  │  │ ", " ├--⊙--┼--┼--┼--┼--┼--⊙--┤ ",
        " │  │  │  │＼│／│  │  │  │ ",        " ├--┼--┼--┼--┼--┼--┼--┼--┤ ", " │  │  │  │／│＼│  │  │  │ ",
        " └--┴--┴--┴--┴--┴--┴--┴--┘ ",
    };
    std::vector<std::string> lines(kGrid, kGrid + 19);
    for (int r = 0; r <= 9; ++r) {
        const std::vector<std::string_view> parts = base::SplitUtf8Chars(lines[static_cast<size_t>(2 * r)]);
        std::vector<std::string> chars(parts.begin(), parts.end());
        for (int f = 0; f <= 8; ++f) {
            // Unflipped, rank r and file f map to 16(r+3)+f+3, so the top-left point is square 51;
            // flipped, the value is 254 minus that, turning the board round, so the same point
            // reads square 203.
            const int square = flipped ? 255 - (16 * (r + 3) + f + 4) : 16 * (r + 3) + f + 3;
            const int piece = board.squares[square];
            // Empty squares and values outside 16-47 leave the grid point as drawn.
            if (piece < 16 || piece > 47) continue;
            const std::string ch = PieceChar(piece);
            const size_t at = static_cast<size_t>(3 * f);  // character 3f + 1, counted from 1
            if (at + 2 >= chars.size()) continue;
            // Black pieces are bracketed, as "(车)"; red pieces keep the line's dashes beside them,
            // with a blank on the outer side at the first and last file, e.g. " 车-".
            if (piece >= 32) {
                chars[at] = "(";
                chars[at + 1] = ch;
                chars[at + 2] = ")";
            } else {
                chars[at] = f == 0 ? " " : "-";
                chars[at + 1] = ch;
                chars[at + 2] = f == 8 ? " " : "-";
            }
        }
        std::string line;
        for (const std::string& c : chars) line += c;
        lines[static_cast<size_t>(2 * r)] = line;
    }
    lines.emplace_back("以下为PNG格式棋谱，可以复制后直接粘贴到【鹤溪_中国象棋】中查看");
    return lines;
}

std::string TextBoardCopyText(const GameRecord& record, bool flipped) {
    std::string text;
    for (const std::string& line : TextBoardLines(record.board, flipped)) {
        // Lines are joined, not terminated, so one CR LF separates the drawing from the PGN and
        // the text ends without one.
        if (!text.empty()) text += kCrLf;
        text += line;
    }
    text += kCrLf;
    const std::vector<std::string> pgn = PgnLines(record);
    for (size_t i = 0; i < pgn.size(); ++i) {
        if (i > 0) text += kCrLf;
        text += pgn[i];
    }
    return text;
}

}  // namespace desk
