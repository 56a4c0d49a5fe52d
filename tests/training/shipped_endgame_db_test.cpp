// The endgame database the build makes from the collection's source text: every row deciphers,
// is a legal position with red to move, and its solution replays through our rules to black
// being mated; the collection has its minimum counts and no position twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "core/notation_io.h"
#include "core/record.h"
#include "core/rules.h"
#include "testdata.h"
#include "training/endgame_db.h"

using namespace desk;
namespace fs = std::filesystem;

namespace {

// The minimum counts the shipped collection must reach; raise them here as it grows.
struct Minimums {
    int problems = 1000;
    int longestOddLength = 31;  // every odd length 1..this has problems
    int perOddLength = 1;
    // Each entry of kCategories must match at least this many rows by source search.
    int perCategory = 15;
    // Each entry of kOpponents must own at least this many problems.
    int perSection = 15;
};
constexpr Minimums kMinimums;

// Category words, each searched for in the row sources; no word may appear inside another.
const char* const kCategories[] = {"单车类", "单马类", "单炮类", "兵卒类", "车马类", "车炮类",
                                   "马炮类", "双车类", "车兵类", "马兵类", "炮兵类", "综合类"};
// Opponents in roster order; the mean solution length of their problems must not fall from one
// opponent to the next.
const char* const kOpponents[] = {
    "健身房教练(难度低)", "紅茶店老板(难度低)", "醫生(难度低)",       "花店老板(难度低)",   "麵店老闆(难度低)",
    "檳榔攤老板(难度低)", "美術社老板(难度中)", "咖啡館老板(难度中)", "漫畫店長(难度中)",   "小吃店員(难度中)",
    "消防隊長(难度中)",   "賭場打手(难度高)",   "國術館長(难度高)",   "雜貨店老板(难度高)", "水果攤老板(难度高)",
    "棋攤老板(难度高)",   "和尚(难度高)",       "棋攤大老板(难度高)"};

fs::path ShippedDatabase() { return testsupport::ProgramDir() / std::string(EndgameDatabaseFileName); }

// Skips the test rather than failing when the build left no database next to the program.
#define SKIP_WITHOUT_DATABASE() \
    if (!fs::exists(ShippedDatabase())) GTEST_SKIP() << "the build made no " << ShippedDatabase()

// Rows of FEN letters, rank 9 first.
std::vector<std::string> Rows(const std::string& fen) {
    // Only the placement part, up to the first space, is read, and a digit becomes that many dots,
    // so a full rank is nine characters; for example 3k5 gives ...k..... (three dots, k, five
    // dots).
    std::vector<std::string> rows(1);
    for (char c : fen.substr(0, fen.find(' '))) {
        if (c == '/') rows.emplace_back();
        else if (c >= '1' && c <= '9') rows.back().append(static_cast<size_t>(c - '0'), '.');
        else rows.back() += c;
    }
    return rows;
}

// Where a piece may stand, by FEN letter; rank 0 is the owner's back rank.
bool OnItsPoints(char piece, int ownRank, int file) {
    // OR with 0x20 lowercases the letter, so one case covers both sides; rooks, knights and
    // cannons fall to the default and may stand anywhere.
    switch (piece | 0x20) {
    case 'k': return ownRank <= 2 && file >= 3 && file <= 5;
    case 'a': return (ownRank == 1) ? file == 4 : (ownRank == 0 || ownRank == 2) && (file == 3 || file == 5);
    case 'b':
        return ((ownRank == 0 || ownRank == 4) && (file == 2 || file == 6)) ||
               (ownRank == 2 && (file == 0 || file == 4 || file == 8));
    // On ranks 3 and 4 a pawn must be on an even file; from rank 5 up, any file will do.
    case 'p': return ownRank >= 5 || ((ownRank == 3 || ownRank == 4) && file % 2 == 0);
    default: return piece != '.';
    }
}

// True when the side to move of the FEN could take the other king.
bool CanTakeKing(const std::string& placementAndSide) {
    // The side to move comes from the FEN's side letter; if any generated move lands on the other
    // king, that king is attacked.
    RulesBoard board{};
    CchessFen2Board(board, placementAndSide);
    const Square king = KingSquare(board, desk::Opponent(desk::SideToMove(board)));
    Move moves[kMaxLegalMoves];
    const int n = CchessGenMoves(board, moves);
    for (int i = 0; i < n; ++i)
        if (MoveTarget(moves[i]) == king) return true;
    return false;
}

std::string LegalityFault(const std::string& fen) {
    const auto rows = Rows(fen);
    if (rows.size() != 10) return "not ten ranks";
    int kings = 0;
    for (int i = 0; i < 10; ++i) {
        if (rows[static_cast<size_t>(i)].size() != 9) return "a rank is not nine points";
        for (int f = 0; f < 9; ++f) {
            const char c = rows[static_cast<size_t>(i)][static_cast<size_t>(f)];
            if (c == '.') continue;
            const bool red = c >= 'A' && c <= 'Z';
            // Rows start at rank 9, black's back rank, so for black the row index is its own rank
            // and for red it is 9 minus the index.
            if (!OnItsPoints(c, red ? 9 - i : i, f)) return std::string("a piece off its points: ") + c;
            kings += (c | 0x20) == 'k';
        }
    }
    if (kings != 2) return "not two kings";
    const std::string placement = fen.substr(0, fen.find(' '));
    // The side letter must directly follow the placement.
    if (fen.substr(placement.size(), 2) != " w") return "red is not to move";
    // With red to move, red reaching black's king means black was left in check.
    if (CanTakeKing(placement + " w")) return "black is in check with red to move";
    // Flipping the side to move asks whether black attacks red's king.
    if (CanTakeKing(placement + " b")) return "red's king is attacked";
    RulesBoard board{};
    CchessFen2Board(board, fen);
    const Square redKing = KingSquare(board, desk::Side::Red), blackKing = KingSquare(board, desk::Side::Black);
    // Squares are 16 wide, so equal remainders put both kings on one file; the walk goes from the
    // square under black's king down to red's king, and any piece on the way blocks them.
    if (redKing % 16 == blackKing % 16) {
        bool blocked = false;
        for (Square s = blackKing + 16; s < redKing; s += 16) blocked = blocked || board.squares[s] != 0;
        if (!blocked) return "the kings face each other";
    }
    return {};
}

struct Replayed {
    int plies = 0;
    bool legal = true;
    bool blackMated = false;
};

// Replays a "棋谱=" move list: the record reader takes the texts, our rules make and judge the
// moves.
Replayed Replay(const std::string& fen, const std::string& moves) {
    // The record is reset and given the FEN as its start so the reader parses the move texts from
    // that position.
    GameRecord record;
    ResetRecordFields(record, true, {});
    SetStartFen(record, fen);
    record.notationFormat = 1;
    ReadMoveList(record, moves);
    Replayed r;
    RulesBoard board{};
    CchessFen2Board(board, fen);
    CchessSetIrrev(board);
    uint32_t status = 0;
    // Plies run from 1 to lineEndIndex.
    for (int i = 1; i <= record.lineEndIndex; ++i) {
        const Move move = record.plies[i].move;
        // A mate, repetition or natural draw ends the game, so any ply after it makes the solution
        // illegal.
        if (status & (kStatusMate | kStatusRepetition | kStatusNaturalDraw))
            r.legal = false;  // played on after the end
        // A move of 0 means the text did not become a move.
        if (!r.legal || move == 0 || !CchessTryMove(board, status, move)) {
            r.legal = false;
            return r;
        }
        CchessSetIrrev(board);
        ++r.plies;
    }
    // The solution counts only if the last ply left the mate flag set with side 1 to move.
    r.blackMated = (status & kStatusMate) && board.side == 1;
    return r;
}

// Mirroring each rank left to right and keeping the smaller text gives a position and its mirror
// the same key; the side to move is not part of it.
std::string PositionKey(const std::string& fen) {
    std::string plain, mirrored;
    for (const auto& row : Rows(fen)) {
        plain += row + "/";
        mirrored += std::string(row.rbegin(), row.rend()) + "/";
    }
    return std::min(plain, mirrored);
}

}  // namespace

TEST(ShippedEndgameDatabase, EveryProblemIsALegalPositionWhoseSolutionMatesBlack) {
    SKIP_WITHOUT_DATABASE();
    EndgameDatabase db(ShippedDatabase());
    // An empty word matches every source text.
    const auto rows = db.SearchSource("");  // every row
    ASSERT_TRUE(db.LastError().empty()) << db.LastError();
    std::set<std::string> seen;
    int checked = 0;
    for (const auto& [id, source] : rows) {
        const EndgameProblem p = db.Problem(id);
        SCOPED_TRACE("row " + std::to_string(id) + ": " + p.fen + " " + p.moves);
        ASSERT_TRUE(p.found);
        EXPECT_EQ(LegalityFault(p.fen), "");
        const Replayed r = Replay(p.fen, p.moves);
        EXPECT_TRUE(r.legal);
        EXPECT_TRUE(r.blackMated);
        EXPECT_EQ(r.plies, p.plies);
        EXPECT_EQ(p.result, 1);
        // insert fails on a key already seen.
        EXPECT_TRUE(seen.insert(PositionKey(p.fen)).second) << "the position or its mirror is in twice";
        ++checked;
        if (HasFailure()) break;  // one broken row tells enough
    }
    EXPECT_GE(checked, kMinimums.problems);
}

TEST(ShippedEndgameDatabase, EveryRowIsOnTheLadderAndTheLadderRunsShortestFirst) {
    SKIP_WITHOUT_DATABASE();
    EndgameDatabase db(ShippedDatabase());
    const auto ids = db.StepLevelIds();
    // Every row is a red win, so the ladder holds every row of 1..50 plies.
    size_t upTo50 = 0;
    // A true comparison adds one, so this counts the rows of at most 50 plies.
    for (const auto& hit : db.SearchSource("")) upTo50 += db.Problem(hit.id).plies <= 50;
    EXPECT_EQ(ids.size(), upTo50);
    std::map<int, int> perLength;
    int previous = 0;
    for (const std::int32_t id : ids) {
        const int plies = db.Problem(id).plies;
        // Ladder ids must come in non-decreasing order of plies.
        EXPECT_GE(plies, previous);
        previous = plies;
        ++perLength[plies];
    }
    // Only odd lengths are required: red moves first and the mate falls on a red move.
    for (int plies = 1; plies <= kMinimums.longestOddLength; plies += 2)
        EXPECT_GE(perLength[plies], kMinimums.perOddLength) << plies << " plies";
}

TEST(ShippedEndgameDatabase, CategoriesAndSectionsHaveTheirProblemsWithDifficultyRisingAlongTheRoster) {
    SKIP_WITHOUT_DATABASE();
    EndgameDatabase db(ShippedDatabase());
    const auto words = db.Categories();
    for (const char* category : kCategories) {
        EXPECT_NE(std::find(words.begin(), words.end(), category), words.end()) << category;
        EXPECT_GE(static_cast<int>(db.SearchSource(category).size()), kMinimums.perCategory) << category;
    }
    // The same word inside another would list that category's problems too.
    for (const auto& a : words)
        for (const auto& b : words)
            if (a != b) {
                EXPECT_EQ(b.find(a), std::string::npos) << a << " inside " << b;
            }

    double previousMean = 0;
    std::set<std::int32_t> inSections;
    for (const char* label : kOpponents) {
        // Each section's problems come from GeneralProblemIds under the opponent's label.
        const auto ids = db.GeneralProblemIds(label);
        EXPECT_GE(static_cast<int>(ids.size()), kMinimums.perSection) << label;
        double sum = 0;
        for (const std::int32_t id : ids) {
            sum += db.Problem(id).plies;
            // A problem may belong to only one opponent.
            EXPECT_TRUE(inSections.insert(id).second) << label << ": a problem of two opponents";
        }
        const double mean = ids.empty() ? 0 : sum / static_cast<double>(ids.size());
        // Mean plies must not fall along the roster; an empty section counts as 0.
        EXPECT_GE(mean, previousMean) << label;
        previousMean = mean;
    }
}
