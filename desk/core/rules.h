#pragma once
// The Xiangqi rules library: board record, legality, check/mate/repetition rulings, FEN,
// and the Chinese and WXF move texts; plus the program's own integer move codes.
//
// Texts passed to and returned from the Cchess* routines are "ANSI" (GBK bytes), as they
// travel in files and on pipes; the packed forms (WxfText, ChineseMoveText) hold those bytes.
// The helpers at the end of this file take and give UTF-8.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/side.h"

namespace desk {

// x + 16 * y on a 16 x 16 board; file x 3..11 (ICCS a..i), row y 3..12 (ICCS rank = 12 - y).
using Square = int32_t;
// source + 256 * destination; 0 = none.
using Move = int32_t;
// 0 empty; red 16 king, 17-18 advisors, 19-20 bishops, 21-22 knights, 23-24 rooks,
// 25-26 cannons, 27-31 pawns; black the same plus 16.
using PieceNumber = int32_t;
// Four ANSI bytes of a WXF text ("C2.5") packed little-endian.
using WxfText = uint32_t;
// Eight GBK bytes of a Chinese move text ("炮二平五") packed little-endian.
using ChineseMoveText = uint64_t;

// Status bits of CchessTryMove.
enum MoveStatus : uint32_t {
    kStatusCapture = 1,
    kStatusCheck = 2,
    kStatusMate = 4,                // the side now to move has no legal move (checkmate or stalemate)
    kStatusRepetition = 8,          // third occurrence of a position since the last irreversible point
    kStatusMoverNotAttacking = 16,  // qualifier: the side now to move attacked without pause (it loses)
    kStatusMoverAttacking = 32,     // qualifier: the side that just moved attacked without pause (it loses)
    kStatusNaturalDraw = 64,
    kStatusRefusedCheck = 128,  // with a zero result: the move would leave the mover's king attacked
};

inline constexpr int kMaxLegalMoves = 128;     // room a CchessGenMoves buffer must have
inline constexpr int kNaturalDrawPlies = 120;  // plies without capture before a natural draw
inline constexpr int kMaxHeldMoves = 2048;     // moves a board can hold for undo and rulings

// The board record. 7572 bytes, always copied whole. The fields named here sit at fixed
// offsets that other parts of the program read and write directly; the rest is private.
struct RulesBoard {
    int32_t side;                 // byte 0: side to move, 0 red, 1 black
    uint8_t squares[256];         // bytes 4..259: PieceNumber per Square
    uint8_t pieces[48];           // bytes 260..307: Square per PieceNumber (0 = captured)
    uint8_t reserved308[88];      // bytes 308..395: private
    int32_t moveCount;            // byte 396: count of moves held
    uint8_t history[7572 - 400];  // bytes 400..: private (undo and ruling history)
};
static_assert(sizeof(RulesBoard) == 7572, "RulesBoard must stay 7572 bytes");
static_assert(offsetof(RulesBoard, squares) == 4);
static_assert(offsetof(RulesBoard, pieces) == 260);
static_assert(offsetof(RulesBoard, moveCount) == 396);

// The side to move of a board record.
inline Side SideToMove(const RulesBoard& board) { return SideOfCode(board.side); }

// ---- The library's routines ----

void CchessInit(int32_t flags);
// Reads placement and side from an ANSI FEN; text after them is ignored. Damaged text is read
// as far as it makes sense; never crashes or loops. Clears the held moves.
void CchessFen2Board(RulesBoard& board, std::string_view fen);
// Placement, blank, "w" or "b".
std::string CchessBoard2Fen(const RulesBoard& board);
// Non-zero when the move is legal and has been made; zero when refused (board unchanged).
int32_t CchessTryMove(RulesBoard& board, uint32_t& status, Move move);
// Makes and holds a move like CchessTryMove but judges nothing: for rebuilding the held moves
// of a board by replaying a known line. Zero when the move is not legal (board unchanged).
int32_t CchessReplayMove(RulesBoard& board, Move move);
// Replays a known line: each move as CchessReplayMove followed by CchessSetIrrev, stopping at
// the first move that is not legal (CchessSetIrrev is still called after it). Returns the
// number of moves made. The board ends exactly as after those single calls.
int32_t CchessReplayLine(RulesBoard& board, const Move* moves, int32_t count);
void CchessUndoMove(RulesBoard& board);
// Marks an irreversible point for the repetition rulings. The game record calls this after every
// recorded move and after each FEN load, so it restarts the repetition window only where nothing
// earlier can recur: when no move is held, or when the last held move was a capture. Otherwise
// the history is kept (and the held moves stay available to CchessUndoMove).
//
// History: every move made by CchessTryMove is held (moveCount, byte 396) for undo and rulings.
// When kMaxHeldMoves are held, the oldest is forgotten to make room. Repetition (bit 8) is
// ruled on the third occurrence of a position within the window; the qualifiers 16/32 tell
// which side loses for checking or chasing perpetually through the cycle (the rule set is
// described in rules.cpp); both together mean that both sides attacked alike (a draw).
// Natural draw (bit 64): kNaturalDrawPlies held moves in a row without a capture.
void CchessSetIrrev(RulesBoard& board);
// Writes the legal moves (at most kMaxLegalMoves) and returns their count.
int32_t CchessGenMoves(const RulesBoard& board, Move* buffer);
// Move texts (details in rules_notation.cpp). WXF: K A E H R C P (readers also B, N, lower
// case, "=" for ".", full-width forms through the UTF-8 helpers); files from the mover's right;
// tandem pieces "+R.1" / "-R.1", three pawns "+P" "=P" "-P", pawns doubled on two files "+3+1",
// four or five pawns on a file "2P.4" (ordinal from the front). Chinese: 炮二平五 / 炮８平５,
// writers use 帅仕相马车炮兵 and 将士象马车炮卒; 前马 后马, 前兵 中兵 后兵, 前三 后三, 一兵..五兵;
// readers take the usual variant glyphs (車 馬 傌 砲 俥 帥 將 進 後 ...) and ASCII digits.
WxfText CchessMove2File(Move move, const RulesBoard& board);
// 0 when the text names no legal move of the position.
Move CchessFile2Move(WxfText text, const RulesBoard& board);
ChineseMoveText CchessFile2Chin(WxfText text, Side side);
WxfText CchessChin2File(ChineseMoveText text);
WxfText CchessFileMirror(WxfText text);
std::string CchessFenMirror(std::string_view fen);
void CchessBoardMirror(RulesBoard& board);
void CchessClearBoard(RulesBoard& board);
// Colours swapped: the position is turned half round and every piece changes colour, so the
// same game is seen with the other colours; the side to move changes with them. Held moves are
// cleared. CchessClearBoard keeps the side to move and clears the held moves.
void CchessExchangeSide(RulesBoard& board);

// Number of leaf positions `depth` plies below the board's position (perft); 1 for depth <= 0.
uint64_t CchessPerft(const RulesBoard& board, int depth);
// The same split by the legal moves of the position (the moves in generation order).
std::vector<std::pair<Move, uint64_t>> CchessPerftDivide(const RulesBoard& board, int depth);

namespace rules {
struct Pos;
}

// One position that a tree of known moves is walked on: moves are made and taken back on it
// without a board record's held moves, rulings or texts, and the WXF code of a move is taken on
// it as CchessMove2File takes it on a board in the same position. For readers that replay whole
// trees of variations: a board record would load its position again for every call.
class MoveWalker {
public:
    // Placement and side of the board (as every Cchess routine reads them).
    explicit MoveWalker(const RulesBoard& board);
    ~MoveWalker();
    MoveWalker(const MoveWalker&) = delete;
    MoveWalker& operator=(const MoveWalker&) = delete;

    Side SideToMove() const;
    // Piece number per Square as a board record holds them (0 empty or outside the board).
    PieceNumber At(Square s) const;
    // CchessMove2File and CchessFile2Move on the current position.
    WxfText MoveToFile(Move move) const;
    Move FileToMove(WxfText text) const;
    // Makes the move when CchessReplayMove would take it on a board in this position and returns
    // true; false (position unchanged) otherwise.
    bool Make(Move move);
    // Makes a move FileToMove has just given on this position, without judging it again.
    void MakeFound(Move move);
    // Takes back the last move made (nothing when none is left).
    void Undo();
    // Moves made and not taken back.
    int Depth() const { return static_cast<int>(made_.size()); }
    // Appends CchessBoard2Fen of the current position.
    void AppendFen(std::string& out) const;
    // Writes placement and side into a board record, held moves cleared; the pieces keep the
    // numbers they have here (which decide the generation order of CchessFile2Move).
    void ToBoard(RulesBoard& board) const;

private:
    struct Made {
        uint8_t source, target, captured;
    };
    // Recomputes the FEN texts of the rows a move has changed.
    void UpdateRows() const;
    std::unique_ptr<rules::Pos> pos_;
    std::vector<Made> made_;
    // The FEN text of each row, black's back row first, and the rows changed since.
    mutable char rowText_[10][9] = {};
    mutable uint8_t rowLength_[10] = {};
    mutable uint32_t staleRows_ = (1u << 10) - 1;
};

// True when the two boards give the same CchessBoard2Fen text: the same kind of piece (or
// none) on every point and the same side to move. Piece numbers may differ.
bool SamePlacementAndSide(const RulesBoard& a, const RulesBoard& b);

// ---- The program's own move codes ----

constexpr Square MoveSource(Move m) { return m % 256; }
constexpr Square MoveTarget(Move m) { return m / 256; }
constexpr Move MakeMove(Square s, Square d) { return s + 256 * d; }
Move MirrorMove(Move m);
std::string MoveToIccs(Move m);          // "h2e2"
Move IccsToMove(std::string_view text);  // 0 when malformed
std::string MoveToIccsDash(Move m);      // "H2-E2"
Move IccsDashToMove(std::string_view text);

// UTF-8 text <-> packed ANSI forms. PackWxf first turns full-width ASCII forms ("Ｃ２＝５")
// into plain ASCII, so such a text keeps all four characters.
WxfText PackWxf(std::string_view utf8);
std::string UnpackWxf(WxfText packed);
ChineseMoveText PackChinese(std::string_view utf8);
std::string UnpackChinese(ChineseMoveText packed);

// The three texts of a new ply (UTF-8), taken on the board before the move.
struct PlyTexts {
    std::string iccs;     // "H2-E2"
    std::string wxf;      // "C2.5"
    std::string chinese;  // "炮二平五"
};
PlyTexts NewPlyTexts(Move move, const RulesBoard& board);
// Text -> Move on a board; 0 when the text names no legal move.
Move ChineseTextToMove(std::string_view utf8, const RulesBoard& board);
Move WxfTextToMove(std::string_view utf8, const RulesBoard& board);
// The packed WXF code those two read a text as, for CchessFile2Move or MoveWalker::FileToMove.
WxfText ChineseTextToFile(std::string_view utf8);
WxfText WxfTextToFile(std::string_view utf8);

}  // namespace desk
