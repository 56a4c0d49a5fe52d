// Every record file of the shared test data that the program opens, saved as HXC and as PGN and
// read again (twice over), keeps every ply, comment and alternative. The XQF corpus is covered by
// a fixed sample; CHESSDESK_FULL_CORPUS=1 runs all of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "records/hxc.h"
#include "records/pgn.h"
#include "records/record_files.h"
#include "records_test_util.h"
#include "testdata.h"

using namespace desk;
namespace fs = std::filesystem;

namespace {

struct Counts {
    long files = 0, plies = 0, comments = 0, variations = 0;
};

// The tree as one text: each ply's written text in `notation` in brackets (so that a ply without
// a text still counts), comments in braces, alternatives in parentheses; counted as it goes.
class Shape {
public:
    Shape(const GameRecord& r, int notation) : r_(r), notation_(notation) {
        seen_.assign(static_cast<size_t>(r.plies.upperBound() / kBlockSize + 2), false);
        text_ = r.plies[0].fen.str() + "{" + r.plies[0].comment + "}";
        if (!r.plies[0].comment.empty()) ++counts_.comments;
        if (r.lineEndIndex >= 1) Line(1, false);
    }
    // Line breaks in comments count as one form.
    std::string text() const { return ReplaceAll(text_, "\r\n", "\n"); }
    const Counts& counts() const { return counts_; }

private:
    void Line(int first, bool variation) {
        seen_[static_cast<size_t>(BlockOf(first))] = true;
        const int last = LineEnd(r_, first);
        for (int i = first; i <= last; ++i) {
            const PlyRecord& ply = r_.plies[i];
            text_ += "[" + std::string(PlyWriteText(ply, notation_)) + "]";
            ++counts_.plies;
            if (!ply.comment.empty()) {
                text_ += "{" + ply.comment + "}";
                ++counts_.comments;
            }
            if (variation && i == first) continue;
            for (int block = ply.nextAlternative;
                 block > 0 && FirstEntryOfBlock(block) <= r_.plies.upperBound() && !seen_[static_cast<size_t>(block)];
                 block = r_.plies[FirstEntryOfBlock(block)].nextAlternative) {
                ++counts_.variations;
                text_ += "(";
                Line(FirstEntryOfBlock(block), true);
                text_ += ")";
            }
        }
    }
    const GameRecord& r_;
    int notation_;
    std::vector<bool> seen_;
    std::string text_;
    Counts counts_;
};

// Saves `r` as `name` (HXC or PGN by its extension), reads it back into `back` and compares the
// trees in the notation the saved file carries its moves in.
void SaveAndReadBack(const GameRecord& r, const fs::path& dir, const std::string& name, GameRecord& back) {
    const std::string path = (dir / name).string();
    ASSERT_TRUE(WriteRecordFile(r, path));
    std::string message;
    ASSERT_TRUE(LoadRecordFile(back, path, nullptr, message)) << message;
    const int notation = LastFourUpper(path) == ".HXC" ? 1 : back.notationFormat;
    const std::string got = Shape(back, notation).text(), want = Shape(r, notation).text();
    if (got != want) {
        // Where the trees part, with a little of what comes before.
        size_t at = 0;
        while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
        const size_t from = at > 120 ? at - 120 : 0;
        ADD_FAILURE() << name << " differs at " << at << "\n  read back: " << got.substr(from, 240)
                      << "\n  saved:     " << want.substr(from, 240);
    }
    EXPECT_EQ(back.Result, r.Result) << name;
}

// One file: read, then HXC and PGN twice over. False when the program does not open the file.
bool RoundTrip(const fs::path& file, Counts& total) {
    SCOPED_TRACE(file.string());
    GameRecord original;
    std::string message;
    if (!LoadRecordFile(original, file.string(), nullptr, message)) return false;
    testsupport::ScratchDir dir;
    GameRecord hxc, hxc2, pgn, pgn2;
    SaveAndReadBack(original, dir.path(), "a.hxc", hxc);
    SaveAndReadBack(hxc, dir.path(), "b.hxc", hxc2);
    SaveAndReadBack(original, dir.path(), "a.pgn", pgn);
    SaveAndReadBack(pgn, dir.path(), "b.pgn", pgn2);
    const Counts counts = Shape(original, 1).counts();
    ++total.files;
    total.plies += counts.plies;
    total.comments += counts.comments;
    total.variations += counts.variations;
    return true;
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

TEST(TestDataRoundTrip, EveryFormatKeepsEveryPlyCommentAndAlternative) {
    REQUIRE_SHARED_TESTDATA(root, "README.md");
    Counts total;
    for (const char* folder : {"xqf", "pgn", "cbf", "dhtmlxq", "legacy"}) {
        Counts counts;
        int refused = 0;
        for (const fs::path& file : FilesIn(root.parent_path() / folder)) {
            if (AsciiUpper(file.extension().string()) == ".TXT" && std::string(folder) == "legacy") continue;
            if (!RoundTrip(file, counts)) ++refused;
        }
        std::printf("%s: %ld files, %ld plies, %ld comments, %ld variations (%d not opened)\n", folder, counts.files,
                    counts.plies, counts.comments, counts.variations, refused);
        EXPECT_GT(counts.files, 0) << folder;
        total.files += counts.files;
        total.plies += counts.plies;
        total.comments += counts.comments;
        total.variations += counts.variations;
    }
    std::printf("all: %ld files, %ld plies, %ld comments, %ld variations\n", total.files, total.plies, total.comments,
                total.variations);
}

TEST(TestDataRoundTrip, XqfCorpus) {
    REQUIRE_SHARED_TESTDATA(folder, "corpus/xqf");
    const char* full = std::getenv("CHESSDESK_FULL_CORPUS");
    const bool all = full && std::string(full) == "1";
    const std::vector<fs::path> files = FilesIn(folder);
    Counts counts;
    int refused = 0;
    for (size_t i = 0; i < files.size(); i += all ? 1 : 97) {
        if (!RoundTrip(files[i], counts)) ++refused;
        if (HasFailure()) break;
    }
    EXPECT_EQ(refused, 0);
    std::printf("corpus%s: %ld files, %ld plies, %ld comments, %ld variations\n", all ? "" : " sample", counts.files,
                counts.plies, counts.comments, counts.variations);
}
