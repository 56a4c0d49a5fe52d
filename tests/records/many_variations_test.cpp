// Records with very many variations: a ply with tens of thousands of alternatives and DhtmlXQ
// blocks whose lines nest tens of thousands deep are read whole, in order, and quickly (a read
// that walked the chain for every variation, or copied every line into its parent, would take
// minutes and gigabytes here); and the placement rules of DhtmlXQ lines stay as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/notation_io.h"
#include "records/dhtmlxq.h"
#include "records/pgn.h"
#include "records_test_util.h"

using namespace desk;
using namespace recordtest;

namespace {

constexpr int kMany = 20000;

TEST(ManyVariations, AlternativesOfOnePlyKeepTheirOrderOrdinalsAndText) {
    // Black's replies after C2.5, given in turn as alternatives of ply 2. Now and then a
    // variation is empty (it leaves no block in the chain) or has an alternative of its own
    // first move, which joins the same chain right after it.
    static const char* const kReplies[] = {"H2+3", "C8.5", "C2.5", "P7+1", "P3+1",
                                           "E3+5", "E7+5", "R1+1", "R9+1", "H8+7"};
    std::string text = "[Game \"Chinese Chess\"]\r\n[Format \"WXF\"]\r\n1. C2.5 H8+7 ";
    // The chain's members and their ordinals: a member's place in the chain when it was added,
    // but 1 for one added from a variation's first move (counted from that move).
    std::vector<std::string> chain = {"H8+7"};
    std::vector<int> ordinals = {0};
    for (int i = 0; i < kMany; ++i) {
        const std::string reply = kReplies[i % 10];
        if (i % 997 == 5) {
            text += i % 2 ? "( ) " : "( {空} ) ";
        } else if (i % 499 == 7) {
            text += "(" + reply + " (" + kReplies[(i + 3) % 10] + ") H2+3) ";
            ordinals.push_back(static_cast<int>(chain.size()));
            chain.push_back(reply + "H2+3");
            ordinals.push_back(1);
            chain.push_back(kReplies[(i + 3) % 10]);
        } else {
            text += "(" + reply + ") ";
            ordinals.push_back(static_cast<int>(chain.size()));
            chain.push_back(reply);
        }
    }
    text += "2. H2+3\r\n*\r\n";

    GameRecord r = Fresh("many.PGN");
    ASSERT_EQ(ReadPgnText(r, "many.PGN", text, nullptr), RecordReadStatus::Ok);
    const std::vector<int> members = ChainMembers(r, 2);
    ASSERT_EQ(members.size(), chain.size());
    for (size_t k = 0; k < members.size(); ++k) {
        if (r.plies[members[k]].ordinal != static_cast<uint8_t>(ordinals[k])) {
            ADD_FAILURE() << "member " << k << " has ordinal " << int(r.plies[members[k]].ordinal);
            break;
        }
    }
    std::string expected = "C2.5H8+7";
    for (size_t k = 1; k < chain.size(); ++k) expected += "(" + chain[k] + ")";
    expected += "H2+3";
    EXPECT_EQ(WriteMoveTokens(r, 1, 1), expected);
    EXPECT_EQ(r.lineEndIndex, 3);
}

// A DhtmlXQ move field.
std::string MoveField(int parent, int ply, int line, const std::string& digits) {
    const std::string name =
        "DhtmlXQ_move_" + std::to_string(parent) + "_" + std::to_string(ply) + "_" + std::to_string(line) + "]";
    return "[" + name + digits + "[/" + name;
}

TEST(ManyVariations, DeeplyNestedDhtmlXqLinesAreReadWhole) {
    // Line 1 replaces ply 2 of the main line, line L the second ply of line L - 1.
    std::string block = "[DhtmlXQ][DhtmlXQ_movelist]77477967[/DhtmlXQ_movelist]";
    std::string expected = "H2-E2H0-G2";
    for (int line = 1; line <= kMany; ++line) {
        const bool odd = line % 2 == 1;
        block += MoveField(line - 1, line + 1, line, odd ? "10227967" : "79671022");
        expected += odd ? "(B9-C7H0-G2" : "(H0-G2B9-C7";
    }
    block += "[/DhtmlXQ]";
    expected += std::string(kMany, ')');
    const std::string pgn = UbbToPgnText(block);
    const size_t at = pgn.find("H2-E2H0-G2(");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(pgn.substr(at), expected + "\r\n*\r\n======================");

    // Lines that each branch a thousand plies past the end of their parent: only the first is
    // placed, and the rows in between take no room.
    std::string far = "[DhtmlXQ][DhtmlXQ_movelist]77477967[/DhtmlXQ_movelist]";
    for (int line = 1; line <= kMany; ++line) far += MoveField(line - 1, 2 + 1000 * (line - 1), line, "10227967");
    far += "[/DhtmlXQ]";
    const std::string farPgn = UbbToPgnText(far);
    EXPECT_NE(farPgn.find("H2-E2H0-G2(B9-C7H0-G2)\r\n*\r\n"), std::string::npos);

    GameRecord r = Fresh("deep.HTM");
    ASSERT_EQ(ReadPgnText(r, "deep.HTM", pgn, nullptr), RecordReadStatus::Ok);
    EXPECT_EQ(r.lineEndIndex, 2);
    ASSERT_EQ(ChainMembers(r, 2).size(), 2u);
    EXPECT_EQ(r.plies[ChainMembers(r, 2)[1]].iccs.view(), "B9-C7");
}

TEST(UbbReader, PlacementOfLinesOnTheirParents) {
    // Main line H2-E2 H9-G7 H0-G2.
    const std::string main = "[DhtmlXQ_movelist]774770627967[/DhtmlXQ_movelist]";
    struct Case {
        const char* name;
        std::string fields;
        std::string moves;  // the move text of the PGN
    } cases[] = {
        {"two lines on one ply, the higher first", MoveField(0, 2, 1, "7242") + MoveField(0, 2, 2, "1022"),
         "H2-E2H9-G7(B9-C7)(H7-E7)H0-G2"},
        {"a line inside a line", MoveField(0, 2, 1, "10227967") + MoveField(1, 3, 2, "7242"),
         "H2-E2H9-G7(B9-C7H0-G2(H7-E7))H0-G2"},
        {"a line on the first ply of its parent", MoveField(0, 2, 1, "10227967") + MoveField(1, 2, 2, "7242"),
         "H2-E2H9-G7(B9-C7(H7-E7)H0-G2)H0-G2"},
        {"a line numbered below its parent is not placed", MoveField(0, 2, 2, "1022") + MoveField(2, 3, 1, "7967"),
         "H2-E2H9-G7(B9-C7)H0-G2"},
        {"a line that names itself as parent is not placed", MoveField(0, 2, 1, "1022") + MoveField(1, 3, 1, "7967"),
         "H2-E2H9-G7H0-G2"},
        {"a line past the end of its parent leaves a gap that ends the parent",
         MoveField(0, 2, 1, "1022") + MoveField(1, 5, 2, "7242"), "H2-E2H9-G7(B9-C7)H0-G2"},
        {"a line just past the end of the main line", MoveField(0, 4, 1, "7242"), "H2-E2H9-G7H0-G2(H7-E7)"},
        {"a line past the end of the main line leaves a gap", MoveField(0, 6, 1, "7242"), "H2-E2H9-G7H0-G2"},
        {"an empty line", MoveField(0, 2, 1, ""), "H2-E2H9-G7()H0-G2"},
        {"siblings and children mixed",
         MoveField(0, 2, 1, "10227967") + MoveField(1, 3, 2, "7242") + MoveField(1, 3, 3, "0010") +
             MoveField(2, 3, 4, "1022") + MoveField(0, 2, 5, "7967") + MoveField(4, 4, 6, "7062"),
         "H2-E2H9-G7(H0-G2)(B9-C7H0-G2(A9-B9)(H7-E7(B9-C7(H9-G7))))H0-G2"},
        {"comments on the lines",
         MoveField(0, 2, 1, "10227967") + MoveField(1, 3, 2, "7242") +
             "[DhtmlXQ_comment1_3]a||{b}[/DhtmlXQ_comment1_3][DhtmlXQ_comment2_3]c[/DhtmlXQ_comment2_3]",
         "H2-E2H9-G7(B9-C7H0-G2{a\r\n(b)}(H7-E7{c}))H0-G2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pgn = UbbToPgnText("[DhtmlXQ]" + main + c.fields + "[/DhtmlXQ]");
        const size_t from = pgn.find("H2-E2");
        const size_t to = pgn.find("\r\n*\r\n");
        ASSERT_NE(from, std::string::npos);
        ASSERT_NE(to, std::string::npos);
        EXPECT_EQ(pgn.substr(from, to - from), c.moves);
    }
}

}  // namespace
