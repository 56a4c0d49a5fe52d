/*
 * Maps the settings record to and from its file bytes and handles it at start-up and exit: loading
 * with damage detection, first-run defaults, load rules, saving, noise refill, and the conversions
 * between timed options and menu items. SerializeSettingsRecord and ParseSettingsRecord list the
 * fields in one identical order, because the layout has no tags or offsets. Loading and saving
 * both test the bytes already on disk with IsDamagedSettingsBytes. Each keeps a copy beside the
 * file before anything can replace damaged content.
 */
#include "settings_record.h"

#include <algorithm>
#include <cmath>

#include "base/files.h"
#include "training/fixed_record.h"

namespace desk {
namespace {

void WriteNoise(RecordWriter& w, const NoiseBlock& block) {
    for (std::int32_t v : block) w.Int32(v);
}

NoiseBlock ReadNoise(RecordReader& r) {
    NoiseBlock block{};
    for (std::int32_t& v : block) v = r.Int32();
    return block;
}

// Int(value / 500) of a whole number of milliseconds: the quotient rounded down.
std::int64_t FloorDiv500(std::int32_t value) {
    // Floor differs from integer division for negatives: -1 ms gives -1 rather than 0, so
    // EngineDelayMenuItem(-1) returns 1.
    return static_cast<std::int64_t>(std::floor(static_cast<double>(value) / 500.0));
}

// The bytes of the settings file; nothing for anything that is not a readable file.
std::string ReadSettingsBytes(const std::filesystem::path& path) {
    try {
        // An unreadable file and a thrown exception both give empty bytes, which loading treats as
        // a first run and the damage test never counts as damage.
        return base::ReadWholeFile(path).value_or(std::string());
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

std::string SerializeSettingsRecord(const SettingsRecord& s) {
    RecordWriter w;
    w.Int32(s.windowWidth);
    w.Int32(s.windowHeight);
    w.Text(s.boardImage);
    w.Text(s.pieceImage);
    w.Int32(s.moveSpeed);
    w.Boolean(s.readMovesAloud);
    w.Boolean(s.boardFixedOneToOne);
    w.Boolean(s.showCoordinates);
    w.Boolean(s.boardFlipped);
    w.Boolean(s.soundOn);
    w.Text(s.voiceSet);
    w.Text(s.PlayerName);
    WriteNoise(w, s.noise1);
    // Counters go to the file in stored form and ParseSettingsRecord rebuilds them with
    // FromStored, so the two sides must stay paired.
    w.Int32(s.counters.challengePosition.Stored());
    w.Int32(s.counters.stepLevelsUnlocked.Stored());
    WriteNoise(w, s.noise2);
    w.Text(s.ResumePosition);
    w.Int32(SideCode(s.HumanSide));
    w.Int32(s.counters.wins.Stored());
    w.Int32(s.counters.losses.Stored());
    WriteNoise(w, s.noise3);
    w.Int32(s.counters.draws.Stored());
    w.Int32(s.SettingsMagic);
    WriteNoise(w, s.noise4);
    w.Int32(s.autoPlayIntervalMs);
    w.Boolean(s.useBookMoves);
    w.Boolean(s.hintMoves);
    w.Text(s.mainEnginePath);
    w.Int32(s.engineMoveDelayMs);
    w.Int32(s.bookPliesToExtract);
    w.Int32(s.bookLeastRecordPlies);
    w.Int32(s.bookWinWeight);
    w.Int32(s.bookDrawWeight);
    w.Int32(s.bookLossWeight);
    w.Int32(s.bookLeastScoreMoves1to2);
    w.Int32(s.bookLeastScoreMoves3to5);
    w.Int32(s.bookLeastScoreAfter5);
    std::string reserved38 = s.reserved38;
    // Cut or zero-padded to exactly 40 bytes whatever the member holds, so every later field keeps
    // its offset.
    reserved38.resize(40, '\0');
    w.Bytes(reserved38);
    w.Text(s.syncPasswordDigest);
    w.Text(s.lastSyncTime);
    w.Text(s.bookRecordFolder);
    w.Text(s.openingBookFile);
    // Written as raw bytes with no code-page conversion, matching RawText on the read side.
    for (const std::string& text : s.reservedTexts) w.RawText(text);
    w.Boolean(s.syncedOnce);
    w.Boolean(s.clockRunsDuringEditing);
    w.Boolean(s.autoSyncOnClose);
    w.Boolean(s.firstSyncOffered);
    w.Boolean(s.refuseResignLine);
    w.Boolean(s.refuseDrawLine);
    std::string reserved50 = s.reserved50;
    reserved50.resize(28, '\0');
    w.Bytes(reserved50);
    return w.Data();
}

SettingsRecord ParseSettingsRecord(std::string_view bytes, bool* complete) {
    RecordReader r(bytes);
    SettingsRecord s;
    s.windowWidth = r.Int32();
    s.windowHeight = r.Int32();
    s.boardImage = r.Text();
    s.pieceImage = r.Text();
    s.moveSpeed = r.Int32();
    s.readMovesAloud = r.Boolean();
    s.boardFixedOneToOne = r.Boolean();
    s.showCoordinates = r.Boolean();
    s.boardFlipped = r.Boolean();
    s.soundOn = r.Boolean();
    s.voiceSet = r.Text();
    s.PlayerName = r.Text();
    s.noise1 = ReadNoise(r);
    s.counters.challengePosition = MaskedCounter::FromStored(r.Int32());
    s.counters.stepLevelsUnlocked = MaskedCounter::FromStored(r.Int32());
    s.noise2 = ReadNoise(r);
    s.ResumePosition = r.Text();
    s.HumanSide = SideOfCode(r.Int32());
    s.counters.wins = MaskedCounter::FromStored(r.Int32());
    s.counters.losses = MaskedCounter::FromStored(r.Int32());
    s.noise3 = ReadNoise(r);
    s.counters.draws = MaskedCounter::FromStored(r.Int32());
    s.SettingsMagic = r.Int32();
    s.noise4 = ReadNoise(r);
    s.autoPlayIntervalMs = r.Int32();
    s.useBookMoves = r.Boolean();
    s.hintMoves = r.Boolean();
    s.mainEnginePath = r.Text();
    s.engineMoveDelayMs = r.Int32();
    s.bookPliesToExtract = r.Int32();
    s.bookLeastRecordPlies = r.Int32();
    s.bookWinWeight = r.Int32();
    s.bookDrawWeight = r.Int32();
    s.bookLossWeight = r.Int32();
    s.bookLeastScoreMoves1to2 = r.Int32();
    s.bookLeastScoreMoves3to5 = r.Int32();
    s.bookLeastScoreAfter5 = r.Int32();
    // On a short file Bytes still returns 40 zero bytes, so the member keeps its size.
    s.reserved38 = r.Bytes(40);
    s.syncPasswordDigest = r.Text();
    s.lastSyncTime = r.Text();
    s.bookRecordFolder = r.Text();
    s.openingBookFile = r.Text();
    for (std::string& text : s.reservedTexts) text = r.RawText();
    s.syncedOnce = r.Boolean();
    s.clockRunsDuringEditing = r.Boolean();
    s.autoSyncOnClose = r.Boolean();
    s.firstSyncOffered = r.Boolean();
    s.refuseResignLine = r.Boolean();
    s.refuseDrawLine = r.Boolean();
    s.reserved50 = r.Bytes(28);
    if (complete) *complete = r.Complete();
    return s;
}

void ClampWindowSize(SettingsRecord& s, std::int32_t screenWidthTwips, std::int32_t screenHeightTwips) {
    s.windowWidth = std::max(s.windowWidth, kMinWindowWidthTwips);
    s.windowHeight = std::max(s.windowHeight, kMinWindowHeightTwips);
    // Minimums apply first and the screen bound second, so a screen narrower than the minimum
    // wins: a 9000-twip screen gives a 9000-twip window. A zero or negative screen size leaves
    // just the minimum.
    if (screenWidthTwips > 0) s.windowWidth = std::min(s.windowWidth, screenWidthTwips);
    if (screenHeightTwips > 0) s.windowHeight = std::min(s.windowHeight, screenHeightTwips);
}

bool IsDamagedSettingsBytes(std::string_view bytes) {
    if (bytes.empty()) return false;
    bool complete = false;
    const SettingsRecord s = ParseSettingsRecord(bytes, &complete);
    // Both a record that ran past the end and a whole record without the magic value count; bytes
    // after a whole record do not.
    return !complete || s.SettingsMagic != kSettingsMagicValue;
}

std::filesystem::path KeepDamagedSettingsCopy(const std::filesystem::path& path, std::string_view bytes) {
    // Tries <path>.bak, then <path>.1.bak up to <path>.99.bak. A name that already holds the same
    // bytes is returned as is, so repeated loads and saves of one damaged file add no copies. When
    // all hundred names hold other bytes, the result is empty.
    for (int n = 0; n < 100; ++n) {
        std::filesystem::path copy = path;
        copy += n == 0 ? std::string(".bak") : "." + std::to_string(n) + ".bak";
        std::error_code error;
        // symlink_status does not follow links, so a link counts as taken even when its target is
        // missing; the error_code form does not throw.
        if (std::filesystem::exists(std::filesystem::symlink_status(copy, error))) {
            if (ReadSettingsBytes(copy) == bytes) return copy;
            continue;  // an older copy of other bytes: kept too
        }
        return base::ReplaceFileContents(copy, bytes) ? copy : std::filesystem::path();
    }
    return {};
}

SettingsRecord LoadSettingsFile(const std::filesystem::path& path, std::int32_t screenWidthTwips,
                                std::int32_t screenHeightTwips, SettingsFileCheck* check) {
    const std::string bytes = ReadSettingsBytes(path);
    // Whatever the file holds whole is read; the record has no checksum, so a damaged file is
    // known only by a short record or a missing magic value.
    SettingsRecord s = bytes.empty() ? SettingsRecord{} : ParseSettingsRecord(bytes);
    if (s.SettingsMagic != kSettingsMagicValue) {
        s.windowWidth = kMinWindowWidthTwips;
        s.windowHeight = kMinWindowHeightTwips;
    }
    // The bytes are parsed again because the parse above did not ask for completeness.
    if (IsDamagedSettingsBytes(bytes)) {
        // Kept now, before any save of this run can replace it.
        const std::filesystem::path backup = KeepDamagedSettingsCopy(path, bytes);
        if (check) {
            check->damaged = true;
            check->backup = backup;
        }
    }
    ClampWindowSize(s, screenWidthTwips, screenHeightTwips);
    return s;
}

void ApplyFirstRunDefaults(SettingsRecord& s, std::string_view playerName) {
    if (s.SettingsMagic != kSettingsMagicValue) {
        s.boardImage = "WOOD2.3DA.PNG";
        s.pieceImage = "3D白玉.PNJ";
        s.moveSpeed = 3;
        s.readMovesAloud = true;
        s.boardFixedOneToOne = false;
        s.showCoordinates = true;
        s.boardFlipped = false;
        s.soundOn = true;
        s.voiceSet = "语音2";
        // The name is cut at its first NUL; with none, find returns npos and substr keeps the
        // whole name.
        s.PlayerName = std::string(playerName.substr(0, playerName.find('\0')));
        s.counters.challengePosition.Set(0);
        s.counters.stepLevelsUnlocked.Set(0);
        s.ResumePosition = StartResumePosition();
        s.HumanSide = Side::Red;
        s.counters.wins.Set(0);
        s.counters.losses.Set(0);
        s.counters.draws.Set(0);
        s.autoPlayIntervalMs = 2000;
        s.useBookMoves = true;
        s.hintMoves = true;
        s.mainEnginePath = "旋风6.2版\\cyclone.exe";
        s.engineMoveDelayMs = 1500;
        // Setting the magic at the end of this branch makes a later call on the same record skip
        // it.
        s.SettingsMagic = kSettingsMagicValue;
    }
    if (s.openingBookFile.empty()) s.openingBookFile = "鹤溪开局库.OBK";
    ApplyLoadRules(s);
}

void ApplyLoadRules(SettingsRecord& s) {
    if (s.moveSpeed < 0 || s.moveSpeed > 12) s.moveSpeed = 3;
    // Example: 2200 ms maps to item 3 and is kept as it is, while 100 ms and 4500 ms map to no
    // item and become 2000.
    if (AutoPlayMenuItem(s.autoPlayIntervalMs) < 0) s.autoPlayIntervalMs = 2000;
    if (s.engineMoveDelayMs < 1) s.engineMoveDelayMs = 1500;
}

void RefillNoiseBlocks(SettingsRecord& s, std::mt19937& random) {
    std::uniform_real_distribution<double> fraction(0.0, 1.0);
    auto fill = [&](NoiseBlock& block, double bound) {
        // uniform_real_distribution draws from [0, 1), and rounding to nearest in the default mode
        // makes both ends reachable: 0.9999 × 2048 rounds to 2048.
        for (std::int32_t& v : block) v = static_cast<std::int32_t>(std::nearbyint(fraction(random) * bound));
    };
    fill(s.noise1, 2048);
    fill(s.noise2, 1048);
    fill(s.noise3, 4086);
    fill(s.noise4, 2048);
}

bool SaveSettingsFile(const std::filesystem::path& path, const SettingsRecord& record, std::string* error) {
    // A damaged file is never replaced before a copy of it is kept.
    const std::string old = ReadSettingsBytes(path);
    // An empty or intact file skips the copy; a copy that fails stops the save before the damaged
    // bytes could be replaced.
    if (IsDamagedSettingsBytes(old) && KeepDamagedSettingsCopy(path, old).empty()) {
        if (error) *error = "cannot keep a copy of the damaged file " + path.string();
        return false;
    }
    return base::ReplaceFileContents(path, SerializeSettingsRecord(record), error);
}

bool SaveSettingsAtExit(const std::filesystem::path& path, SettingsRecord& record, std::string* error) {
    static std::mt19937 random{std::random_device{}()};
    RefillNoiseBlocks(record, random);
    return SaveSettingsFile(path, record, error);
}

void CountFinishedGame(SettingsRecord& s, GameResult result) {
    CountFinishedGame(s.counters, s.HumanSide, result);
    // The game to resume is reset so the next start begins from the start position.
    s.ResumePosition = StartResumePosition();
}

void ApplyBookBuildingDefaults(SettingsRecord& s, std::string_view programFolder) {
    s.bookPliesToExtract = 50;
    s.bookLeastRecordPlies = 50;
    s.bookWinWeight = 1;
    s.bookDrawWeight = 0;
    s.bookLossWeight = 1;
    s.bookLeastScoreMoves1to2 = 5;
    s.bookLeastScoreMoves3to5 = 3;
    s.bookLeastScoreAfter5 = 1;
    s.bookRecordFolder = std::string(programFolder);
}

int AutoPlayMenuItem(std::int32_t intervalMs) {
    // Example: 500 ms gives item 0, 2000 ms gives 4 - 1 = 3, and 4000 ms gives 7, the last; 4500
    // ms gives 8, past the menu, and so -1.
    const std::int64_t item = FloorDiv500(intervalMs) - 1;
    return item >= 0 && item < kAutoPlayMenuItems ? static_cast<int>(item) : -1;
}

// Items outside 0..7 are clamped first: item 9 gives 4000 ms, item -1 gives 500 ms.
std::int32_t AutoPlayIntervalOfMenuItem(int item) { return 500 * (std::clamp(item, 0, kAutoPlayMenuItems - 1) + 1); }

int EngineDelayMenuItem(std::int32_t delayMs) {
    if (delayMs == 1) return 0;
    if (delayMs == 100) return 1;
    if (delayMs == 250) return 2;
    // Other values go by 500-ms steps: 1500 ms gives 3 + 2 = 5, and EngineDelayOfMenuItem(5) gives
    // 2500 - 1000 = 1500 back; 700 ms rounds down to item 3.
    return static_cast<int>(FloorDiv500(delayMs) + 2);
}

std::int32_t EngineDelayOfMenuItem(int item) {
    switch (item) {
    case 0: return 1;
    case 1: return 100;
    case 2: return 250;
    // A negative item also lands here and is raised to 3, giving 500 ms.
    default: return 500 * std::max(item, 3) - 1000;
    }
}

}  // namespace desk
