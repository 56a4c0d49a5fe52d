#include "engine/pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "core/gbk.h"

extern char** environ;

namespace desk {
namespace fs = std::filesystem;

namespace {

constexpr int kWriteWaitMs = 1000;  // how long a full pipe may hold up one line
constexpr size_t kReadChunk = 16 * 1024;

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Writes with SIGPIPE held back, so an engine that has gone away cannot take the program with
// it; a SIGPIPE raised by this write is consumed before the mask is restored.
ssize_t WriteNoSigpipe(int fd, const char* data, size_t size) {
    sigset_t pipeSet, oldSet;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeSet, &oldSet);
    ssize_t n = ::write(fd, data, size);
    const int err = errno;
    if (n < 0 && err == EPIPE && !wasPending) {
        const timespec zero{0, 0};
        while (sigtimedwait(&pipeSet, nullptr, &zero) < 0 && errno == EINTR) {}
    }
    pthread_sigmask(SIG_SETMASK, &oldSet, nullptr);
    errno = err;
    return n;
}

}  // namespace

EnginePipe::~EnginePipe() { Close(kDefaultGraceMs); }

bool EnginePipe::Open(const std::string& path, const std::string& folder) {
    Close(kDefaultGraceMs);
    std::error_code ec;
    const fs::path program = fs::absolute(fs::path(path), ec);
    if (ec) return false;
    const fs::path workFolder = folder.empty() ? program.parent_path() : fs::path(folder);

    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return false;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return false;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, workFolder.c_str());

    // Its own process group, so closing can take down whatever the engine started; default
    // signal handling and an empty mask whatever this program has set for itself.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t none, defaults;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGCHLD, SIGUSR1, SIGUSR2}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attr, &defaults);

    std::string programText = program.string();
    std::vector<char*> argv{programText.data(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, programText.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(in[0]);
    ::close(out[1]);
    if (rc != 0) {
        ::close(in[1]);
        ::close(out[0]);
        return false;
    }
    pid_ = pid;
    toEngine_ = in[1];
    fromEngine_ = out[0];
    ::fcntl(toEngine_, F_SETFL, ::fcntl(toEngine_, F_GETFL) | O_NONBLOCK);
    ::fcntl(fromEngine_, F_SETFL, ::fcntl(fromEngine_, F_GETFL) | O_NONBLOCK);
    outputEnded_ = false;
    discarding_ = false;
    buffer_.clear();
    return true;
}

bool EnginePipe::WriteBytes(std::string_view bytes) {
    if (toEngine_ < 0) return false;
    std::string line(bytes);
    line.push_back('\n');
    size_t done = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteWaitMs);
    while (done < line.size()) {
        const ssize_t n = WriteNoSigpipe(toEngine_, line.data() + done, line.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The engine does not read its input; wait a little, then give the line up.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                    .count();
            if (left <= 0) return false;
            pollfd p{toEngine_, POLLOUT, 0};
            ::poll(&p, 1, static_cast<int>(left));
            continue;
        }
        // EPIPE or another failure: the engine's input is gone for good.
        CloseFd(toEngine_);
        return false;
    }
    return true;
}

void EnginePipe::Fill() {
    if (fromEngine_ < 0 || outputEnded_) return;
    char chunk[kReadChunk];
    for (;;) {
        const ssize_t n = ::read(fromEngine_, chunk, sizeof chunk);
        if (n > 0) {
            buffer_.append(chunk, static_cast<size_t>(n));
            // Stop reading once a line is complete or the buffer could hold a full cut line:
            // an engine that floods the pipe only ever costs one line's worth of memory.
            if (buffer_.find('\n') != std::string::npos || buffer_.size() > kMaxEngineLineBytes) return;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) outputEnded_ = true;
        return;  // EAGAIN: nothing more waiting; other errors end the output
    }
}

std::optional<std::string> EnginePipe::TakeLine() {
    for (;;) {
        const size_t eol = buffer_.find('\n');
        if (discarding_) {
            if (eol == std::string::npos) {
                buffer_.clear();
                return std::nullopt;
            }
            buffer_.erase(0, eol + 1);
            discarding_ = false;
            continue;
        }
        if (eol == std::string::npos) {
            if (buffer_.size() > kMaxEngineLineBytes) {
                std::string line = buffer_.substr(0, kMaxEngineLineBytes);
                buffer_.clear();
                discarding_ = true;
                return line;
            }
            if (outputEnded_ && !buffer_.empty()) {  // the last line had no line end
                std::string line;
                line.swap(buffer_);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return line;
            }
            return std::nullopt;
        }
        std::string line = buffer_.substr(0, std::min(eol, kMaxEngineLineBytes));
        buffer_.erase(0, eol + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }
}

std::optional<std::string> EnginePipe::ReadBytes() {
    if (auto line = TakeLine()) return line;
    Fill();
    return TakeLine();
}

bool EnginePipe::WriteLine(std::string_view line) { return WriteBytes(Utf8ToGbk(line)); }

std::optional<std::string> EnginePipe::ReadLine() {
    auto line = ReadBytes();
    if (!line) return std::nullopt;
    return GbkToUtf8(*line);
}

bool EnginePipe::Exited() {
    if (pid_ <= 0) return true;
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    // WNOWAIT: the process stays a zombie until Close reaps it, so its id (and its process
    // group's) cannot be reused by another program in between.
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return true;
    return info.si_pid == pid_;
}

bool EnginePipe::Alive() {
    if (pid_ <= 0) return false;
    if (buffer_.find('\n') != std::string::npos) return true;
    Fill();
    if (!outputEnded_) return true;
    return !buffer_.empty() && !discarding_;
}

void EnginePipe::Close(int graceMs) {
    CloseFd(toEngine_);  // the engine sees the end of its input
    if (pid_ > 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
        while (!Exited() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Whatever is left of the engine's process group goes now, the engine itself included
        // when it did not leave in time. The group id is safe to use: the leader is not reaped yet.
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    }
    CloseFd(fromEngine_);
    pid_ = -1;
    outputEnded_ = true;
    discarding_ = false;
    buffer_.clear();
}

int GetAppType(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    if (::access(path.c_str(), X_OK) != 0) return 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    unsigned char head[4] = {0, 0, 0, 0};
    const ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    if (n >= 4 && head[0] == 0x7f && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') return kConsoleProgram;
    if (n >= 2 && head[0] == '#' && head[1] == '!') return kConsoleProgram;
    return 1;
}

}  // namespace desk
