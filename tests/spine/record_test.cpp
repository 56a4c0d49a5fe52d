// The game record: the five ways a ply lands, chains and ordinals, swapping variations in and
// out, cutting, mirroring, start FENs, the new-game menu and whole-record snapshots.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "core/record.h"
#include "fakes.h"

using namespace desk;
using namespace spinetest;

namespace {

struct RecordTest : ::testing::Test {
    RecordingScreen screen;
    FakeClock clock;
    GameSession session{screen, nullptr, nullptr, &clock};
    GameRecord& r = session.record();
    void SetUp() override {
        session.playMode = desk::PlayMode::RecordEditing;
        session.NewGameFromFen("");
        session.PushSnapshot();
    }
    // Ordinals of the chain members of the ply at index, in chain order.
    std::vector<int> Ordinals(int index) {
        std::vector<int> out;
        for (int member : ChainMembers(r, index)) out.push_back(r.plies[member].ordinal);
        return out;
    }
    std::vector<std::string> ChainMoves(int index) {
        std::vector<std::string> out;
        for (int member : ChainMembers(r, index)) out.push_back(MoveToIccs(r.plies[member].move));
        return out;
    }
};

TEST_F(RecordTest, FreshLineExtendsAndFollows) {
    // 1. a fresh record lays out block 0
    ASSERT_TRUE(Play(session, {"h2e2"}));
    EXPECT_EQ(r.plies.upperBound(), 1000);
    EXPECT_EQ(r.lineEndIndex, 1);
    EXPECT_EQ(r.plies[1].endOfLine, 1);
    // 2. at the end of the line it grows
    ASSERT_TRUE(Play(session, {"h9g7", "h0g2"}));
    EXPECT_EQ(r.lineEndIndex, 3);
    EXPECT_EQ(r.plies[2].endOfLine, 0);
    EXPECT_EQ(r.plies[3].endOfLine, 1);
    EXPECT_EQ(r.cursor, 3);
    // 3. playing the next move of the line only moves the cursor
    ASSERT_TRUE(session.GoToPly(1));
    ASSERT_TRUE(Play(session, {"h9g7"}));
    EXPECT_EQ(r.cursor, 2);
    EXPECT_EQ(r.lineEndIndex, 3);
    EXPECT_EQ(Line(r), (Strings{"h2e2", "h9g7", "h0g2"}));
    EXPECT_EQ(r.plies[2].nextAlternative, 0);
    EXPECT_EQ(r.plies.upperBound(), 1000);  // no block was added
}

TEST_F(RecordTest, BranchingTwiceGivesOrdinalsAndAChainOfThree) {
    ASSERT_TRUE(Play(session, {"h2e2", "h9g7", "h0g2"}));
    ASSERT_TRUE(session.GoToPly(1));
    ASSERT_TRUE(Play(session, {"b9c7"}));  // 5. a new alternative
    EXPECT_EQ(Line(r), (Strings{"h2e2", "b9c7"}));
    EXPECT_EQ(BlockLine(r, 1), (Strings{"h9g7", "h0g2"}));  // the former continuation moved out whole
    EXPECT_EQ(r.plies[2].ordinal, 1);
    EXPECT_EQ(r.plies[1001].ordinal, 0);

    ASSERT_TRUE(session.GoToPly(1));
    ASSERT_TRUE(Play(session, {"h7e7"}));
    EXPECT_EQ(ChainMoves(2), (Strings{"h7e7", "h9g7", "b9c7"}));
    EXPECT_EQ(Ordinals(2), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(r.lineEndIndex, 2);

    VariationMenu menu = session.SetVariationMenu(2);
    ASSERT_EQ(menu.items.size(), 3u);
    EXPECT_EQ(menu.tag, 2);
    EXPECT_TRUE(menu.items[0].checked);
    EXPECT_FALSE(menu.items[1].checked);
    EXPECT_EQ(menu.items[0].number, 2);
    EXPECT_EQ(menu.items[0].caption, "炮８平５");
    EXPECT_EQ(menu.items[1].number, 0);
    session.SetPlyComment("中炮");  // the cursor is on ply 2
    r.notationFormat = 1;
    menu = session.SetVariationMenu(2);
    EXPECT_EQ(menu.items[0].caption, "*C8.5");
    EXPECT_EQ(menu.items[2].caption, "H2+3");
}

TEST_F(RecordTest, SwappingAnAlternativeInKeepsCommentsAndSubVariations) {
    ASSERT_TRUE(Play(session, {"h2e2", "h9g7", "h0g2", "i9h9"}));
    ASSERT_TRUE(session.GoToPly(3));
    session.SetPlyComment("跳马");
    ASSERT_TRUE(Play(session, {"b9c7"}));  // a sub-variation at ply 4: i9h9 goes to block 1
    ASSERT_EQ(r.plies[4].nextAlternative, 1);
    ASSERT_TRUE(session.GoToPly(1));
    ASSERT_TRUE(Play(session, {"h7e7"}));  // branch at ply 2: the whole tail goes to block 2
    EXPECT_EQ(Line(r), (Strings{"h2e2", "h7e7"}));
    EXPECT_EQ(BlockLine(r, 2), (Strings{"h9g7", "h0g2", "b9c7"}));
    EXPECT_EQ(r.plies[2002].comment, "跳马");
    EXPECT_EQ(r.plies[2003].nextAlternative, 1);

    // 4. playing the held alternative brings it back with its comment and sub-variation
    ASSERT_TRUE(session.GoToPly(1));
    ASSERT_TRUE(Play(session, {"h9g7"}));
    EXPECT_EQ(r.cursor, 2);
    EXPECT_EQ(Line(r), (Strings{"h2e2", "h9g7", "h0g2", "b9c7"}));
    EXPECT_EQ(r.plies[3].comment, "跳马");
    EXPECT_EQ(r.plies[4].nextAlternative, 1);
    EXPECT_EQ(BlockLine(r, 1), (Strings{"i9h9"}));
    EXPECT_EQ(ChainMoves(2), (Strings{"h9g7", "h7e7"}));
    EXPECT_EQ(Ordinals(2), (std::vector<int>{0, 1}));
    EXPECT_EQ(r.plies.upperBound(), 3000);  // no new block for a known move

    // the sub-variation can still be chosen from the variation menu
    session.SetVariationMenu(4);
    session.ChooseVariation(1);  // the ticked item (b9c7, ordinal 1) only moves to the ply
    EXPECT_EQ(r.cursor, 4);
    EXPECT_EQ(Line(r), (Strings{"h2e2", "h9g7", "h0g2", "b9c7"}));
    session.SetVariationMenu(4);
    session.ChooseVariation(0);
    EXPECT_EQ(Line(r), (Strings{"h2e2", "h9g7", "h0g2", "i9h9"}));
    EXPECT_EQ(r.cursor, 4);
    EXPECT_EQ(CchessBoard2Fen(r.board), "rnbakabr1/9/1c4nc1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C1N2/9/RNBAKAB1R w");
}

TEST_F(RecordTest, CutLineKeepsTheSecondAlternativeAndDropsTheTail) {
    ASSERT_TRUE(Play(session, {"h2e2", "h9g7", "h0g2"}));
    ASSERT_TRUE(session.GoToPly(1));
    ASSERT_TRUE(Play(session, {"b9c7"}));
    ASSERT_TRUE(session.GoToPly(1));
    ASSERT_TRUE(Play(session, {"h7e7"}));
    ASSERT_TRUE(session.GoToPly(1));
    ASSERT_TRUE(Play(session, {"h9g7"}));  // h9g7 (0) in the line; h7e7 (2), b9c7 (1) after it
    ASSERT_EQ(ChainMoves(2), (Strings{"h9g7", "h7e7", "b9c7"}));
    ASSERT_TRUE(session.GoToPly(2));

    screen.answers.push_back(Answer::Yes);
    session.DeleteCommand();  // removes ply 2 and its tail h0g2
    EXPECT_EQ(screen.boxes.back(), "必须清除以后所有的着法。\n是否继续？");
    EXPECT_EQ(r.cursor, 1);
    EXPECT_EQ(Line(r), (Strings{"h2e2", "b9c7"}));
    EXPECT_EQ(ChainMoves(2), (Strings{"b9c7", "h7e7"}));
    EXPECT_EQ(Ordinals(2), (std::vector<int>{0, 1}));
    // the removed tail sits in an unreachable block
    EXPECT_EQ(BlockLine(r, 2), (Strings{"h9g7", "h0g2"}));
}

TEST_F(RecordTest, DeleteAtTheEndAndAtTheStart) {
    ASSERT_TRUE(Play(session, {"h2e2", "h9g7", "h0g2"}));
    session.DeleteCommand();  // at the last ply: no question
    EXPECT_TRUE(screen.boxes.empty());
    EXPECT_EQ(Line(r), (Strings{"h2e2", "h9g7"}));
    EXPECT_EQ(r.cursor, 2);

    ASSERT_TRUE(session.GoToPly(0));
    screen.answers.push_back(Answer::No);
    session.DeleteCommand();
    EXPECT_EQ(r.lineEndIndex, 2);  // declined

    screen.answers.push_back(Answer::Yes);
    session.DeleteCommand();
    EXPECT_EQ(screen.LastTip(), "棋谱已经到最前面了");
    EXPECT_EQ(r.lineEndIndex, 0);
    EXPECT_EQ(r.cursor, 0);
    ASSERT_TRUE(Play(session, {"c3c4"}));  // the emptied line grows again
    EXPECT_EQ(Line(r), (Strings{"c3c4"}));
}

// Every line reachable from the current one replays legally from its FEN, and each ply's texts
// and FEN are those of its move in its position.
void ExpectConsistentLines(const GameRecord& r) {
    std::vector<int> firsts{1};
    std::vector<bool> seen(static_cast<size_t>(r.plies.upperBound() / 1000 + 1), false);
    seen[0] = true;
    for (size_t k = 0; k < firsts.size(); ++k) {
        const int first = firsts[k];
        const int last = first == 1 ? r.lineEndIndex : LineEnd(r, first);
        RulesBoard board{};
        CchessFen2Board(board, r.plies[first].fen);
        for (int i = first; i <= last; ++i) {
            const PlyRecord& ply = r.plies[i];
            SCOPED_TRACE("entry " + std::to_string(i) + " " + ply.iccs.str());
            EXPECT_EQ(PlyFen(board, 0).substr(0, ply.fen.view().find(" - - 0 ")),
                      ply.fen.view().substr(0, ply.fen.view().find(" - - 0 ")));
            PlyTexts texts = NewPlyTexts(ply.move, board);
            EXPECT_EQ(ply.wxf.view(), texts.wxf);
            EXPECT_EQ(ply.chinese.view(), texts.chinese);
            EXPECT_EQ(ply.iccs.view(), texts.iccs);
            uint32_t status = 0;
            EXPECT_NE(CchessTryMove(board, status, ply.move), 0);
            int next = ply.nextAlternative;
            if (next > 0 && !seen[static_cast<size_t>(next)]) {
                seen[static_cast<size_t>(next)] = true;
                firsts.push_back(FirstEntryOfBlock(next));
            }
        }
    }
}

TEST_F(RecordTest, MirroredAsymmetricStartKeepsEveryPlyLegal) {
    const char* fen = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKAB1R w - - 0 1";
    session.NewGameFromFen(fen);
    ASSERT_TRUE(Play(session, {"h2e2", "h9g7", "i0h0", "i9h9", "h0h6"}));
    ASSERT_TRUE(session.GoToPly(2));
    ASSERT_TRUE(Play(session, {"i0i1", "b9c7", "i1d1"}));  // a variation at ply 3 with a tail
    ASSERT_TRUE(session.GoToPly(4));
    ASSERT_TRUE(Play(session, {"c3c4"}));  // and one inside it
    ASSERT_TRUE(session.GoToPly(0));
    ExpectConsistentLines(r);
    session.PushSnapshot();
    const GameRecord before = r;

    session.MirrorCommand();
    EXPECT_EQ(r.plies[0].fen.view(), CchessFenMirror(fen));
    EXPECT_EQ(r.plies[1].iccs.view(), "B2-E2");
    EXPECT_EQ(r.plies[1].chinese.view(), "炮八平五");
    ExpectConsistentLines(r);
    EXPECT_EQ(CchessBoard2Fen(r.board), CchessFenMirror(CchessBoard2Fen(before.board)));
    // The mirror is a snapshot of its own, so undo brings the unmirrored record back.
    session.Undo();
    EXPECT_EQ(r.plies[1].iccs.view(), "H2-E2");
}

TEST(RecordFen, MoveNumberOfAStartFen) {
    struct Case {
        const char* fen;
        int round;
    } cases[] = {
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1200", 999},
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w", 1},
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b - - 0 17", 17},
        {"x - - 0 0", 1},
        {"x - - 0 99999999999999999999", 999},
        {"x - - 0 abc", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        EXPECT_EQ(RoundOfFen(c.fen), c.round);
    }
    RecordingScreen screen;
    GameSession session(screen);
    session.NewGameFromFen("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b - - 0 1200");
    EXPECT_EQ(session.record().startRound, 999);
    EXPECT_EQ(session.record().roundCounter, 999);
    EXPECT_EQ(session.record().startSide, desk::Side::Black);
    EXPECT_FALSE(session.record().standardStart);
    session.NewGameFromFen("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w");
    EXPECT_TRUE(session.record().standardStart);
    EXPECT_EQ(session.record().startRound, 1);
}

TEST(NewGameMenu, EveryItemReplaysItsMovesSilently) {
    ASSERT_EQ(NewGameItems().size(), 20u);
    for (const NewGameItem& item : NewGameItems()) {
        SCOPED_TRACE(std::string(item.caption));
        RecordingScreen screen;
        FakeEngine engine;
        GameSession session(screen, &engine);
        session.recordModified = true;
        session.NewGameMenu(item.item);
        const GameRecord& r = session.record();
        EXPECT_EQ(session.playMode, desk::PlayMode::RecordEditing);
        EXPECT_EQ(r.lineEndIndex, static_cast<int>(ParseMoveList(item.moves).size()));
        EXPECT_EQ(r.cursor, r.lineEndIndex);
        EXPECT_FALSE(session.recordModified);
        EXPECT_EQ(session.undoHistory().index(), 1);
        EXPECT_TRUE(screen.cues.empty());
        EXPECT_TRUE(screen.tips.empty());
        EXPECT_EQ(engine.newGames, 1);
        EXPECT_EQ(r.plies[0].fen.view(), item.fen);
        for (int i = 1; i <= r.lineEndIndex; ++i) EXPECT_FALSE(r.plies[i].fen.empty());
    }
    // the elephant openings open with the bishop
    RecordingScreen screen;
    GameSession session(screen);
    for (int item : {12, 13, 14}) {
        session.NewGameMenu(item);
        EXPECT_EQ(session.record().plies[1].chinese.view(), "相三进五");
    }
    // a busy engine refuses
    FakeEngine engine;
    engine.busy = true;
    GameSession busy(screen, &engine);
    busy.NewGameMenu(6);
    EXPECT_EQ(screen.LastTip(), "引擎正在思考下棋中，请先停止它");
    EXPECT_EQ(busy.record().lineEndIndex, 0);
}

TEST_F(RecordTest, SnapshotsAreWholeCopies) {
    ASSERT_TRUE(Play(session, {"h2e2", "h9g7"}));
    session.SetPlyComment("一");
    ASSERT_TRUE(Play(session, {"h0g2"}));
    session.PushSnapshot();
    ASSERT_TRUE(session.GoToPly(1));
    ASSERT_TRUE(Play(session, {"b9c7"}));
    session.PushSnapshot();
    session.SetPlyComment("二");
    EXPECT_EQ(r.plies[2].comment, "二");

    session.Undo();
    EXPECT_EQ(r.plies[2].comment, "");
    EXPECT_EQ(Line(r), (Strings{"h2e2", "b9c7"}));
    session.Undo();
    EXPECT_EQ(Line(r), (Strings{"h2e2", "h9g7", "h0g2"}));
    EXPECT_EQ(r.plies[2].comment, "一");
    EXPECT_EQ(r.plies.upperBound(), 1000);
    EXPECT_EQ(r.cursor, 3);
    EXPECT_EQ(CchessBoard2Fen(r.board), "rnbakab1r/9/1c4nc1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C1N2/9/RNBAKAB1R b");
    session.Redo();
    session.Redo();
    EXPECT_EQ(r.plies[2].comment, "二");
    EXPECT_EQ(r.plies[2].move, M("b9c7"));
    session.Redo();
    EXPECT_EQ(screen.LastTip(), "没有可以重做的内容了");
}

// Every field of two records, the rules board byte for byte and every ply entry.
void ExpectSameRecord(const GameRecord& a, const GameRecord& b) {
    EXPECT_EQ(a.Event, b.Event);
    EXPECT_EQ(a.Round, b.Round);
    EXPECT_EQ(a.Date, b.Date);
    EXPECT_EQ(a.Site, b.Site);
    EXPECT_EQ(a.RedTeam, b.RedTeam);
    EXPECT_EQ(a.BlackTeam, b.BlackTeam);
    EXPECT_EQ(a.Red, b.Red);
    EXPECT_EQ(a.Black, b.Black);
    EXPECT_EQ(a.redLevel, b.redLevel);
    EXPECT_EQ(a.blackLevel, b.blackLevel);
    EXPECT_EQ(a.Result, b.Result);
    EXPECT_EQ(a.ECCO, b.ECCO);
    EXPECT_EQ(a.Opening, b.Opening);
    EXPECT_EQ(a.Variation, b.Variation);
    EXPECT_EQ(a.Explainer, b.Explainer);
    EXPECT_EQ(a.Producer, b.Producer);
    EXPECT_EQ(a.standardStart, b.standardStart);
    EXPECT_EQ(a.startRound, b.startRound);
    EXPECT_EQ(a.startSide, b.startSide);
    EXPECT_EQ(a.roundCounter, b.roundCounter);
    EXPECT_EQ(a.notationFormat, b.notationFormat);
    EXPECT_EQ(0, std::memcmp(&a.board, &b.board, sizeof a.board)) << "rules board";
    EXPECT_EQ(a.matedKing, b.matedKing);
    EXPECT_EQ(a.checkedKing, b.checkedKing);
    EXPECT_EQ(a.selectedSquare, b.selectedSquare);
    EXPECT_EQ(a.lastFrom, b.lastFrom);
    EXPECT_EQ(a.lastTo, b.lastTo);
    EXPECT_EQ(a.cursor, b.cursor);
    EXPECT_EQ(a.lineEndIndex, b.lineEndIndex);
    EXPECT_EQ(a.filePath, b.filePath);
    EXPECT_EQ(a.thinkingTime, b.thinkingTime);
    EXPECT_EQ(a.turnStartTick, b.turnStartTick);
    EXPECT_EQ(a.clockRunning, b.clockRunning);
    EXPECT_EQ(a.autoEcco, b.autoEcco);
    EXPECT_EQ(a.readNotes.gamesInFile, b.readNotes.gamesInFile);
    EXPECT_EQ(a.readNotes.droppedPlies, b.readNotes.droppedPlies);
    EXPECT_EQ(a.readNotes.firstDroppedPly, b.readNotes.firstDroppedPly);
    ASSERT_EQ(a.plies.size(), b.plies.size());
    for (int i = 0; i < a.plies.size(); ++i) {
        const PlyRecord& p = a.plies[i];
        const PlyRecord& q = b.plies[i];
        const bool same = p.move == q.move && p.chinese == q.chinese && p.wxf == q.wxf && p.iccs == q.iccs &&
                          p.comment == q.comment && p.nextAlternative == q.nextAlternative &&
                          p.sideToMove == q.sideToMove && p.ordinal == q.ordinal && p.capture == q.capture &&
                          p.endOfLine == q.endOfLine && p.fen == q.fen;
        ASSERT_TRUE(same) << "ply entry " << i;
    }
}

// A long walk of moves, variations, jumps, comments, cuts and mirroring, with undo and redo in
// between; after every undo and redo the record must equal the copy taken when that snapshot
// was pushed.
TEST_F(RecordTest, UndoAndRedoRestoreExactlyWhatWasPushed) {
    std::deque<GameRecord> copies{r};  // the whole copies, numbered like the snapshots
    int current = 1;
    uint32_t state = 2024;
    auto next = [&state](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    int undos = 0, redos = 0;
    for (int step = 0; step < 700; ++step) {
        SCOPED_TRACE(step);
        const int before = session.undoHistory().index();
        const uint32_t action = next(19);
        if (action < 11) {
            // Mostly moves at the end of the line; now and then one earlier, which branches.
            if (action == 0 && r.lineEndIndex > 0) {
                ASSERT_TRUE(session.GoToPly(static_cast<int>(next(static_cast<uint32_t>(r.lineEndIndex)))));
            }
            Move moves[kMaxLegalMoves];
            const int n = CchessGenMoves(r.board, moves);
            if (n > 0) session.PlayBoardMove(moves[next(static_cast<uint32_t>(n))]);  // pushes a snapshot
        } else if (action < 13) {
            session.GoToPly(static_cast<int>(next(static_cast<uint32_t>(r.lineEndIndex + 1))));
        } else if (action == 13) {
            session.SetPlyComment("注" + std::to_string(step));
        } else if (action == 14 && next(4) == 0) {
            screen.answers.push_back(Answer::Yes);
            session.DeleteCommand();
        } else if (action == 15 && next(8) == 0) {
            session.MirrorCommand();
        } else {
            // A burst of undos, then some redos, each compared with its copy.
            const uint32_t back = 1 + next(6), forward = next(back + 1);
            for (uint32_t k = 0; k < back + forward; ++k) {
                if (k < back) {
                    session.Undo();
                    if (current == 1) continue;
                    --current;
                    ++undos;
                } else {
                    session.Redo();
                    if (current == static_cast<int>(copies.size())) continue;
                    ++current;
                    ++redos;
                }
                ExpectSameRecord(r, copies[static_cast<size_t>(current - 1)]);
                ASSERT_EQ(current, session.undoHistory().index());
                if (HasFatalFailure()) return;
            }
            continue;
        }
        // Whatever pushed snapshots is mirrored by whole copies.
        for (int k = before; k < session.undoHistory().index(); ++k) {
            copies.resize(static_cast<size_t>(current));
            copies.push_back(r);
            ++current;
        }
        ASSERT_EQ(current, session.undoHistory().index());
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(undos, 100);
    EXPECT_GT(redos, 50);
    EXPECT_GT(r.plies.upperBound(), 5000) << "the walk made variations";
}

// A history whose snapshots each change much of the rules board (jumps between the two ends of a
// long line, so that the held moves change), cut twice on the way: undone to the first snapshot
// and redone to the last, every step equals the copy taken when it was pushed.
TEST_F(RecordTest, AHistoryOfLargeBoardChangesCutTwiceRestoresEverySnapshot) {
    std::deque<GameRecord> copies{r};  // snapshot k + 1 is copies[k]
    session.NewGameFromFen("3k5/9/9/9/9/9/9/2N1R1N2/1C2A2C1/R3K4 w - - 0 1");
    const Move cycle[] = {M("a0a1"), M("d9d8"), M("a1a0"), M("d8d9")};
    for (int i = 0; i < 600; ++i) ASSERT_TRUE(session.ApplyMove(cycle[i % 4], false, false)) << i;
    session.PushSnapshot();
    copies.push_back(r);
    auto jumpAndPlay = [&](int round) {
        int ply = round % 2 ? 0 : r.lineEndIndex - 1 - round % 7;
        if (round % 10 == 0) ply -= ply % 2;  // red to move, who has a choice
        ASSERT_TRUE(session.GoToPly(ply));
        Move move = r.plies[ply + 1].move;
        if (round % 10 == 0) {  // another move near the end: a new alternative, or one held already
            Move moves[kMaxLegalMoves];
            const int n = CchessGenMoves(r.board, moves);
            ASSERT_GT(n, 1);
            move = moves[0] != move ? moves[0] : moves[1];
        }
        ASSERT_TRUE(session.ApplyMove(move, false, false));
        session.PushSnapshot();
        copies.resize(static_cast<size_t>(session.undoHistory().index() - 1));
        copies.push_back(r);
    };
    for (int round = 0; round < 120; ++round) {
        jumpAndPlay(round);
        if (HasFatalFailure()) return;
        if (round == 60 || round == 100) {
            // Back far enough to drop snapshots of more than one block of board changes.
            for (int k = 0; k < (round == 60 ? 50 : 7); ++k) session.Undo();
            ExpectSameRecord(r, copies[static_cast<size_t>(session.undoHistory().index() - 1)]);
        }
    }
    ASSERT_EQ(copies.size(), static_cast<size_t>(session.undoHistory().size()));
    while (session.undoHistory().CanUndo()) {
        session.Undo();
        ExpectSameRecord(r, copies[static_cast<size_t>(session.undoHistory().index() - 1)]);
        if (HasFatalFailure()) return;
    }
    while (session.undoHistory().CanRedo()) {
        session.Redo();
        ExpectSameRecord(r, copies[static_cast<size_t>(session.undoHistory().index() - 1)]);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(session.undoHistory().index(), session.undoHistory().size());
}

}  // namespace
