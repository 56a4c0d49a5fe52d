#pragma once
// Building an opening book from a folder tree of game records (开局库制作).
//
// Every record whose result is known and which is long enough gives its first plies: for each
// ply the position before it and the move played, with a score and a win, draw or loss for the
// side that played it. The rows go into a book in the linked-text layout (created when the file
// does not exist, appended to when it does); weak moves are then deleted by thresholds that
// depend on how early in the game they were met.
//
// The job is plain C++: the dialog gives it the settings, shows its progress and asks it to stop.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_result.h"
#include "core/rules.h"

namespace booktable {
class Database;
class Statement;
}  // namespace booktable

namespace desk {

inline constexpr const char* kDefaultBookDescription = "开局_常用开局着法";
inline constexpr const char* kStandardStartFenShort = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w";
inline constexpr const char* kCancelBuildQuestion = "正在为你制作开局库中，你确定要终止制作吗？？";

// Fixed texts of the dialog 开局库制作.
namespace build_dialog {
inline constexpr const char* kTitle = "开局库制作";
inline constexpr const char* kBookFileNote = "指定开局库文件如果存在，就追加到此库中，否则建立全新的";
inline constexpr const char* kFolderNote =  // shown in red
    "鹤溪适合提取10步以下棋谱，可以使用云垒软件制作，再用云垒转换成鹤溪格式即可";
inline constexpr const char* kThresholdNotes[] = {"清除些没必要着法，有助于开局库质量", "",
                                                  "至少出现盘数、至少赢盘数，其实就是",
                                                  "体现在得分上，就直接采用得分来过虑"};
inline constexpr const char* kPliesNote = "步数：指红黑双方各走1步，10步，就是红黑都走了10步";
inline constexpr const char* kSkipUnknownResults = "过虑掉结果不祥的棋谱";  // always on
inline constexpr const char* kFolderDialogTitle = "棋谱文件夹";
inline constexpr const char* kBookFileFilter = "开局库文件|*.OBK|所有文件|*.*";
inline constexpr const char* kFirstPassTitle = "获取文件中";
}  // namespace build_dialog

// The settings the dialog keeps in the settings file.
struct BookBuildSettings {
    std::string recordFolder;  // 棋谱目录
    int plies = 50;            // 提取步数 N: rounds taken from each record, plies 1..2N
    int minPlies = 50;         // 棋谱至少步数 M: a record is used when it has more than 2M plies
    int winWeight = 1;         // 赢棋
    int drawWeight = 0;        // ＋和棋
    int lossWeight = 1;        // －输棋
    int threshold1 = 5;        // 删除第1～2步中着法得分少于 (plies 1..4)
    int threshold2 = 3;        // 删除第3～5步中着法得分少于 (plies 5..10)
    int threshold3 = 1;        // 删除5步以后中着法得分少于 (plies 11 on)

    // When the record folder is still empty: the defaults above, the folder = programDir.
    void ApplyDefaults(const std::filesystem::path& programDir);
    // Every numeric setting held to 0..999.
    void Clamp();
};

// A numeric field of the dialog read as a number (its leading digits, 0 when none) and held to
// 0..999.
int ReadBuildField(std::string_view text);
// The default book file of the dialog: programDir & yyyymmddhhnnss & ".obk" for the local time.
std::filesystem::path DefaultBuildBookFile(const std::filesystem::path& programDir);

// One record as the builder reads it: only the main line.
struct BookBuildPly {
    Move move = 0;
    Side side = Side::Red;     // side to move in the position before the ply
    uint64_t key = 0;          // PositionKey of that position
    uint64_t mirroredKey = 0;  // its MirroredPositionKey
};
struct BookBuildRecord {
    std::string startFen;
    std::vector<BookBuildPly> plies;
    GameResult result = GameResult::Unknown;
    int format = 0;  // move texts: 0 Chinese, 1 WXF, 2 ICCS with dash
};

// 棋谱_读着法: reads a move text (UTF-8) from startFen on, in the given format, into the
// record's plies; a result token sets the record's result and ends the text. Reading also ends
// at a move text that names no legal move: the plies before it are kept.
void 棋谱_读着法(std::string_view text, int format, BookBuildRecord& record);
// 棋谱_读鹤溪: an HXC file (its lines already decoded to UTF-8); nothing when line 1 is not the
// format line.
std::optional<BookBuildRecord> 棋谱_读鹤溪(std::string_view utf8Text);
// A PGN text (UTF-8) as the builder reads it: line breaks removed, the Game tag first, the tags
// taken, blanks removed, the move text read.
std::optional<BookBuildRecord> ReadBuildPgnText(std::string_view utf8Text);

// Turns a record file of a format without its own reader here (XQF, MXQ, CHE, CHN, CCM through
// the legacy converter, CBF through the CBF reader) into PGN text (UTF-8), in memory; nothing
// when it cannot. The builder's converter is replaceable (BookBuilder::SetConverter).
using RecordToPgnConverter = std::function<std::optional<std::string>(const std::filesystem::path&)>;
std::optional<std::string> ConvertRecordToPgn(const std::filesystem::path& path);

// True when the file name's extension makes it a record file for the builder
// (.HXC .PGN .XQF .MXQ .CHE .CHN .CCM .CBF .HTM in any case).
bool IsBuildRecordFile(const std::string& fileName);

struct BookBuildCounters {
    int64_t found = 0;      // record files found in the first pass
    int64_t processed = 0;  // record files reached in the second pass
    int64_t used = 0;       // records that passed the filters
    int64_t pliesWritten = 0;
};

struct BookBuildProgress {
    std::string title;
    bool endless = false;  // endless mode (first pass): maximum 100, no value
    int64_t maximum = 100;
    int64_t value = 0;
};

enum class BookBuildEnd { Completed, Cancelled, Failed };

struct BookBuildOutcome {
    BookBuildEnd end = BookBuildEnd::Completed;
    std::string error;  // UTF-8, for Failed
    BookBuildCounters counters;
    double seconds = 0;
};

// The message shown when the job ends: found, processed, filtered, plies written, elapsed time.
std::string BookBuildSummary(const BookBuildCounters& counters, double seconds);
// Elapsed seconds as a time of day from 00:00:00 ("00:01:05").
std::string ElapsedClock(double seconds);

inline constexpr const char* kTenColumnBookRefused =
    "此开局库文件是开局库转换工具生成的格式，制作开局库不能追加到此库中，请另选开局库文件";
inline constexpr const char* kNotABookFile = "此文件不是开局库文件，不能追加到此文件中";
// Refusals before the first pass, each followed by the folder or file it is about.
inline constexpr const char* kRecordFolderMissing = "棋谱目录不存在：";
inline constexpr const char* kBookNotWritable = "开局库文件不能写入：";

class BookBuilder {
public:
    struct Job {
        BookBuildSettings settings;
        std::filesystem::path bookFile;                     // 开局库文件
        int64_t startNumber = 0;                            // 从第 … 个棋谱开始提取
        std::string description = kDefaultBookDescription;  // 本次开局库说明
        // Records written between two commits of the second pass (at least 1). When the book
        // already held rows its key index is kept up to date, and each commit rewrites every
        // index page the batch touched, spread all over the index, so batches are large; a
        // cancel commits what was written in any case.
        int batchRecords = 2000;
    };
    struct Callbacks {
        // A new progress title, mode or value.
        std::function<void(const BookBuildProgress&)> progress;
        // Lets pending window events run (the dialog's 取消 can then call RequestCancel).
        std::function<void()> pumpEvents;
    };

    explicit BookBuilder(Callbacks callbacks = {});
    ~BookBuilder();

    // 制作开局1: the whole job. Never throws; a failure ends the job with its message.
    BookBuildOutcome 制作开局1(const Job& job);
    // Asks a running job to stop (the dialog calls it after its question was answered Yes).
    void RequestCancel() { cancel_ = true; }
    bool CancelRequested() const { return cancel_; }
    const BookBuildCounters& Counters() const { return counters_; }

    // Replaces the converter of the legacy formats (by default ConvertRecordToPgn). The job
    // reads records ahead of the writing on a thread of its own, so the converter is called
    // there, one record after another.
    void SetConverter(RecordToPgnConverter converter) { convert_ = std::move(converter); }

    // 棋谱_读N: one record file; nothing when it cannot be read or is not used for books.
    std::optional<BookBuildRecord> 棋谱_读N(const std::filesystem::path& path) const;

private:
    struct Writer;
    class ReadAhead;
    // The walk over the record folder tree (one level per call, entered folders recursively),
    // counting record files (first pass) or writing them into the book (second pass).
    void 查找棋谱文件(const std::filesystem::path& folder, bool secondPass);
    void 写库(const std::filesystem::path& path);
    void Report(const BookBuildProgress& progress);
    void Pump();
    double Elapsed() const;

    Callbacks callbacks_;
    RecordToPgnConverter convert_;
    std::atomic<bool> cancel_{false};
    BookBuildCounters counters_;
    const Job* job_ = nullptr;
    Writer* writer_ = nullptr;
    ReadAhead* readAhead_ = nullptr;
    // The record files the first pass found, in the order the second pass reaches them.
    std::vector<std::filesystem::path> recordPaths_;
    int64_t started_ = 0;  // steady clock, nanoseconds
    int64_t entriesSeen_ = 0;
};

}  // namespace desk
