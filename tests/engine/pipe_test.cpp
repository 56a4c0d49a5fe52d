// The engine process layer: starting, line I/O over GBK pipes, reaping, and what counts as
// an engine program.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/pipe.h"
#include "engine_test_util.h"

using namespace desk;
using enginetest::ProcessExists;
using enginetest::ProcessRunning;
using enginetest::WriteExecutable;

namespace {

// Reads until a line comes or the engine's output ends; the bound only stops a broken test.
std::optional<std::string> WaitLine(EnginePipe& pipe, int maxPolls = 2000) {
    for (int i = 0; i < maxPolls; ++i) {
        if (auto line = pipe.ReadLine()) return line;
        if (!pipe.Alive()) return pipe.ReadLine();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
}

TEST(EnginePipe, EchoesLinesConvertingBetweenUtf8AndGbk) {
    testsupport::ScratchDir dir;
    // Echoes each line and then the hex bytes it received, so the wire form can be checked.
    WriteExecutable(dir / "echo.py",
                    "#!/usr/bin/env python3\nimport sys\nfor raw in sys.stdin.buffer:\n"
                    "    sys.stdout.buffer.write(raw)\n"
                    "    sys.stdout.buffer.write(raw.rstrip(b'\\n').hex().encode() + b'\\n')\n"
                    "    sys.stdout.buffer.flush()\n");
    EnginePipe pipe;
    ASSERT_TRUE(pipe.Open((dir / "echo.py").string()));
    ASSERT_TRUE(pipe.WriteLine("setoption 中文"));
    EXPECT_EQ(WaitLine(pipe), "setoption 中文");
    EXPECT_EQ(WaitLine(pipe), "7365746f7074696f6e20d6d0cec4");  // GBK d6d0 cec4
    pipe.Close();
    EXPECT_FALSE(pipe.Alive());
}

TEST(EnginePipe, JoinsPartialLinesCutsLongOnesAndStripsCarriageReturns) {
    testsupport::ScratchDir dir;
    // Writes half a line, waits for "more", finishes it; then an over-long line, a CRLF line,
    // and a last line without a line end.
    WriteExecutable(dir / "parts.py",
                    "#!/usr/bin/env python3\nimport sys\nw = sys.stdout.buffer\n"
                    "w.write(b'bestmo'); w.flush()\n"
                    "sys.stdin.readline()\n"
                    "w.write(b've h2e2\\n' + b'x' * 100000 + b'\\nnext\\r\\n' + b'tail'); w.flush()\n");
    EnginePipe pipe;
    ASSERT_TRUE(pipe.Open((dir / "parts.py").string()));
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(pipe.ReadLine(), std::nullopt) << "half a line must wait for its end";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pipe.WriteLine("more");
    EXPECT_EQ(WaitLine(pipe), "bestmove h2e2");
    auto longLine = WaitLine(pipe);
    ASSERT_TRUE(longLine);
    EXPECT_EQ(longLine->size(), kMaxEngineLineBytes);
    EXPECT_EQ(WaitLine(pipe), "next");
    EXPECT_EQ(WaitLine(pipe), "tail");
    EXPECT_EQ(WaitLine(pipe, 200), std::nullopt);
    EXPECT_FALSE(pipe.Alive());
}

TEST(EnginePipe, RunsInItsOwnFolderWithStandardErrorDiscarded) {
    testsupport::ScratchDir dir;
    WriteExecutable(dir / "sub" / "where.sh", "#!/bin/sh\necho oops >&2\npwd\n");
    EnginePipe pipe;
    ASSERT_TRUE(pipe.Open((dir / "sub" / "where.sh").string()));
    EXPECT_EQ(WaitLine(pipe), std::filesystem::canonical(dir / "sub").string());
    EXPECT_EQ(WaitLine(pipe, 100), std::nullopt);
}

TEST(EnginePipe, CloseKillsAnEngineThatStaysAndEverythingItStarted) {
    testsupport::ScratchDir dir;
    // Ignores the end of its input and TERM, and leaves a child of its own behind.
    WriteExecutable(dir / "stubborn.sh",
                    "#!/bin/sh\ntrap '' TERM\nsleep 300 &\necho $!\nwhile true; do sleep 1; done\n");
    EnginePipe pipe;
    ASSERT_TRUE(pipe.Open((dir / "stubborn.sh").string()));
    auto child = WaitLine(pipe);
    ASSERT_TRUE(child);
    const int childPid = std::stoi(*child);
    const int pid = pipe.ProcessId();
    EXPECT_TRUE(ProcessExists(pid));
    pipe.Close(50);
    EXPECT_FALSE(ProcessExists(pid)) << "the engine must be reaped";
    // The orphaned sleep is re-parented and reaped by init, which may take a moment.
    for (int i = 0; i < 200 && ProcessRunning(childPid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(ProcessRunning(childPid)) << "what the engine started must go too";
}

TEST(EnginePipe, AnEngineThatLeftDoesNotTakeTheProgramWithIt) {
    testsupport::ScratchDir dir;
    WriteExecutable(dir / "gone.sh", "#!/bin/sh\nexit 0\n");
    EnginePipe pipe;
    ASSERT_TRUE(pipe.Open((dir / "gone.sh").string()));
    for (int i = 0; i < 400 && pipe.Alive(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(pipe.Alive());
    // Writing to a closed pipe raises SIGPIPE, which must not end this process.
    for (int i = 0; i < 3; ++i) pipe.WriteLine("position fen 9/9/9/9/9/9/9/9/9/9 w");
    EXPECT_FALSE(pipe.WriteLine("go"));
    const int pid = pipe.ProcessId();
    pipe.Close();
    EXPECT_FALSE(ProcessExists(pid));
    // A closed pipe tolerates everything.
    EXPECT_FALSE(pipe.WriteLine("quit"));
    EXPECT_EQ(pipe.ReadLine(), std::nullopt);
    pipe.Close();
}

TEST(EnginePipe, OpeningSomethingThatCannotRunFails) {
    testsupport::ScratchDir dir;
    EnginePipe pipe;
    EXPECT_FALSE(pipe.Open((dir / "missing").string()));
    EXPECT_FALSE(pipe.Alive());
    EXPECT_EQ(pipe.ReadLine(), std::nullopt);
}

TEST(GetAppType, AcceptsExecutableProgramsAndScriptsOnly) {
    testsupport::ScratchDir dir;
    WriteExecutable(dir / "script", "#!/bin/sh\n");
    WriteExecutable(dir / "notes.exe", "just text\n");
    testsupport::WriteFileBytes(dir / "plain.sh", "#!/bin/sh\n");  // not executable
    WriteExecutable(dir / "empty", "");
    std::filesystem::create_directories(dir / "folder");
    struct Case {
        std::string path;
        bool accepted;
    } cases[] = {
        {"/bin/sh", true},  // an ELF program (through its link)
        {(dir / "script").string(), true},
        {(dir / "notes.exe").string(), false},
        {(dir / "plain.sh").string(), false},
        {(dir / "empty").string(), false},
        {(dir / "folder").string(), false},
        {(dir / "missing").string(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetAppType(c.path) == kConsoleProgram, c.accepted);
    }
}

}  // namespace
