// Older formats (XQF, MXQ, CHE, CHN, CCM) are read in memory, mostly straight from the move tree.
// The record must be exactly the one that reading the converted PGN file gives: every field of
// the header and of every entry, compared here with the record read through the converter's text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "core/gbk.h"
#include "records/conv.h"
#include "records/legacy.h"
#include "records/pgn.h"
#include "records/record_files.h"
#include "records/record_files_text.h"
#include "testdata.h"

using namespace desk;
namespace fs = std::filesystem;

namespace {

// Every field a reader sets, as text.
std::string Dump(const GameRecord& r) {
    // The header strings are joined with "|" so that text moving from one field into its neighbour
    // shows up as a difference; filePath ends the line.
    std::string out = r.Event + "|" + r.Round + "|" + r.Date + "|" + r.Site + "|" + r.RedTeam + "|" + r.Red + "|" +
                      r.BlackTeam + "|" + r.Black + "|" + r.ECCO + "|" + r.Opening + "|" + r.Variation + "|" +
                      r.Explainer + "|" + r.Producer + "|" + r.filePath + "\n";
    // The numeric fields are written in a fixed order, each followed by a comma. Result and sides
    // go through their code functions, and narrow fields are widened with int{...}.
    // plies.upperBound() is included, so a record with extra trailing rows differs even when those
    // rows are skipped below.
    for (int v : {desk::GameResultCode(r.Result), int{r.standardStart}, int{r.startRound}, desk::SideCode(r.startSide),
                  int{r.roundCounter}, int{r.notationFormat}, r.cursor, r.lineEndIndex, int{r.autoEcco},
                  r.readNotes.gamesInFile, r.readNotes.droppedPlies, r.readNotes.firstDroppedPly, r.board.side,
                  r.plies.upperBound()})
        out += std::to_string(v) + ",";
    // The board is compared through its FEN.
    out += CchessBoard2Fen(r.board) + "\n";
    // The walk runs from row 0 through upperBound inclusive, so the root row is always written.
    for (int i = 0; i <= r.plies.upperBound(); ++i) {
        const PlyRecord& p = r.plies[i];
        // A row after 0 with no move, FEN, comment, alternative link, line-end flag or ordinal is
        // skipped. Blank rows left between used ones therefore do not count, only their number
        // through upperBound.
        if (i > 0 && p.move == 0 && p.fen.empty() && p.comment.empty() && p.nextAlternative == 0 && p.endOfLine == 0 &&
            p.ordinal == 0)
            continue;
        // Each kept row gives its index, move, the three notation texts, the comment in braces,
        // the alternative link, the side code, ordinal, capture, end-of-line flag and FEN.
        out += std::to_string(i) + ":" + std::to_string(p.move) + " " + p.chinese.str() + " " + p.wxf.str() + " " +
               p.iccs.str() + " {" + p.comment + "} " + std::to_string(p.nextAlternative) + " " +
               std::to_string(desk::SideCode(p.sideToMove)) + " " + std::to_string(p.ordinal) + " " +
               std::to_string(p.capture) + " " + std::to_string(p.endOfLine) + " " + p.fen.str() + "\n";
    }
    return out;
}

// The record as LoadRecordFile hands it to a reader.
GameRecord Reset(const std::string& path) {
    GameRecord r;
    ResetRecordForReading(r, path);
    return r;
}

// The game read through its converted text, as from the converted file (GBK bytes).
std::string ThroughText(const ImportedGame& game, const std::string& path, OpeningClassifier* classifier) {
    GameRecord r = Reset(path);
    // The PGN text goes from UTF-8 to GBK and is decoded again, as the converted file would be
    // read. Characters that GBK cannot hold, and the decoder's rules, therefore shape this side of
    // the comparison.
    const std::string bytes = Utf8ToGbk(ImportedGameToPgn(game).text);
    // A status other than Ok records a failure, but the dump is still returned and compared.
    EXPECT_EQ(ReadPgnText(r, path, DecodeRecordText(bytes), classifier), RecordReadStatus::Ok);
    return Dump(r);
}

// Reads the imported game straight into a record, with no text in between. It uses the same reset,
// path and classifier as ThroughText so that only the route differs.
std::string Straight(const ImportedGame& game, const std::string& path, OpeningClassifier* classifier) {
    GameRecord r = Reset(path);
    ReadImportedGame(r, path, game, classifier);
    return Dump(r);
}

void ExpectSame(const std::string& got, const std::string& want, const std::string& name) {
    // Equal strings report nothing; otherwise only the first differing offset is reported.
    if (got == want) return;
    size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    // Shows from up to 200 characters before the first difference, 400 in all from each string.
    // from never exceeds either size, so substr stays in range.
    const size_t from = at > 200 ? at - 200 : 0;
    ADD_FAILURE() << name << " differs at " << at << "\n  in memory: " << got.substr(from, 400)
                  << "\n  via text:  " << want.substr(from, 400);
}

// Reads every legacy file of a folder both ways (every `step`-th file); returns how many.
int CompareFolder(const fs::path& folder, size_t step, OpeningClassifier* classifier) {
    std::vector<fs::path> files;
    // Only regular files whose path LegacyFormatOfPath recognises are kept; subfolders are
    // skipped.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && LegacyFormatOfPath(entry.path()) != LegacyFormat::Unknown)
            files.push_back(entry.path());
    // directory_iterator order is unspecified, so sorting makes the every-step-th choice the same
    // on each run.
    std::sort(files.begin(), files.end());
    int compared = 0;
    // With step 37 over 100 files, indices 0, 37 and 74 are compared.
    for (size_t i = 0; i < files.size(); i += step) {
        const std::string path = files[i].string();
        ImportedGame game;
        std::string message;
        // Files the legacy reader rejects are skipped and not counted.
        if (!ReadLegacyRecordFile(files[i], game, message)) continue;
        ExpectSame(Straight(game, path, classifier), ThroughText(game, path, classifier), path);
        // The file command reads the same.
        GameRecord loaded;
        EXPECT_TRUE(LoadRecordFile(loaded, path, classifier, message)) << message;
        // The record from LoadRecordFile must match the direct read as well as the text read.
        ExpectSame(Dump(loaded), Straight(game, path, classifier), path + " (LoadRecordFile)");
        ++compared;
        // HasFailure covers the whole test, earlier folders and classifier passes included. Once
        // anything has failed, each later call stops after its first file.
        if (::testing::Test::HasFailure()) break;
    }
    return compared;
}

ImportedGame StandardGame(std::initializer_list<const char*> iccs) {
    ImportedGame game;
    // Each move becomes the child of the previous one, starting at the root node 0, so the game is
    // a single line with no alternatives.
    game.startFen = std::string(kStandardStartFen);
    int at = 0;
    for (const char* m : iccs) at = game.AddChild(at, IccsToMove(m));
    return game;
}

}  // namespace

TEST(LegacyRead, SharedFilesGiveTheRecordOfTheirConvertedText) {
    REQUIRE_SHARED_TESTDATA(root, "README.md");
    EccoLibraryClassifier classifier;
    for (const char* folder : {"xqf", "legacy"}) {
        // Each folder is compared twice, without a classifier and with one, and each pass must
        // compare at least one file.
        for (OpeningClassifier* c :
             {static_cast<OpeningClassifier*>(nullptr), static_cast<OpeningClassifier*>(&classifier)})
            EXPECT_GT(CompareFolder(root.parent_path() / folder, 1, c), 0) << folder;
    }
}

TEST(LegacyRead, CorpusGivesTheRecordOfItsConvertedText) {
    REQUIRE_SHARED_TESTDATA(folder, "corpus/xqf");
    const char* full = std::getenv("CHESSDESK_FULL_CORPUS");
    EccoLibraryClassifier classifier;
    // Only the exact value "1" reads every file; otherwise every 37th file is read. With step 37,
    // more than 100 comparisons needs at least 3701 files if none is rejected.
    const int compared = CompareFolder(folder, full && std::string(full) == "1" ? 1 : 37, &classifier);
    EXPECT_GT(compared, 100);
}

// Games whose texts the PGN text changes or reads in its own way: the record stays the text's.
TEST(LegacyRead, TextsTheConvertedFileChanges) {
    // Each case pairs a name with a function that edits the base game built below.
    struct Case {
        const char* name;
        void (*make)(ImportedGame&);
    };
    const Case cases[] = {
        {"comments with blanks, braces, line breaks, CR LF and a character without a GBK form",
         [](ImportedGame& g) {
             g.nodes[0].comment = "开局 {说明}\n第二行\r\n第三行 \xF0\x9F\x98\x80 end\r";
             g.nodes[1].comment = " 好棋 ";
             g.nodes[3].comment = "   ";
         }},
        {"header texts with blanks, line breaks and a replacement character",
         [](ImportedGame& g) {
             g.title = "";
             g.event = "全国 个人赛\r\n决赛";
             g.red = "许银川\xEF\xBF\xBD";
             g.black = " 吕钦 ";
             g.date = "1997.10.9";
             g.result = 2;
         }},
        {"a title with a quote and bracket", [](ImportedGame& g) { g.title = "第1局 \"决赛\"] [Red \"x\"]"; }},
        {"a title with a bracket", [](ImportedGame& g) { g.title = "[残局]"; }},
        {"no title or event: the file name", [](ImportedGame& g) { g.title = g.event = ""; }},
        {"a result the formats do not have", [](ImportedGame& g) { g.result = 7; }},
        {"an illegal move and a move off the board cut their lines",
         [](ImportedGame& g) {
             g.AddChild(2, IccsToMove("a0a5"));
             g.AddChild(0, MakeMove(1, 2));
             g.damaged = true;
         }},
        {"alternatives at several depths, nested",
         [](ImportedGame& g) {
             // A second child of the root is an alternative to h2e2, and its own line gets a
             // second child b9c7 beside h9g7. Node 1 then gets b9c7 beside the main h9g7, and the
             // root gets a third child.
             const int a = g.AddChild(0, IccsToMove("b2e2"));
             const int b = g.AddChild(a, IccsToMove("h9g7"));
             g.AddChild(b, IccsToMove("h0g2"));
             g.AddChild(a, IccsToMove("b9c7"));
             g.nodes[b].comment = "变着";
             g.AddChild(1, IccsToMove("b9c7"));
             g.AddChild(0, IccsToMove("c3c4"));
         }},
        {"a start position with black to move",
         [](ImportedGame& g) {
             // The whole game is replaced, so the title set before the case is dropped too.
             g = ImportedGame{};
             g.startFen = "4k4/9/9/9/9/9/9/9/4A4/3AK4 b - - 0 1";
             // The inner AddChild returns the new node's index, which becomes the parent of the
             // reply.
             g.AddChild(g.AddChild(0, IccsToMove("e9d9")), IccsToMove("e1f2"));
         }},
        {"no moves at all", [](ImportedGame& g) { g = ImportedGame{}, g.startFen = std::string(kStandardStartFen); }},
        {"nesting deeper than the reader follows",
         [](ImportedGame& g) {
             // Each alternative branches again from its own first ply's reply.
             const char* const pairs[][2] = {{"b9c7", "h9g7"}, {"b2e2", "h2e2"}};
             int parent = 1;  // after h2e2
             // Each depth adds two children to parent and descends into the second, the
             // alternative. The move pair alternates with the depth's parity, so the branching
             // goes 70 levels deep.
             for (int depth = 0; depth < 70; ++depth) {
                 const int side = depth % 2;
                 g.AddChild(parent, IccsToMove(pairs[side][0]));
                 const int alternative = g.AddChild(parent, IccsToMove(pairs[side][1]));
                 parent = alternative;
             }
         }},
    };
    EccoLibraryClassifier classifier;
    for (const Case& c : cases) {
        // Every case starts from a fresh base game with a title, so edits never carry over between
        // cases.
        ImportedGame game = StandardGame({"h2e2", "h9g7", "h0g2", "i9h9"});
        game.title = "测试";
        c.make(game);
        for (OpeningClassifier* cl :
             {static_cast<OpeningClassifier*>(nullptr), static_cast<OpeningClassifier*>(&classifier)})
            ExpectSame(Straight(game, "/棋谱/例局.XQF", cl), ThroughText(game, "/棋谱/例局.XQF", cl), c.name);
    }
}
