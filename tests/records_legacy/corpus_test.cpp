// The whole XQF corpus of the shared test data against the main lines and results that an
// independent reader decoded from the same files.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "legacy_test_util.h"
#include "records/legacy.h"
#include "testdata.h"

namespace {

// Checks every record in a tab-separated corpus listing. Each row gives a file name relative to
// the listing's folder, the result code, the ply count and the main line as blank-separated ICCS
// moves. A row counts as matched only when main line, result and ply count agree, the start is the
// standard position with Red to move, and the game is not marked damaged. The totals are printed
// and recorded, and the test needs at least one row with every row matched.
TEST(XqfCorpus, EveryMainLineAndResultMatches) {
    REQUIRE_SHARED_TESTDATA(listing, "corpus/mainlines.tsv");
    const std::filesystem::path folder = listing.parent_path();
    std::ifstream in(listing);
    std::string line;
    std::getline(in, line);  // column names
    int files = 0, matched = 0;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::istringstream fields(line);
        std::string file, result, plies, iccs;
        std::getline(fields, file, '\t');
        std::getline(fields, result, '\t');
        std::getline(fields, plies, '\t');
        // The main line is the last column, so it takes the rest of the row; trailing blanks and
        // carriage returns are cut so rows with Windows line endings still compare.
        std::getline(fields, iccs);
        while (!iccs.empty() && (iccs.back() == ' ' || iccs.back() == '\r')) iccs.pop_back();
        ++files;
        desk::ImportedGame game;
        std::string message;
        // An unreadable file still counts in files but never in matched, so the final equality
        // fails as well.
        if (!desk::ReadLegacyRecordFile(folder / file, game, message)) {
            ADD_FAILURE() << message;
            continue;
        }
        const std::string decoded = legacytest::IccsLine(game.MainLine());
        const bool same =
            decoded == iccs && std::to_string(game.result) == result && game.MainLine().size() == std::stoul(plies) &&
            legacytest::FenHead(game.startFen) == "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w" &&
            !game.damaged;
        if (same) ++matched;
        else
            ADD_FAILURE() << file << ": result " << game.result << " (expected " << result
                          << "), main line differs: " << (decoded != iccs);
    }
    std::printf("XQF corpus: %d of %d files match\n", matched, files);
    RecordProperty("corpus_files", files);
    RecordProperty("corpus_matched", matched);
    EXPECT_GT(files, 0);
    EXPECT_EQ(matched, files);
}

}  // namespace
