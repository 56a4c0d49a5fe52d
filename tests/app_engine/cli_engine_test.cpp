// chessdesk-cli analyse and match: scripts read their output, so its shape is pinned here.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_console.h"
#include "core/rules.h"
#include "engine/engine_test_util.h"
#include "engine/pipe.h"

namespace {

constexpr const char* kFairyStockfish = "/usr/games/fairy-stockfish";
const std::string kStart = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

// Result of one chessdesk-cli run: the raw standard output, that output split into lines, and the
// exit code.
struct CliRun {
    std::vector<std::string> lines;
    std::string out;
    // Stays -1 when popen fails or when the child did not exit normally, for example when a signal
    // killed it.
    int status = -1;
};

// Runs chessdesk-cli from the program folder; standard output only.
CliRun Cli(const std::string& arguments) {
    const std::filesystem::path cli = testsupport::ProgramDir() / "chessdesk-cli";
    CliRun run;
    // Standard error goes to /dev/null, so only standard output is compared. The arguments pass
    // through the shell unchanged, which is why callers wrap FENs and paths in Quoted.
    FILE* pipe = popen((cli.string() + " " + arguments + " 2>/dev/null").c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int wait = pclose(pipe);
    // pclose returns a wait status, so WEXITSTATUS is needed to get the exit code itself.
    run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    // Splits on '\n' with no empty line after a final newline: "a\nb\n" and "a\nb" both give
    // {"a","b"}, "a\n\nb" keeps the empty middle line, and empty output gives no lines.
    for (size_t start = 0; start < run.out.size();) {
        size_t eol = run.out.find('\n', start);
        if (eol == std::string::npos) eol = run.out.size();
        run.lines.push_back(run.out.substr(start, eol - start));
        start = eol + 1;
    }
    return run;
}

// Single quotes make the shell pass the text as one word; the text must not itself hold a single
// quote.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Tests use this to skip rather than fail when the binary is not beside the tests.
bool CliBuilt() { return std::filesystem::exists(testsupport::ProgramDir() / "chessdesk-cli"); }

// Both must hold: the system binary is classed as a console program, and the program folder has
// its own copy under the engine folder.
bool DefaultEngineUsable() {
    return desk::GetAppType(kFairyStockfish) == desk::kConsoleProgram &&
           std::filesystem::exists(testsupport::ProgramDir() / "引擎" / "fairy-stockfish" / "fairy-stockfish");
}

TEST(CliEngine, AnalyseWithTheProgramFoldersEngine) {
    if (!CliBuilt()) GTEST_SKIP() << "chessdesk-cli not built";
    if (!DefaultEngineUsable()) GTEST_SKIP() << "fairy-stockfish is not installed";

    // Entries (depth column, score column, principal variation), then the move.
    const CliRun run = Cli("analyse --level 102 " + Quoted(kStart));
    ASSERT_EQ(run.status, 0) << run.out;
    // At least one analysis entry plus the closing move line.
    ASSERT_GE(run.lines.size(), 2u) << run.out;
    // Matches a three-character depth column, padding, a score in parentheses (signed, or a bare
    // 0) and one or more space-separated move tokens. For example, "  1    (+5) 炮二平五" splits into
    // "  1", four spaces, "(+5)" and " 炮二平五".
    const std::regex entry(R"(^[ \d-]{3} *\((\+\d+|-\d+|0)\)( \S+)+$)");
    for (size_t i = 0; i + 1 < run.lines.size(); ++i) {
        EXPECT_TRUE(std::regex_match(run.lines[i], entry)) << run.lines[i];
        // Depth takes indices 0–2 and the score column indices 3–10, right-aligned. In "  1
        // (+10)" the '(' sits at index 6 and the ')' at index 10.
        EXPECT_EQ(run.lines[i].find(')'), 10u) << run.lines[i];  // an 8-character score column
    }
    EXPECT_EQ(run.lines[0].substr(0, 3), "  1");
    const std::string& last = run.lines.back();
    // ICCS form: file a–i and rank 0–9, once for the source square and once for the target.
    ASSERT_TRUE(std::regex_match(last, std::regex("^move [a-i][0-9][a-i][0-9]$"))) << last;
    desk::RulesBoard board{};
    desk::CchessFen2Board(board, kStart);
    uint32_t status = 0;
    // substr(5) drops "move ". A nonzero result from CchessTryMove means the move is legal from
    // kStart.
    EXPECT_NE(desk::CchessTryMove(board, status, desk::IccsToMove(last.substr(5))), 0) << last;

    // Black is mated: no command reaches the engine, the reason comes before "move none".
    EXPECT_EQ(Cli("analyse " + Quoted("R3k4/1R7/9/9/9/9/9/9/9/3K5 b - - 0 1")).out, "黑方认输\nmove none\n");
}

TEST(CliEngine, MatchPrintsOneResultLinePerGame) {
    if (!CliBuilt()) GTEST_SKIP() << "chessdesk-cli not built";
    if (!DefaultEngineUsable()) GTEST_SKIP() << "fairy-stockfish is not installed";
    // No --engine is given, so the default engine plays both games.
    const CliRun run = Cli("match --level 100 --games 2");
    ASSERT_EQ(run.status, 0) << run.out;
    // Exactly one line per game and nothing else on standard output.
    ASSERT_EQ(run.lines.size(), 2u) << run.out;
    const std::regex line(
        R"(^game (\d): result ([123]) (红胜|黑胜|自然作和|黑方长打作负|双方不变作和|红方长打作负|红方认输|黑方认输) \((\d+) plies\)$)");
    for (size_t i = 0; i < 2; ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(run.lines[i], m, line)) << run.lines[i];
        EXPECT_EQ(m[1].str(), std::to_string(i + 1));
        // Every game must have lasted at least one ply.
        EXPECT_GT(std::stoi(m[4].str()), 0);
    }
}

// The fake engines need no installed engine: they pin the exact lines.
TEST(CliEngine, AnalyseOutputWithFakeEngines) {
    if (!CliBuilt()) GTEST_SKIP() << "chessdesk-cli not built";
    testsupport::ScratchDir dir;
    // Each behaviour gets its own folder holding a link, named after it, to the same fake engine
    // script. create_symlink throws if the link already exists, so each name is used once per
    // scratch folder.
    auto link = [&](const std::string& behaviour) {
        std::filesystem::create_directories(dir / behaviour);
        const std::filesystem::path file = dir / behaviour / (behaviour + ".py");
        std::filesystem::create_symlink(CHESSDESK_FAKE_ENGINE, file);
        return Quoted(file.string());
    };
    struct Case {
        const char* behaviour;
        std::string out;
        int status;
    };
    // Exact expected output and exit status. The dying engine still leaves the entry it printed
    // before the exit notice.
    const std::vector<Case> cases = {
        {"offers_draw", "  1    (+5) 炮二平五\nmove h2e2\n", 0},
        {"dies_in_search", "  1   (+10) 炮二平五\n引擎【dies_in_search】已经退出\nmove none\n", 1},
    };
    for (const Case& c : cases) {
        const CliRun run = Cli("analyse --level 20 --engine " + link(c.behaviour) + " " + Quoted(kStart));
        EXPECT_EQ(run.out, c.out) << c.behaviour;
        EXPECT_EQ(run.status, c.status) << c.behaviour;
    }
    // A file that is no engine: the reason, then "move none".
    const CliRun none = Cli("analyse --engine " + Quoted((dir / "nothing" / "here").string()) + " " + Quoted(kStart));
    EXPECT_EQ(none.status, 1);
    ASSERT_EQ(none.lines.size(), 2u) << none.out;
    // rfind with position 0 tests whether the line starts with the given text.
    EXPECT_EQ(none.lines[0].rfind("打开引擎文件出错：", 0), 0u) << none.lines[0];
    EXPECT_EQ(none.lines[1], "move none");
    // Wrong arguments.
    EXPECT_EQ(Cli("analyse").status, 2);
    EXPECT_EQ(Cli("analyse --level 130 " + Quoted(kStart)).status, 2);
    EXPECT_EQ(Cli("analyse x").status, 2);
    EXPECT_EQ(Cli("match --games 0").status, 2);
}

}  // namespace

namespace {

// Runs chessdesk-cli with standard error joined to standard output; with `terminal` both are
// a pseudo-terminal (through python's pty module).
CliRun CliJoined(const std::string& arguments, bool terminal) {
    const std::string cli = Quoted((testsupport::ProgramDir() / "chessdesk-cli").string());
    const std::string command =
        terminal ? "python3 -c 'import pty, sys; sys.exit(pty.spawn(sys.argv[1:]) >> 8)' " + cli + " " + arguments
                 : cli + " " + arguments + " 2>&1";
    CliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int wait = pclose(pipe);
    run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    return run;
}

}  // namespace

TEST(CliBook, BuildRefusesAMissingFolderAndShowsProgressOnATerminal) {
    if (!CliBuilt()) GTEST_SKIP() << "chessdesk-cli not built";
    testsupport::ScratchDir dir;
    const std::string book = (dir / "book.obk").string();

    const CliRun missing =
        CliJoined("book-build " + Quoted((dir / "no-such-folder").string()) + " " + Quoted(book), false);
    EXPECT_EQ(missing.status, 1) << missing.out;
    EXPECT_EQ(missing.out, "chessdesk-cli book-build: 棋谱目录不存在：" + (dir / "no-such-folder").string() + "\n");
    // A refused build must not leave a book file behind.
    EXPECT_FALSE(std::filesystem::exists(book));

    std::filesystem::create_directories(dir / "records");
    // Three identical one-move records, so the total count is 3.
    for (int i = 0; i < 3; ++i)
        testsupport::WriteFileBytes(
            dir / "records" / ("g" + std::to_string(i) + ".pgn"),
            "[Game \"Chinese Chess\"]\n[Result \"1-0\"]\n[Format \"ICCS\"]\n1. h2-e2 h9-g7 1-0\n");
    const std::string build = "book-build --min 0 " + Quoted((dir / "records").string()) + " " + Quoted(book);
    // On a terminal: the counts and the elapsed time on one line redrawn in place.
    const CliRun shown = CliJoined(build, true);
    EXPECT_EQ(shown.status, 0) << shown.out;
    // A leading carriage return shows the progress line is redrawn in place.
    EXPECT_NE(shown.out.find("\r棋谱总数..3|完成：3 |过滤:"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find(" |00:00:"), std::string::npos) << shown.out;
    // ESC [K clears the rest of the line after each redraw.
    EXPECT_NE(shown.out.find("\033[K"), std::string::npos) << shown.out;
    // Elsewhere only the summary.
    const CliRun quiet = CliJoined(build, false);
    EXPECT_EQ(quiet.status, 0) << quiet.out;
    EXPECT_EQ(quiet.out.find('\r'), std::string::npos) << quiet.out;
    EXPECT_EQ(quiet.out.rfind("棋谱总数..3\n", 0), 0u) << quiet.out;
}

// An engine that takes the handshake and then never gets its move played loses the game on
// time once the move's limit has passed, and the cause says what the engine did. The limit is
// the one `analyse` uses, here with a margin of 200 ms instead of 30 s.
TEST(CliEngine, MatchMovesAreHeldToTheSearchLimit) {
    // This test runs the match in-process through ConsoleApp, so it needs neither the CLI binary
    // nor an installed engine.
    testsupport::ScratchDir dir;
    // The stalling script is looked up in the same folder as the fake engine.
    const std::filesystem::path script =
        std::filesystem::path(CHESSDESK_FAKE_ENGINE).parent_path() / "stalling_engine.py";
    const struct {
        const char* behaviour;
        const char* cause;
    } cases[] = {
        {"mute_after_go", "红方第1回合超时：引擎【mute_after_go】1200毫秒内没有给出着法（bestmove）"},
        {"nobestmove", "没有着法（nobestmove），没有给出着法"},
        {"floods_after_move",
         "红方第1回合超时：引擎【floods_after_move】给出着法（bestmove h2e2）之后输出不停，1200毫秒内着法没有走出"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behaviour);
        std::filesystem::create_directories(dir / c.behaviour);
        std::filesystem::create_symlink(script, dir / c.behaviour / (std::string(c.behaviour) + ".py"));
        desk::ConsoleApp console(dir.path());
        console.engine().hurry = true;
        console.play().engineMoveDelay = 1;
        console.session().playMode = desk::PlayMode::EngineDebugging;
        // The engine is named by folder and file, joined with a backslash.
        ASSERT_TRUE(console.play().LoadEngine(std::string(c.behaviour) + "\\" + c.behaviour + ".py", 0, false));
        console.play().Slot(0).level = 20;  // 1000 ms, never a blind move
        console.session().StartGameTick();
        console.session().NewGameFromFen(desk::kStandardStartFen);
        console.engine().ToggleSide(desk::Side::Red);
        console.engine().ToggleSide(desk::Side::Black);
        // Level 20 gives 1000 ms (see the slot comment above), plus the 200 ms margin makes 1200.
        const int64_t limit = desk::SearchLimitMs(20, 200);
        ASSERT_EQ(limit, 1200);
        const desk::MatchGame game = desk::PlayMatchGame(console, limit, 600000);
        EXPECT_EQ(game.result, desk::GameResult::BlackWins);
        EXPECT_EQ(game.ruling, "红方超时作负");
        EXPECT_TRUE(game.lostOnTime);
        // Red never got a move played, so the game ends with no plies.
        EXPECT_EQ(game.plies, 0);
        EXPECT_NE(game.cause.find(c.cause), std::string::npos) << game.cause;
        EXPECT_EQ(console.play().ThinkingSlot(), 0);
    }
}
