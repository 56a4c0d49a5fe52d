// The converter's PGN text: its layout, and that the program's own move-list reader takes it
// back to the same moves, variations and comments.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "core/gbk.h"
#include "core/notation_io.h"
#include "core/record.h"
#include "legacy_test_util.h"
#include "records/conv.h"
#include "records/legacy.h"
#include "testdata.h"

namespace {

using desk::ImportedGame;

// Splits on CRLF only. A lone "\n" stays inside its line, and a final "\r\n" adds no empty last
// line, so "a\r\nb\r\n" gives {"a", "b"}.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// What the PGN reader does with the move part: line breaks and blanks removed, then the
// move-list reader from the start position.
desk::GameRecord ReadBack(const std::string& pgn, const std::string& fen) {
    // The moves begin after the last tag line's closing quote, bracket and CRLF (4 characters). A
    // text without tags is taken whole.
    const size_t tagsEnd = pgn.rfind("\"]\r\n");
    std::string moves = pgn.substr(tagsEnd == std::string::npos ? 0 : tagsEnd + 4);
    std::string compact;
    for (size_t i = 0; i < moves.size(); ++i) {
        // CRLF pairs are dropped along with every space, inside comments as well. A lone "\n" is
        // kept.
        if (moves[i] == '\r' && i + 1 < moves.size() && moves[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (moves[i] != ' ') compact += moves[i];
    }
    desk::GameRecord record;
    // Ply 0's FEN is set before ReadMoveList runs, because the reader plays its moves from that
    // position.
    record.plies.GrowTo(1001);
    record.plies.Edit(0).fen = fen;
    desk::ReadMoveList(record, compact);
    return record;
}

std::vector<desk::Move> ReadBackMainLine(const desk::GameRecord& record) {
    std::vector<desk::Move> line;
    for (int i = 1; i <= record.lineEndIndex; ++i) line.push_back(record.plies[i].move);
    return line;
}

// Counts every stored ply that has a nonzero move, across the main line and all alternatives,
// which matches what PgnConversion::plies counts.
int ReadBackPlies(const desk::GameRecord& record) {
    int count = 0;
    for (int i = 1; i < record.plies.size(); ++i)
        if (record.plies[i].move != 0) ++count;
    return count;
}

// Main line of the imported game as far as the rules accept it.
std::vector<desk::Move> LegalPrefix(const ImportedGame& game) {
    // Stops at the first move that CchessTryMove refuses, giving the part of the main line the
    // converter is expected to keep.
    desk::RulesBoard board;
    desk::CchessFen2Board(board, game.startFen);
    std::vector<desk::Move> legal;
    for (desk::Move move : game.MainLine()) {
        uint32_t status = 0;
        if (!desk::CchessTryMove(board, status, move)) break;
        legal.push_back(move);
    }
    return legal;
}

ImportedGame SmallTree() {
    // Builds five moves. The first child of a node is its main move and a later child is an
    // alternative, so there is a 1st move with an alternative, a reply with an alternative, and a
    // 2nd red move. SquareAt takes file then rank, so SquareAt(7,2) to SquareAt(4,2) is h2-e2,
    // written 炮二平五.
    ImportedGame game;
    game.startFen = std::string(desk::kStandardStartFen);
    game.title = "测试";
    game.red = "红方";
    game.black = "黑方";
    game.result = 2;
    game.nodes[0].comment = "开局\n两行";
    const int c25 = game.AddChild(0, desk::MakeMove(desk::SquareAt(7, 2), desk::SquareAt(4, 2)));
    game.nodes[c25].comment = "中炮{注}";
    game.AddChild(0, desk::MakeMove(desk::SquareAt(1, 2), desk::SquareAt(4, 2)));
    const int h87 = game.AddChild(c25, desk::MakeMove(desk::SquareAt(7, 9), desk::SquareAt(6, 7)));
    game.AddChild(c25, desk::MakeMove(desk::SquareAt(1, 9), desk::SquareAt(2, 7)));
    game.AddChild(h87, desk::MakeMove(desk::SquareAt(7, 0), desk::SquareAt(6, 2)));
    return game;
}

TEST(ConvPgn, LayoutOfTagsMovesVariationsAndComments) {
    const desk::PgnConversion pgn = desk::ImportedGameToPgn(SmallTree());
    const std::vector<std::string> expected = {
        "[Game \"Chinese Chess\"]",
        "[Event \"测试\"]",
        "[Round \"\"]",
        "[Date \"\"]",
        "[Site \"\"]",
        "[RedTeam \"\"]",
        "[Red \"红方\"]",
        "[BlackTeam \"\"]",
        "[Black \"黑方\"]",
        "[Result \"1/2-1/2\"]",
        "[ECCO \"B05\"]",
        "[Opening \"中炮对进左马\"]",
        "[Variation \"\"]",
        "[Explainer \"\"]",
        "[Producer \"\"]",
        "{开局",
        "两行}",
        "  1. 炮二平五",
        "{中炮(注)}",
        "(",
        "  1. 炮八平五",
        ")",
        "  1.          马８进７",
        "(",
        "  1.          马２进３",
        ")",
        "  2. 马二进三",
        " 1/2-1/2",
    };
    // The expected lines show several rules: braces inside a comment come out as parentheses, the
    // start comment's newline becomes a line break, and a black move written on its own line keeps
    // a blank red column after its number.
    EXPECT_EQ(Lines(pgn.text), expected);
    EXPECT_EQ(pgn.plies, 5);
    EXPECT_EQ(pgn.droppedMoves, 0);
}

TEST(ConvPgn, DamagedFileSaysSoInTheStartComment) {
    ImportedGame game = SmallTree();
    game.damaged = true;
    const desk::PgnConversion pgn = desk::ImportedGameToPgn(game);
    // A damaged game gets a note on a new line inside the start comment, after the comment's own
    // text.
    EXPECT_NE(pgn.text.find("{开局\r\n两行\r\n（棋谱文件不完整或已损坏"), std::string::npos) << pgn.text;
    EXPECT_EQ(pgn.plies, 5);
}

TEST(ConvPgn, BlackToMoveStartGetsFenAndNumberedBlackMove) {
    ImportedGame game;
    game.startFen = "3ak4/9/9/9/9/9/9/9/4R4/4K4 b - - 0 1";
    game.AddChild(0, desk::MakeMove(desk::SquareAt(4, 9), desk::SquareAt(5, 9)));
    const std::vector<std::string> lines = Lines(desk::ImportedGameToPgn(game).text);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[FEN \"3ak4/9/9/9/9/9/9/9/4R4/4K4 b - - 0 1\"]"), lines.end());
    // With black to move at the start, black's first move is numbered 1 and written in the black
    // column.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  1.          将５平６"), lines.end())
        << desk::ImportedGameToPgn(game).text;
}

TEST(ConvPgn, RefusedMoveEndsItsLineWithANote) {
    ImportedGame game = SmallTree();
    // A move from an empty point after 马二进三.
    const int last = game.MainLine().size() == 3 ? 5 : 0;
    ASSERT_EQ(last, 5);
    // The refused move and its child are both dropped: the plies stay 5 and droppedMoves counts 2.
    const int bad = game.AddChild(5, desk::MakeMove(desk::SquareAt(4, 4), desk::SquareAt(4, 5)));
    game.AddChild(bad, desk::MakeMove(desk::SquareAt(0, 0), desk::SquareAt(0, 1)));
    const desk::PgnConversion pgn = desk::ImportedGameToPgn(game);
    EXPECT_EQ(pgn.plies, 5);
    EXPECT_EQ(pgn.droppedMoves, 2);
    // The note follows the last kept move as a comment of its own.
    EXPECT_NE(pgn.text.find("  2. 马二进三\r\n{（此后的着法不合规则，已略去）}"), std::string::npos) << pgn.text;
}

struct ConvCase {
    const char* file;
    // The value is checked only when it is not -1, against the length of the legal prefix.
    int keptMainLine;  // -1: the whole main line
};

const ConvCase kConvCases[] = {
    {"xqf/v10-game-variations-comments.xqf", -1},
    {"xqf/v10-setup-black-first-but-whoplay0-variations.xqf", -1},
    {"xqf/v11-setup-variations-comments.xqf", -1},
    {"xqf/v12-setup-variations-comments.xqf", -1},
    {"xqf/v13-game-comments.xqf", -1},
    {"xqf/v16-ucci-test2-variations.xqf", -1},
    {"xqf/v18-big-tree-fivegoats.xqf", -1},
    {"xqf/v18-wildhouse-one-bad-move.xqf", -1},
    {"xqf/v18-eleeye-xqfexamb-endgame.xqf", -1},
    {"xqf/v18-setup-black-to-move-variations.xqf", -1},
    {"xqf/v10-setup-missing-red-king.xqf", -1},
    {"xqf/v10-root-child-flag-but-no-records.xqf", -1},
    {"legacy/mxq-2003-longest-draw.mxq", -1},
    {"legacy/che-qqchess-sample.che", 60},
    {"legacy/chn-ourgame-sample.chn", -1},
    {"legacy/xqi-ourgame-sample.xqi", -1},
    {"legacy/ccm-17pk-sample.ccm", -1},
};

TEST(ConvFiles, ConvertedFilesReadBackToTheSameGame) {
    testsupport::ScratchDir dir;
    int converted = 0;
    for (const ConvCase& c : kConvCases) {
        REQUIRE_SHARED_TESTDATA(path, c.file);
        ImportedGame game;
        std::string message;
        // The game is read directly as well, so that the file conversion can be compared with the
        // in-memory conversion of the same game.
        ASSERT_TRUE(desk::ReadLegacyRecordFile(path, game, message)) << message;
        const auto target = dir / "out.PGN";
        // Every case writes to the same out.PGN, replacing the previous case's file.
        ASSERT_TRUE(desk::ConvertLegacyToPgn(path, desk::LegacyFormatOfPath(path), target, message)) << message;
        const std::string gbk = testsupport::ReadFileBytes(target);
        // The file is written in GBK and must open with the Game tag and CRLF. The text is
        // converted to UTF-8 before the comparisons that follow.
        ASSERT_EQ(gbk.rfind("[Game \"Chinese Chess\"]\r\n", 0), 0u) << c.file;
        const std::string text = desk::GbkToUtf8(gbk);
        // U+FFFD encodes in UTF-8 as those bytes, so finding it means some bytes did not decode as
        // GBK.
        EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << c.file << ": text not GBK-clean";
        const desk::PgnConversion conversion = desk::ImportedGameToPgn(game);
        EXPECT_EQ(text, conversion.text) << c.file;

        const desk::GameRecord back = ReadBack(text, game.startFen);
        std::vector<desk::Move> expected = LegalPrefix(game);
        if (c.keptMainLine >= 0) {
            EXPECT_EQ(static_cast<int>(expected.size()), c.keptMainLine) << c.file;
        }
        EXPECT_EQ(ReadBackMainLine(back), expected) << c.file;
        EXPECT_EQ(ReadBackPlies(back), conversion.plies) << c.file;
        // Every move of the game is either written or counted as dropped.
        EXPECT_EQ(conversion.plies + conversion.droppedMoves, game.MoveCount()) << c.file;
        ++converted;
    }
    std::printf("converted and read back: %d files\n", converted);
}

TEST(ConvFiles, ChineseMovesMatchTheClientsOwnTextExport) {
    REQUIRE_SHARED_TESTDATA(chn, "legacy/chn-ourgame-sample.chn");
    REQUIRE_SHARED_TESTDATA(txt, "legacy/chn-ourgame-sample-as-text.txt");
    // The export lists "  n.  红着       黑着" lines.
    std::vector<std::string> exported;
    std::istringstream in(desk::GbkToUtf8(testsupport::ReadFileBytes(txt)));
    std::string line;
    while (std::getline(in, line)) {
        const auto dot = line.find(". ");
        // A line is kept only if the first character that is not a digit or space is the ". ",
        // found within its first five characters, so only numbered move lines count.
        if (dot == std::string::npos || dot > 4 || line.find_first_not_of(" 0123456789") != dot) continue;
        std::istringstream words(line.substr(dot + 1));
        std::string word;
        while (words >> word) exported.push_back(word);
    }
    // The sample's export gives 44 moves.
    ASSERT_EQ(exported.size(), 44u);
    ImportedGame game;
    std::string message;
    ASSERT_TRUE(desk::ReadLegacyRecordFile(chn, game, message)) << message;
    const desk::GameRecord back = ReadBack(desk::ImportedGameToPgn(game).text, game.startFen);
    for (size_t i = 0; i < exported.size(); ++i)
        EXPECT_EQ(back.plies[static_cast<int>(i) + 1].chinese.str(), exported[i]) << "ply " << i + 1;
}

TEST(ConvCalls, GbkPathsAndFailures) {
    testsupport::ScratchDir dir;
    REQUIRE_SHARED_TESTDATA(xqf, "xqf/v18-game-variations-small.xqf");
    // ConvInit runs before the first Conv call.
    desk::ConvInit(0);
    const auto source = dir / "对局.XQF";
    testsupport::WriteFileBytes(source, testsupport::ReadFileBytes(xqf));
    const auto target = dir / "对局.PGN";
    // The paths are passed as GBK bytes; a result of 1 means the conversion was written.
    EXPECT_EQ(desk::ConvXqf2Pgn(desk::Utf8ToGbk(source.string()).c_str(), desk::Utf8ToGbk(target.string()).c_str()), 1)
        << desk::ConvLastMessage();
    EXPECT_TRUE(std::filesystem::exists(target));

    // A file that is no XQF: the old conversion goes, and the message names file and format.
    const auto bad = dir / "坏.XQF";
    testsupport::WriteFileBytes(bad, "not a record at all");
    const auto stale = dir / "坏.PGN";
    testsupport::WriteFileBytes(stale, "[Game \"Chinese Chess\"]\r\n old");
    // On failure the call returns 0, the stale target is deleted, and ConvLastMessage names both
    // the file and the format.
    EXPECT_EQ(desk::ConvXqf2Pgn(desk::Utf8ToGbk(bad.string()).c_str(), desk::Utf8ToGbk(stale.string()).c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_NE(desk::ConvLastMessage().find("坏.XQF"), std::string::npos);
    EXPECT_NE(desk::ConvLastMessage().find("XQF"), std::string::npos);

    // Each call reads its own format, whatever the extension says.
    REQUIRE_SHARED_TESTDATA(mxq, "legacy/mxq-2003-red-wins.mxq");
    const auto renamed = dir / "game.dat";
    testsupport::WriteFileBytes(renamed, testsupport::ReadFileBytes(mxq));
    // The MXQ reader accepts the file by its content despite the .dat name; the CHE reader refuses
    // it, and null paths give 0.
    EXPECT_EQ(desk::ConvMxq2Pgn(renamed.c_str(), (dir / "m.PGN").c_str()), 1) << desk::ConvLastMessage();
    EXPECT_EQ(desk::ConvChe2Pgn(renamed.c_str(), (dir / "c.PGN").c_str()), 0);
    EXPECT_EQ(desk::ConvChn2Pgn(nullptr, nullptr), 0);
}

}  // namespace

namespace {

// Turns a text such as "h2e2" into SquareAt(7,2) to SquareAt(4,2); the input is not checked.
desk::Move Iccs(const char* text) {
    return desk::MakeMove(desk::SquareAt(text[0] - 'a', text[1] - '0'), desk::SquareAt(text[2] - 'a', text[3] - '0'));
}

TEST(ConvLimits, LongLinesStopAtTheRecordsLengthAndDeepNestingIsWritten) {
    // Horses going back and forth: a legal line of 1,500 plies.
    const char* shuffle[4] = {"h0g2", "h9g7", "g2h0", "g7h9"};
    ImportedGame line;
    line.startFen = std::string(desk::kStandardStartFen);
    int at = 0;
    // Each move is added as the only child of the previous one, so the result is one main line of
    // 1500 plies.
    for (int i = 0; i < 1500; ++i) at = line.AddChild(at, Iccs(shuffle[i % 4]));
    const desk::PgnConversion longLine = desk::ImportedGameToPgn(line);
    // The line is kept up to kConvMaxLinePlies plies, and the rest are counted as dropped.
    EXPECT_EQ(longLine.plies, desk::kConvMaxLinePlies);
    EXPECT_EQ(longLine.droppedMoves, 1500 - desk::kConvMaxLinePlies);

    // Every ply has a rook move as its main move and continues in the alternative: each
    // alternative line holds the next one, 999 levels deep.
    const char* rook[2] = {"a0a1", "a9a8"};
    ImportedGame nested;
    nested.startFen = std::string(desk::kStandardStartFen);
    at = 0;
    for (int i = 0; i < 1000; ++i) {
        // In each round the rook move becomes the main child and the horse move the alternative,
        // and the line continues from the alternative. The rooks never leave their corners along
        // that path, so each rook move stays legal.
        nested.AddChild(at, Iccs(rook[i % 2]));
        at = nested.AddChild(at, Iccs(shuffle[i % 4]));
    }
    const desk::PgnConversion deep = desk::ImportedGameToPgn(nested);
    // All 2000 moves are written, none dropped.
    EXPECT_EQ(deep.plies, 2000);
    int open = 0, depth = 0, deepest = 0;
    // Only ASCII parentheses are counted; UTF-8 bytes of Chinese text are all 0x80 or above and
    // cannot be mistaken for them.
    for (char c : deep.text) {
        if (c == '(') ++open, deepest = std::max(deepest, ++depth);
        if (c == ')') --depth;
    }
    EXPECT_EQ(open, 1000);
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(deepest, 1000);
}

}  // namespace
