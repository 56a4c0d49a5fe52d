#pragma once
// Engine processes with piped standard input and output, one text line at a time.
//
// An engine is started with its own folder as working folder and its standard error sent to
// /dev/null. Lines travel as GBK on the pipes and as UTF-8 in memory. Reading never blocks:
// partial lines wait in a buffer until their line end arrives. Closing always reaps the
// process; one that does not leave on its own after the grace time is killed together with
// anything it started.
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace desk {

// The transport an engine dialogue runs over. The process pipe below is the real one; tests
// may put scripted lines behind the same calls.
class EngineLink {
public:
    virtual ~EngineLink() = default;
    // Writes one line (UTF-8, without line end). False when it could not be delivered.
    virtual bool WriteLine(std::string_view line) = 0;
    // The next complete line (UTF-8, without line end), or nothing when none is waiting.
    virtual std::optional<std::string> ReadLine() = 0;
    // False once the engine can say nothing more: its output has ended and every line of it
    // has been read.
    virtual bool Alive() = 0;
    // Ends the conversation; the engine is gone afterwards. Safe to call twice.
    virtual void Close() = 0;
};

// Lines longer than this are cut; the rest up to the line end is dropped.
inline constexpr size_t kMaxEngineLineBytes = 64 * 1024;

// The pipe routines of the engine dialogue are its members: `PipeOpen` is Open(path) (the
// program starts in its own folder), `PipeLineOutput` WriteLine, `PipeLineInput` ReadLine,
// `PipeClose` Close().
class EnginePipe final : public EngineLink {
public:
    EnginePipe() = default;
    ~EnginePipe() override;
    EnginePipe(const EnginePipe&) = delete;
    EnginePipe& operator=(const EnginePipe&) = delete;

    // Starts the program at `path` in `folder` (the folder of the program when empty). Closes
    // whatever this pipe held before. False when the program could not be started.
    bool Open(const std::string& path, const std::string& folder = {});
    bool IsOpen() const { return pid_ > 0; }
    pid_t ProcessId() const { return pid_; }

    // Raw byte lines (GBK), used by the UTF-8 calls of EngineLink.
    bool WriteBytes(std::string_view bytes);
    std::optional<std::string> ReadBytes();

    bool WriteLine(std::string_view line) override;
    std::optional<std::string> ReadLine() override;
    bool Alive() override;
    void Close() override { Close(kDefaultGraceMs); }
    // Closes the engine's input, waits up to graceMs for it to leave, then kills it.
    void Close(int graceMs);

    static constexpr int kDefaultGraceMs = 500;

private:
    void Fill();                            // reads what is waiting into the buffer
    std::optional<std::string> TakeLine();  // the next complete line of the buffer
    bool Exited();                          // the process has ended (not yet reaped)

    pid_t pid_ = -1;
    int toEngine_ = -1;
    int fromEngine_ = -1;
    bool outputEnded_ = false;
    bool discarding_ = false;  // inside the dropped tail of an over-long line
    std::string buffer_;
};

// The kind of executable at `path`: kConsoleProgram for an executable regular file that is an
// ELF program or a "#!" script; 0 for a missing, unreadable or non-executable file; 1 for an
// executable file of another kind.
inline constexpr int kConsoleProgram = 3;
int GetAppType(const std::string& path);

}  // namespace desk
