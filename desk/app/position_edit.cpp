/*
 * The position editor's rules and board model: which squares each piece may stand on, a check of a
 * FEN text that reports the first problem found, the header tags carried between the record and
 * the editor, and the editor's board with its two piece banks, driven by clicks in pixel
 * coordinates. A click selects a board square or a bank piece, and a later click places or moves
 * it; every change is followed by Rebuild. ApplyEditedPosition replaces the session's record with
 * the checked FEN and edited tags, then pushes an undo snapshot.
 */
#include "app/position_edit.h"

#include <array>
#include <cmath>
#include <cstring>

#include "app/game_session.h"
#include "base/text.h"

namespace desk {
namespace {

// Piece kinds in the order of the piece numbers of one side.
enum Kind { kKing, kAdvisor, kBishop, kKnight, kRook, kCannon, kPawn, kNoKind };

// Piece numbers 16..31 are red and 32..47 black; (piece - 16) & 15 is the index within a side,
// which kFirstOfKind splits into kinds. Example: piece 40 gives 24 & 15 = 8, a rook.
Kind KindOf(PieceNumber piece) {
    const int n = (piece - 16) & 15;
    if (n == 0) return kKing;
    if (n <= 2) return kAdvisor;
    if (n <= 4) return kBishop;
    if (n <= 6) return kKnight;
    if (n <= 8) return kRook;
    if (n <= 10) return kCannon;
    return kPawn;
}

// The first piece number of a kind, and how many pieces of it a side owns.
constexpr std::array<int, 7> kFirstOfKind = {16, 17, 19, 21, 23, 25, 27};
// The counts add up to 16, one side's pieces. Adding 16 * colour to kFirstOfKind gives black's
// number for the same kind.
constexpr std::array<int, 7> kCountOfKind = {1, 2, 2, 2, 2, 2, 5};
constexpr std::array<const char*, 7> kRedNames = {"帅", "仕", "相", "马", "车", "炮", "兵"};
constexpr std::array<const char*, 7> kBlackNames = {"将", "士", "象", "马", "车", "炮", "卒"};

Kind KindOfLetter(char c) {
    // OR-ing 0x20 lowercases an ASCII letter, so both colours share one case; b/e and n/h are
    // accepted as alternative letters for bishop and knight.
    switch (c | 0x20) {
    case 'k': return kKing;
    case 'a': return kAdvisor;
    case 'b':
    case 'e': return kBishop;
    case 'n':
    case 'h': return kKnight;
    case 'r': return kRook;
    case 'c': return kCannon;
    case 'p': return kPawn;
    default: return kNoKind;
    }
}

// points holds three-character entries such as "d0 f0", a file letter, a rank digit and a blank,
// so the scan steps by 3.
bool InList(std::string_view points, char file, int rank) {
    for (size_t i = 0; i + 1 < points.size(); i += 3)
        if (points[i] == file && points[i + 1] - '0' == rank) return true;
    return false;
}

// Squares lie in a 16-wide array with files at x 3..11 ('a'..'i') and ranks at y 3..12 (9 down to
// 0). Example: square 51 is x 3, y 3, "a9".
std::string IccsPoint(Square square) {
    std::string s;
    s += static_cast<char>('a' + square % 16 - 3);
    s += static_cast<char>('0' + 12 - square / 16);
    return s;
}

// Int() of the drawing code: rounds down, also below zero.
int FloorDiv(int a, int b) { return static_cast<int>(std::floor(static_cast<double>(a) / b)); }

// The 9 by 10 playing area inside the 16 by 16 array; everything else is off the board.
bool OnBoard(Square s) {
    const int x = s % 16, y = s / 16;
    return s > 0 && s < 256 && x >= 3 && x <= 11 && y >= 3 && y <= 12;
}

}  // namespace

// Kings must stay in their palace, advisors and bishops on their listed points, and pawns only
// where a pawn can stand; knights, rooks and cannons may go anywhere on the board.
bool PlacementAllowed(PieceNumber piece, Square square) {
    if (piece < 16 || piece > 47 || !OnBoard(square)) return false;
    const bool red = piece < 32;
    const char file = static_cast<char>('a' + square % 16 - 3);
    const int rank = 12 - square / 16;
    switch (KindOf(piece)) {
    case kKing: return file >= 'd' && file <= 'f' && (red ? rank <= 2 : rank >= 7);
    case kAdvisor: return InList(red ? "d0 f0 e1 d2 f2" : "d7 f7 e8 d9 f9", file, rank);
    case kBishop: return InList(red ? "c0 g0 a2 e2 i2 c4 g4" : "c5 g5 a7 e7 i7 c9 g9", file, rank);
    case kPawn: {
        // Short of the river, a pawn stands only on files a, c, e, g and i (ranks 3..4 for red,
        // 5..6 for black); past it, it may stand on any file.
        const bool evenFile = (file - 'a') % 2 == 0;
        if (red) return rank >= 5 || ((rank == 3 || rank == 4) && evenFile);
        return rank <= 4 || ((rank == 5 || rank == 6) && evenFile);
    }
    default: return true;
    }
}

// Returns the first problem as text, or an empty string for a usable FEN. Only the placement field
// and a side letter are checked.
std::string FenProblem(std::string_view fen) {
    fen = base::Trim(fen);
    if (fen.empty()) return "FEN串是空的";
    const size_t end = fen.find(' ');
    const std::string_view placement = fen.substr(0, end);
    std::array<std::array<int, 7>, 2> counts{};
    int rank = 0, file = 0;
    for (size_t i = 0; i <= placement.size(); ++i) {
        // A '/' is made up after the last character so the final row is closed and checked like
        // the others.
        const char c = i < placement.size() ? placement[i] : '/';
        if (c == '/') {
            if (rank > 9) return "FEN串的棋盘多于10行";
            if (file != 9) return "FEN串第" + std::to_string(rank + 1) + "行不是9个点";
            ++rank;
            file = 0;
            continue;
        }
        if (c >= '1' && c <= '9') {
            file += c - '0';
            if (file > 9) return "FEN串第" + std::to_string(rank + 1) + "行不是9个点";
            continue;
        }
        const Kind kind = KindOfLetter(c);
        if (kind == kNoKind) return std::string("FEN串中有不认识的字符“") + c + "”";
        if (file > 8) return "FEN串第" + std::to_string(rank + 1) + "行不是9个点";
        if (rank > 9) return "FEN串的棋盘多于10行";
        // Lowercase letters are black pieces; uppercase letters are red.
        const int colour = (c >= 'a' && c <= 'z') ? 1 : 0;
        const char* name = colour ? kBlackNames[kind] : kRedNames[kind];
        const std::string who = std::string(colour ? "黑方" : "红方") + name;
        if (++counts[colour][kind] > kCountOfKind[kind])
            return "FEN串中" + who + "多于" + std::to_string(kCountOfKind[kind]) + "个";
        // The first FEN row is rank 9 at y 3. Example: file 4 of row 0 is square 7 + 48 = 55,
        // "e9".
        const Square square = (3 + file) + 16 * (3 + rank);
        if (!PlacementAllowed(kFirstOfKind[kind] + 16 * colour, square))
            return "FEN串中" + who + "不能放在" + IccsPoint(square);
        ++file;
    }
    // rank counts closed rows, so a full board ends at exactly 10.
    if (rank != 10) return "FEN串的棋盘应有10行，现在只有" + std::to_string(rank) + "行";
    if (end != std::string_view::npos) {
        const std::string_view rest = base::Trim(fen.substr(end));
        if (!rest.empty()) {
            const std::string_view side = rest.substr(0, rest.find(' '));
            // When a side field is present, w or r (either case) means red and b means black; the
            // fields after it are not checked.
            if (side.size() != 1 || std::strchr("wWrRbB", side[0]) == nullptr) return "FEN串的走子方应为 w 或 b";
        }
    }
    return {};
}

EditorTags TagsOfRecord(const GameRecord& r, std::string_view userName) {
    EditorTags t;
    t.Event = r.Event;
    t.Round = r.Round;
    t.Date = r.Date;
    t.Site = r.Site;
    t.RedTeam = r.RedTeam;
    t.Red = r.Red;
    t.BlackTeam = r.BlackTeam;
    t.Black = r.Black;
    t.ECCO = r.ECCO;
    t.Opening = r.Opening;
    t.Variation = r.Variation;
    // Explainer falls back to the given user name, and Producer falls back to that Explainer.
    t.Explainer = r.Explainer.empty() ? std::string(userName) : r.Explainer;
    t.Producer = r.Producer.empty() ? t.Explainer : r.Producer;
    t.Result = r.Result;
    return t;
}

// Every double quote becomes a single quote, so a stored tag never holds a double quote.
std::string StoredTag(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c == '"') c = '\'';
    return s;
}

// ---------------------------------------------------------------- the editor's board

PositionEditModel::PositionEditModel(const RulesBoard& board, int roundCounter)
    : board_(board), roundCounter_(roundCounter) {
    Rebuild();  // the editor keeps no held moves
}

// The board's placement and side, then "- - 0" and the given number as the move-number field.
std::string PositionEditModel::Fen(int number) const {
    return CchessBoard2Fen(board_) + " - - 0 " + std::to_string(number);
}

bool PositionEditModel::SetFenText(std::string_view text, std::string* problem) {
    const std::string_view trimmed = base::Trim(text);
    // Empty text, or text over 200 characters, leaves the board as it was and still returns true.
    if (trimmed.empty() || trimmed.size() > 200) return true;
    std::string why = FenProblem(trimmed);
    if (!why.empty()) {
        if (problem) *problem = std::move(why);
        return false;
    }
    CchessFen2Board(board_, trimmed);
    // A square or bank piece that is no longer where it was is no longer selected.
    if (selection_ >= kBankSelection) {
        // A selected bank piece is dropped from the selection once the new position has that piece
        // number on the board.
        if (board_.pieces[selection_ - kBankSelection] != 0) selection_ = 0;
    }
    return true;
}

void PositionEditModel::SetSide(Side side) { board_.side = SideCode(side); }

void PositionEditModel::ClearBoard() {
    CchessClearBoard(board_);
    selection_ = 0;
}

void PositionEditModel::ExchangeSides() {
    CchessExchangeSide(board_);
    selection_ = 0;
}

void PositionEditModel::SetFlipped(bool flipped) {
    flipped_ = flipped;
    selection_ = 0;
}

Square PositionEditModel::SquareAt(int row, int column) const {
    // row and column count the drawn grid from the top left; flipping mirrors both axes. Example:
    // row 0, column 0 flipped gives 11 + 16 * 12, "i0".
    return flipped_ ? (11 - column) + 16 * (12 - row) : (column + 3) + 16 * (row + 3);
}

PieceNumber PositionEditModel::BankCellPiece(bool upper, int row, int column) const {
    // The upper bank holds black's pieces unless the board is flipped. Two rows of eight cells
    // cover one side's 16 numbers; example: upper, unflipped, row 1, column 2 is 32 + 2 + 8 = 42.
    const bool black = upper != flipped_;
    return (black ? 32 : 16) + column + 8 * row;
}

PieceNumber PositionEditModel::BankPiece(bool upper, int row, int column) const {
    const PieceNumber piece = BankCellPiece(upper, row, column);
    // 0 when that piece is already on the board, meaning its bank cell is empty.
    return board_.pieces[piece] == 0 ? piece : 0;
}

// The board is read back from its own FEN, so whatever CchessFen2Board derives from the placement
// is made anew from the squares just changed.
void PositionEditModel::Rebuild() {
    const std::string fen = CchessBoard2Fen(board_);
    CchessFen2Board(board_, fen);
}

void PositionEditModel::Place(Square square, PieceNumber piece) {
    board_.squares[square] = static_cast<uint8_t>(piece);
    Rebuild();
}

void PositionEditModel::Empty(Square square) {
    board_.squares[square] = 0;
    Rebuild();
}

void PositionEditModel::Click(int x, int y) {
    // The board takes 26-pixel cells from x 6 and y 58. selection_ is 0 for none, a square number
    // for a board square, or kBankSelection plus a piece number for a bank piece.
    const bool inX = 5 < x && x < 239;
    if (inX && 57 < y && y < 317) {
        const Square square = SquareAt((y - 57) / 26, (x - 5) / 26);
        if (selection_ >= kBankSelection) {
            const PieceNumber piece = selection_ - kBankSelection;
            if (PlacementAllowed(piece, square)) {
                Place(square, piece);
                selection_ = 0;
            }
        } else if (selection_ == 0 || board_.squares[selection_] == 0) {
            selection_ = square;
        } else {
            const PieceNumber piece = board_.squares[selection_];
            if (PlacementAllowed(piece, square)) {
                board_.squares[selection_] = 0;
                Place(square, piece);  // a piece standing there goes back to its bank
                selection_ = 0;
            } else {
                selection_ = square;
            }
        }
        return;
    }
    const bool upper = 2 < y && y < 54;
    const bool lower = 317 < y && y < 369;
    if (inX && (upper || lower)) {
        // FloorDiv makes x 6..15 give -1, which is rejected; plain division would round it up to
        // column 0.
        const int column = FloorDiv(x - 16, 26);
        // Each bank has two rows: y 3..53 above the board and 318..368 below.
        const int row = upper ? (y - 2) / 26 : (y - 317) / 26;
        if (column < 0 || column > 7) return;
        const PieceNumber piece = BankCellPiece(upper, row, column);
        if (board_.pieces[piece] != 0) {
            // An empty cell: the selected board piece goes back to its bank.
            if (selection_ > 0 && selection_ < kBankSelection) Empty(selection_);
            selection_ = 0;
        } else {
            selection_ = kBankSelection + piece;
        }
        return;
    }
    // A click outside the board and both banks sends a selected board piece back to its bank.
    if (selection_ > 0 && selection_ < kBankSelection) Empty(selection_);
    selection_ = 0;
}

// ---------------------------------------------------------------- 确定

bool ApplyEditedPosition(GameSession& session, std::string_view fen, const EditorTags& tags, bool autoEcco) {
    // Returns false only for a FEN with a problem. Outside the free modes it returns true and
    // changes nothing.
    if (!IsFreeMode(session.playMode)) return true;  // the record is replaced only in the free modes
    if (!FenProblem(fen).empty()) return false;
    session.NewGameFromFen(base::Trim(fen));
    GameRecord& r = session.record();
    r.autoEcco = autoEcco;
    r.Event = StoredTag(tags.Event);
    r.Round = StoredTag(tags.Round);
    r.Date = StoredTag(tags.Date);
    r.Site = StoredTag(tags.Site);
    r.RedTeam = StoredTag(tags.RedTeam);
    r.Red = StoredTag(tags.Red);
    r.BlackTeam = StoredTag(tags.BlackTeam);
    r.Black = StoredTag(tags.Black);
    r.ECCO = StoredTag(tags.ECCO);
    r.Opening = StoredTag(tags.Opening);
    r.Variation = StoredTag(tags.Variation);
    r.Explainer = StoredTag(tags.Explainer);
    r.Producer = StoredTag(tags.Producer);
    r.Result = tags.Result;
    session.PushSnapshot();
    return true;
}

// The engine check comes first; an empty view means editing may go ahead.
std::string_view EditorRefusal(bool engineBusy, PlayMode playMode) {
    if (engineBusy) return kEngineBusyText;
    if (!IsFreeMode(playMode)) return "抱歉，现在你不能编辑棋局";
    return {};
}

}  // namespace desk
