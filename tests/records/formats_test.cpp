// The record formats: exact layouts of the writers, round trips through each format, and the
// readers' rules for headers, start positions, notation and results.
#include <gtest/gtest.h>

#include "core/gbk.h"
#include "records/cbf.h"
#include "records/dhtmlxq.h"
#include "records/hxc.h"
#include "records/pgn.h"
#include "records_test_util.h"
#include "testdata.h"

using namespace desk;
using recordtest::Fresh;
using recordtest::Header;
using recordtest::Join;
using recordtest::MakeRecord;
using recordtest::Tree;

namespace {

// Main line of five plies, a comment on ply 1, two alternatives to ply 2 (the first with a
// nested alternative and a comment), an alternative to ply 4.
constexpr std::string_view kTreeMoves = "C2.5{当头炮}H8+7(C8.5H2+3(R1+1{横车}R9+1)H2+3)(H2+3H2+3)H2+3R9.8(P7+1)R1.2";

// Reads r back into back through the HXC reader and returns "ok" or "failed", so an ASSERT_EQ
// failure prints a readable word. With fromFile the reader gets an empty text and reads the file
// at x.HXC. Otherwise it reads the writer's text behind the leading CR LF the reader needs.
std::string ReadBackHxc(const GameRecord& r, bool fromFile, GameRecord& back) {
    back = Fresh("x.HXC");
    RecordReadStatus status = ReadHxcRecord(back, "x.HXC", fromFile ? std::string() : "\r\n" + HxcText(r), nullptr);
    return status == RecordReadStatus::Ok ? "ok" : "failed";
}

}  // namespace

// ---------------------------------------------------------------- exact layouts

TEST(HxcWriter, LayoutOfASmallRecord) {
    // MakeRecord's header values appear in the expected text below. Round and the four emptied
    // fields pin down the rest, so every key shows.
    GameRecord r = MakeRecord("C2.5{好}H8+7(C8.5)H2+3");
    r.Round = "1";
    r.RedTeam = r.BlackTeam = r.Explainer = r.Producer = "";
    // The comment of ply 0 is the start comment. It is written in braces right after the moves
    // key, before the first move.
    r.plies.Edit(0).comment = "开局";
    // Keys come in a fixed order, one per CR LF line. Moves are in WXF, with comments in braces
    // and alternatives in parentheses, and the text ends after the last move.
    const std::string expected =
        "格试=鹤溪中国象棋棋谱文件\r\n"
        "赛事=测试赛\r\n轮次=1\r\n日期=2026-01-02\r\n地点=北京\r\n"
        "红方单位=\r\n红方选手=甲\r\n黑方单位=\r\n黑方选手=乙\r\n"
        "结果=1\r\n开局编号=\r\n开局=\r\n变例=\r\n记谱格式=0\r\n讲解人=\r\n制作人=\r\n"
        "棋谱={开局}C2.5{好}H8+7(C8.5)H2+3";
    EXPECT_EQ(HxcText(r), expected);
    // The file bytes are the same text in GBK plus one final CR LF.
    EXPECT_EQ(HxcFileBytes(r), Utf8ToGbk(expected + "\r\n"));
}

TEST(HxcWriter, FenLineOnlyForAnOtherStartAndFreshRecordEndsAfterTheKey) {
    // A fresh record has no plies, so its text ends right after the start comment.
    GameRecord r = Fresh();
    r.plies.Edit(0).comment = "空";
    EXPECT_TRUE(HxcText(r).ends_with("制作人=" + r.Producer + "\r\n棋谱={空}"));
    EXPECT_EQ(HxcFileBytes(r), Utf8ToGbk(HxcText(r)));  // no line end after a fresh record
    EXPECT_EQ(HxcText(r).find("FEN="), std::string::npos);

    // A start other than the standard one adds a FEN line just before the moves key.
    GameRecord b = MakeRecord("", "4k4/9/9/9/9/9/9/9/4A4/4K4 b - - 0 12");
    EXPECT_NE(HxcText(b).find("\r\nFEN=4k4/9/9/9/9/9/9/9/4A4/4K4 b - - 0 12\r\n棋谱="), std::string::npos);
}

TEST(PgnWriter, LayoutInEachNotation) {
    GameRecord r = MakeRecord("C2.5{好}H8+7(C8.5)H2+3");
    r.Round = "1";
    r.RedTeam = r.BlackTeam = r.Explainer = r.Producer = "";
    // The Format tag is left out in notation 0 and added after these tags for notations 1 and 2.
    const std::string head =
        "[Game \"Chinese Chess\"]\r\n[Event \"测试赛\"]\r\n[Round \"1\"]\r\n[Date \"2026-01-02\"]\r\n"
        "[Site \"北京\"]\r\n[RedTeam \"\"]\r\n[Red \"甲\"]\r\n[BlackTeam \"\"]\r\n[Black \"乙\"]\r\n"
        "[Result \"1-0\"]\r\n[ECCO \"\"]\r\n[Opening \"\"]\r\n[Variation \"\"]\r\n[Explainer \"\"]\r\n"
        "[Producer \"\"]\r\n";
    // The result follows the last move on its line, then come an empty line, a separator and two
    // footer lines.
    const std::string foot =
        " 1-0\r\n\r\n======================\r\n推荐用【鹤溪_中国象棋】观赏棋谱\r\n" + std::string(kMakerWebAddress);
    // A ply followed by a comment or an alternative ends its line. Black's move is padded to where
    // it would stand after a red move and a blank. In Chinese, "  1." is followed by 10 spaces,
    // because the four characters of a red move take eight columns.
    EXPECT_EQ(Join(PgnLines(r)), head +
                                     "  1. 炮二平五\r\n{好}\r\n"
                                     "  1.          马８进７\r\n(\r\n  1.          炮８平５\r\n)\r\n"
                                     "  2. 马二进三\r\n" +
                                     foot);
    // In WXF the padding is 1+4+1 = 6 spaces. In ICCS, where a move is five characters, it is
    // 1+5+1 = 7.
    r.notationFormat = 1;
    EXPECT_EQ(Join(PgnLines(r)), head +
                                     "[Format \"WXF\"]\r\n"
                                     "  1. C2.5\r\n{好}\r\n  1.      H8+7\r\n(\r\n  1.      C8.5\r\n)\r\n"
                                     "  2. H2+3\r\n" +
                                     foot);
    r.notationFormat = 2;
    EXPECT_EQ(Join(PgnLines(r)), head +
                                     "[Format \"ICCS\"]\r\n"
                                     "  1. H2-E2\r\n{好}\r\n  1.       H9-G7\r\n(\r\n  1.       H7-E7\r\n)\r\n"
                                     "  2. H0-G2\r\n" +
                                     foot);
    // In a file the empty line before the separator is left out.
    const std::string file = GbkToUtf8(PgnFileBytes(r));
    EXPECT_NE(file.find(" 1-0\r\n======================\r\n"), std::string::npos);
    EXPECT_TRUE(file.ends_with(std::string(kMakerWebAddress) + "\r\n"));
}

TEST(PgnWriter, FullMovesShareALineAndBlackFirstRecordsNumberFromTheirMove) {
    // Without comments or alternatives, red's and black's ply of one move share a line.
    GameRecord r = MakeRecord("C2.5H8+7H2+3");
    std::vector<std::string> lines = PgnLines(r);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  1. 炮二平五 马８进７"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  2. 马二进三"), lines.end());

    // From a black-to-move start at move 12, black's first ply is padded as a second ply. The red
    // ply after it carries the number 12 as well, as the checks below show.
    GameRecord b = MakeRecord("K5+1K6+1", "4k4/9/9/9/9/9/9/9/9/3K5 b - - 0 12");
    b.notationFormat = 1;
    lines = PgnLines(b);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[FEN \"4k4/9/9/9/9/9/9/9/9/3K5 b - - 0 12\"]"), lines.end());
    ASSERT_EQ(b.lineEndIndex, 2);
    EXPECT_NE(std::find(lines.begin(), lines.end(), " 12.      " + b.plies[1].wxf.str()), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), " 12. " + b.plies[2].wxf.str()), lines.end());
}

TEST(DhtmlXqWriter, LayoutOfASmallRecord) {
    // The comment holds a CR LF. Ply 2 has two alternatives, and the first of them has a nested
    // alternative.
    GameRecord r = MakeRecord("C2.5{好\r\n坏}H8+7(C8.5H2+3(R1+1))(H2+3)H2+3");
    r.Round = "1";
    r.RedTeam = r.BlackTeam = r.Explainer = r.Producer = "";
    r.plies.Edit(0).comment = "开局";
    RulesBoard board{};
    CchessFen2Board(board, kStandardStartFen);
    const std::string expected =
        "[DhtmlXQ]\r\n[DhtmlXQ_ver]鹤溪象棋[/DhtmlXQ_ver]\r\n[DhtmlXQ_init]500,350[/DhtmlXQ_init]\r\n"
        "[DhtmlXQ_title]测试赛[/DhtmlXQ_title]\r\n[DhtmlXQ_round]1[/DhtmlXQ_round]\r\n"
        "[DhtmlXQ_date]2026-01-02[/DhtmlXQ_date]\r\n[DhtmlXQ_place]北京[/DhtmlXQ_place]\r\n"
        "[DhtmlXQ_redteam][/DhtmlXQ_redteam]\r\n[DhtmlXQ_red]甲[/DhtmlXQ_red]\r\n"
        "[DhtmlXQ_blackteam][/DhtmlXQ_blackteam]\r\n[DhtmlXQ_black]乙[/DhtmlXQ_black]\r\n"
        "[DhtmlXQ_result]红胜[/DhtmlXQ_result]\r\n[DhtmlXQ_remark][/DhtmlXQ_remark]\r\n"
        "[DhtmlXQ_author][/DhtmlXQ_author]\r\n"
        "[DhtmlXQ_binit]" +
        std::string(board.pieces[24] == 0xB3 ? "0919" : "8979") + "";
    const std::string text = DhtmlXqText(r);
    // Only the header block up to the opening binit tag is compared. Its four characters are cut
    // off by the substr.
    EXPECT_TRUE(text.starts_with(expected.substr(0, expected.size() - 4))) << text;
    // The tree: main line, the comment with its line break as "||", the two alternatives of ply 2
    // (the second nested under the first, which it stands beside), the nested one of line 1.
    EXPECT_NE(text.find("[DhtmlXQ_movelist]774770627967[/DhtmlXQ_movelist]\r\n"
                        "[DhtmlXQ_comment1]好||坏[/DhtmlXQ_comment1]\r\n"
                        "[DhtmlXQ_move_0_2_1]72427967[/DhtmlXQ_move_0_2_1]\r\n"
                        "[DhtmlXQ_move_1_2_2]1022[/DhtmlXQ_move_1_2_2]\r\n"
                        "[DhtmlXQ_move_1_3_3]8988[/DhtmlXQ_move_1_3_3]\r\n"
                        "[DhtmlXQ_comment0] 【鹤溪_中国象棋】||   " +
                        std::string(kMakerWebAddress) + "开局[/DhtmlXQ_comment0]\r\n[/DhtmlXQ]"),
              std::string::npos)
        << text;
}

TEST(DhtmlXqWriter, BinitOfTheStandardStartReadsBackAsTheStandardStart) {
    GameRecord r = MakeRecord("");
    // The empty record's binit is the only thing that can carry the start position into the
    // converted PGN.
    const std::string pgn = UbbToPgnText(DhtmlXqText(r));
    GameRecord back = Fresh("x.UBB");
    ASSERT_EQ(ReadPgnText(back, "x.UBB", pgn, nullptr), RecordReadStatus::Ok);
    EXPECT_EQ(CchessBoard2Fen(back.board), CchessBoard2Fen(r.board));
}

TEST(DhtmlXqWriter, IframeWrapsTheBlockOnOneLine) {
    GameRecord r = MakeRecord("C2.5");
    const std::string text = DhtmlXqIframeText(r);
    // The whole block sits inside the iframe's name attribute, which is why the text must not
    // contain a single CR LF.
    EXPECT_TRUE(text.starts_with("<iframe src=\"" + std::string(kDhtmlXqViewerAddress) +
                                 "\" frameborder=\"0\" scrolling=\"no\" width=\"500\" height=\"350\" "
                                 "style=\"width:500px;height:350px;\" name='NoFile_[DhtmlXQiFrame][DhtmlXQ_ver]"));
    EXPECT_NE(text.find("[/DhtmlXQiFrame]'></iframe><TABLE  border=\"0\""), std::string::npos);
    EXPECT_TRUE(text.ends_with("<A href=\"" + std::string(kMakerWebAddress) +
                               "\">鹤溪_中国象棋</A>】软件产生</TD></TR></TBODY></TABLE>"));
    EXPECT_EQ(text.find("\r\n"), std::string::npos);
}

// ---------------------------------------------------------------- round trips

TEST(RoundTrip, HxcKeepsEverythingFromFileAndFromText) {
    GameRecord r = MakeRecord(kTreeMoves);
    // The comments have blanks, a line break and an opening brace, which HXC must keep; ECCO and
    // ICCS notation must come back from the file.
    r.plies.Edit(0).comment = "开始 有空格";
    r.plies.Edit(1).comment = "两行\r\n第二行 {括号";
    r.ECCO = "C00";
    r.notationFormat = 2;
    testsupport::ScratchDir dir;
    const std::string path = (dir / "a.HXC").string();
    ASSERT_TRUE(WriteHxcFile(r, path));
    GameRecord back = Fresh(path);
    // An empty text makes the reader load the file at path.
    ASSERT_EQ(ReadHxcRecord(back, path, {}, nullptr), RecordReadStatus::Ok);
    EXPECT_EQ(Tree(back), Tree(r));
    EXPECT_EQ(Header(back), Header(r));
    EXPECT_EQ(back.notationFormat, 2);
    // The file named an opening code, so the code is not left to automatic classification.
    EXPECT_FALSE(back.autoEcco);
    // Two alternatives of the same ply keep their order and ordinals.
    std::vector<int> chain = ChainMembers(back, 2);
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(back.plies[chain[1]].ordinal, 1);
    EXPECT_EQ(back.plies[chain[2]].ordinal, 2);

    GameRecord fromText = Fresh();
    ASSERT_EQ(ReadHxcRecord(fromText, "", "\r\n" + HxcText(r), nullptr), RecordReadStatus::Ok);
    EXPECT_EQ(Tree(fromText), Tree(r));
    EXPECT_EQ(fromText.notationFormat, 0);  // a supplied text always shows Chinese
}

TEST(RoundTrip, HxcBlackToMoveStartKeepsItsFenAndMoveNumber) {
    GameRecord r = MakeRecord("K5+1K6+1", "4k4/9/9/9/9/9/9/9/9/3K5 b - - 0 12");
    GameRecord back;
    ASSERT_EQ(ReadBackHxc(r, false, back), "ok");
    EXPECT_FALSE(back.standardStart);
    EXPECT_EQ(back.startSide, desk::Side::Black);
    EXPECT_EQ(back.startRound, 12);
    // The move counter starts at the FEN's move number, 12.
    EXPECT_EQ(back.roundCounter, 12);
    EXPECT_EQ(back.plies[0].fen.view(), "4k4/9/9/9/9/9/9/9/9/3K5 b - - 0 12");
    EXPECT_EQ(Tree(back), Tree(r));
    EXPECT_NE(HxcText(back).find("FEN=4k4/9/9/9/9/9/9/9/9/3K5 b - - 0 12"), std::string::npos);
}

TEST(RoundTrip, PgnInEachNotation) {
    // The same tree is written and read back in Chinese, WXF and ICCS, and the tag alone must
    // restore the notation.
    for (int notation = 0; notation <= 2; ++notation) {
        SCOPED_TRACE(notation);
        GameRecord r = MakeRecord(kTreeMoves);
        r.plies.Edit(0).comment = "开始";
        r.notationFormat = static_cast<int16_t>(notation);
        GameRecord back = Fresh("x.PGN");
        ASSERT_EQ(ReadPgnText(back, "x.PGN", Join(PgnLines(r)), nullptr), RecordReadStatus::Ok);
        EXPECT_EQ(Tree(back), Tree(r));
        EXPECT_EQ(Header(back), Header(r));
        EXPECT_EQ(back.notationFormat, notation);
        EXPECT_TRUE(back.standardStart);

        // An alternative on black's first ply from a move-12 start is read from the file bytes.
        // That exercises the file layout, which has no empty line before the separator.
        GameRecord b = MakeRecord("K5+1(K5.6)K6+1", "4k4/9/9/9/9/9/9/9/9/3K5 b - - 0 12");
        b.notationFormat = static_cast<int16_t>(notation);
        GameRecord backB = Fresh("x.PGN");
        ASSERT_EQ(ReadPgnText(backB, "x.PGN", GbkToUtf8(PgnFileBytes(b)), nullptr), RecordReadStatus::Ok);
        EXPECT_EQ(Tree(backB), Tree(b));
        EXPECT_EQ(backB.startRound, 12);
        EXPECT_EQ(backB.startSide, desk::Side::Black);
    }
}

TEST(RoundTrip, PgnLosesBlanksInComments) {
    GameRecord r = MakeRecord("C2.5{有 空 格}");
    GameRecord back = Fresh("x.PGN");
    ASSERT_EQ(ReadPgnText(back, "x.PGN", Join(PgnLines(r)), nullptr), RecordReadStatus::Ok);
    // The comment was written as "有 空 格" and comes back with its blanks gone.
    EXPECT_EQ(back.plies[1].comment, "有空格");
}

TEST(RoundTrip, DhtmlXqKeepsTheTreeWithTheDocumentedLosses) {
    GameRecord r = MakeRecord(kTreeMoves);
    r.plies.Edit(0).comment = "开始";
    r.plies.Edit(1).comment = "有 空格\r\n和{括号";
    // A result other than the one MakeRecord gives shows that the result field travels through the
    // format.
    r.Result = desk::GameResult::BlackWins;
    const std::string pgn = UbbToPgnText(DhtmlXqText(r));
    GameRecord back = Fresh("x.UBB");
    ASSERT_EQ(ReadPgnText(back, "x.UBB", pgn, nullptr), RecordReadStatus::Ok);
    // Blanks and line breaks go, braces come back as parentheses, the start comment carries the
    // product text and the address in front.
    GameRecord expected = r;
    expected.plies.Edit(1).comment = "有空格和(括号";
    expected.plies.Edit(0).comment = "【鹤溪_中国象棋】||" + std::string(kMakerWebAddress) + "开始";
    EXPECT_EQ(Tree(back), Tree(expected));
    EXPECT_EQ(Header(back), Header(r));
    EXPECT_EQ(back.notationFormat, 0);
}

TEST(RoundTrip, DhtmlXqOfAnOtherStartWithBlackToMove) {
    GameRecord r = MakeRecord("K5+1(K5.6)K6+1", "4k4/9/9/9/9/9/9/9/9/3K5 b - - 0 1");
    GameRecord back = Fresh("x.UBB");
    ASSERT_EQ(ReadPgnText(back, "x.UBB", UbbToPgnText(DhtmlXqText(r)), nullptr), RecordReadStatus::Ok);
    EXPECT_EQ(back.startSide, desk::Side::Black);
    // Only the placement and the side to move are compared; the FEN written back stops after the
    // side.
    EXPECT_EQ(CchessBoard2Fen(back.board), "4k4/9/9/9/9/9/9/9/9/3K5 b");
    EXPECT_EQ(desk::WriteMoveTokens(back, 1, 2), desk::WriteMoveTokens(r, 1, 2));
}

// ---------------------------------------------------------------- HXC reader rules

TEST(HxcReader, RejectsWrongFormatLinesAndShortTexts) {
    // The format key must be written exactly as the HXC writer writes it. A format line spelled
    // another way gives NotThisFormat.
    GameRecord r = Fresh();
    EXPECT_EQ(ReadHxcRecord(r, "", "\r\n格式=鹤溪中国象棋棋谱文件\r\n赛事=x", nullptr),
              RecordReadStatus::NotThisFormat);
    EXPECT_EQ(ReadHxcRecord(r, "", "格试=鹤溪中国象棋棋谱文件\r\n赛事=x\r\n棋谱=C2.5", nullptr),
              RecordReadStatus::NotThisFormat);  // no leading CR LF: the format line is piece 0
    // A format line with nothing after it is too short to be a record.
    EXPECT_EQ(ReadHxcRecord(r, "", "\r\n格试=鹤溪中国象棋棋谱文件", nullptr), RecordReadStatus::TooFewLines);
    EXPECT_EQ(r.Event, "人机大战");  // left as reset
}

TEST(HxcReader, KeysInAnyOrderFirstOneCountsAndEventFallsBackToTheFileName) {
    // The unknown line is skipped, and the second 黑方选手 is ignored. 结果=3 gives black wins. With no
    // event key, the file name without its folder and extension becomes the event.
    GameRecord r = Fresh("/棋谱/对局一.HXC");
    const std::string text =
        "\r\n格试=鹤溪中国象棋棋谱文件\r\n黑方选手=乙\r\n随便一行\r\n红方选手=甲\r\n黑方选手=丙\r\n结果=3\r\n"
        "记谱格式=1\r\n棋谱={只有评注}";
    ASSERT_EQ(ReadHxcRecord(r, "/棋谱/对局一.HXC", text, nullptr), RecordReadStatus::Ok);
    EXPECT_EQ(r.Black, "乙");
    EXPECT_EQ(r.Red, "甲");
    EXPECT_EQ(r.Result, desk::GameResult::BlackWins);
    EXPECT_EQ(r.Event, "对局一");
    // Moves holding only a start comment give zero plies, and with no opening named, automatic
    // classification stays on.
    EXPECT_EQ(r.lineEndIndex, 0);
    EXPECT_EQ(r.plies[0].comment, "只有评注");
    EXPECT_TRUE(r.standardStart);
    EXPECT_TRUE(r.autoEcco);
}

TEST(HxcReader, ResultTokenEndsTheMovesAndSetsTheResult) {
    // The 0-1 inside the moves stops the reading after two plies, drops H2+3, and sets the result
    // to black wins in place of 结果=1.
    GameRecord r = Fresh();
    ASSERT_EQ(ReadHxcRecord(r, "", "\r\n格试=鹤溪中国象棋棋谱文件\r\n结果=1\r\n棋谱=C2.5H8+70-1H2+3", nullptr),
              RecordReadStatus::Ok);
    EXPECT_EQ(r.lineEndIndex, 2);
    EXPECT_EQ(r.Result, desk::GameResult::BlackWins);
}

// Records the WXF text it is handed and always answers the same index and names, so the test sees
// what the readers pass in and what they store.
class FakeClassifier : public OpeningClassifier {
public:
    std::string seen;
    uint32_t EccoIndex(std::string_view wxf) override {
        seen = std::string(wxf);
        // 'B' is in the low byte, '1' in the next and '2' in the third, 0x00323142. The reader
        // turns this into the ECCO code "B12".
        return 'B' | ('1' << 8) | ('2' << 16);
    }
    std::string EccoOpening(uint32_t) override { return "开局名"; }
    std::string EccoVariation(uint32_t) override { return "变例名"; }
};

TEST(Readers, OpeningComesFromTheFirstFivePliesWhateverTheFileSays) {
    // The record has six plies, but only the first five reach the classifier. The ECCO code and
    // opening from the file are replaced.
    GameRecord r = MakeRecord("C2.5H8+7H2+3R9.8R1.2P7+1");
    r.ECCO = "Z99";
    r.Opening = "文件里的";
    FakeClassifier classifier;
    GameRecord back = Fresh();
    ASSERT_EQ(ReadHxcRecord(back, "", "\r\n" + HxcText(r), &classifier), RecordReadStatus::Ok);
    EXPECT_EQ(classifier.seen, back.plies[1].wxf.str() + back.plies[2].wxf.str() + back.plies[3].wxf.str() +
                                   back.plies[4].wxf.str() + back.plies[5].wxf.str());
    EXPECT_EQ(back.ECCO, "B12");
    EXPECT_EQ(back.Opening, "开局名");
    EXPECT_EQ(back.Variation, "变例名");
    EXPECT_FALSE(back.autoEcco);  // the file named an opening

    GameRecord pgn = Fresh("x.PGN");
    // The PGN reader asks the same classifier.
    ASSERT_EQ(ReadPgnText(pgn, "x.PGN", Join(PgnLines(r)), &classifier), RecordReadStatus::Ok);
    EXPECT_EQ(pgn.ECCO, "B12");
}

// ---------------------------------------------------------------- PGN reader rules

TEST(PgnReader, GameTagMustComeFirst) {
    // A tag before the Game tag, or a blank before it, gives NotThisFormat. Leading empty lines
    // are allowed, and the Game tag matches in lower case.
    GameRecord r = Fresh("x.PGN");
    EXPECT_EQ(ReadPgnText(r, "x.PGN", "[Event \"a\"]\r\n[Game \"Chinese Chess\"]\r\n", nullptr),
              RecordReadStatus::NotThisFormat);
    EXPECT_EQ(ReadPgnText(r, "x.PGN", " [Game \"Chinese Chess\"]", nullptr), RecordReadStatus::NotThisFormat);
    EXPECT_EQ(ReadPgnText(r, "x.PGN", "\r\n\r\n[game \"chinese chess\"]\r\n", nullptr), RecordReadStatus::Ok);
}

TEST(TakePgnTag, MatchesNamesInAnyCaseAndTellsRedFromRedTeam) {
    // A name must match the whole tag name in any case, so RED takes the Red tag and not redteam.
    // A value runs to the closing quote and bracket, so the inner quote stays. Each tag taken is
    // removed from text.
    std::string text = "[redteam \"队\"][Red \"甲\"][Black \"带\"引号\"]x";
    std::string value;
    EXPECT_TRUE(TakePgnTag(value, text, "RED"));
    EXPECT_EQ(value, "甲");
    EXPECT_TRUE(TakePgnTag(value, text, "REDTEAM"));
    EXPECT_EQ(value, "队");
    EXPECT_TRUE(TakePgnTag(value, text, "BLACK"));
    EXPECT_EQ(value, "带\"引号");
    EXPECT_EQ(text, "x");
    // A missing tag returns false and clears value.
    EXPECT_FALSE(TakePgnTag(value, text, "SITE"));
    EXPECT_EQ(value, "");
    std::string open = "[Event \"abcdefgh";
    // An unclosed value is still taken, comes back empty, and leaves the rest of text as shown.
    EXPECT_TRUE(TakePgnTag(value, open, "EVENT"));
    EXPECT_EQ(value, "");
    EXPECT_EQ(open, "efgh");
}

TEST(PgnReader, ResultTagFormatAndFen) {
    // result is the code GameResultOfCode maps: 0 none, 1 red wins, 2 draw, 3 black wins. plies is
    // the main-line length.
    struct Case {
        std::string tags, moves;
        int result, notation, plies;
        bool standard;
    };
    // A result token in the moves wins over the Result tag. The Format value matches in any case.
    // A non-empty FEN tag clears standardStart even when it is the standard position.
    const Case cases[] = {
        {"[Result \"1-0\"]", "1.炮二平五 0-1", 3, 0, 1, true},
        {"", "1.炮二平五", 0, 0, 1, true},
        {"[Format \"wxf\"]", "1. C2.5 H8+7", 0, 1, 2, true},
        {"", "1. C2.5 H8+7", 0, 0, 0, true},  // WXF moves without a Format tag give no plies
        {"[Format \"ICCS\"][FEN \"" + std::string(kStandardStartFen) + "\"]", "1. h2-e2 1/2-1/2", 2, 2, 1, false},
        {"[Result \"*\"][Opening \"x\"]", "1. 炮2平5", 0, 0, 1, true},  // ASCII digits read like full-width
        {"[FEN \"\"]", "1. 炮二平五", 0, 0, 1, true},                   // an empty FEN keeps the standard start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tags + c.moves);
        GameRecord r = Fresh("x.PGN");
        ASSERT_EQ(ReadPgnText(r, "x.PGN", "[Game \"Chinese Chess\"]\r\n" + c.tags + "\r\n" + c.moves, nullptr),
                  RecordReadStatus::Ok);
        EXPECT_EQ(r.Result, desk::GameResultOfCode(c.result));
        EXPECT_EQ(r.notationFormat, c.notation);
        EXPECT_EQ(r.lineEndIndex, c.plies);
        EXPECT_EQ(r.standardStart, c.standard);
        // Every case whose moves are read opens with the same move, H2-E2.
        if (c.plies > 0) {
            EXPECT_EQ(r.plies[1].move, IccsDashToMove("H2-E2"));
        }
    }
}

TEST(PgnReader, UnknownTagsAreNotReadAsMovesAndTheFooterIsNeverRead) {
    // The Author and TitleA tags are skipped instead of read as moves. Nothing after the separator
    // is read, so H2+3 never becomes a third ply.
    GameRecord r = Fresh("x.PGN");
    ASSERT_EQ(
        ReadPgnText(r, "x.PGN",
                    "[Game \"Chinese Chess\"]\r\n[Author \"某人写的\"]\r\n[Format \"WXF\"]\r\n[TitleA \"Title\"]\r\n"
                    "1. C2.5 H8+7\r\n *\r\n======================\r\nH2+3",
                    nullptr),
        RecordReadStatus::Ok);
    EXPECT_EQ(r.lineEndIndex, 2);
}

// ---------------------------------------------------------------- DhtmlXQ reader rules

TEST(TextBetween, FindsWithoutCaseAndCutsKeepingTheClosingTail) {
    // The tags match in any case. With the last argument false, text is left as it was.
    std::string text = "a[X]inner[/X]b";
    EXPECT_EQ(TextBetween(text, "[x]", "[/x]", false), "inner");
    EXPECT_EQ(text, "a[X]inner[/X]b");
    EXPECT_EQ(TextBetween(text, "[X]", "[/X]", true), "inner");
    // Cutting removes everything from the opening tag through the "[" of the closing tag.
    // "a[X]inner[/X]b" becomes "a/X]b".
    EXPECT_EQ(text, "a/X]b");
    // Once the opening tag is gone, the call finds nothing, returns empty, and changes nothing.
    EXPECT_EQ(TextBetween(text, "[X]", "[/X]", true), "");
    EXPECT_EQ(text, "a/X]b");
}

TEST(UbbReader, HeaderFieldsResultsAndBinit) {
    // The block sits inside HTML. The event field, not the title, becomes Event, and the owner
    // becomes Producer.
    const std::string block =
        "<p>[DhtmlXQ][DhtmlXQ_title]标题[/DhtmlXQ_title][DhtmlXQ_event]赛事[/DhtmlXQ_event]"
        "[DhtmlXQ_author]作者[/DhtmlXQ_author][DhtmlXQ_owner]所有者[/DhtmlXQ_owner]"
        "[DhtmlXQ_result]红先和[/DhtmlXQ_result][DhtmlXQ_movelist][/DhtmlXQ_movelist]"
        "[DhtmlXQ_movelist]7747[/DhtmlXQ_movelist][/DhtmlXQ]</p>";
    GameRecord r = Fresh("x.HTM");
    ASSERT_EQ(ReadPgnText(r, "x.HTM", UbbToPgnText(block), nullptr), RecordReadStatus::Ok);
    EXPECT_EQ(r.Event, "赛事");
    EXPECT_EQ(r.Producer, "所有者");
    EXPECT_EQ(r.Result, desk::GameResult::Draw);
    EXPECT_EQ(r.lineEndIndex, 1);  // the second movelist field, the first being empty
    EXPECT_TRUE(r.standardStart);

    // Each result text that names red winning, a draw or black winning maps to codes 1, 2 and 3.
    // Any other text gives 0.
    for (const auto& [text, result] : std::vector<std::pair<std::string, int>>{
             {"红先胜", 1}, {"红胜", 1}, {"和棋", 2}, {"和局", 2}, {"黑后胜", 3}, {"黑胜", 3}, {"未知", 0}, {"W", 0}}) {
        GameRecord g = Fresh("x.UBB");
        ASSERT_EQ(ReadPgnText(g, "x.UBB",
                              UbbToPgnText("[DhtmlXQ_result]" + text +
                                           "[/DhtmlXQ_result][DhtmlXQ_movelist]7747[/DhtmlXQ_movelist]"),
                              nullptr),
                  RecordReadStatus::Ok);
        EXPECT_EQ(g.Result, desk::GameResultOfCode(result)) << text;
    }
    // Text without any DhtmlXQ field converts to nothing.
    EXPECT_EQ(UbbToPgnText("no code here"), "");
    EXPECT_EQ(UbbToPgnText("[DhtmlXQ_binit]123[/DhtmlXQ_binit]"), "");  // a binit must be 64 long
    EXPECT_NE(UbbToPgnText("[DhtmlXQ_binit]" + std::string(64, '9') + "[/DhtmlXQ_binit]"), "");
}

TEST(UbbReader, AlternativesPlacedHighestFirstAndLowerNumberedChildrenDropped) {
    const std::string text =
        "[DhtmlXQ_movelist]774770627967[/DhtmlXQ_movelist]"
        "[DhtmlXQ_move_0_2_1]7242[/DhtmlXQ_move_0_2_1]"
        "[DhtmlXQ_move_0_2_2]1022[/DhtmlXQ_move_0_2_2]"
        "[DhtmlXQ_move_3_3_2]8988[/DhtmlXQ_move_3_3_2]"  // line 2 again: renamed below
        "[DhtmlXQ_comment0]x||y[/DhtmlXQ_comment0][DhtmlXQ_comment2]{注}[/DhtmlXQ_comment2]";
    GameRecord r = Fresh("x.UBB");
    ASSERT_EQ(ReadPgnText(r, "x.UBB", UbbToPgnText(text), nullptr), RecordReadStatus::Ok);
    EXPECT_EQ(r.plies[0].comment, "x||y");
    // The braces in comment2 come back as parentheses, and the "||" in comment0 is kept.
    EXPECT_EQ(r.plies[2].comment, "(注)");
    // Line 2 was given parent 3 (a line that does not exist) by its second field: it is not
    // placed; line 1 stays an alternative of ply 2.
    std::vector<int> chain = ChainMembers(r, 2);
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(r.plies[chain[1]].iccs.view(), "H7-E7");
}

// ---------------------------------------------------------------- CBF

TEST(CbfReader, HeaderMovesCommentsAndBranches) {
    // The first Move, "00-00", carries the start comment. end="1" closes a line. The alternative
    // 72-42 after the end belongs to the ply marked branch="1". Parentheses in a comment are
    // dropped, and entities in the head are decoded.
    const std::string cbf =
        "<?xml version=\"1.0\"?>\n<ChineseChessRecord><Head><contest>比赛 &amp; 杯</contest><Red>甲</Red>"
        "<RedTeam>红队</RedTeam><RecordResult>3</RecordResult></Head>\n"
        "<MoveList>\n"
        "<Move value=\"00-00\"><![CDATA[开局{说明}]]></Move>\n"
        "<Move value=\"77-47\"><![CDATA[炮(好)]]></Move>\n"
        "<Move value=\"70-62\" branch=\"1\" />\n"
        "<Move value=\"79-67\" end=\"1\" />\n"
        "<Move value=\"72-42\" end=\"1\" />\n"
        "</MoveList></ChineseChessRecord>";
    const std::string pgn = CbfToPgnText(cbf);
    GameRecord r = Fresh("x.CBF");
    ASSERT_EQ(ReadPgnText(r, "x.CBF", pgn, nullptr), RecordReadStatus::Ok);
    EXPECT_EQ(r.Event, "比赛 & 杯");  // entities decoded
    EXPECT_EQ(r.Red, "甲");
    EXPECT_EQ(r.RedTeam, "红队");
    EXPECT_EQ(r.Result, desk::GameResult::BlackWins);
    EXPECT_EQ(r.plies[0].comment, "开局{说明");  // the start comment keeps its braces (the first "}" ends it)
    EXPECT_EQ(r.plies[1].comment, "炮好");
    EXPECT_EQ(Tree(r), "{开局{说明}H2-E2{炮好}H9-G7(H7-E7)H0-G2");
    EXPECT_EQ(r.notationFormat, 0);
}

TEST(CbfReader, UnfilledBranchMarkBecomesAComment) {
    // A branch mark with no alternative after it leaves a comment on its ply instead of a branch.
    const std::string cbf =
        "<MoveList>\n<Move value=\"77-47\" branch=\"1\" />\n<Move value=\"79-67\" end=\"1\" />\n</MoveList>";
    GameRecord r = Fresh("x.CBF");
    ASSERT_EQ(ReadPgnText(r, "x.CBF", CbfToPgnText(cbf), nullptr), RecordReadStatus::Ok);
    EXPECT_EQ(r.lineEndIndex, 2);
    EXPECT_EQ(r.plies[1].comment, "变着链接");
    // A head without moves still converts. The Red tag starts right after the Game and Format
    // tags, followed by a Result of "*" and an empty move list.
    EXPECT_EQ(CbfToPgnText("<Head><Red>x</Red></Head>").find("[Red \"x\"][Result \"*\"]\r\n*\r\n======"),
              std::string("[Game \"Chinese Chess\"]\r\n[Format \"ICCS\"]").size());
}
