// The position editor's board, FEN box, header fields and 确定, on a game session with a fake
// screen.
#include <gtest/gtest.h>

#include <string>

#include "app/game_session.h"
#include "app/position_edit.h"
#include "core/record.h"
#include "core/rules.h"

using namespace desk;

namespace {

constexpr const char* kStart = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

class FakeScreen : public Screen {
public:
    int fullRepaints = 0;
    void Tip(std::string_view, int, Rgb) override {}
    void StatusText(std::string_view) override {}
    void ClearTip() override {}
    Answer MessageBox(std::string_view, Buttons, Icon, Answer a) override { return a; }
    void PlayCue(std::string_view, bool) override {}
    void Repaint(int layer) override { fullRepaints += layer == 0; }
    void RepaintMoveList() override {}
    void RepaintTitlePanel() override {}
    void RefreshWindowTitle() override {}
    void AnimateMove(Move, bool, std::string_view) override {}
};

Square At(const char* iccs) { return (iccs[0] - 'a' + 3) + 16 * (12 - (iccs[1] - '0')); }

RulesBoard BoardOf(std::string_view fen) {
    RulesBoard b{};
    CchessFen2Board(b, fen);
    return b;
}

// Pixel of the middle of a board point of the editor picture (row and column on screen).
int PointX(int column) { return 15 + 26 * column; }
int PointY(int row) { return 67 + 26 * row; }
// Pixel of a bank cell.
int BankX(int column) { return 16 + 26 * column + 10; }
int BankY(bool upper, int row) { return (upper ? 2 : 317) + 26 * row + 10; }

// The square's point on the unflipped editor board.
void ClickSquare(PositionEditModel& m, Square s) {
    const int column = s % 16 - 3, row = s / 16 - 3;
    m.Click(PointX(column), PointY(row));
}

std::string Placement(const PositionEditModel& m) { return CchessBoard2Fen(m.board()); }

}  // namespace

TEST(PlacementAllowed, EachKindOnItsPointsOnly) {
    struct Case {
        PieceNumber piece;
        const char* point;
        bool allowed;
    };
    const Case cases[] = {
        {16, "e0", true},  {16, "f2", true},  {16, "c0", false}, {16, "e3", false}, {16, "e8", false},
        {32, "d9", true},  {32, "f7", true},  {32, "e6", false}, {32, "e1", false}, {17, "d0", true},
        {18, "e1", true},  {17, "e0", false}, {17, "d1", false}, {18, "e8", false}, {33, "e8", true},
        {34, "f9", true},  {33, "e9", false}, {33, "e1", false}, {19, "c0", true},  {20, "a2", true},
        {19, "e2", true},  {20, "g4", true},  {19, "c5", false}, {19, "e0", false}, {19, "b1", false},
        {35, "c9", true},  {36, "i7", true},  {35, "g5", true},  {35, "c4", false}, {36, "e5", false},
        {27, "a3", true},  {31, "e4", true},  {28, "b5", true},  {29, "i9", true},  {27, "b3", false},
        {30, "d4", false}, {31, "e2", false}, {27, "a0", false}, {43, "a6", true},  {44, "c5", true},
        {45, "b4", true},  {46, "h0", true},  {43, "b6", false}, {47, "f5", false}, {45, "e7", false},
        {44, "e9", false}, {23, "e9", true},  {40, "a0", true},  {21, "e5", true},  {38, "i0", true},
        {25, "e1", true},  {42, "d9", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlacementAllowed(c.piece, At(c.point)), c.allowed) << c.piece << " on " << c.point;
    EXPECT_FALSE(PlacementAllowed(23, 0x22));  // off the board
    EXPECT_FALSE(PlacementAllowed(0, At("e0")));
}

TEST(PositionEditor, PlacesBankPiecesOnAllowedPointsOnly) {
    RulesBoard empty{};
    CchessClearBoard(empty);
    PositionEditModel m(empty, 7);
    // 帅 is the first cell of the lower (red) bank, 将 of the upper one.
    m.Click(BankX(0), BankY(false, 0));
    EXPECT_EQ(m.selection(), PositionEditModel::kBankSelection + 16);
    ClickSquare(m, At("e5"));  // outside the palace: nothing changes
    EXPECT_EQ(m.selection(), PositionEditModel::kBankSelection + 16);
    EXPECT_EQ(m.board().pieces[16], 0);
    ClickSquare(m, At("e0"));
    EXPECT_EQ(m.selection(), 0);
    EXPECT_EQ(m.board().pieces[16], At("e0"));
    m.Click(BankX(0), BankY(true, 0));
    ClickSquare(m, At("d9"));
    m.Click(BankX(7), BankY(false, 0));  // a red rook
    ClickSquare(m, At("a9"));
    EXPECT_EQ(Placement(m), "R2k5/9/9/9/9/9/9/9/9/4K4 w");
    // Every click writes the FEN with move number 1; the buttons keep the editor's number.
    EXPECT_EQ(m.FenAfterClick(), "R2k5/9/9/9/9/9/9/9/9/4K4 w - - 0 1");
    EXPECT_EQ(m.FenAfterCommand(), "R2k5/9/9/9/9/9/9/9/9/4K4 w - - 0 7");
    // The king's bank cell is empty now: clicking it selects nothing.
    m.Click(BankX(0), BankY(false, 0));
    EXPECT_EQ(m.selection(), 0);
    // Only one bank row of two: a click left of the first cell or right of the eighth is ignored.
    m.Click(10, BankY(false, 0));
    m.Click(230, BankY(false, 0));
    EXPECT_EQ(m.selection(), 0);
}

TEST(PositionEditor, MovesPiecesOnTheBoardAndSendsOccupantsBack) {
    PositionEditModel m(BoardOf(kStart), 1);
    ClickSquare(m, At("h2"));  // red cannon selected
    EXPECT_EQ(m.selection(), At("h2"));
    ClickSquare(m, At("h9"));  // onto the black knight: the knight goes back to its bank
    EXPECT_EQ(m.selection(), 0);
    EXPECT_EQ(Placement(m), "rnbakabCr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C7/9/RNBAKABNR w");
    // A black knight is in the upper bank again (cells 21, 22 -> 37, 38: columns 5, 6).
    EXPECT_TRUE(m.BankPiece(true, 0, 5) != 0 || m.BankPiece(true, 0, 6) != 0);
    // A pawn cannot go back behind its river points: the clicked point becomes the selection.
    ClickSquare(m, At("a3"));
    ClickSquare(m, At("b3"));
    EXPECT_EQ(m.selection(), At("b3"));
    EXPECT_NE(m.board().squares[At("a3")], 0);
    // An empty point selected, then a piece point: the selection moves.
    ClickSquare(m, At("a4"));
    EXPECT_EQ(m.selection(), At("a4"));
    // A piece selected and a click outside the board and banks: the piece leaves the board.
    ClickSquare(m, At("e3"));
    m.Click(241, 200);
    EXPECT_EQ(m.board().squares[At("e3")], 0);
    EXPECT_EQ(m.selection(), 0);
    // A piece selected and a click on an empty bank cell: it goes back to its bank too.
    ClickSquare(m, At("c3"));
    m.Click(BankX(0), BankY(false, 0));  // the red king's cell is empty (the king is on e0)
    EXPECT_EQ(m.board().squares[At("c3")], 0);
    EXPECT_EQ(Placement(m), "rnbakabCr/9/1c5c1/p1p1p1p1p/9/9/P5P1P/1C7/9/RNBAKABNR w");
}

TEST(PositionEditor, TheFlippedBoardTurnsPointsAndBanks) {
    PositionEditModel m(BoardOf(kStart), 1);
    m.Click(PointX(1), PointY(2));
    m.SetFlipped(true);
    EXPECT_EQ(m.selection(), 0);
    // Top left on the flipped board is i0, the red rook; the upper bank holds red pieces.
    EXPECT_EQ(m.SquareAt(0, 0), At("i0"));
    EXPECT_EQ(m.BankCellPiece(true, 0, 0), 16);
    EXPECT_EQ(m.BankCellPiece(false, 1, 7), 47);
    m.Click(PointX(0), PointY(0));
    EXPECT_EQ(m.selection(), At("i0"));
}

TEST(PositionEditor, FenTextRedrawsTheBoardAndDamagedTextChangesNothing) {
    PositionEditModel m(BoardOf(kStart), 1);
    EXPECT_TRUE(m.SetFenText("  4k4/9/9/9/9/9/9/9/4R4/3K5 b - - 0 12 "));
    EXPECT_EQ(Placement(m), "4k4/9/9/9/9/9/9/9/4R4/3K5 b");
    EXPECT_EQ(m.side(), desk::Side::Black);
    EXPECT_EQ(m.board().pieces[32], At("e9"));  // the piece table was rebuilt

    struct Damaged {
        const char* fen;
        const char* problem;
    };
    const Damaged damaged[] = {
        {"4k4/9/9/9/9/9/9/9/4R4 w", "FEN串的棋盘应有10行，现在只有9行"},
        {"4k4/9/9/9/9/9/9/9/4R4/3K5/9 w", "FEN串的棋盘多于10行"},
        {"4k4/9/9/9/9/9/9/9/4R5/3K5 w", "FEN串第9行不是9个点"},
        {"4k4/9/9/9/9/9/9/9/4R3/3K5 w", "FEN串第9行不是9个点"},
        {"4k4/9/9/9/9/9/9/9/4X4/3K5 w", "FEN串中有不认识的字符“X”"},
        {"4k4/9/9/9/9/9/9/9/RRR6/3K5 w", "FEN串中红方车多于2个"},
        {"4k4/9/9/9/9/9/9/9/9/3KK4 w", "FEN串中红方帅多于1个"},
        {"4k4/9/9/9/4K4/9/9/9/9/9 w", "FEN串中红方帅不能放在e5"},
        {"4k4/9/9/1p7/9/9/9/9/9/3K5 w", "FEN串中黑方卒不能放在b6"},
        {"4k4/9/9/9/9/9/9/9/9/3K5 x", "FEN串的走子方应为 w 或 b"},
    };
    for (const Damaged& d : damaged) {
        std::string problem;
        EXPECT_FALSE(m.SetFenText(d.fen, &problem)) << d.fen;
        EXPECT_EQ(problem, d.problem) << d.fen;
        EXPECT_EQ(Placement(m), "4k4/9/9/9/9/9/9/9/4R4/3K5 b") << d.fen;
    }
    // Empty and overlong texts are ignored.
    EXPECT_TRUE(m.SetFenText("   "));
    EXPECT_TRUE(m.SetFenText(std::string(201, '9')));
    EXPECT_EQ(Placement(m), "4k4/9/9/9/9/9/9/9/4R4/3K5 b");
    // Letters of both spellings and no side at all are fine.
    EXPECT_TRUE(m.SetFenText("rheakaehr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RHEAKAEHR"));
    EXPECT_EQ(Placement(m) + " - - 0 1", kStart);
}

TEST(PositionEditor, ClearExchangeAndSide) {
    PositionEditModel m(BoardOf("4k4/9/9/9/9/9/9/9/4R4/3K5 w - - 0 5"), 5);
    m.ExchangeSides();
    EXPECT_EQ(Placement(m), "5k3/4r4/9/9/9/9/9/9/9/4K4 b");
    m.SetSide(desk::Side::Red);
    EXPECT_EQ(m.side(), desk::Side::Red);
    m.SetSide(desk::Side::Red);  // clicking 红先走 again keeps red to move
    EXPECT_EQ(m.side(), desk::Side::Red);
    m.ClearBoard();
    EXPECT_EQ(m.FenAfterCommand(), "9/9/9/9/9/9/9/9/9/9 w - - 0 5");
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 8; ++column) {
            EXPECT_NE(m.BankPiece(true, row, column), 0);
            EXPECT_NE(m.BankPiece(false, row, column), 0);
        }
}

TEST(EditorTags, OpenWithTheUserNameAndStoreSingleQuotes) {
    GameRecord r{};
    r.Red = "许银川";
    r.Result = GameResult::Draw;
    EditorTags t = TagsOfRecord(r, "lin");
    EXPECT_EQ(t.Red, "许银川");
    EXPECT_EQ(t.Result, GameResult::Draw);
    EXPECT_EQ(t.Explainer, "lin");
    EXPECT_EQ(t.Producer, "lin");
    r.Explainer = "王";
    r.Producer = "李";
    t = TagsOfRecord(r, "lin");
    EXPECT_EQ(t.Explainer, "王");
    EXPECT_EQ(t.Producer, "李");
    EXPECT_EQ(StoredTag("\"五羊杯\" 第\"2\"轮"), "'五羊杯' 第'2'轮");
}

TEST(EditedPosition, ConfirmStartsANewRecordFromThePositionWithTheTags) {
    FakeScreen screen;
    GameSession session(screen);
    session.playMode = PlayMode::RecordEditing;
    EditorTags tags;
    tags.Event = "全国\"象甲\"联赛";
    tags.Red = "红\"方";
    tags.Black = "黑方";
    tags.Result = GameResult::RedWins;
    const std::string fen = "4k4/9/9/9/9/9/9/9/4R4/3K5 b - - 0 12";
    ASSERT_TRUE(ApplyEditedPosition(session, fen, tags, false));
    const GameRecord& r = session.record();
    EXPECT_EQ(CchessBoard2Fen(r.board), "4k4/9/9/9/9/9/9/9/4R4/3K5 b");
    EXPECT_EQ(r.plies[0].fen, fen);
    EXPECT_EQ(r.startRound, 12);
    EXPECT_EQ(r.startSide, desk::Side::Black);
    EXPECT_FALSE(r.standardStart);
    EXPECT_EQ(r.Event, "全国'象甲'联赛");
    EXPECT_EQ(r.Red, "红'方");
    EXPECT_EQ(r.Black, "黑方");
    EXPECT_EQ(r.Result, GameResult::RedWins);
    EXPECT_FALSE(r.autoEcco);
    EXPECT_EQ(r.lineEndIndex, 0);
    session.PushSnapshot();
    EXPECT_TRUE(session.undoHistory().CanUndo());  // the edited position was a snapshot of its own

    // A damaged FEN and the modes without editing change nothing.
    const GameRecord before = session.record();
    EXPECT_FALSE(ApplyEditedPosition(session, "4k4/9/9", tags, true));
    EXPECT_EQ(session.record().plies[0].fen, before.plies[0].fen);
    for (PlayMode mode : {PlayMode::HumanVsComputer, PlayMode::StepByStep, PlayMode::LevelChallenge}) {
        session.playMode = mode;
        EXPECT_TRUE(ApplyEditedPosition(session, kStart, EditorTags{}, true));
        EXPECT_EQ(session.record().plies[0].fen, fen);
        EXPECT_EQ(session.record().Event, "全国'象甲'联赛");
    }
}

TEST(EditedPosition, TheMenuItemIsRefusedWhileAnEngineThinksAndOutsideEditingModes) {
    EXPECT_EQ(EditorRefusal(true, PlayMode::RecordEditing), "引擎正在思考下棋中，请先停止它");
    for (PlayMode mode : {PlayMode::None, PlayMode::HumanVsComputer, PlayMode::StepByStep, PlayMode::LevelChallenge})
        EXPECT_EQ(EditorRefusal(false, mode), "抱歉，现在你不能编辑棋局");
    for (PlayMode mode : {PlayMode::RecordEditing, PlayMode::EndgameCollection, PlayMode::EngineDebugging})
        EXPECT_EQ(EditorRefusal(false, mode), "");
}
