// Move texts and mirroring round trips over many positions, and damaged input of every kind.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/gbk.h"
#include "core/rules.h"
#include "rules_test_util.h"

using namespace desk;
using rulestest::Board;
using rulestest::kStart;

namespace {

// Positions where the tandem and pawn conventions come into play, plus positions of random games.
std::vector<std::string> Positions() {
    std::vector<std::string> fens = {
        "4k4/9/9/2P1P4/2P1P4/9/9/9/9/4K4 w",    // red pawns doubled on two files
        "4k4/9/9/9/9/2p1p4/2p1p4/9/9/3K5 b",    // black pawns doubled on two files
        "3k5/9/4P4/4P4/4P4/9/9/9/9/3K5 w",      // three on a file
        "3k5/9/9/9/2P6/2P6/2P6/9/9/3K5 b",      // ... (black to move, red pawns idle)
        "3k5/4P4/4P4/4P4/4P4/4P4/9/9/9/3K5 w",  // five on a file
        "5k3/9/9/9/9/4p4/4p4/4p4/4p4/3K5 b",    // four on a file, black
        "2P1k4/2P6/2P6/9/9/9/9/9/9/2PK5 w",     // three on the c file, one more apart
        "4k4/9/9/9/9/2p1p1p2/2p1p4/9/9/4K4 b",  // two files doubled, one single
        "3ak4/4a4/9/9/9/R8/9/R8/9/4K4 w",       // tandem rooks
        "3ak4/4a4/2n6/9/2n6/9/9/9/9/4K4 b",     // tandem knights, black
        "4k4/9/1c7/1c7/9/9/1C7/1C7/9/4K4 w",    // tandem cannons of both sides
        "3ak4/9/3a5/9/9/9/9/3A5/9/3AK4 w",      // advisors on one file
        "2bk5/9/2b6/9/9/2B6/9/9/9/2B1K4 w",     // elephants on one file
        "2bk5/9/2b6/9/9/2B6/9/9/9/2B1K4 b",    kStart,
    };
    std::mt19937 rng(2024);
    for (int game = 0; game < 60; ++game) {
        RulesBoard b = Board(kStart);
        for (int ply = 0; ply < 160; ++ply) {
            Move moves[kMaxLegalMoves];
            const int n = CchessGenMoves(b, moves);
            if (n == 0) break;
            // Prefer quiet moves so the games last and pawns pile up.
            Move m = moves[rng() % n];
            for (int tries = 0; tries < 3 && b.squares[MoveTarget(m)] != 0; ++tries) m = moves[rng() % n];
            uint32_t status;
            CchessTryMove(b, status, m);
            if (ply % 3 == 0) fens.push_back(CchessBoard2Fen(b));
        }
    }
    return fens;
}

}  // namespace

TEST(RulesRoundTrip, EveryLegalMoveSurvivesItsTexts) {
    int checked = 0;
    for (const std::string& fen : Positions()) {
        const RulesBoard b = Board(fen);
        RulesBoard mirrored = b;
        CchessBoardMirror(mirrored);
        Move moves[kMaxLegalMoves];
        const int n = CchessGenMoves(b, moves);
        for (int i = 0; i < n; ++i) {
            const Move m = moves[i];
            const PlyTexts t = NewPlyTexts(m, b);
            SCOPED_TRACE(fen + " " + MoveToIccs(m) + " " + t.wxf + " " + t.chinese);
            ASSERT_EQ(t.wxf.size(), 4u);
            ASSERT_EQ(Utf8ToGbk(t.chinese).size(), 8u);
            EXPECT_EQ(IccsDashToMove(t.iccs), m);
            EXPECT_EQ(WxfTextToMove(t.wxf, b), m);
            EXPECT_EQ(ChineseTextToMove(t.chinese, b), m);
            EXPECT_EQ(CchessChin2File(PackChinese(t.chinese)), PackWxf(t.wxf));
            // The mirrored move on the mirrored board has the mirrored text.
            const WxfText w = CchessMove2File(m, b);
            EXPECT_EQ(CchessMove2File(MirrorMove(m), mirrored), CchessFileMirror(w));
            EXPECT_EQ(CchessFileMirror(CchessFileMirror(w)), w);
            ++checked;
        }
    }
    EXPECT_GT(checked, 50000);
}

TEST(RulesRoundTrip, TextsOfTheSpecialConventions) {
    struct Case {
        const char* fen;
        const char* iccs;
        const char* wxf;
        const char* chinese;
    } cases[] = {
        {"3ak4/4a4/9/9/9/R8/9/R8/9/4K4 w", "a4a3", "+R-1", "前车退一"},
        {"3ak4/4a4/9/9/9/R8/9/R8/9/4K4 w", "a2b2", "-R.8", "后车平八"},
        {"3ak4/4a4/2n6/9/2n6/9/9/9/9/4K4 b", "c5b3", "+H+2", "前马进２"},  // black's front is nearer red
        {"3ak4/4a4/2n6/9/2n6/9/9/9/9/4K4 b", "c7e8", "-H-5", "后马退５"},
        {"3k5/9/4P4/4P4/4P4/9/9/9/9/3K5 w", "e6d6", "=P.6", "中兵平六"},
        {"3k5/9/4P4/4P4/4P4/9/9/9/9/3K5 w", "e7e8", "+P+1", "前兵进一"},
        {"3k5/4P4/4P4/4P4/4P4/4P4/9/9/9/3K5 w", "e6f6", "3P.4", "三兵平四"},
        {"4k4/9/9/2P1P4/2P1P4/9/9/9/9/4K4 w", "c5b5", "-7.8", "后七平八"},
        {"4k4/9/9/2P1P4/2P1P4/9/9/9/9/4K4 w", "e6e7", "+5+1", "前五进一"},
        {"3ak4/9/3a5/9/9/9/9/3A5/9/3AK4 w", "d0e1", "A6+5", "仕六进五"},
        {"3ak4/9/3a5/9/9/9/9/3A5/9/3AK4 w", "d2e1", "A6-5", "仕六退五"},
        {"2bk5/9/9/9/2b6/2B6/9/9/9/2B1K4 b", "c5e7", "E3-5", "象３退５"},
        {"2bk5/9/9/9/2b6/2B6/9/9/9/2B1K4 w", "c4e2", "E7-5", "相七退五"},
        {"2bk5/9/2b6/9/9/9/9/9/9/4K4 b", "c7e5", "+E+5", "前象进５"},  // an elephant off its points
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.iccs);
        const RulesBoard b = Board(c.fen);
        const PlyTexts t = NewPlyTexts(IccsToMove(c.iccs), b);
        EXPECT_EQ(t.wxf, c.wxf);
        EXPECT_EQ(t.chinese, c.chinese);
    }
    // Readers take the other spellings real files use.
    const RulesBoard b = Board("3ak4/4a4/9/9/9/R8/9/R8/9/4K4 w");
    const Move front = IccsToMove("a4a3");
    EXPECT_EQ(WxfTextToMove("R+-1", b), front);
    EXPECT_EQ(WxfTextToMove("r+-1", b), front);
    EXPECT_EQ(WxfTextToMove("＋Ｒ－１", b), front);
    EXPECT_EQ(ChineseTextToMove("前俥退1", b), front);
    EXPECT_EQ(ChineseTextToMove("前車退１", b), front);
    EXPECT_EQ(WxfTextToMove(" +R-1 ", b), front);
    EXPECT_EQ(WxfTextToMove("=R-1", b), 0);  // two rooks have no middle one
    const RulesBoard p = Board("3k5/9/4P4/4P4/4P4/9/9/9/9/3K5 w");
    EXPECT_EQ(ChineseTextToMove("中兵平6", p), IccsToMove("e6d6"));
    EXPECT_EQ(ChineseTextToMove("後兵平6", p), IccsToMove("e5d5"));
    EXPECT_EQ(ChineseTextToMove("後兵進一", p), 0);  // the rear pawn is blocked by the middle one
    // A text whose only move would leave the king attacked names no move.
    const RulesBoard pinned = Board("4k4/9/9/9/9/9/9/4r4/4R4/4K4 w");
    EXPECT_EQ(WxfTextToMove("R5.6", pinned), 0);
    EXPECT_EQ(ChineseTextToMove("车五平六", pinned), 0);
    EXPECT_EQ(ChineseTextToMove("车五进一", pinned), IccsToMove("e1e2"));
}

TEST(RulesMirror, MirrorTwiceIsIdentity) {
    for (const std::string& fen : Positions()) {
        RulesBoard b = Board(fen);
        const RulesBoard before = b;
        CchessBoardMirror(b);
        EXPECT_EQ(CchessBoard2Fen(b), CchessFenMirror(CchessBoard2Fen(before)));
        CchessBoardMirror(b);
        EXPECT_EQ(0, std::memcmp(&b, &before, sizeof b)) << fen;
        EXPECT_EQ(CchessFenMirror(CchessFenMirror(fen + " - - 0 1")), fen + " - - 0 1");
        RulesBoard x = before;
        CchessExchangeSide(x);
        EXPECT_EQ(x.side, before.side ^ 1);
        CchessExchangeSide(x);
        EXPECT_EQ(CchessBoard2Fen(x), CchessBoard2Fen(before));
    }
    // Colours swapped is the same game: the same number of continuations.
    RulesBoard s = Board("2bakab2/9/1cn3n2/p3p1p1p/2p2r3/6P2/P1P1P3P/2N1C1N2/4A4/1RBAK1B2 w");
    const uint64_t perft = CchessPerft(s, 3);
    CchessExchangeSide(s);
    EXPECT_EQ(CchessPerft(s, 3), perft);
    CchessBoardMirror(s);
    EXPECT_EQ(CchessPerft(s, 3), perft);
}

TEST(RulesDamagedInput, GarbageNeverCrashesOrHangs) {
    std::mt19937 rng(99);
    auto randomText = [&](size_t maxLength, const std::string& alphabet) {
        std::string t;
        const size_t n = rng() % (maxLength + 1);
        for (size_t i = 0; i < n; ++i)
            t += alphabet.empty() ? static_cast<char>(rng() & 0xFF) : alphabet[rng() % alphabet.size()];
        return t;
    };
    const std::string fenChars = "rnbakcpRNBAKCPheEH0123456789/ wb-";
    RulesBoard b;
    for (int i = 0; i < 3000; ++i) {
        std::string fen;
        switch (i % 4) {
        case 0: fen = randomText(120, ""); break;
        case 1: fen = randomText(200, fenChars); break;
        case 2: fen = std::string(kStart).substr(0, rng() % 80); break;
        default: fen = std::string(10000, "r9/"[rng() % 3]) + randomText(50, fenChars); break;
        }
        CchessFen2Board(b, fen);
        EXPECT_EQ(b.moveCount, 0);
        const std::string out = CchessBoard2Fen(b);
        // What was made of it reads back the same.
        RulesBoard again;
        CchessFen2Board(again, out);
        EXPECT_EQ(CchessBoard2Fen(again), out);
        (void)CchessFenMirror(fen);
        Move moves[kMaxLegalMoves];
        const int n = CchessGenMoves(b, moves);
        ASSERT_LE(n, kMaxLegalMoves);
        for (int k = 0; k < 6 && n > 0; ++k) {
            uint32_t status;
            const Move m = moves[rng() % n];
            (void)NewPlyTexts(m, b);
            CchessTryMove(b, status, m);
        }
        (void)CchessPerft(b, 2);
    }
    // Random texts and packed values through every reader and writer.
    const RulesBoard start = Board(kStart);
    const std::string textChars = "KAEBHNRCPkaehnrcp123456789+-.=前后中车馬炮兵卒进退平一二三九１５";
    for (int i = 0; i < 20000; ++i) {
        const std::string text = i % 2 ? randomText(12, "") : randomText(6, textChars);
        (void)WxfTextToMove(text, start);
        (void)ChineseTextToMove(text, start);
        (void)IccsToMove(text);
        (void)IccsDashToMove(text);
        const auto w = static_cast<uint32_t>(rng());
        const uint64_t c = (static_cast<uint64_t>(rng()) << 32) | rng();
        (void)CchessFile2Move(w, start);
        (void)CchessFile2Chin(w, rng() % 2 ? Side::Red : Side::Black);
        (void)CchessChin2File(c);
        (void)CchessFileMirror(w);
        (void)UnpackWxf(w);
        (void)UnpackChinese(c);
        (void)CchessMove2File(static_cast<Move>(rng()), start);
        (void)MoveToIccs(static_cast<Move>(rng()));
        (void)MirrorMove(static_cast<Move>(rng()));
    }
    // A board record full of random bytes, as if never initialised.
    for (int i = 0; i < 300; ++i) {
        RulesBoard g;
        auto* bytes = reinterpret_cast<uint8_t*>(&g);
        for (size_t k = 0; k < sizeof g; ++k) bytes[k] = static_cast<uint8_t>(rng());
        if (i % 2) g.moveCount = static_cast<int32_t>(rng() % 3000);
        Move moves[kMaxLegalMoves];
        const int n = CchessGenMoves(g, moves);
        uint32_t status;
        if (n > 0) CchessTryMove(g, status, moves[rng() % n]);
        CchessTryMove(g, status, static_cast<Move>(rng()));
        (void)CchessMove2File(static_cast<Move>(rng() & 0xFFFF), g);
        for (int k = 0; k < 5; ++k) CchessUndoMove(g);
        CchessSetIrrev(g);
        (void)CchessBoard2Fen(g);
        CchessBoardMirror(g);
        CchessExchangeSide(g);
        CchessClearBoard(g);
        EXPECT_EQ(CchessGenMoves(g, moves), 0);
    }
}
