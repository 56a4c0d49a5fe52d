/*
 * Checks the fixed binary layout of the settings record and the rules for loading and saving it.
 * DistinctRecord and DistinctRecordBytes describe one record twice: once as fields, and once as
 * the expected file bytes built with the fixture helpers. Serializing and parsing are each
 * compared against those hand-written bytes. The file tests call LoadSettingsFile,
 * ApplyFirstRunDefaults, SaveSettingsAtExit and SaveSettingsFile in scratch folders. They check
 * that a damaged file is copied aside before anything overwrites it, that the noise blocks change
 * between saves, and that window sizes and menu timings are clamped or repaired on load.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>

#include "fixture_bytes.h"
#include "testdata.h"
#include "training/achievements.h"
#include "training/settings_record.h"

using namespace desk;
using fixture::Bool;
using fixture::I32;
using fixture::Text;
namespace fs = std::filesystem;

namespace {

// Fills a noise block with consecutive values counting up from first, so each of the four blocks
// in DistinctRecord is told apart by its starting value.
NoiseBlock Noise(std::int32_t first) {
    NoiseBlock block{};
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = first + static_cast<std::int32_t>(i);
    return block;
}

std::string NoiseBytes(std::int32_t first) {
    std::string bytes;
    // Eleven 4-byte integers make the 44 bytes one noise block takes in the file, matching the
    // values Noise puts in memory.
    for (std::int32_t i = 0; i < 11; ++i) bytes += I32(first + i);
    return bytes;
}

// A record in which every field holds a value of its own.
SettingsRecord DistinctRecord() {
    SettingsRecord s;
    s.windowWidth = 15000;
    s.windowHeight = 10000;
    s.boardImage = "WOOD2.3DA.PNG";
    s.pieceImage = "3D白玉.PNJ";
    s.moveSpeed = 5;
    s.readMovesAloud = true;
    s.boardFixedOneToOne = false;
    s.showCoordinates = true;
    s.boardFlipped = true;
    s.soundOn = false;
    s.voiceSet = "语音2";
    s.PlayerName = "棋手";
    s.noise1 = Noise(1);
    // Counters are set through Set; the file holds them XORed with CounterMask, as fields 14 and
    // 15 of DistinctRecordBytes show.
    s.counters.challengePosition.Set(10003);
    s.counters.stepLevelsUnlocked.Set(7);
    s.noise2 = Noise(100);
    s.ResumePosition = "AbC=";
    // Black is written as the integer 1 in field 18.
    s.HumanSide = desk::Side::Black;
    s.counters.wins.Set(12);
    s.counters.losses.Set(3);
    s.noise3 = Noise(1000);
    s.counters.draws.Set(4);
    s.SettingsMagic = 974354;
    s.noise4 = Noise(2000);
    s.autoPlayIntervalMs = 3000;
    s.useBookMoves = false;
    s.hintMoves = true;
    s.mainEnginePath = "旋风6.2版\\cyclone.exe";
    s.engineMoveDelayMs = 250;
    s.bookPliesToExtract = 60;
    s.bookLeastRecordPlies = 40;
    s.bookWinWeight = 2;
    s.bookDrawWeight = -1;
    s.bookLossWeight = 3;
    s.bookLeastScoreMoves1to2 = 6;
    s.bookLeastScoreMoves3to5 = 4;
    s.bookLeastScoreAfter5 = 2;
    // Field 38 is a raw run of 40 bytes, 11 letters plus 29 fill bytes, written with no length
    // count, unlike the texts.
    s.reserved38 = std::string("reserved-38") + std::string(29, '\x7F');
    s.syncPasswordDigest = "d41d8cd9";
    s.lastSyncTime = "2026-12-13 18:40:05";
    s.bookRecordFolder = "/home/棋谱";
    s.openingBookFile = "鹤溪开局库.OBK";
    s.reservedTexts[3] = "\xFF\x01";  // not GBK: must come back byte for byte
    s.reservedTexts[15] = "z";
    s.syncedOnce = true;
    s.clockRunsDuringEditing = false;
    s.autoSyncOnClose = true;
    s.firstSyncOffered = true;
    s.refuseResignLine = false;
    s.refuseDrawLine = true;
    // Field 50 is a raw run of 28 bytes; the leading zero bytes must survive the round trip like
    // any other byte.
    s.reserved50 = std::string(27, '\0') + "\x50";
    return s;
}

// The same record as the file must hold it, written out field by field.
std::string DistinctRecordBytes() {
    // Counters are stored XORed with this mask, so a counter of zero is written as the mask
    // itself.
    const std::int32_t mask = CounterMask;
    std::string reservedTexts;
    // Sixteen reserved texts, each with its own count; only entries 3 and 15 hold bytes, and the
    // rest are bare zero-length counts.
    for (int i = 0; i < 16; ++i) reservedTexts += i == 3 ? Text("\xFF\x01") : i == 15 ? Text("z") : Text("");
    // I32 gives four bytes, Bool two, and Text a 2-byte count followed by the bytes, as the
    // 402-byte total below adds up; texts appear here in GBK while the record holds them as UTF-8.
    return I32(15000) + I32(10000)                                             // 1, 2
           + Text("WOOD2.3DA.PNG") + Text("3D\xB0\xD7\xD3\xF1.PNJ")            // 3, 4
           + I32(5)                                                            // 5
           + Bool(true) + Bool(false) + Bool(true) + Bool(true) + Bool(false)  // 6..10
           + Text(
                 "\xD3\xEF\xD2\xF4"
                 "2")                              // 11 语音2
           + Text("\xC6\xE5\xCA\xD6")              // 12 棋手
           + NoiseBytes(1)                         // 13
           + I32(10003 ^ mask) + I32(7 ^ mask)     // 14, 15
           + NoiseBytes(100)                       // 16
           + Text("AbC=") + I32(1)                 // 17, 18
           + I32(12 ^ mask) + I32(3 ^ mask)        // 19, 20
           + NoiseBytes(1000)                      // 21
           + I32(4 ^ mask) + I32(974354)           // 22, 23
           + NoiseBytes(2000)                      // 24
           + I32(3000) + Bool(false) + Bool(true)  // 25..27
           + Text(
                 "\xD0\xFD\xB7\xE7"
                 "6.2\xB0\xE6\\cyclone.exe")                                                // 28
           + I32(250)                                                                       // 29
           + I32(60) + I32(40) + I32(2) + I32(-1) + I32(3) + I32(6) + I32(4) + I32(2)       // 30..37
           + "reserved-38" + std::string(29, '\x7F')                                        // 38
           + Text("d41d8cd9") + Text("2026-12-13 18:40:05")                                 // 39, 40
           + Text("/home/\xC6\xE5\xC6\xD7")                                                 // 41
           + Text("\xBA\xD7\xCF\xAA\xBF\xAA\xBE\xD6\xBF\xE2.OBK")                           // 42
           + reservedTexts                                                                  // 43
           + Bool(true) + Bool(false) + Bool(true) + Bool(true) + Bool(false) + Bool(true)  // 44..49
           + std::string(27, '\0') + "\x50";                                                // 50
}

// Byte offsets of the four noise blocks in the file of a first-run record whose player is 棋手:
// 8 (size) + 15 + 12 (image names) + 4 + 10 + 7 (voice) + 6 (name) = 62, then the fields above.
constexpr std::size_t kFirstRunNoise[4] = {62, 114, 264, 316};
// The magic follows draws, which follows noise3: 264 + 44 = 308 for draws, then 308 + 4 = 312.
constexpr std::size_t kFirstRunMagic = 312;
// challengePosition and stepLevelsUnlocked sit right after noise1 (62 + 44 = 106, then 110); wins
// and losses sit just before noise3 (256, 260); draws sits just after it (308).
constexpr std::size_t kFirstRunCounters[5] = {106, 110, 256, 260, 308};

// What a load gives when there is no file: a default record whose window size has been raised to
// the minimum of 12195 by 9045, the same values the clamp test expects for sizes below the
// minimum.
SettingsRecord FirstRunLoaded() {
    SettingsRecord s;
    s.windowWidth = 12195;
    s.windowHeight = 9045;
    return s;
}

}  // namespace

TEST(SettingsRecord, WritesTheFileLayoutFieldByField) {
    const std::string expected = DistinctRecordBytes();
    const std::string written = SerializeSettingsRecord(DistinctRecord());
    // Size is checked first, so a shifted layout stops the test with a short message before the
    // long byte comparison.
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_EQ(written, expected);
    // 402 bytes plus the bytes of the 26 texts.
    EXPECT_EQ(written.size(), 402u + 13 + 10 + 5 + 4 + 4 + 21 + 8 + 19 + 10 + 14 + 2 + 1);
}

TEST(SettingsRecord, ReadsTheFileLayoutBackUnchanged) {
    bool complete = false;
    // complete comes back true here because the bytes reach the last field.
    const SettingsRecord read = ParseSettingsRecord(DistinctRecordBytes(), &complete);
    EXPECT_TRUE(complete);
    EXPECT_EQ(read, DistinctRecord());
    // Value undoes the mask: the file held 10003 ^ CounterMask.
    EXPECT_EQ(read.counters.challengePosition.Value(), 10003);
    EXPECT_EQ(read.counters.wins.Value(), 12);
    // Bytes after the record are not part of it.
    EXPECT_EQ(ParseSettingsRecord(DistinctRecordBytes() + "old tail of a longer file"), DistinctRecord());
}

TEST(SettingsRecord, FirstRunWritesAnInitialisedRecord) {
    testsupport::ScratchDir dir;
    const fs::path file = dir / std::string(SettingsFileName);
    // No file exists yet, so the load yields FirstRunLoaded; a 30000 by 20000 screen is large
    // enough that the minimum size is kept.
    SettingsRecord s = LoadSettingsFile(file, 30000, 20000);
    EXPECT_EQ(s, FirstRunLoaded());
    // Defaults are applied after loading, and the player's name comes from the caller.
    ApplyFirstRunDefaults(s, "棋手");

    EXPECT_EQ(s.SettingsMagic, 974354);
    EXPECT_EQ(s.boardImage, "WOOD2.3DA.PNG");
    EXPECT_EQ(s.pieceImage, "3D白玉.PNJ");
    EXPECT_EQ(s.moveSpeed, 3);
    EXPECT_TRUE(s.readMovesAloud);
    EXPECT_FALSE(s.boardFixedOneToOne);
    EXPECT_TRUE(s.showCoordinates);
    EXPECT_FALSE(s.boardFlipped);
    EXPECT_TRUE(s.soundOn);
    EXPECT_EQ(s.voiceSet, "语音2");
    EXPECT_EQ(s.PlayerName, "棋手");
    EXPECT_EQ(s.ResumePosition, StartResumePosition());
    EXPECT_EQ(s.HumanSide, desk::Side::Red);
    EXPECT_EQ(s.autoPlayIntervalMs, 2000);
    EXPECT_TRUE(s.useBookMoves);
    EXPECT_TRUE(s.hintMoves);
    EXPECT_EQ(s.mainEnginePath, "旋风6.2版\\cyclone.exe");
    EXPECT_EQ(s.engineMoveDelayMs, 1500);
    EXPECT_EQ(s.openingBookFile, "鹤溪开局库.OBK");
    EXPECT_FALSE(s.syncedOnce);

    // The fixed offsets checked next only hold because the texts before them have the lengths
    // summed in the comment above kFirstRunNoise.
    ASSERT_TRUE(SaveSettingsAtExit(file, s));
    const std::string bytes = testsupport::ReadFileBytes(file);
    EXPECT_EQ(bytes.substr(kFirstRunMagic, 4), I32(974354));
    for (std::size_t offset : kFirstRunCounters) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(bytes.substr(offset, 4), I32(0 ^ CounterMask));  // zero, stored masked
    }
    // The engine path is searched for as its GBK bytes with their count, anywhere in the file.
    EXPECT_NE(bytes.find(Text("\xD0\xFD\xB7\xE7"
                              "6.2\xB0\xE6\\cyclone.exe")),
              std::string::npos);

    const SettingsRecord again = LoadSettingsFile(file, 30000, 20000);
    EXPECT_EQ(again, s);
    // The counters come back equal to a default-built AchievementCounters.
    EXPECT_EQ(again.counters, AchievementCounters{});
}

TEST(SettingsRecord, FirstRunDefaultsLeaveBookSyncAndReservedFieldsAlone) {
    SettingsRecord s = FirstRunLoaded();
    // Book-building, sync and reserved fields are set away from their defaults, so any change
    // ApplyFirstRunDefaults made would show.
    s.bookPliesToExtract = 70;
    s.bookRecordFolder = "/data/棋谱";
    s.syncPasswordDigest = "abc";
    s.refuseDrawLine = true;
    ApplyFirstRunDefaults(s, "x");
    EXPECT_EQ(s.bookPliesToExtract, 70);
    EXPECT_EQ(s.bookRecordFolder, "/data/棋谱");
    EXPECT_EQ(s.syncPasswordDigest, "abc");
    EXPECT_TRUE(s.refuseDrawLine);

    // An initialised record keeps its options; only an empty book name gets the default.
    SettingsRecord kept = DistinctRecord();
    // Only the book name is blanked, so any other change made by the defaults would show in the
    // final comparison.
    kept.openingBookFile.clear();
    ApplyFirstRunDefaults(kept, "someone else");
    SettingsRecord expected = DistinctRecord();
    EXPECT_EQ(kept.openingBookFile, "鹤溪开局库.OBK");
    // Putting the name back lets the whole-record comparison prove nothing else moved, the player
    // name included.
    kept.openingBookFile = expected.openingBookFile;
    EXPECT_EQ(kept, expected);
}

TEST(SettingsRecord, TwoSavesOfTheSameOptionsDifferOnlyInTheNoise) {
    testsupport::ScratchDir dir;
    SettingsRecord s = FirstRunLoaded();
    ApplyFirstRunDefaults(s, "棋手");
    // The same record is saved twice to two files, and each save makes its own noise.
    ASSERT_TRUE(SaveSettingsAtExit(dir / "a", s));
    ASSERT_TRUE(SaveSettingsAtExit(dir / "b", s));
    const std::string a = testsupport::ReadFileBytes(dir / "a");
    const std::string b = testsupport::ReadFileBytes(dir / "b");
    ASSERT_EQ(a.size(), b.size());

    // A byte counts as noise when it falls inside one of the four 44-byte blocks starting at the
    // kFirstRunNoise offsets.
    auto inNoise = [](std::size_t offset) {
        for (std::size_t start : kFirstRunNoise)
            if (offset >= start && offset < start + 44) return true;
        return false;
    };
    std::size_t noiseDiffs = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        EXPECT_TRUE(inNoise(i)) << "byte " << i << " differs outside the noise blocks";
        ++noiseDiffs;
    }
    // At least one difference shows the noise is drawn afresh at each save; a copy from the record
    // would make both files equal.
    EXPECT_GT(noiseDiffs, 0u);

    const SettingsRecord read = ParseSettingsRecord(b);
    // Each block has its own upper bound, and every value must lie between 0 and that bound
    // inclusive.
    const std::pair<const NoiseBlock*, std::int32_t> blocks[] = {
        {&read.noise1, 2048}, {&read.noise2, 1048}, {&read.noise3, 4086}, {&read.noise4, 2048}};
    for (const auto& [block, bound] : blocks)
        for (std::int32_t v : *block) {
            EXPECT_GE(v, 0);
            EXPECT_LE(v, bound);
        }
}

TEST(SettingsRecord, ADamagedFileKeepsEveryWholeFieldAndACopyOfItself) {
    testsupport::ScratchDir dir;
    const fs::path file = dir / std::string(SettingsFileName);
    const fs::path copy = dir / (std::string(SettingsFileName) + ".bak");
    const std::string whole = DistinctRecordBytes();

    // Cut at every length: written back, what was read gives the file's bytes up to the field the
    // cut went through, which begins at most 40 bytes (the largest field) before the cut. The
    // window size (bytes 0..7) follows its own rules.
    for (std::size_t length = 1; length < whole.size(); ++length) {
        SCOPED_TRACE("cut to " + std::to_string(length) + " bytes");
        const std::string cut = whole.substr(0, length);
        testsupport::WriteFileBytes(file, cut);
        SettingsFileCheck check;
        const SettingsRecord read = LoadSettingsFile(file, 30000, 20000, &check);
        ASSERT_TRUE(check.damaged);
        // The copy gets the plain .bak name each time because the previous copy is removed at the
        // end of the loop; left in place, a different cut would get a numbered name, as the next
        // test shows.
        ASSERT_EQ(check.backup, copy);
        EXPECT_EQ(testsupport::ReadFileBytes(copy), cut);
        fs::remove(copy);
        const std::string again = SerializeSettingsRecord(read);
        // Comparison starts at byte 8 because the window size is clamped on load and need not come
        // back as written.
        std::size_t same = 8;
        while (same < length && again[same] == whole[same]) ++same;
        // Example: a cut at length 300 passes only if bytes 8 through 259 come back unchanged.
        ASSERT_GE(same + 40, length);
    }

    // A file cut inside the opening-book name keeps the achievements, the engine and the book
    // building numbers.
    const std::size_t bookName = whole.find("\xBA\xD7\xCF\xAA");
    ASSERT_NE(bookName, std::string::npos);
    // Three bytes into the name, the count promises 14 bytes but only 3 follow, so the name and
    // every field after it are lost.
    testsupport::WriteFileBytes(file, whole.substr(0, bookName + 3));
    SettingsRecord read = LoadSettingsFile(file, 30000, 20000);
    EXPECT_EQ(read.counters, DistinctRecord().counters);
    // The magic value lies before the cut and is read, so the record counts as initialised.
    EXPECT_EQ(read.SettingsMagic, kSettingsMagicValue);
    EXPECT_EQ(read.windowWidth, 15000);
    EXPECT_EQ(read.mainEnginePath, "旋风6.2版\\cyclone.exe");
    EXPECT_EQ(read.bookPliesToExtract, 60);
    EXPECT_EQ(read.bookRecordFolder, "/home/棋谱");
    // The cut text is dropped whole, not kept in part.
    EXPECT_EQ(read.openingBookFile, "");
    // syncedOnce lies past the cut and keeps its default, false, although DistinctRecord sets it
    // true.
    EXPECT_FALSE(read.syncedOnce);
    fs::remove(copy);

    // Damaged in other ways: a wrong magic value (the defaults then follow at start-up) and bytes
    // that are no record at all.
    std::string wrongMagic = whole;
    // Only the magic integer changes; every other field is still whole.
    wrongMagic.replace(whole.find(I32(974354)), 4, I32(974355));
    std::vector<std::string> damaged = {wrongMagic};
    // A fixed seed makes the random files the same on every run.
    std::mt19937 random(8);
    // Sizes range from shorter than the 8-byte window size to far longer than any record.
    for (std::size_t size : {1u, 7u, 400u, 700u, 5000u}) {
        std::string noise(size, '\0');
        for (char& c : noise) c = static_cast<char>(random());
        damaged.push_back(noise);
    }
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(std::to_string(bytes.size()) + " bytes");
        testsupport::WriteFileBytes(file, bytes);
        SettingsFileCheck check;
        read = LoadSettingsFile(file, 30000, 20000, &check);
        EXPECT_TRUE(check.damaged);
        EXPECT_NE(read.SettingsMagic, kSettingsMagicValue);
        // A damaged load falls back to the minimum window, even though the wrong-magic bytes hold
        // 15000 by 10000.
        EXPECT_EQ(read.windowWidth, 12195);
        EXPECT_EQ(read.windowHeight, 9045);
        EXPECT_EQ(testsupport::ReadFileBytes(check.backup), bytes);
        // Removed so the next case's copy is checked on its own.
        fs::remove(check.backup);
    }

    // Neither a missing, an empty nor a whole file is damaged, and none is copied.
    const std::optional<std::string> healthy[] = {std::nullopt, "", whole + "trailing bytes are ignored"};
    for (const std::optional<std::string>& bytes : healthy) {
        SCOPED_TRACE(bytes ? std::to_string(bytes->size()) + " healthy bytes" : "no file");
        // The file is removed first so the nullopt case really has no file.
        fs::remove(file);
        if (bytes) testsupport::WriteFileBytes(file, *bytes);
        SettingsFileCheck check;
        read = LoadSettingsFile(file, 30000, 20000, &check);
        EXPECT_FALSE(check.damaged);
        EXPECT_TRUE(check.backup.empty());
        EXPECT_FALSE(fs::exists(copy));
    }
    // The last case read the whole record plus trailing bytes, which must parse as DistinctRecord.
    EXPECT_EQ(read, DistinctRecord());
}

TEST(SettingsRecord, ADamagedFileIsNeverOverwrittenWithoutACopy) {
    testsupport::ScratchDir dir;
    const fs::path file = dir / std::string(SettingsFileName);
    const std::string name = std::string(SettingsFileName);
    const std::string whole = DistinctRecordBytes();
    // Two different truncations, both damaged, so their copies can be told apart.
    const std::string first = whole.substr(0, 300), second = whole.substr(0, 200);

    // Loading the same damaged file twice keeps one copy; other damaged bytes get a copy of their
    // own next to the older one.
    testsupport::WriteFileBytes(file, first);
    SettingsFileCheck check;
    LoadSettingsFile(file, 30000, 20000, &check);
    // Loading the unchanged damaged file again makes no second copy, so the backup name stays
    // .bak.
    LoadSettingsFile(file, 30000, 20000, &check);
    EXPECT_EQ(check.backup, dir / (name + ".bak"));
    testsupport::WriteFileBytes(file, second);
    LoadSettingsFile(file, 30000, 20000, &check);
    // New damaged bytes take the next free name, .1.bak, and the older copy is left as it was.
    EXPECT_EQ(check.backup, dir / (name + ".1.bak"));
    EXPECT_EQ(testsupport::ReadFileBytes(dir / (name + ".bak")), first);
    EXPECT_EQ(testsupport::ReadFileBytes(dir / (name + ".1.bak")), second);

    // A save over a damaged file whose copy is gone keeps a copy first.
    fs::remove(dir / (name + ".bak"));
    fs::remove(dir / (name + ".1.bak"));
    // The file still holds the 200-byte cut from the last write; the save copies it to .bak before
    // writing the whole record.
    ASSERT_TRUE(SaveSettingsFile(file, DistinctRecord()));
    EXPECT_EQ(testsupport::ReadFileBytes(dir / (name + ".bak")), second);
    EXPECT_EQ(testsupport::ReadFileBytes(file), whole);

    // No copy can be made (its name is taken by folders): the damaged file is not replaced.
    testsupport::WriteFileBytes(file, first);
    fs::remove(dir / (name + ".bak"));
    // Folders with a child named x take .bak and .1.bak through .99.bak; being non-empty, none can
    // serve as the copy.
    for (int n = 0; n < 100; ++n)
        fs::create_directories(dir / (name + (n == 0 ? std::string(".bak") : "." + std::to_string(n) + ".bak")) / "x");
    std::string error;
    EXPECT_FALSE(SaveSettingsFile(file, DistinctRecord(), &error));
    EXPECT_FALSE(error.empty());
    // The failed save leaves the damaged 300 bytes untouched.
    EXPECT_EQ(testsupport::ReadFileBytes(file), first);
}

TEST(SettingsRecord, WindowSizeIsClampedToMinimumAndScreen) {
    struct Case {
        std::int32_t width, height, screenWidth, screenHeight, wantWidth, wantHeight;
    } cases[] = {
        {15000, 10000, 30000, 20000, 15000, 10000},
        {40000, 30000, 30000, 20000, 30000, 20000},  // larger than the screen
        {100, 0, 30000, 20000, 12195, 9045},         // below the minimum
        {-5, -5, 30000, 20000, 12195, 9045},
        {15000, 10000, 11000, 8000, 11000, 8000},  // a screen smaller than the minimum wins
    };
    // Each dimension is raised to the minimum of 12195 by 9045, then lowered to the screen, so a
    // screen smaller than the minimum decides, as 15000 becomes 11000 in the last case.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        SettingsRecord s;
        s.windowWidth = c.width;
        s.windowHeight = c.height;
        ClampWindowSize(s, c.screenWidth, c.screenHeight);
        EXPECT_EQ(s.windowWidth, c.wantWidth);
        EXPECT_EQ(s.windowHeight, c.wantHeight);
    }

    testsupport::ScratchDir dir;
    SettingsRecord big = DistinctRecord();
    big.windowWidth = 99999;
    ASSERT_TRUE(SaveSettingsFile(dir / "s", big));
    // Loading applies the same clamp with the screen size it is given, so 99999 comes back as
    // 28800.
    EXPECT_EQ(LoadSettingsFile(dir / "s", 28800, 16200).windowWidth, 28800);
}

TEST(SettingsRecord, LoadRulesRepairOutOfRangeOptions) {
    struct Case {
        std::int32_t speed, interval, delay;
        std::int32_t wantSpeed, wantInterval, wantDelay;
        int intervalItem, delayItem;
    } cases[] = {
        {0, 500, 1, 0, 500, 1, 0, 0},          // 无延迟
        {12, 4000, 100, 12, 4000, 100, 7, 1},  // four seconds: item 7 (4.0秒)
        {-1, 0, 0, 3, 2000, 1500, 3, 5},       // interval 0 -> 2000, delay 0 -> 1500 (1.5秒)
        {13, 499, -7, 3, 2000, 1500, 3, 5},   {3, 4499, 250, 3, 4499, 250, 7, 2},  // within item 7's step: kept
        {3, 4500, 1500, 3, 2000, 1500, 3, 5}, {3, -500, 3000, 3, 2000, 3000, 3, 8},
    };
    // The cases show the rules: a speed outside 0..12 becomes 3, an interval outside 500..4499
    // becomes 2000, and a delay of 0 or less becomes 1500.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.speed) + "/" + std::to_string(c.interval) + "/" + std::to_string(c.delay));
        SettingsRecord s;
        s.moveSpeed = c.speed;
        s.autoPlayIntervalMs = c.interval;
        s.engineMoveDelayMs = c.delay;
        ApplyLoadRules(s);
        EXPECT_EQ(s.moveSpeed, c.wantSpeed);
        EXPECT_EQ(s.autoPlayIntervalMs, c.wantInterval);
        EXPECT_EQ(s.engineMoveDelayMs, c.wantDelay);
        // Interval items are 500 ms apart: 2000 gives item 3, and both 4000 and 4499 give item 7.
        EXPECT_EQ(AutoPlayMenuItem(s.autoPlayIntervalMs), c.intervalItem);
        // A delay of 1500 gives item 5 and 3000 gives item 8, the whole quotient by 500 plus 2.
        EXPECT_EQ(EngineDelayMenuItem(s.engineMoveDelayMs), c.delayItem);
    }
    // Each item's own value must map back to that item.
    for (int k = 0; k <= 7; ++k) EXPECT_EQ(AutoPlayMenuItem(AutoPlayIntervalOfMenuItem(k)), k);
    for (int k = 0; k <= 12; ++k) EXPECT_EQ(EngineDelayMenuItem(EngineDelayOfMenuItem(k)), k);
}

TEST(SettingsRecord, EngineDelayMenuItems) {
    // The ten items of 引擎走子延迟, "无延迟" to "延迟 3.5秒".
    const std::int32_t expected[] = {1, 100, 250, 500, 1000, 1500, 2000, 2500, 3000, 3500};
    for (int item = 0; item < 10; ++item) {
        EXPECT_EQ(EngineDelayOfMenuItem(item), expected[item]) << "item " << item;
        EXPECT_EQ(EngineDelayMenuItem(expected[item]), item) << "an item's value checks that item";
    }
    EXPECT_EQ(EngineDelayMenuItem(1200), 4);  // whole quotient: 1200 / 500 + 2
}

TEST(SettingsRecord, SaveReplacesTheFileWhole) {
    testsupport::ScratchDir dir;
    const fs::path file = dir / std::string(SettingsFileName);
    // A whole record followed by more bytes than any record has.
    SettingsRecord old = DistinctRecord();
    old.PlayerName = "旧";
    // The old file is a whole record followed by 5000 extra bytes, so a save that wrote in place
    // without truncating would leave a tail.
    testsupport::WriteFileBytes(file, SerializeSettingsRecord(old) + std::string(5000, 'x'));
    ASSERT_TRUE(SaveSettingsFile(file, DistinctRecord()));
    EXPECT_EQ(testsupport::ReadFileBytes(file), DistinctRecordBytes());
    // Only the settings file remains: no temporary file and no backup, because a whole record with
    // a tail is not damaged.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(SettingsRecord, FailedSaveKeepsTheOldFileAndLeavesNoTemporaryFile) {
    testsupport::ScratchDir dir;
    std::string error;
    // The parent folder does not exist, so the save fails and reports why.
    EXPECT_FALSE(SaveSettingsFile(dir / "no-such-folder" / "settings", DistinctRecord(), &error));
    EXPECT_FALSE(error.empty());

    // The target is a folder that cannot be replaced by a file.
    const fs::path blocked = dir / "blocked";
    fs::create_directories(blocked / "inside");
    error.clear();
    EXPECT_FALSE(SaveSettingsFile(blocked, DistinctRecord(), &error));
    EXPECT_FALSE(error.empty());
    // The folder and its contents survive the failed save.
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    // Only blocked is left in the scratch folder, so no temporary file was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(SettingsRecord, BookBuildingDefaults) {
    SettingsRecord s = DistinctRecord();
    // The eight book-building numbers are overwritten, not just filled when empty: DistinctRecord
    // starts with a different value for each.
    ApplyBookBuildingDefaults(s, "/opt/chessdesk");
    EXPECT_EQ(s.bookRecordFolder, "/opt/chessdesk");
    const std::int32_t got[] = {s.bookPliesToExtract,      s.bookLeastRecordPlies, s.bookWinWeight,
                                s.bookDrawWeight,          s.bookLossWeight,       s.bookLeastScoreMoves1to2,
                                s.bookLeastScoreMoves3to5, s.bookLeastScoreAfter5};
    const std::int32_t want[] = {50, 50, 1, 0, 1, 5, 3, 1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], want[i]) << "book-building number " << i;
}

TEST(SettingsRecord, OverlongTextIsCutAtACharacterNotWrapped) {
    // 40000 × 棋 is 80000 GBK bytes, more than a 16-bit count can say; a wrapped count would
    // shift every later field.
    SettingsRecord s = DistinctRecord();
    std::string folder;
    for (int i = 0; i < 40000; ++i) folder += "棋";
    s.bookRecordFolder = folder;
    bool complete = false;
    // Serialized and parsed straight back; intact later fields show that the count did not wrap.
    const SettingsRecord read = ParseSettingsRecord(SerializeSettingsRecord(s), &complete);
    EXPECT_TRUE(complete);
    // 棋 takes three bytes in UTF-8, so 32767 characters are 32767 * 3 bytes here and 65534 GBK
    // bytes in the file, the most whole characters a 16-bit count allows.
    EXPECT_EQ(read.bookRecordFolder, folder.substr(0, 32767 * 3));  // 65534 bytes, whole characters
    EXPECT_EQ(read.openingBookFile, s.openingBookFile);
    EXPECT_TRUE(read.refuseDrawLine);
}
