// The move test of CchessTryMove against the generator, MoveWalker against a board record walked
// the same way, and the move texts remembered between calls against fresh conversions.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/gbk.h"
#include "core/rules.h"
#include "rules_test_util.h"

using namespace desk;
using rulestest::Board;
using rulestest::kStart;

namespace {

// Positions of play and positions set up by hand: pieces on odd points, facing kings, a side
// without its king, pawns on the last rank, cannons with one and with two screens.
const char* const kPositions[] = {
    kStart,
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b",
    "2bakab2/9/1cn3n2/p3p1p1p/2p2r3/6P2/P1P1P1P1P/2N1C1N2/4A4/1RBAK1B2 w",
    "3k5/4P4/9/9/9/9/9/9/9/4K4 b",
    "4k4/9/9/9/9/9/9/9/9/4K4 w",
    "3ak4/4a4/4b4/p3C3p/2b6/9/P1r1c3P/4B4/3KA4/2BA5 w",
    "4k4/4a4/4R4/9/2C1c1C2/9/9/4r4/4A4/4K4 w",
    "r3k3r/9/9/9/4c4/9/4C4/9/9/R3K3R b",
    "9/9/9/9/9/9/9/9/9/RNBAKABNR w",
    "PPPPkPPPP/9/9/9/9/9/9/9/9/4K4 w",
    "4k4/9/9/9/A1B1N1R1C/a1b1n1r1c/9/9/9/4K4 w",
    "4k4/9/9/9/A1B1N1R1C/a1b1n1r1c/9/9/9/4K4 b",
};

// Positions reached by random legal moves from the start, with a fixed seed.
std::vector<RulesBoard> PlayedBoards(int count, uint32_t seed) {
    std::vector<RulesBoard> boards;
    std::mt19937 rng(seed);
    for (int g = 0; g < count; ++g) {
        RulesBoard b = Board(kStart);
        const int plies = 5 + static_cast<int>(rng() % 120);
        for (int i = 0; i < plies; ++i) {
            Move moves[kMaxLegalMoves];
            const int n = CchessGenMoves(b, moves);
            if (n == 0) break;
            uint32_t status;
            CchessTryMove(b, status, moves[rng() % static_cast<uint32_t>(n)]);
        }
        boards.push_back(b);
    }
    return boards;
}

std::vector<RulesBoard> TestBoards() {
    std::vector<RulesBoard> boards = PlayedBoards(60, 17);
    for (const char* fen : kPositions) boards.push_back(Board(fen));
    return boards;
}

std::vector<Move> Legal(const RulesBoard& b) {
    Move moves[kMaxLegalMoves];
    return std::vector<Move>(moves, moves + CchessGenMoves(b, moves));
}

}  // namespace

TEST(RulesMoves, TryAndReplayAcceptExactlyTheGeneratedMoves) {
    for (const RulesBoard& board : TestBoards()) {
        const std::vector<Move> legal = Legal(board);
        // From every point that holds a piece (either colour) to every point of the array.
        for (int s = 0; s < 256; ++s) {
            if (board.squares[s] == 0) continue;
            for (int d = 0; d < 256; ++d) {
                const Move move = MakeMove(s, d);
                const bool listed = std::find(legal.begin(), legal.end(), move) != legal.end();
                RulesBoard tried = board, replayed = board, lined = board;
                uint32_t status = 0;
                ASSERT_EQ(CchessTryMove(tried, status, move) != 0, listed)
                    << CchessBoard2Fen(board) << " " << MoveToIccs(move);
                ASSERT_EQ(CchessReplayMove(replayed, move) != 0, listed)
                    << CchessBoard2Fen(board) << " " << MoveToIccs(move);
                ASSERT_EQ(CchessReplayLine(lined, &move, 1), listed ? 1 : 0);
            }
        }
    }
}

// Every call of the walker against the same call on a board record that makes and takes back
// the same moves, along random walks through the tree of each position.
TEST(MoveWalker, AgreesWithABoardRecordWalkedAlike) {
    std::mt19937 rng(5);
    for (const RulesBoard& start : TestBoards()) {
        RulesBoard board = start;
        board.moveCount = 0;  // what the walker starts from: placement and side only
        MoveWalker walker(start);
        for (int step = 0; step < 150; ++step) {
            std::string fen;
            walker.AppendFen(fen);
            ASSERT_EQ(fen, CchessBoard2Fen(board));
            ASSERT_EQ(walker.SideToMove(), SideToMove(board));
            for (Square s = 0; s < 256; ++s) ASSERT_EQ(walker.At(s), board.squares[s]);
            // Held moves cleared, same piece numbers: the same moves in the same order.
            RulesBoard copy;
            walker.ToBoard(copy);
            EXPECT_EQ(copy.moveCount, 0);
            ASSERT_EQ(Legal(copy), Legal(board));

            const std::vector<Move> legal = Legal(board);
            for (Move m : legal) {
                const WxfText code = walker.MoveToFile(m);
                ASSERT_EQ(code, CchessMove2File(m, board)) << fen << " " << MoveToIccs(m);
                ASSERT_EQ(walker.FileToMove(code), CchessFile2Move(code, board)) << fen << " " << MoveToIccs(m);
            }
            // Moves of the side not to move, off the board or of no piece: the same texts.
            for (int k = 0; k < 20; ++k) {
                const Move m = static_cast<Move>(rng() % 0x10000);
                ASSERT_EQ(walker.MoveToFile(m), CchessMove2File(m, board)) << fen << " " << m;
            }

            const int depth = walker.Depth();
            if (!legal.empty() && rng() % 4 == 0) {
                // A move read from its text, made as FileToMove found it.
                const Move found = walker.FileToMove(walker.MoveToFile(legal[rng() % legal.size()]));
                ASSERT_NE(found, 0) << fen;
                ASSERT_NE(CchessReplayMove(board, found), 0) << fen << " " << MoveToIccs(found);
                walker.MakeFound(found);
                ASSERT_EQ(walker.Depth(), depth + 1);
            } else if (!legal.empty() && (depth == 0 || rng() % 3 != 0)) {
                // A random move, legal or not (as a damaged record offers them).
                const Move m = rng() % 4 == 0 ? static_cast<Move>(rng() % 0x10000) : legal[rng() % legal.size()];
                RulesBoard after = board;
                const bool made = CchessReplayMove(after, m) != 0;
                ASSERT_EQ(walker.Make(m), made) << fen << " " << MoveToIccs(m);
                if (made) board = after;
                ASSERT_EQ(walker.Depth(), depth + (made ? 1 : 0));
            } else if (depth > 0) {
                walker.Undo();
                CchessUndoMove(board);
                ASSERT_EQ(walker.Depth(), depth - 1);
            }
        }
        while (walker.Depth() > 0) walker.Undo();
        walker.Undo();  // nothing left to take back: no change
        std::string fen;
        walker.AppendFen(fen);
        EXPECT_EQ(fen, CchessBoard2Fen(start));
    }
}

// The conversions of move texts remember their results per thread. A thread that starts empty
// and one that has converted thousands of other texts in another order give the same results.
TEST(RulesTexts, RememberedConversionsGiveWhatFreshOnesGive) {
    std::mt19937 rng(11);
    const std::string alphabet = "KAEBHNRCPkaehnrcp123456789+-.=前后中车馬炮兵卒进退平一二三九１５ ";
    std::vector<std::string> texts;
    std::vector<uint64_t> numbers;
    for (int i = 0; i < 3000; ++i) {
        std::string t;
        const size_t n = rng() % 6;
        for (size_t k = 0; k < n; ++k) {
            // Whole characters of the alphabet: the Chinese ones are three bytes in UTF-8.
            size_t at = rng() % alphabet.size();
            while (at > 0 && (static_cast<unsigned char>(alphabet[at]) & 0xC0) == 0x80) --at;
            size_t len = 1;
            while (at + len < alphabet.size() && (static_cast<unsigned char>(alphabet[at + len]) & 0xC0) == 0x80) ++len;
            t += alphabet.substr(at, len);
        }
        texts.push_back(t);
        numbers.push_back((static_cast<uint64_t>(rng()) << 32) | rng());
    }
    const RulesBoard board = Board("2bakab2/9/1cn3n2/p3p1p1p/2p2r3/6P2/P1P1P1P1P/2N1C1N2/4A4/1RBAK1B2 w");
    // All the results for one text and one number, in a fixed order.
    const auto results = [&](size_t i) {
        const std::string& t = texts[i];
        const uint64_t n = numbers[i];
        const auto w = static_cast<WxfText>(n);
        const WxfText packedWxf = PackWxf(t);
        const ChineseMoveText packedChinese = PackChinese(t);
        return std::to_string(packedWxf) + "|" + UnpackWxf(w) + "|" + UnpackWxf(packedWxf) + "|" +
               std::to_string(packedChinese) + "|" + UnpackChinese(n) + "|" + UnpackChinese(packedChinese) + "|" +
               std::to_string(CchessFile2Chin(w, Side::Red)) + "|" + std::to_string(CchessFile2Chin(w, Side::Black)) +
               "|" + std::to_string(CchessFile2Chin(packedWxf, Side::Black)) + "|" +
               std::to_string(CchessChin2File(n)) + "|" + std::to_string(CchessChin2File(packedChinese)) + "|" +
               std::to_string(ChineseTextToMove(t, board)) + "|" + std::to_string(WxfTextToMove(t, board));
    };
    // The packed forms against the converter itself.
    const auto bytesOf = [](uint64_t packed, int count) {
        std::string bytes;
        for (int i = 0; i < count && ((packed >> (8 * i)) & 0xFF) != 0; ++i)
            bytes += static_cast<char>((packed >> (8 * i)) & 0xFF);
        return bytes;
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string gbk = Utf8ToGbk(texts[i]);
        ASSERT_EQ(bytesOf(PackChinese(texts[i]), 8), gbk.substr(0, 8)) << texts[i];
        ASSERT_EQ(UnpackChinese(PackChinese(texts[i])), GbkToUtf8(bytesOf(PackChinese(texts[i]), 8))) << texts[i];
        ASSERT_EQ(UnpackChinese(numbers[i]), GbkToUtf8(bytesOf(numbers[i], 8)));
        ASSERT_EQ(UnpackWxf(static_cast<WxfText>(numbers[i])), GbkToUtf8(bytesOf(numbers[i], 4)));
    }
    std::vector<std::string> fresh(texts.size());
    std::thread([&] {
        for (size_t i = 0; i < texts.size(); ++i) fresh[i] = results(i);
    }).join();
    for (int round = 0; round < 2; ++round) {
        for (size_t k = 0; k < texts.size(); ++k) {
            const size_t i = texts.size() - 1 - k;
            ASSERT_EQ(results(i), fresh[i]) << "text \"" << texts[i] << "\", number " << numbers[i];
        }
    }
}
