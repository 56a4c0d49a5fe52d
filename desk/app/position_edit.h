#pragma once
// The position and header editor (棋谱编辑) without its window: the editor's own board with
// the two piece banks, the clicks on the drawn board and on the banks, the FEN box, the side to
// move, the header fields, and what 确定 does to the game session.
//
// Pixel positions are those of the editor's board picture (243 by 371): the board's points lie
// 26 pixels apart from (15, 67); the black bank is the strip above the board, the red bank the
// strip below it (swapped when the editor's board is flipped).
#include <array>
#include <string>
#include <string_view>

#include "core/record.h"
#include "core/rules.h"
#include "engine/play_mode.h"

namespace desk {

class GameSession;

// Whether a piece may stand on a point of the board: kings and advisors in their palace,
// bishops on their seven points, pawns not behind their own river points, the others anywhere.
bool PlacementAllowed(PieceNumber piece, Square square);

// Why a FEN text cannot be taken as a position ("" when it can): the placement must have ten
// ranks of nine points with known piece letters and no more pieces of a kind than a side owns
// (1 king, 2 advisors, 2 bishops, 2 knights, 2 rooks, 2 cannons, 5 pawns), each on a point it
// may stand on; the side to move, when given, is w, r or b.
std::string FenProblem(std::string_view fen);

// The header fields of the editor, as texts (UTF-8).
struct EditorTags {
    std::string Event, Round, Date, Site, RedTeam, Red, BlackTeam, Black;
    std::string ECCO, Opening, Variation, Explainer, Producer;
    GameResult Result = GameResult::Unknown;  // the 结果 list shows them in their code order
    bool operator==(const EditorTags&) const = default;
};
// The fields as the editor opens with them: an empty explainer shows the user name, and an
// empty producer then shows the explainer.
EditorTags TagsOfRecord(const GameRecord& record, std::string_view userName);
// The tag as it is stored: every double quote becomes a single quote (the record formats
// quote their tags with double quotes).
std::string StoredTag(std::string_view text);

class PositionEditModel {
public:
    // Selection values: 0 none, a Square of the board, or kBankSelection + PieceNumber.
    static constexpr int kBankSelection = 1000;

    // Starts from a copy of the board (the shown position) and its move number.
    PositionEditModel(const RulesBoard& board, int roundCounter);

    const RulesBoard& board() const { return board_; }
    int selection() const { return selection_; }
    bool flipped() const { return flipped_; }
    Side side() const { return SideToMove(board_); }
    int roundCounter() const { return roundCounter_; }

    // The FEN of the board followed by " - - 0 " and a move number.
    std::string Fen(int number) const;
    // The text the FEN box gets after a board or bank click (number 1) and after the side boxes
    // or the two board buttons (the move number the editor opened with).
    std::string FenAfterClick() const { return Fen(1); }
    std::string FenAfterCommand() const { return Fen(roundCounter_); }

    // A FEN box text: ignored (true, nothing changed) when it is empty or longer than 200
    // characters after trimming; refused (false, nothing changed, the reason in `problem`) when
    // it is damaged; otherwise the board is read from it.
    bool SetFenText(std::string_view text, std::string* problem = nullptr);

    // 红先走 / 黑先走: the side to move.
    void SetSide(Side side);
    // 清空棋盘 and 红黑互换.
    void ClearBoard();
    void ExchangeSides();
    // 翻转棋盘: the board drawn black at the bottom; the selection is dropped.
    void SetFlipped(bool flipped);

    // A mouse press on the board picture.
    void Click(int x, int y);

    // ---- For drawing ----
    // The square shown at row r (0..9 from the top) and column c (0..8 from the left).
    Square SquareAt(int row, int column) const;
    // The piece drawn in a bank cell (row 0..1, column 0..7) of the upper or lower bank, 0 when
    // that piece is on the board.
    PieceNumber BankPiece(bool upper, int row, int column) const;
    // The piece a bank cell stands for, whether it is on the board or not.
    PieceNumber BankCellPiece(bool upper, int row, int column) const;

private:
    // Writes a piece into a square and rebuilds the piece table through the FEN.
    void Place(Square square, PieceNumber piece);
    void Empty(Square square);
    void Rebuild();

    RulesBoard board_{};
    int roundCounter_ = 1;
    int selection_ = 0;
    bool flipped_ = false;
};

// 确定 of the editor, in play modes 3..5: a new record from the FEN with the header fields
// (double quotes stored as single quotes), 自动解析开局 as autoEcco, a full repaint and an undo
// snapshot. In other modes nothing changes. False when the FEN is damaged (nothing changes).
bool ApplyEditedPosition(GameSession& session, std::string_view fen, const EditorTags& tags, bool autoEcco);

// The tip that answers the menu item 编辑棋局 instead of opening the editor ("" when it opens):
// an engine is busy, or the main function (play mode) allows no editing.
std::string_view EditorRefusal(bool engineBusy, PlayMode playMode);

}  // namespace desk
