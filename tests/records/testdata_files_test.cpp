// Every record file of the shared test data of a kind the program reads opens with a legal main
// line and the result and headers the file gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "records/record_files.h"
#include "records_test_util.h"
#include "testdata.h"

using namespace desk;
namespace fs = std::filesystem;

namespace {

// Lists only the regular files directly inside `folder`, not in subfolders, and sorts them by path
// so that every run checks them in the same order. The directory iterator itself gives no fixed
// order.
std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The tag and ECCO searches below run on this decoded text rather than on the file's raw bytes, so
// they see the same text the reader works from.
std::string DecodedFile(const fs::path& path) {
    std::string bytes;
    ReadWholeFile(path, bytes);
    return DecodeRecordText(bytes);
}

// The result a PGN text gives: a result token in the moves wins over the Result tag.
int ExpectedPgnResult(const std::string& text) {
    // The Result tag gives the first guess: "1-0" becomes 1, "1/2-1/2" becomes 2, "0-1" becomes 3,
    // and a missing tag or any other value becomes 0.
    int result = 0;
    std::smatch match;
    if (std::regex_search(text, match, std::regex("\\[Result \"([^\"]*)\"\\]"))) {
        const std::string v = match[1];
        result = v == "1-0" ? 1 : v == "1/2-1/2" ? 2 : v == "0-1" ? 3 : 0;
    }
    // The search starts at the end of the last tag, so the Result tag's own value is not taken for
    // a token in the moves. A text with no tags is searched whole.
    const size_t moves = text.rfind("\"]");
    const std::string rest = text.substr(moves == std::string::npos ? 0 : moves);
    size_t best = std::string::npos;
    // The token found earliest in the moves wins, and it overrides the tag. For example, a Result
    // tag of "1-0" with "... 0-1" after the moves gives 3. The tokens differ at their second
    // character, so no two can match at the same place. When no token is found, the tag's value
    // stays.
    for (const auto& [token, value] :
         std::vector<std::pair<std::string, int>>{{"1-0", 1}, {"0-1", 3}, {"1/2-1/2", 2}, {"*", 0}}) {
        const size_t at = rest.find(token);
        if (at != std::string::npos && at < best) {
            best = at;
            result = value;
        }
    }
    return result;
}

// Gives the first matching tag's value. An absent tag and an empty value both give an empty
// string.
std::string TagValue(const std::string& text, const std::string& name) {
    std::smatch match;
    if (std::regex_search(text, match, std::regex("\\[" + name + " \"([^\"]*)\"\\]"))) return match[1];
    return {};
}

}  // namespace

TEST(TestData, PgnFilesWithTheGameTagOpenAndTheOthersAreRefused) {
    REQUIRE_SHARED_TESTDATA(folder, "pgn");
    int opened = 0, refused = 0;
    for (const fs::path& file : FilesIn(folder)) {
        SCOPED_TRACE(file.filename().string());
        const std::string text = DecodedFile(file);
        // The test is true only when the Game tag opens the text at its very first character; the
        // same tag after other tags does not count.
        const bool gameTagFirst = text.rfind("[Game \"Chinese Chess\"]", 0) == 0;
        // WinBoard's and XBoard's xiangqi games are read too.
        const bool xboardGame = TagValue(text, "Variant") == "xiangqi";
        GameRecord r;
        std::string message;
        const bool ok = LoadRecordFile(r, file.string(), nullptr, message);
        // A file opens exactly when it starts with the Game tag or is an XBoard xiangqi game; any
        // other file must be refused.
        EXPECT_EQ(ok, gameTagFirst || xboardGame) << message;
        if (!ok) {
            // The refusal message has to name the file's path.
            EXPECT_NE(message.find(file.string()), std::string::npos);
            ++refused;
            continue;
        }
        ++opened;
        std::string why;
        EXPECT_TRUE(recordtest::MainLineLegal(r, &why)) << why;
        // Every PGN file in the test data holds a main line of at least 20 plies.
        EXPECT_GE(r.lineEndIndex, 20);
        EXPECT_EQ(r.Result, desk::GameResultOfCode(ExpectedPgnResult(text)));
        // XBoard games carry red's name in the White tag.
        EXPECT_EQ(r.Red, TagValue(text, xboardGame ? "White" : "Red"));
        if (xboardGame) {
            // Every move, to the mate "44. Hf7#".
            EXPECT_EQ(r.lineEndIndex, 87);
            EXPECT_EQ(r.plies[r.lineEndIndex].iccs, "D6-F7");
        }
        EXPECT_EQ(r.Black, TagValue(text, "Black"));
        if (!TagValue(text, "FEN").empty()) {
            EXPECT_FALSE(r.standardStart);
        }
    }
    // These counts are fixed by the shared test data; adding a PGN file there changes them.
    EXPECT_EQ(opened, 15);
    EXPECT_EQ(refused, 13);
    std::printf("pgn: %d opened, %d refused (no leading Game tag, no xiangqi variant)\n", opened, refused);
}

TEST(TestData, CbfFilesOpen) {
    REQUIRE_SHARED_TESTDATA(folder, "cbf");
    // The expected result codes, in the same numbering as ExpectedPgnResult. A file that has no
    // entry here makes at() throw, and that fails the test.
    const std::map<std::string, int> results = {{"cbf-ccbridge-big-branches.cbf", 0},
                                                {"cbf-ccbridge-juzhongmi-comments.cbf", 0},
                                                {"cbf-ccbridge-test2.cbf", 3}};
    int opened = 0;
    for (const fs::path& file : FilesIn(folder)) {
        SCOPED_TRACE(file.filename().string());
        GameRecord r;
        std::string message;
        ASSERT_TRUE(LoadRecordFile(r, file.string(), nullptr, message)) << message;
        ++opened;
        std::string why;
        EXPECT_TRUE(recordtest::MainLineLegal(r, &why)) << why;
        EXPECT_GE(r.lineEndIndex, 20);
        EXPECT_EQ(r.Result, desk::GameResultOfCode(results.at(file.filename().string())));
        EXPECT_FALSE(r.plies[0].comment.empty());
        // Files of this format are expected to open with notationFormat 0.
        EXPECT_EQ(r.notationFormat, 0);
        const std::string text = DecodedFile(file);
        std::smatch match;
        // The ECCO code is checked only in files that have an ECCO element.
        if (std::regex_search(text, match, std::regex("<ECCO>([^<]*)</ECCO>"))) {
            EXPECT_EQ(r.ECCO, match[1].str());
        }
    }
    // The big file's branch marks become alternatives.
    GameRecord big;
    std::string message;
    ASSERT_TRUE(LoadRecordFile(big, (folder / "cbf-ccbridge-big-branches.cbf").string(), nullptr, message));
    // Each alternative begins a block of its own (see Shape in the round-trip test), so more than
    // 100 blocks means the branch marks really became alternatives.
    EXPECT_GT(big.plies.upperBound() / kBlockSize, 100);
    std::printf("cbf: %d opened\n", opened);
}

TEST(TestData, DhtmlXqFilesOpen) {
    REQUIRE_SHARED_TESTDATA(folder, "dhtmlxq");
    int opened = 0;
    for (const fs::path& file : FilesIn(folder)) {
        SCOPED_TRACE(file.filename().string());
        GameRecord r;
        std::string message;
        ASSERT_TRUE(LoadRecordFile(r, file.string(), nullptr, message)) << message;
        ++opened;
        std::string why;
        EXPECT_TRUE(recordtest::MainLineLegal(r, &why)) << why;
        EXPECT_GE(r.lineEndIndex, 20);
        EXPECT_EQ(r.Result, desk::GameResult::Unknown);  // "未知", "W" and "L" are no result texts of the format
        EXPECT_EQ(r.notationFormat, 0);
    }
    GameRecord page;
    std::string message;
    ASSERT_TRUE(LoadRecordFile(page, (folder / "dhtmlxq-wxf-db-44.html").string(), nullptr, message));
    EXPECT_EQ(page.Event, "Zhongli Cup TV fast game Champion");
    EXPECT_EQ(page.Red, "ZHAO GuoRong");
    EXPECT_EQ(page.BlackTeam, "China-LiaoNing");
    EXPECT_TRUE(page.standardStart);  // no binit: the standard start
    GameRecord block;
    ASSERT_TRUE(LoadRecordFile(block, (folder / "dhtmlxq-vschess-iframe-variations.txt").string(), nullptr, message));
    EXPECT_FALSE(block.standardStart);  // a binit always gives a FEN tag
    // The appended fields make the board's placement and side comparable with kStandardStartFen.
    // The position is the standard one even though standardStart is false.
    EXPECT_EQ(CchessBoard2Fen(block.board) + " - - 0 1", kStandardStartFen);
    EXPECT_GT(block.plies.upperBound() / kBlockSize, 100);
    std::printf("dhtmlxq: %d opened\n", opened);
}

// XQF and the other legacy formats through the converter: the main line as the test data's notes
// give it (length and first moves).
TEST(TestData, XqfAndLegacyFilesOpenThroughTheConverter) {
    REQUIRE_SHARED_TESTDATA(readme, "README.md");
    std::ifstream in(readme);
    std::string line;
    struct Row {
        int mainLine;
        std::string begins;
    };
    std::map<std::string, Row> rows;
    // Matches a README table row whose first column is an XQF name starting with "v" and whose
    // fifth column ends in "(main line N)". Group 2 is N and group 3 is the sixth column, the
    // first moves.
    const std::regex row(
        "^\\| (v[^ |]+\\.xqf) \\|[^|]*\\|[^|]*\\|[^|]*\\| [^|]*\\(main line ([0-9]+)\\) \\| ([^|]*) \\|");
    while (std::getline(in, line)) {
        std::smatch match;
        // When two rows name the same file, the later row is the one kept.
        if (std::regex_search(line, match, row)) rows[match[1]] = {std::stoi(match[2]), match[3]};
    }
    // This guards the layout: if the README table stopped matching, every file would skip its
    // length and move checks without any failure.
    ASSERT_GT(rows.size(), 30u);
    int xqf = 0, legacy = 0;
    for (const fs::path& file : FilesIn(readme.parent_path() / "xqf")) {
        SCOPED_TRACE(file.filename().string());
        GameRecord r;
        std::string message;
        ASSERT_TRUE(LoadRecordFile(r, file.string(), nullptr, message)) << message;
        ++xqf;
        std::string why;
        EXPECT_TRUE(recordtest::MainLineLegal(r, &why)) << why;
        auto it = rows.find(file.filename().string());
        // Files that have no README row are only checked for a legal main line.
        if (it == rows.end()) continue;
        const Row& expected = it->second;
        // The book diagram without a red king has moves the rules refuse; the converter ends
        // the line there.
        if (file.filename() == "v10-setup-missing-red-king.xqf") EXPECT_LE(r.lineEndIndex, expected.mainLine);
        else EXPECT_EQ(r.lineEndIndex, expected.mainLine);
        // The first three moves are compared only when both the expected and the read line are at
        // least 3 plies long. They are joined as three ICCS texts separated by single spaces.
        if (expected.mainLine >= 3 && r.lineEndIndex >= 3) {
            std::string begins;
            for (int i = 1; i <= 3; ++i) begins += (i > 1 ? " " : "") + MoveToIccs(r.plies[i].move);
            EXPECT_EQ(begins, expected.begins);
        }
    }
    for (const fs::path& file : FilesIn(readme.parent_path() / "legacy")) {
        const std::string extension = AsciiUpper(file.extension().string());
        if (extension == ".TXT") continue;  // the text export that documents the CHN sample
        SCOPED_TRACE(file.filename().string());
        GameRecord r;
        std::string message;
        ASSERT_TRUE(LoadRecordFile(r, file.string(), nullptr, message)) << message;
        ++legacy;
        std::string why;
        EXPECT_TRUE(recordtest::MainLineLegal(r, &why)) << why;
    }
    std::printf("xqf: %d opened; legacy (mxq/che/chn/xqi/ccm): %d opened\n", xqf, legacy);
}
