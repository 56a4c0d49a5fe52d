#pragma once
// The settings record: every persistent option, the achievements and the game to resume, kept in
// one fixed-layout file in the program folder. The members are declared in file order; each
// comment names the menu text or purpose of the option.
#include <array>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#include "training/achievements.h"

namespace desk {

inline constexpr std::string_view SettingsFileName = "鹤溪象棋.配置";
inline constexpr std::int32_t kSettingsMagicValue = 974354;

inline constexpr std::int32_t kMinWindowWidthTwips = 12195;
inline constexpr std::int32_t kMinWindowHeightTwips = 9045;

// Eleven random words that carry no information; refilled at every save at exit so that the
// masked counters are hard to find in the file.
using NoiseBlock = std::array<std::int32_t, 11>;

struct SettingsRecord {
    std::int32_t windowWidth = 0;         // 1 twips
    std::int32_t windowHeight = 0;        // 2 twips
    std::string boardImage;               // 3 file name in 图像/棋盘/
    std::string pieceImage;               // 4 file name in 图像/棋子/
    std::int32_t moveSpeed = 0;           // 5 index of the 走子速度 menu, 0 瞬间移动 .. 12 慢速3
    bool readMovesAloud = false;          // 6 走棋时语音读出着法
    bool boardFixedOneToOne = false;      // 7 棋盘固定为1比1大小
    bool showCoordinates = false;         // 8 显示数字坐标
    bool boardFlipped = false;            // 9 翻转棋盘(红黑倒转)
    bool soundOn = false;                 // 10 开启音效
    std::string voiceSet;                 // 11 folder name under 音效/
    std::string PlayerName;               // 12
    NoiseBlock noise1{};                  // 13
    AchievementCounters counters;         // 14, 15, 19, 20, 22 (masked)
    NoiseBlock noise2{};                  // 16
    std::string ResumePosition;           // 17 cipher text of a FEN
    Side HumanSide = Side::Red;           // 18 stored 0 red, 1 black (any other number: red)
    NoiseBlock noise3{};                  // 21
    std::int32_t SettingsMagic = 0;       // 23 kSettingsMagicValue once initialised
    NoiseBlock noise4{};                  // 24
    std::int32_t autoPlayIntervalMs = 0;  // 25 自动播放棋谱的间隔时间
    bool useBookMoves = false;            // 26 启用开局着法 / 优先使用开局库着法
    bool hintMoves = false;               // 27 在棋盘提示着法
    std::string mainEnginePath;           // 28 relative to 引擎/, '\' separated
    std::int32_t engineMoveDelayMs = 0;   // 29 引擎走子延迟
    // 30..37 book building.
    std::int32_t bookPliesToExtract = 0;             // 30 提取步数
    std::int32_t bookLeastRecordPlies = 0;           // 31 棋谱至少步数
    std::int32_t bookWinWeight = 0;                  // 32 赢棋
    std::int32_t bookDrawWeight = 0;                 // 33 ＋和棋
    std::int32_t bookLossWeight = 0;                 // 34 －输棋
    std::int32_t bookLeastScoreMoves1to2 = 0;        // 35 删除第1～2步中着法得分少于
    std::int32_t bookLeastScoreMoves3to5 = 0;        // 36 删除第3～5步中着法得分少于
    std::int32_t bookLeastScoreAfter5 = 0;           // 37 删除5步以后中着法得分少于
    std::string reserved38 = std::string(40, '\0');  // 38 40 bytes, carried through unchanged
    std::string syncPasswordDigest;                  // 39
    std::string lastSyncTime;                        // 40
    std::string bookRecordFolder;                    // 41 book building: record folder
    std::string openingBookFile;                     // 42
    std::array<std::string, 16> reservedTexts;       // 43 raw file bytes, carried through unchanged
    bool syncedOnce = false;                         // 44
    bool clockRunsDuringEditing = false;             // 45 shown inverted as 【棋谱编辑】时钟不走
    bool autoSyncOnClose = false;                    // 46 关闭软件时自动同步
    bool firstSyncOffered = false;                   // 47
    bool refuseResignLine = false;                   // 48 do not apply a move line ending in " resign"
    bool refuseDrawLine = false;                     // 49 do not apply a move line ending in " draw"
    std::string reserved50 = std::string(28, '\0');  // 50 28 bytes, carried through unchanged

    bool operator==(const SettingsRecord&) const = default;
};

// The record as file bytes, field after field from the first byte.
std::string SerializeSettingsRecord(const SettingsRecord& record);

// Reads a record from file bytes. Fields past the end read as zero, false or empty and `complete`
// (when given) is set false; bytes after the record are ignored.
SettingsRecord ParseSettingsRecord(std::string_view bytes, bool* complete = nullptr);

// What loading found in the settings file.
struct SettingsFileCheck {
    // The file held bytes but not a whole record with the magic value (cut short or spoilt).
    bool damaged = false;
    // Where the damaged file was copied before anything could overwrite it; empty when no copy
    // could be made.
    std::filesystem::path backup;
};

// Loading at start-up. Every field the file holds whole is read; the fields after the end of a
// short file read as zero, false or empty. A record without the magic value gets the default
// window size (the first-run defaults follow at start-up). In every case the window size is then
// clamped to the screen (sizes in twips). A missing or empty file is a first run; any other file
// without a whole initialised record is damaged: it is copied beside itself (see
// KeepDamagedSettingsCopy) and `check` says so.
SettingsRecord LoadSettingsFile(const std::filesystem::path& path, std::int32_t screenWidthTwips,
                                std::int32_t screenHeightTwips, SettingsFileCheck* check = nullptr);

// File bytes that are not a whole initialised record (empty bytes are a first run, not damage).
bool IsDamagedSettingsBytes(std::string_view bytes);

// Keeps the damaged bytes of the settings file at `path` in "<path>.bak" (or "<path>.1.bak",
// "<path>.2.bak" … when an older copy of other bytes holds that name). Returns the copy's path,
// an existing copy of the same bytes included; empty when no copy could be written.
std::filesystem::path KeepDamagedSettingsCopy(const std::filesystem::path& path, std::string_view bytes);

// Raises the window size to its minimum and lowers it to the screen.
void ClampWindowSize(SettingsRecord& record, std::int32_t screenWidthTwips, std::int32_t screenHeightTwips);

// First tick of start-up: an uninitialised record (magic not set) gets the first-run values of
// the options, counters, game to resume and player name, and the magic value; the book-building,
// sync and reserved fields keep what was read. An empty opening-book name always becomes the
// default one. Then the load rules of ApplyLoadRules run.
void ApplyFirstRunDefaults(SettingsRecord& record, std::string_view playerName);

// Repairs out-of-range options: a move speed outside 0..12 becomes 3, an auto-play interval
// without a menu item becomes 2000 ms, an engine delay below 1 ms becomes 1500 ms.
void ApplyLoadRules(SettingsRecord& record);

// Refills the four noise blocks (bounds 2048, 1048, 4086, 2048, both ends included).
void RefillNoiseBlocks(SettingsRecord& record, std::mt19937& random);

// Writes the record to a new file and renames it over the old one. False (with `error`) when the
// file cannot be written; the old file is then untouched. A damaged file there is first kept
// beside it (KeepDamagedSettingsCopy); when that fails, nothing is written.
bool SaveSettingsFile(const std::filesystem::path& path, const SettingsRecord& record, std::string* error = nullptr);

// The save at program exit: fresh noise, then the file.
bool SaveSettingsAtExit(const std::filesystem::path& path, SettingsRecord& record, std::string* error = nullptr);

// A finished human-versus-computer game: counts it, gives the player the other colour and puts
// the start position up for the next game.
void CountFinishedGame(SettingsRecord& record, GameResult result);

// Book-building window opened with no record folder yet: the eight numbers get their defaults
// and the folder becomes `programFolder`.
void ApplyBookBuildingDefaults(SettingsRecord& record, std::string_view programFolder);

// Menus of the timed options.
// 自动播放棋谱的间隔时间: item k stands for 500 * (k + 1) ms, k = 0..7; -1 when no item fits.
inline constexpr int kAutoPlayMenuItems = 8;
int AutoPlayMenuItem(std::int32_t intervalMs);
std::int32_t AutoPlayIntervalOfMenuItem(int item);
// 引擎走子延迟: items 0, 1, 2 stand for 1, 100, 250 ms, item k >= 3 for 500 * k - 1000 ms.
int EngineDelayMenuItem(std::int32_t delayMs);
std::int32_t EngineDelayOfMenuItem(int item);

}  // namespace desk
