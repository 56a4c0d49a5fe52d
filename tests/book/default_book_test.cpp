// The default opening book the build makes from tools/book_gen/opening_tree.txt: its size, its
// depth, that every stored move is legal in the position it is stored for, and what the start
// position offers.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "book/book_lookup.h"
#include "booktable/booktable.h"
#include "booktable/sqlite.h"
#include "core/rules.h"
#include "testdata.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kStartFen = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w";

fs::path BookPath() { return testsupport::ProgramDir() / "鹤溪开局库.OBK"; }

// The positions of the source text, each as the moves that lead to it.
std::vector<std::vector<std::string>> TreeLines() {
    std::ifstream in(testsupport::SourceDir() / "tools" / "book_gen" / "opening_tree.txt");
    std::vector<std::vector<std::string>> lines;
    for (std::string text; std::getline(in, text);) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream left(text.substr(0, text.find('|')));
        std::vector<std::string> path;
        for (std::string m; left >> m;)
            if (m != "-") path.push_back(m);
        lines.push_back(path);
    }
    return lines;
}

bool Legal(const desk::RulesBoard& board, desk::Move move) {
    desk::Move buffer[desk::kMaxLegalMoves];
    const int n = desk::CchessGenMoves(board, buffer);
    return std::find(buffer, buffer + n, move) != buffer + n;
}

class DefaultBook : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(BookPath())) GTEST_SKIP() << "no default book: build the default_book target";
        desk::CchessInit(0);
    }
};

TEST_F(DefaultBook, HoldsEnoughRowsEveryOneLegalInItsPositionAndReachesTenPlies) {
    const std::vector<std::vector<std::string>> lines = TreeLines();
    ASSERT_FALSE(lines.empty());
    size_t deepest = 0;
    for (const auto& path : lines) deepest = std::max(deepest, path.size());
    EXPECT_GE(deepest + 1, 10u) << "the tree's moves reach ply " << deepest + 1;

    booktable::Database db(BookPath().string(), booktable::Database::Mode::ReadOnly);
    ASSERT_EQ(booktable::DetectLayout(db), booktable::Layout::LinkedText);
    auto count = db.Prepare("select count(*) from ylobk");
    ASSERT_TRUE(count.Step());
    const int64_t rows = count.Int(0);
    EXPECT_GE(rows, CHESSDESK_BOOK_MIN_ROWS);

    // Every row belongs to exactly one position of the tree, and its move is legal there.
    auto byKey = db.Prepare("select vmove, vwin, vdraw, vlost, vindex from ylobk where vkey=?");
    int64_t checked = 0;
    for (const auto& path : lines) {
        desk::RulesBoard board{};
        desk::CchessFen2Board(board, kStartFen);
        for (const std::string& m : path) {
            const desk::Move move = desk::IccsToMove(m);
            ASSERT_TRUE(Legal(board, move)) << m;
            desk::CchessReplayMove(board, move);
            desk::CchessSetIrrev(board);
        }
        byKey.Reset();
        byKey.Bind(1, booktable::LinkedKeyNumber(booktable::PositionKey(board)));
        int found = 0;
        while (byKey.Step()) {
            ++found;
            ++checked;
            const desk::Move move = static_cast<desk::Move>(byKey.Int(0));
            EXPECT_TRUE(Legal(board, move)) << desk::MoveToIccs(move) << " after " << path.size() << " plies";
            EXPECT_GT(byKey.Int(1) + byKey.Int(2) + byKey.Int(3), 0);
            EXPECT_EQ(byKey.Int(4), static_cast<int64_t>(path.size()) + 1);
        }
        EXPECT_GT(found, 0) << "a position of the tree has no rows";
    }
    EXPECT_EQ(checked, rows);
}

TEST_F(DefaultBook, TheStartPositionOffersSeveralFirstMovesWithTheCentralCannon) {
    desk::OpeningBook book(testsupport::ProgramDir());
    book.ApplyStartupDefault();
    desk::RulesBoard board{};
    desk::CchessFen2Board(board, kStartFen);
    ASSERT_GE(book.BookLookup(board), 6);
    std::set<std::string> moves;
    for (const desk::BookRow& row : book.Candidates()) {
        moves.insert(desk::MoveToIccs(row.move));
        EXPECT_GT(row.win + row.draw + row.loss, 0);
    }
    EXPECT_TRUE(moves.count("h2e2"));  // 炮二平五
    EXPECT_TRUE(moves.count("b2e2"));  // its mirror, found through the mirrored key
    // No move is offered twice (the start is its own mirror image).
    EXPECT_EQ(moves.size(), book.Candidates().size());
    // Black's answers to the central cannon are known too.
    uint32_t status = 0;
    ASSERT_NE(desk::CchessTryMove(board, status, desk::IccsToMove("h2e2")), 0);
    EXPECT_GE(book.BookLookup(board), 4);
}

}  // namespace
