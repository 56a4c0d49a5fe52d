/*
 * Checks the whole-file reader and the contents replacer against real files in a scratch folder.
 * The reader must honour an inclusive size limit and report through its too-large flag, clearing
 * that flag on every other failure. The replacer must either write the new bytes in full or leave
 * contents, permissions and the folder listing as they were. Each test builds its own files, links
 * and modes, then compares listings made by Names to show that no extra entry is left behind.
 */
#include "base/files.h"

#include <set>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testdata.h"

namespace desk::base {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::ScratchDir;
using testsupport::WriteFileBytes;

// Lists only the direct entries of folder by file name, so a link is listed under its own name; a
// set makes the comparison independent of directory order.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

TEST(ReadWholeFile, ReadsRegularFilesWithinTheLimit) {
    ScratchDir dir;
    // Seven bytes with an embedded NUL, CR LF and two high-bit bytes; the explicit length keeps
    // everything after the NUL, where a plain literal would stop.
    const std::string bytes("a\0b\r\n\xBA\xEC", 7);
    WriteFileBytes(dir / "f", bytes);
    fs::create_symlink("f", dir / "link");
    EXPECT_EQ(ReadWholeFile(dir / "f"), bytes);
    EXPECT_EQ(ReadWholeFile(dir / "link"), bytes);
    // A limit equal to the size, 7 here, still reads, so the limit is inclusive.
    EXPECT_EQ(ReadWholeFile(dir / "f", 7), bytes);
    WriteFileBytes(dir / "empty", "");
    EXPECT_EQ(ReadWholeFile(dir / "empty"), "");

    bool tooLarge = false;
    // One byte under the size fails and raises the flag.
    EXPECT_FALSE(ReadWholeFile(dir / "f", 6, &tooLarge));
    EXPECT_TRUE(tooLarge);
    // A named pipe under a record's name is passed over without waiting for a writer.
    ASSERT_EQ(::mkfifo((dir / "pipe.pgn").c_str(), 0600), 0);
    for (const fs::path& unreadable : {dir / "missing", dir.path(), dir / "pipe.pgn"}) {
        // The flag is preset to true so that each failure must clear it, not merely leave it
        // alone.
        tooLarge = true;
        EXPECT_FALSE(ReadWholeFile(unreadable, kNoSizeLimit, &tooLarge)) << unreadable;
        EXPECT_FALSE(tooLarge);
    }
}

TEST(ReplaceFileContents, NewFileGetsTheUmaskPermissionsAndNoTemporaryIsLeft) {
    ScratchDir dir;
    // The umask is 022 only around the call, so the new file must come out as 0666 without 022,
    // that is 0644; the old mask is put back at once.
    const mode_t mask = ::umask(022);
    // Preset text shows that a success leaves the error string untouched.
    std::string error = "untouched";
    EXPECT_TRUE(ReplaceFileContents(dir / "new.ini", "bytes", &error));
    ::umask(mask);
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(ReadFileBytes(dir / "new.ini"), "bytes");
    EXPECT_EQ(fs::status(dir / "new.ini").permissions(), static_cast<fs::perms>(0644));
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"new.ini"});
}

TEST(ReplaceFileContents, ExistingFileKeepsItsPermissionsAndALinkKeepsPointingAtIt) {
    ScratchDir dir;
    fs::create_directories(dir / "real");
    WriteFileBytes(dir / "real" / "a.pgn", "old contents, longer than the new");
    fs::permissions(dir / "real" / "a.pgn", static_cast<fs::perms>(0640));
    fs::create_symlink("real/a.pgn", dir / "link.pgn");

    // Writing through the link must change the target in real, keep its 0640 mode, and leave the
    // link a link.
    ASSERT_TRUE(ReplaceFileContents(dir / "link.pgn", "new"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.pgn"));
    EXPECT_EQ(ReadFileBytes(dir / "real" / "a.pgn"), "new");
    EXPECT_EQ(fs::status(dir / "real" / "a.pgn").permissions(), static_cast<fs::perms>(0640));
    EXPECT_EQ(Names(dir / "real"), std::set<std::string>{"a.pgn"});
}

TEST(ReplaceFileContents, RefusalsLeaveEverythingAsItWas) {
    ScratchDir dir;
    WriteFileBytes(dir / "read-only", "old");
    fs::permissions(dir / "read-only", static_cast<fs::perms>(0444));
    fs::create_directories(dir / "folder");
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    // Snapshot of the listing, compared after all four refusals to show that none added a file or
    // removed a link.
    const std::set<std::string> before = Names(dir.path());

    // Root may write a read-only file; it is refused all the same.
    for (const fs::path& path : {dir / "read-only", dir / "folder", dir / "loop-a", dir / "no-folder" / "f"}) {
        std::string error;
        // The four paths are a read-only file, a folder, a loop of two links, and a file in a
        // folder that does not exist; each must fail and fill error.
        EXPECT_FALSE(ReplaceFileContents(path, "new", &error)) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
    EXPECT_EQ(ReadFileBytes(dir / "read-only"), "old");
    EXPECT_EQ(fs::status(dir / "read-only").permissions(), static_cast<fs::perms>(0444));
    EXPECT_EQ(Names(dir.path()), before);
}

TEST(ReplaceFileContents, AWriteThatFailsHalfWayKeepsTheOldFile) {
    ScratchDir dir;
    WriteFileBytes(dir / "a.pgn", "old");
    std::string error;
    bool ok;
    {
        // The limit of 4 lives only in this block, so only the replace runs under it; its contents
        // are longer than 4 bytes, so the write stops part way.
        testsupport::FileSizeLimit limit(4);
        ok = ReplaceFileContents(dir / "a.pgn", "new contents past the limit", &error);
    }

    EXPECT_FALSE(ok);
    // The message must come from the write step, found by its text.
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(ReadFileBytes(dir / "a.pgn"), "old");
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"a.pgn"});
}

}  // namespace
}  // namespace desk::base
