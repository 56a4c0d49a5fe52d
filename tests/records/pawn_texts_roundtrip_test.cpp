// Every move text the writers make is read back as the same move, in all three notations, in
// positions where one side has three to five pawns on one file (the texts with front, middle
// and rear marks and with ordinal digits, "2P.4"); and an HXC file of such a game, whose moves
// are always WXF, reads back whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/notation_io.h"
#include "records/hxc.h"
#include "records_test_util.h"

using namespace desk;
using namespace recordtest;

namespace {

// A random legal position (seeded) in which one side has three to five pawns on one file.
class PawnHeavyPositions {
public:
    explicit PawnHeavyPositions(uint32_t seed) : rng_(seed) {}

    std::string Next() {
        while (true) {
            std::string fen = Candidate();
            if (Legal(fen)) return fen;
        }
    }

private:
    // grid[y][x]: y = 0 is black's back rank (ICCS rank 9), x = 0 the a file.
    using Grid = std::vector<std::string>;

    int Pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

    // Whether a pawn of `side` may stand on (x, y): on its own half only on the a, c, e, g, i
    // files and not behind its starting rank; anywhere across the river.
    static bool PawnPoint(int side, int x, int y) {
        const int forward = side == 0 ? 9 - y : y;  // rows from the side's back rank
        if (forward >= 5) return true;
        return forward >= 3 && x % 2 == 0;
    }

    bool Put(Grid& g, int x, int y, char piece) {
        if (g[static_cast<size_t>(y)][static_cast<size_t>(x)] != '.') return false;
        g[static_cast<size_t>(y)][static_cast<size_t>(x)] = piece;
        return true;
    }

    std::string Candidate() {
        Grid g(10, std::string(9, '.'));
        // Kings in their palaces.
        Put(g, 3 + Pick(3), 7 + Pick(3), 'K');
        Put(g, 3 + Pick(3), Pick(3), 'k');
        // The pawn stack.
        const int side = Pick(2);
        const char pawn = side == 0 ? 'P' : 'p';
        const int file = Pick(9);
        const int stack = 3 + Pick(3);
        int placed = 0;
        for (int tries = 0; placed < stack && tries < 200; ++tries) {
            const int y = Pick(10);
            if (PawnPoint(side, file, y) && Put(g, file, y, pawn)) ++placed;
        }
        // More pawns of both sides (at most five each), sometimes doubled on a second file.
        int pawns[2] = {side == 0 ? placed : 0, side == 1 ? placed : 0};
        for (int s = 0; s < 2; ++s) {
            const int extra = Pick(4);
            const int second = Pick(9);
            for (int i = 0; i < extra && pawns[s] < 5; ++i) {
                const int x = Pick(3) == 0 ? second : Pick(9);
                const int y = Pick(10);
                if (PawnPoint(s, x, y) && Put(g, x, y, s == 0 ? 'P' : 'p')) ++pawns[s];
            }
        }
        // Some other pieces: rooks, knights and cannons anywhere, advisors and elephants on
        // their own points.
        for (int s = 0; s < 2; ++s) {
            for (char piece : {'R', 'H', 'C'}) {
                for (int i = Pick(3); i > 0; --i) {
                    const char c = s == 0 ? piece : static_cast<char>(piece | 0x20);
                    Put(g, Pick(9), Pick(10), c == 'H' ? 'N' : c == 'h' ? 'n' : c);
                }
            }
            static const int advisorPoints[5][2] = {{3, 0}, {5, 0}, {4, 1}, {3, 2}, {5, 2}};
            static const int elephantPoints[7][2] = {{2, 0}, {6, 0}, {0, 2}, {4, 2}, {8, 2}, {2, 4}, {6, 4}};
            for (int i = Pick(3); i > 0; --i) {
                const auto& a = advisorPoints[Pick(5)];
                Put(g, a[0], s == 1 ? a[1] : 9 - a[1], s == 0 ? 'A' : 'a');
            }
            for (int i = Pick(3); i > 0; --i) {
                const auto& e = elephantPoints[Pick(7)];
                Put(g, e[0], s == 1 ? e[1] : 9 - e[1], s == 0 ? 'B' : 'b');
            }
        }
        std::string fen;
        for (int y = 0; y < 10; ++y) {
            int empty = 0;
            for (char c : g[static_cast<size_t>(y)]) {
                if (c == '.') {
                    ++empty;
                    continue;
                }
                if (empty) fen += static_cast<char>('0' + empty);
                empty = 0;
                fen += c;
            }
            if (empty) fen += static_cast<char>('0' + empty);
            if (y < 9) fen += '/';
        }
        // Mostly the side with the stack moves.
        const int toMove = Pick(4) == 0 ? 1 - side : side;
        return fen + (toMove == 0 ? " w" : " b");
    }

    // The side not to move is not in check (no move of the side to move takes its king, and
    // the kings do not face each other), and the side to move has moves.
    static bool Legal(const std::string& fen) {
        RulesBoard b{};
        CchessFen2Board(b, fen);
        const Square king = KingSquare(b, Opponent(SideToMove(b))), own = KingSquare(b, SideToMove(b));
        if (king == 0 || own == 0) return false;
        if (king % 16 == own % 16) {
            bool between = false;
            for (Square s = std::min(king, own) + 16; s < std::max(king, own); s += 16) between |= b.squares[s] != 0;
            if (!between) return false;
        }
        Move moves[kMaxLegalMoves];
        const int n = CchessGenMoves(b, moves);
        for (int i = 0; i < n; ++i)
            if (MoveTarget(moves[i]) == king) return false;
        return n > 0;
    }

    std::mt19937 rng_;
};

// A record whose first ply is the first legal move of the position and whose other legal moves
// are, in order, the alternatives of that ply.
GameRecord AllMovesAsAlternatives(const std::string& fen, std::vector<Move>& moves) {
    GameRecord r = Fresh();
    SetReadStartFen(r, fen);
    r.plies.GrowTo(kMaxLinePly + 1);
    Move buffer[kMaxLegalMoves];
    moves.assign(buffer, buffer + CchessGenMoves(r.board, buffer));
    for (size_t i = 0; i < moves.size(); ++i) {
        int index = i == 0 ? 1 : AttachVariation(r, 1);
        const int first = index;
        RulesBoard board = r.board;
        WritePly(r, index, moves[i], board);
        r.plies.Edit(first).endOfLine = 1;
    }
    SetLineEndFromFlags(r);
    return r;
}

std::vector<Move> ChainMoves(const GameRecord& r) {
    std::vector<Move> out;
    for (int member : ChainMembers(r, 1)) out.push_back(r.plies[member].move);
    return out;
}

TEST(PawnTexts, EveryMoveOfPawnHeavyPositionsReadsBackInEveryNotation) {
    PawnHeavyPositions positions(20261214);
    int ordinalTexts = 0, checked = 0;
    for (int round = 0; round < 400; ++round) {
        const std::string fen = positions.Next();
        std::vector<Move> moves;
        const GameRecord r = AllMovesAsAlternatives(fen, moves);
        ASSERT_EQ(ChainMoves(r), moves) << fen;
        for (int member : ChainMembers(r, 1)) {
            const char lead = r.plies[member].wxf.view()[0];
            ordinalTexts += lead >= '1' && lead <= '5';
        }
        for (int notation = 0; notation < 3; ++notation) {
            const std::string text = WriteMoveTokens(r, 1, notation);
            SCOPED_TRACE(fen + " notation " + std::to_string(notation) + ": " + text);
            GameRecord back = Fresh();
            SetReadStartFen(back, fen);
            back.notationFormat = static_cast<int16_t>(notation);
            ReadMoveList(back, text);
            ASSERT_EQ(ChainMoves(back), moves);
        }
        checked += static_cast<int>(moves.size());
    }
    // The positions do bring the texts in question.
    EXPECT_GT(ordinalTexts, 200);
    EXPECT_GT(checked, 5000);
}

TEST(PawnTexts, HxcFileOfAGameWithFivePawnsOnAFileReadsBack) {
    // Red's five pawns on the a file advance and step aside; black's king steps to and fro.
    const std::string fen = "3k5/P8/P8/P8/P8/9/P8/9/9/4K4 w - - 0 1";
    GameRecord r = Fresh();
    SetReadStartFen(r, fen);
    r.notationFormat = 1;
    RulesBoard board = r.board;
    int index = 1;
    r.plies.GrowTo(kMaxLinePly + 1);
    for (const char* iccs : {"a3a4", "d9d8", "a8b8", "d8d9", "a6b6", "d9d8", "a5a6", "d8d9"})
        WritePly(r, index, IccsToMove(iccs), board);
    r.plies.Edit(index - 1).endOfLine = 1;
    SetLineEndFromFlags(r);
    ASSERT_TRUE(MainLineLegal(r));
    const std::string wxf = WriteMoveTokens(r, 1, 1);
    ASSERT_NE(wxf.find("5P+1"), std::string::npos) << wxf;
    ASSERT_NE(wxf.find("2P.8"), std::string::npos) << wxf;

    GameRecord back = Fresh();
    ASSERT_EQ(ReadHxcRecord(back, "", "\r\n" + HxcText(r), nullptr), RecordReadStatus::Ok);
    EXPECT_EQ(Tree(back), Tree(r));
    EXPECT_TRUE(MainLineLegal(back));
}

}  // namespace
