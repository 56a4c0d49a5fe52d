/*
 * Runs the conversion and merge jobs end to end and turns every outcome, including exceptions,
 * into a JobResult. A conversion pairs one RowSource with one RowSink chosen by kind and streams
 * rows between them inside at most one transaction. A merge picks a base book and either copies it
 * byte for byte (own) or re-inserts its rows (Cyclone) into a temporary own book. It then folds
 * the other book's rows in through MergeTarget and renames the temporary file into place. A stop
 * request travels as the Cancelled exception thrown between rows, so open objects unwind and
 * uncommitted output is dropped.
 */
#include "jobs.h"

#include <filesystem>
#include <memory>
#include <optional>

#include "formats.h"

namespace bookmill {

namespace fs = std::filesystem;
using booktable::Database;
using booktable::SqliteError;
using booktable::Statement;

namespace {

// Thrown only by CheckStop and caught only by the two Run functions; it carries nothing because
// the stopped result text is fixed.
struct Cancelled {};

// Called before each row is read, so a stop takes effect between rows; a null flag never stops the
// job.
void CheckStop(const std::atomic<bool>* stop) {
    if (stop && stop->load(std::memory_order_relaxed)) throw Cancelled{};
}

// A null callback makes reporting a no-op, so callers may pass an empty function.
void Report(const ProgressCallback& progress, int64_t index, int64_t total) {
    if (progress) progress(index, total);
}

JobResult Failure(int kind, int code, const std::string& message, const std::string& detail) {
    JobResult result;
    result.kind = kind;
    result.code = code;
    result.message = message;
    result.detail = detail;
    return result;
}

// A BookError thrown in the middle of a job: the message names the file, its second line the reason.
JobResult MidwayFailure(int kind, const std::string& what) {
    // Example: "a.db\nno such table" gives message "a.db" and detail "no such table"; a one-line
    // text keeps the detail empty.
    const size_t newline = what.find('\n');
    if (newline == std::string::npos) return Failure(kind, kFailedMidway, what, {});
    return Failure(kind, kFailedMidway, what.substr(0, newline), what.substr(newline + 1));
}

std::unique_ptr<RowSource> OpenConversionInput(int kind, const std::string& path) {
    switch (kind) {
    case kInOwn: return OpenOwnBook(path, "select count(vkey) from ylobk", OwnOrder::Table);
    case kInCyclone: return OpenCycloneBook(path);
    case kInYitian: return OpenYitianBook(path);
    case kInCycloneBin: return OpenCycloneBinBook(path);
    case kInV190: return OpenV190Book(path);
    // Marked as unreadable input so the caller reports an unknown kind with the format error code.
    default: throw BookError("未知的输入开局库类型", true);
    }
}

}  // namespace

JobResult RunConversion(const ConversionParams& p, const ProgressCallback& progress, const std::atomic<bool>* stop) {
    JobResult result;
    result.kind = kConversionJob;
    try {
        std::unique_ptr<RowSource> source;
        try {
            // Own → Cyclone BIN reads the rows in the text order of their keys.
            source = p.inputKind == kInOwn && p.outputKind == kOutCycloneBin
                         ? OpenOwnBook(p.inputPath, "select count(vkey) from ylobk", OwnOrder::ByKeyText)
                         : OpenConversionInput(p.inputKind, p.inputPath);
        } catch (const BookError& e) {
            // Any failure to open counts as unreadable input, whatever its flag says, since
            // nothing has been written yet.
            return Failure(kConversionJob, kConversionInputUnreadable, kFormatMessage, e.what());
        }

        std::unique_ptr<RowSink> sink;
        switch (p.outputKind) {
        case kOutOwn: sink = CreateOwnBookSink(p.outputPath); break;
        case kOutCyclone:
            sink = CreateCycloneBookSink(p.outputPath, p.cycloneCommitEvery, &result.cycloneCommits);
            break;
        case kOutCycloneBin: sink = CreateCycloneBinSink(p.outputPath); break;
        default: return Failure(kConversionJob, kFailedMidway, "未知的输出开局库类型", {});
        }

        // One transaction per pass: on the book written, or on the book read when the output is
        // foreign (none when no SQLite book takes part).
        Database* transactionDb = sink->database() ? sink->database() : source->database();
        // Held by pointer so it can be committed and released before sink->Finish() completes the
        // output.
        std::unique_ptr<booktable::Transaction> transaction;
        if (transactionDb) transaction = std::make_unique<booktable::Transaction>(*transactionDb);

        // The score filter applies to own-book output only; other outputs ignore filterOn and
        // threshold.
        const bool filter = p.outputKind == kOutOwn && p.filterOn;
        const int64_t total = source->Total();
        MillRow row;
        int64_t index = 0;
        while (true) {
            CheckStop(stop);
            if (!source->Next(row)) break;
            // Example with threshold 10: score 9 is skipped, score 10 is written; skipped rows
            // still count in rowsRead and are still reported.
            if (!filter || row.score >= p.threshold) sink->Write(row);
            // Reported before the increment, so indexes are 0-based and the last report of a full
            // pass is total - 1.
            Report(progress, index, total);
            ++index;
        }
        result.rowsRead = index;
        result.rowsWritten = sink->written();
        // Reached only when every row went through; an exception skips Commit and Finish and
        // leaves both objects to their destructors, so the output is dropped.
        if (transaction) transaction->Commit();
        transaction.reset();
        sink->Finish();
    } catch (const Cancelled&) {
        return Failure(kConversionJob, kCancelled, "已停止", {});
    } catch (const BookError& e) {
        // A source may discover mid-pass that its input is not of its kind; that still maps to the
        // input error code.
        if (e.inputUnreadable()) return Failure(kConversionJob, kConversionInputUnreadable, kFormatMessage, e.what());
        return MidwayFailure(kConversionJob, e.what());
    } catch (const SqliteError& e) {
        return Failure(kConversionJob, kFailedMidway, "开局库转换失败：" + p.outputPath, e.what());
    } catch (const std::exception& e) {
        return Failure(kConversionJob, kFailedMidway, "开局库转换失败：" + p.outputPath, e.what());
    }
    // The done message is set only here; the row counts were filled before the commit.
    result.message = kConversionDone;
    return result;
}

// ---- Merge ----

namespace {

// Merges rows into an own book: rows with the same key text and move add up, others are added.
class MergeTarget {
public:
    explicit MergeTarget(Database& db) : db_(db) {
        // When several rows share key text and move, only the lowest id is found and updated. The
        // reads in Merge assume `select *` yields id at column 0 and vscore through vmemo at
        // columns 3 to 8.
        find_ = db_.Prepare("select * from ylobk where vkey=?1 and vmove=?2 order by id limit 1");
        insert_ = db_.Prepare(booktable::kTenColumnInsert);
        updateCounts_ = db_.Prepare("update ylobk set vscore=?1, vwin=?2, vdraw=?3, vlost=?4, vvalid=?5 where id=?6");
        // Both updates bind ?1 to ?6 identically, so Merge binds them the same way and only the
        // memo statement takes ?7.
        updateWithMemo_ =
            db_.Prepare("update ylobk set vscore=?1, vwin=?2, vdraw=?3, vlost=?4, vvalid=?5, vmemo=?7 where id=?6");
    }

    // Inserts without looking for an equal row.
    void Insert(const MillRow& row) {
        insert_.Bind(1, row.keyText).Bind(2, row.move).Bind(3, row.score).Bind(4, row.win);
        insert_.Bind(5, row.draw).Bind(6, row.loss).Bind(7, row.valid).Bind(8, row.memo);
        insert_.Run();
        insert_.Reset();
    }

    // ownRow: the row comes from an own book, and its memo joins the one found.
    void Merge(const MillRow& row, bool ownRow) {
        find_.Bind(1, row.keyText).Bind(2, row.move);
        if (!find_.Step()) {
            // find_ is reset before inserting so the lookup is finished before the table changes.
            // Rows from a Cyclone book never bring a memo along.
            find_.Reset();
            MillRow copy = row;
            if (!ownRow) copy.memo.reset();
            Insert(copy);
            return;
        }
        const int64_t id = find_.Int(0);
        Statement& update = ownRow ? updateWithMemo_ : updateCounts_;
        // Score and counts add up, while valid is ORed: found valid 1 with an added 0 stays 1.
        update.Bind(1, find_.Int(3) + row.score);
        update.Bind(2, find_.Int(4) + row.win);
        update.Bind(3, find_.Int(5) + row.draw);
        update.Bind(4, find_.Int(6) + row.loss);
        update.Bind(5, find_.Int(7) | row.valid);
        update.Bind(6, id);
        if (ownRow) update.Bind(7, JoinMemos(find_.TextOrNull(8), row.memo));
        // Reset only after every column of the found row has been read, since the values above
        // come from it.
        find_.Reset();
        update.Run();
        update.Reset();
    }

    // Example: "a" and "b" give "a;;b". An empty memo counts as absent, so "" with "b" gives "b",
    // and a found "" with no added memo stays "".
    static std::optional<std::string> JoinMemos(const std::optional<std::string>& found,
                                                const std::optional<std::string>& added) {
        const bool hasFound = found && !found->empty();
        const bool hasAdded = added && !added->empty();
        if (hasFound && hasAdded) return *found + ";;" + *added;
        if (hasAdded) return added;
        return found;  // the one memo, or none as it was
    }

private:
    Database& db_;
    Statement find_, insert_, updateCounts_, updateWithMemo_;
};

// What "PRAGMA quick_check" finds wrong with a book's file; nullopt when it finds nothing.
std::optional<std::string> Damage(Database& db) {
    try {
        // Runs SQLite's quick_check with a limit of 20 reported problems, joining every line other
        // than "ok"; a check that cannot run at all is itself reported as damage.
        Statement check = db.Prepare("PRAGMA quick_check(20)");
        std::string found;
        while (check.Step()) {
            const std::string line = check.Text(0);
            if (line == "ok") continue;
            found += (found.empty() ? "" : "\n") + line;
        }
        if (found.empty()) return std::nullopt;
        return found;
    } catch (const SqliteError& e) {
        return std::string(e.what());
    }
}

struct MergeInput {
    std::string path;
    int kind;
    std::unique_ptr<RowSource> source;
};

}  // namespace

JobResult RunMerge(const MergeParams& p, const ProgressCallback& progress, const std::atomic<bool>* stop) {
    JobResult result;
    result.kind = kMergeJob;
    // Sources stay null until opened, so a failure on the second book leaves the first to close on
    // return.
    MergeInput inputs[2] = {{p.firstPath, p.firstKind, nullptr}, {p.secondPath, p.secondKind, nullptr}};
    for (int i = 0; i < 2; ++i) {
        try {
            // Error code example: the second book (i = 1) opened as Cyclone gives 2 * 1 + 1 + 1 =
            // 4.
            inputs[i].source = inputs[i].kind == kMergeOwn
                                   ? OpenOwnBook(inputs[i].path, "select count(id) from ylobk", OwnOrder::Table)
                                   : OpenCycloneBook(inputs[i].path);
        } catch (const BookError& e) {
            // 1 / 2: the first book as own / Cyclone book; 3 / 4 the same for the second.
            return Failure(kMergeJob, 2 * i + 1 + (inputs[i].kind == kMergeOwn ? 0 : 1), kFormatMessage, e.what());
        }
    }

    try {
        const bool firstOwn = inputs[0].kind == kMergeOwn;
        const bool secondOwn = inputs[1].kind == kMergeOwn;
        // The book that becomes the output's base, and the one merged into it.
        int base = 0;
        // An own book is always the base when there is one. Between two books of the same kind the
        // larger Total wins, and a tie keeps the first; first own with second Cyclone keeps base
        // 0.
        if (firstOwn && secondOwn) base = inputs[0].source->Total() >= inputs[1].source->Total() ? 0 : 1;
        else if (!firstOwn && secondOwn) base = 1;
        else if (!firstOwn && !secondOwn) base = inputs[0].source->Total() >= inputs[1].source->Total() ? 0 : 1;
        MergeInput& merged = inputs[1 - base];
        MergeInput& baseInput = inputs[base];

        if (baseInput.kind == kMergeOwn) {
            // The base book is copied byte for byte: a damaged one would pass its damage on,
            // and the merge would report success. Its pages are checked first.
            if (auto damage = Damage(*baseInput.source->database()))
                return Failure(kMergeJob, 2 * base + 1, kFormatMessage,
                               baseInput.path + "：开局库文件已损坏\n" + *damage);
        }

        // Every return before temp.Commit() removes the temporary file again.
        TempFile temp(p.outputPath);
        Database out;
        if (baseInput.kind == kMergeOwn) {
            // Closing the reader first means the copy is taken from the file as closed, not while
            // its database is open.
            baseInput.source.reset();  // the copy is taken from the closed file
            std::error_code ec;
            fs::copy_file(baseInput.path, temp.path(), fs::copy_options::overwrite_existing, ec);
            if (ec) return Failure(kMergeJob, kFailedMidway, "无法复制开局库：" + baseInput.path, ec.message());
            try {
                out.Open(temp.path(), Database::Mode::ReadWrite);
                for (const char* sql : booktable::kTenColumnOpenPragmas) out.Execute(sql);
                // The copy is ours until it is renamed; lookups need the key index.
                out.Execute(
                    "PRAGMA synchronous = 0; PRAGMA journal_mode = MEMORY;"
                    "create index if not exists idxkey on ylobk(vkey);");
            } catch (const SqliteError& e) {
                return Failure(kMergeJob, kFailedMidway, "无法写入文件：" + p.outputPath, e.what());
            }
        } else {
            // A Cyclone base has nothing to copy, so the output starts as a new own book.
            out = CreateOwnBook(temp.path());
        }

        // Held in an optional so its statements can be destroyed before out.Close().
        std::optional<MergeTarget> target;
        target.emplace(out);
        if (baseInput.kind != kMergeOwn) {
            // Cyclone + Cyclone: the larger book's rows go in as they are.
            booktable::Transaction transaction(out);
            const int64_t total = baseInput.source->Total();
            MillRow row;
            for (int64_t index = 0;; ++index) {
                CheckStop(stop);
                if (!baseInput.source->Next(row)) break;
                // Base rows go in without a lookup, so duplicates inside the base book stay
                // separate rows.
                target->Insert(row);
                ++result.rowsRead;
                // Both counts span both passes; each merged row counts as written once, whether it
                // was inserted or added into a found row.
                ++result.rowsWritten;
                // Each pass reports indexes from 0 against its own total.
                Report(progress, index, total);
            }
            transaction.Commit();
            baseInput.source.reset();
        }
        {
            booktable::Transaction transaction(out);
            const int64_t total = merged.source->Total();
            const bool ownRows = merged.kind == kMergeOwn;
            MillRow row;
            for (int64_t index = 0;; ++index) {
                CheckStop(stop);
                if (!merged.source->Next(row)) break;
                target->Merge(row, ownRows);
                ++result.rowsRead;
                ++result.rowsWritten;
                Report(progress, index, total);
            }
            transaction.Commit();
        }
        merged.source.reset();
        target.reset();  // finalise the statements before closing
        out.Close();
        temp.Commit();
    } catch (const Cancelled&) {
        return Failure(kMergeJob, kCancelled, "已停止", {});
    } catch (const BookError& e) {
        // Unlike a conversion, an unreadable input found after opening gets kFailedMidway, though
        // with the format message.
        if (e.inputUnreadable()) return Failure(kMergeJob, kFailedMidway, kFormatMessage, e.what());
        return MidwayFailure(kMergeJob, e.what());
    } catch (const SqliteError& e) {
        return Failure(kMergeJob, kFailedMidway, "开局库合并失败：" + p.outputPath, e.what());
    } catch (const std::exception& e) {
        return Failure(kMergeJob, kFailedMidway, "开局库合并失败：" + p.outputPath, e.what());
    }
    result.message = kMergeDone;
    return result;
}

}  // namespace bookmill
