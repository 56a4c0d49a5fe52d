// Loading and closing engines, the handshake in both dialects, the dialogue log, the
// new-game commands and the engine menus, against scripted engines on a fake clock.
#include <utility>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/text.h"
#include "engine_test_util.h"
#include "fake_host.h"

using namespace desk;
using enginetest::FakeHost;
using enginetest::ScriptedEngine;
using enginetest::ScriptedLink;

namespace {

class Dialogue : public ::testing::Test {
protected:
    // Both engine folders get an executable run.sh, so path and file checks pass. The process
    // started for a load is the scripted link queued by Next, so the script's contents never
    // matter.
    void SetUp() override {
        enginetest::WriteExecutable(dir / "eng" / "run.sh", "#!/bin/sh\n");
        enginetest::WriteExecutable(dir / "two" / "run.sh", "#!/bin/sh\n");
        host.play = &play;
    }
    // Queues a link for the next engine start. Tests queue one per load, in the order the loads
    // happen, and keep the pointer to read received, pending and closed afterwards.
    std::shared_ptr<ScriptedLink> Next(std::shared_ptr<ScriptedLink> link) {
        host.scripted.push_back(link);
        return link;
    }
    bool Has(const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // Members are built in declaration order, and play takes host and dir.path() in its
    // constructor, so dir and host must stay declared above play.
    testsupport::ScratchDir dir;
    FakeHost host;
    EnginePlay play{host, dir.path()};
};

// The banner lines were pending before "ucci" was written, and they are skipped. The scripted UCCI
// answer arrives before the fallback, so "uci" is never sent and only "setoption usemillisec true"
// follows the handshake.
TEST_F(Dialogue, UcciEngineIsAnsweredInUcciAndNeverHearsUci) {
    auto link = Next(ScriptedEngine(EngineProtocol::UCCI));
    link->pending = {"Fake banner by nobody", ""};  // printed before any command
    ASSERT_TRUE(play.LoadEngine("eng\\run.sh", 0, true));
    const EngineSlot& s = play.Slot(0);
    EXPECT_EQ(s.protocol, EngineProtocol::UCCI);
    EXPECT_EQ(s.engineFile, "eng\\run.sh");
    // The display name is the engine's folder, while name and author come from the engine's "id"
    // lines.
    EXPECT_EQ(s.displayName, "eng");
    EXPECT_EQ(s.name, "Scripted");
    EXPECT_EQ(s.author, "测试者");
    // Each option line is kept with a "|" after it, the trailing one included.
    EXPECT_EQ(s.optionLines, "option hashsize type spin min 1 max 1024 default 16|");
    EXPECT_EQ(link->received, (std::vector<std::string>{"ucci", "setoption usemillisec true"}));
    EXPECT_EQ(host.openedPaths.at(0), dir.path() / "eng" / "run.sh");
    ASSERT_GE(host.notices.size(), 3u);
    EXPECT_EQ(host.notices[0], "加载引擎【eng】.....");
    EXPECT_EQ(host.notices[1], "加载引擎【eng】.....0毫秒");  // at once: the banner was already waiting
    // rfind(prefix, 0) == 0 is a starts-with test, because the rest of the success notice carries
    // a time.
    EXPECT_EQ(host.notices.back().rfind("成功加载引擎【eng】.....", 0), 0u);
    EXPECT_FALSE(play.Loading());
}

TEST_F(Dialogue, UciFollowsOnlyAfterASecondWithoutUcciok) {
    auto link = Next(ScriptedEngine(EngineProtocol::UCI));
    const int64_t t0 = host.now;
    int64_t uciAt = -1;
    // Wraps the scripted answer to stamp the fake-clock time of "uci", then passes the line on
    // unchanged so the UCI handshake still completes.
    auto answer = link->onLine;
    link->onLine = [&](const std::string& line, ScriptedLink& l) {
        if (line == "uci") uciAt = host.now;
        answer(line, l);
    };
    ASSERT_TRUE(play.LoadEngine("eng\\run.sh", 0, false));
    EXPECT_EQ(play.Slot(0).protocol, EngineProtocol::UCI);
    EXPECT_EQ(link->received, (std::vector<std::string>{"ucci", "uci"}));
    // The fallback "uci" must come no earlier than kUciFallbackMs after the start, and within 20
    // ms of it.
    EXPECT_GE(uciAt - t0, kUciFallbackMs);
    EXPECT_LT(uciAt - t0, kUciFallbackMs + 20);
    EXPECT_EQ(play.Slot(0).optionLines, "option name Hash type spin min 1 max 1024 default 16|");
    // The third argument false turns off the progress notices, leaving only the success notice.
    EXPECT_TRUE(host.notices.size() == 1) << "without verbose only the success notice";
}

// One reply to "ucci" holds both acknowledgements, and "uciok" comes first. The loader settles on
// UCI at that line and leaves "ucciok" unread in pending.
TEST_F(Dialogue, TheFirstAnswerDecidesAndLaterLinesStayWaiting) {
    auto link = Next(std::make_shared<ScriptedLink>());
    link->onLine = [](const std::string& line, ScriptedLink& l) {
        if (line == "ucci") {
            l.Say("uciok");
            l.Say("ucciok");
        }
    };
    ASSERT_TRUE(play.LoadEngine("eng\\run.sh", 0, false));
    EXPECT_EQ(play.Slot(0).protocol, EngineProtocol::UCI);
    EXPECT_EQ(link->pending, std::deque<std::string>{"ucciok"});
}

// An engine for the handshake table below. Like fairy-stockfish it takes the dialect of the
// last handshake line it answers. A slow one reads nothing before "uci" has come behind
// "ucci" (the fallback was sent before it started), then takes the lines in order.
struct HandshakeFake {
    bool ucci = true, uci = true;  // the dialects it speaks
    bool refuses = false;          // "Unknown command: ..." to a line it does not know
    bool slow = false;
    bool ucciOnce = false;  // a repeated "ucci" is unknown to it

    std::string dialect{};  // of the last handshake line it answered
    std::vector<std::string> held{};
    bool started = false;
    int ucciAnswers = 0;

    // Every line is held first. A slow engine stays silent until "uci" arrives, then answers all
    // held lines in their order. With both dialects this gives a UCCI reply followed by a UCI one,
    // so its own dialect ends as "uci".
    void Receive(const std::string& line, ScriptedLink& l) {
        held.push_back(line);
        if (slow && !started && line != "uci") return;
        started = true;
        // std::exchange empties held and loops over the old lines, so held never keeps a line that
        // has already been answered.
        for (const std::string& h : std::exchange(held, {})) Answer(h, l);
    }
    void Answer(const std::string& line, ScriptedLink& l) {
        // With ucciOnce set, only the first "ucci" is answered. A later one goes silent, or gets
        // "Unknown command" if refuses is also set.
        if (line == "ucci" && ucci && !(ucciOnce && ucciAnswers > 0)) {
            ++ucciAnswers;
            dialect = "ucci";
            l.Say("id name Two");
            l.Say("option hashsize type spin min 1 max 1024 default 16");
            l.Say("ucciok");
        } else if (line == "uci" && uci) {
            dialect = "uci";
            l.Say("id name Two");
            l.Say("option name Hash type spin min 1 max 1024 default 16");
            l.Say("uciok");
        } else if (refuses && line.rfind("setoption", 0) != 0) {
            l.Say("Unknown command: " + line);
        }
    }
};

// Whenever the fallback "uci" went out before a UCCI answer was read, the program sends "ucci"
// once more before its options (ucciAgain). This leaves a two-dialect engine speaking UCCI. An
// engine that ignores the repeat costs one more fallback wait, hence the 2 * kUciFallbackMs + 30
// limit.
TEST_F(Dialogue, TheEngineEndsInTheDialectItAnsweredFirstHoweverSlowlyItStarts) {
    const std::vector<std::string> ucciAgain = {"ucci", "uci", "ucci", "setoption usemillisec true"};
    const std::string ucciOption = "option hashsize type spin min 1 max 1024 default 16|";
    const std::string uciOption = "option name Hash type spin min 1 max 1024 default 16|";
    struct Case {
        const char* what;
        HandshakeFake engine;
        EngineProtocol protocol;
        std::vector<std::string> received;
        int64_t atMostMs;  // loading time on the fake clock
    } cases[] = {
        {"both dialects, first output after the fallback (fairy-stockfish under load)",
         {.refuses = true, .slow = true},
         EngineProtocol::UCCI,
         ucciAgain,
         kUciFallbackMs + 20},
        {"UCCI only, slow, refuses uci",
         {.uci = false, .refuses = true, .slow = true},
         EngineProtocol::UCCI,
         ucciAgain,
         kUciFallbackMs + 20},
        {"UCCI only, slow, answers ucci once only",
         {.uci = false, .slow = true, .ucciOnce = true},
         EngineProtocol::UCCI,
         ucciAgain,
         2 * kUciFallbackMs + 30},
        {"UCI only, refuses ucci: found at once",
         {.ucci = false, .refuses = true},
         EngineProtocol::UCI,
         {"ucci", "uci"},
         20},
        {"UCI only, silent about ucci: found after a second",
         {.ucci = false, .slow = true},
         EngineProtocol::UCI,
         {"ucci", "uci"},
         kUciFallbackMs + 20},
    };
    // A UCI-only engine that answers "Unknown command: ucci" is switched at once, within 20 ms.
    // One that stays silent is found only after the fallback.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case copies its engine into a fresh shared_ptr. The lambda keeps it alive for as
        // long as the link holds onLine, and no state carries over from the previous case.
        auto engine = std::make_shared<HandshakeFake>(c.engine);
        auto link = Next(std::make_shared<ScriptedLink>());
        link->onLine = [engine](const std::string& line, ScriptedLink& l) { engine->Receive(line, l); };
        const int64_t t0 = host.now;
        ASSERT_TRUE(play.LoadEngine("eng\\run.sh", 0, false));
        const bool ucci = c.protocol == EngineProtocol::UCCI;
        EXPECT_EQ(play.Slot(0).protocol, c.protocol);
        EXPECT_EQ(engine->dialect, ucci ? "ucci" : "uci") << "the engine speaks what the program speaks";
        EXPECT_EQ(link->received, c.received);
        EXPECT_EQ(play.Slot(0).optionLines, ucci ? ucciOption : uciOption);
        // Lines like "Unknown command: uci" must also be consumed during the handshake, or the
        // first search would read them.
        EXPECT_TRUE(link->pending.empty()) << "nothing of the handshake is left for the first search";
        EXPECT_LE(host.now - t0, c.atMostMs);
        // Closing frees slot 0 so the next case loads into an empty slot.
        play.CloseEngine(0);
    }
}

// "id name" with nothing after it sets no name, and the later "id name Real Name" does. Any line
// starting with "option", even "optionally anything", goes to optionLines. The blank line and the
// "id" lines do not.
TEST_F(Dialogue, IdentityAndOptionLines) {
    auto link = Next(std::make_shared<ScriptedLink>());
    link->onLine = [](const std::string& line, ScriptedLink& l) {
        if (line != "ucci") return;
        for (const char* text :
             {"id name", "id version 2.1", "", "id copyright 2024 某人", "id user 用户甲", "optionally anything",
              "option threads type spin default 1", "id author A B", "id name Real Name", "ucciok"})
            l.Say(text);
    };
    ASSERT_TRUE(play.LoadEngine("eng\\run.sh", 0, false));
    const EngineSlot& s = play.Slot(0);
    EXPECT_EQ(s.name, "Real Name") << "\"id name\" without a blank is no identity line";
    EXPECT_EQ(s.version, "2.1");
    EXPECT_EQ(s.copyright, "2024 某人");
    EXPECT_EQ(s.user, "用户甲");
    EXPECT_EQ(s.author, "A B");
    EXPECT_EQ(s.optionLines, "optionally anything|option threads type spin default 1|");
}

// Both "ucci" and the fallback "uci" go unanswered. After kHandshakeSilenceMs with no output,
// "quit" is sent and the link is closed, all within 20 ms of the limit.
TEST_F(Dialogue, AnEngineThatNeverAnswersTimesOutAfterFifteenSecondsOfSilence) {
    auto link = Next(std::make_shared<ScriptedLink>());
    const int64_t t0 = host.now;
    EXPECT_FALSE(play.LoadEngine("eng\\run.sh", 0, true));
    EXPECT_GT(host.now - t0, kHandshakeSilenceMs);
    EXPECT_LE(host.now - t0, kHandshakeSilenceMs + 20);
    EXPECT_EQ(link->received, (std::vector<std::string>{"ucci", "uci", "quit"}));
    EXPECT_TRUE(link->closed);
    EXPECT_FALSE(play.Slot(0).Loaded());
    EXPECT_EQ(play.Slot(0).displayName, "eng") << "the name stays for the window title";
    EXPECT_TRUE(Has(host.notices, "加载【eng】引擎.....失败"));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0], "打开引擎文件出错：\n\neng\\run.sh\n\n 可能不是中国象棋引擎文件！");
    // The pump count shows the wait loop handed control to window events on each step, rather than
    // blocking for fifteen seconds.
    EXPECT_EQ(host.pumps > 1000, true) << "window events keep running while waiting";

    // Without verbose the same failure is silent.
    Next(std::make_shared<ScriptedLink>());
    host.notices.clear();
    host.boxes.clear();
    // The failure is the same, but with verbose off there is neither a notice nor a message box.
    EXPECT_FALSE(play.LoadEngine("eng\\run.sh", 0, false));
    EXPECT_TRUE(host.notices.empty());
    EXPECT_TRUE(host.boxes.empty());
}

// An engine that never stops talking: the silence limit never applies, the hard limit does.
class EndlessTalker : public ScriptedLink {
public:
    // Every read returns a line, so the silence timer keeps restarting and only
    // kHandshakeHardLimitMs ends the wait.
    std::optional<std::string> ReadLine() override { return "info string warming up"; }
};

TEST_F(Dialogue, AnEngineThatTalksWithoutEverAnsweringIsGivenUpToo) {
    host.scripted.push_back(std::make_shared<EndlessTalker>());
    const int64_t t0 = host.now;
    EXPECT_FALSE(play.LoadEngine("eng\\run.sh", 0, true));
    EXPECT_GT(host.now - t0, kHandshakeHardLimitMs);
    EXPECT_TRUE(Has(host.notices, "加载【eng】引擎.....失败"));
    EXPECT_EQ(host.boxes.size(), 1u);
}

// A dead link still gives up the line already pending, so the name is recorded. The load fails
// without waiting on any limit, well under 100 ms.
TEST_F(Dialogue, AnEngineThatDiesDuringTheHandshakeFailsAtOnce) {
    auto link = Next(std::make_shared<ScriptedLink>());
    link->pending = {"id name Doomed"};
    link->alive = false;
    const int64_t t0 = host.now;
    EXPECT_FALSE(play.LoadEngine("eng\\run.sh", 0, false));
    EXPECT_LT(host.now - t0, 100);
    EXPECT_EQ(play.Slot(0).name, "Doomed");
}

// Only the first load is verbose, so the single box belongs to readme.txt. openedPaths stays
// empty, which shows that no refusal started a process.
TEST_F(Dialogue, FilesThatAreNoEnginesAreRefusedBeforeStarting) {
    testsupport::WriteFileBytes(dir / "eng" / "readme.txt", "hello");
    EXPECT_FALSE(play.LoadEngine("eng\\readme.txt", 0, true));
    EXPECT_FALSE(play.LoadEngine("eng\\missing.exe", 1, false));
    // Engine files must stay inside the engine folder, whatever the settings file says.
    enginetest::WriteExecutable(dir / "outside.sh", "#!/bin/sh\n");
    // The ".." steps climb out of eng and the scratch folder, then back in by that folder's name.
    // They reach an existing executable outside the engine folder.
    EXPECT_FALSE(play.LoadEngine("eng\\..\\..\\" + dir.path().filename().string() + "\\outside.sh", 0, false));
    EXPECT_FALSE(play.LoadEngine((dir / "outside.sh").string(), 0, false));
    EXPECT_TRUE(EngineFileInsideFolder("eng\\run.sh"));
    EXPECT_TRUE(host.openedPaths.empty());
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0], LoadFailureText("eng\\readme.txt"));
    EXPECT_FALSE(play.Slot(0).Loaded());

    // An empty engine file does nothing at all, not even to the slot.
    Next(ScriptedEngine(EngineProtocol::UCCI));
    ASSERT_TRUE(play.LoadEngine("eng\\run.sh", 0, false));
    // An empty file name returns false before touching the slot, so the engine loaded just before
    // stays loaded.
    EXPECT_FALSE(play.LoadEngine("", 0, true));
    EXPECT_TRUE(play.Slot(0).Loaded());
}

// onSleep runs while the first load waits. Only on its first call does it try a nested load into
// slot 1, and that load must fail without opening a second path.
TEST_F(Dialogue, ASecondLoadWhileLoadingFailsSilently) {
    Next(ScriptedEngine(EngineProtocol::UCI));
    int nested = 0;
    host.onSleep = [&] {
        if (nested++ == 0) {
            EXPECT_FALSE(play.LoadEngine("two\\run.sh", 1, true));
        }
    };
    EXPECT_TRUE(play.LoadEngine("eng\\run.sh", 0, true));
    EXPECT_FALSE(play.Slot(1).Loaded());
    EXPECT_EQ(host.openedPaths.size(), 1u);
}

// On the third pump the slot is closed from under the waiting handshake. The load must notice
// this, fail and leave the link closed.
TEST_F(Dialogue, AnEngineClosedByAWindowEventDuringItsHandshakeFails) {
    auto link = Next(std::make_shared<ScriptedLink>());
    bool closed = false;
    host.onSleep = [&] {
        if (host.pumps == 3 && !closed) {
            closed = true;
            play.CloseEngine(0);
        }
    };
    EXPECT_FALSE(play.LoadEngine("eng\\run.sh", 0, true));
    EXPECT_TRUE(link->closed);
    EXPECT_FALSE(play.Slot(0).Loaded());
}

// Closing the main slot closes both engines, and each gets "quit" as its last command. The total
// time stays under kByeWaitMs + 50, so only the UCI engine's wait for "bye" costs time.
TEST_F(Dialogue, ClosingWaitsForByeAtMostOneSecondAndClosesTheSecondaryFirst) {
    auto main = Next(ScriptedEngine(EngineProtocol::UCCI));
    auto second = Next(ScriptedEngine(EngineProtocol::UCI));
    ASSERT_TRUE(play.LoadEngine("eng\\run.sh", 0, false));
    ASSERT_TRUE(play.LoadEngine("two\\run.sh", 1, false));
    const int64_t t0 = host.now;
    play.CloseEngine(0);
    EXPECT_TRUE(main->closed);
    EXPECT_TRUE(second->closed);
    EXPECT_EQ(main->received.back(), "quit");
    EXPECT_EQ(second->received.back(), "quit");
    // The UCI engine never says "bye": one second; the UCCI one answers at once.
    EXPECT_GT(host.now - t0, kByeWaitMs);
    EXPECT_LT(host.now - t0, kByeWaitMs + 50);
    EXPECT_FALSE(play.Slot(0).Loaded());
    EXPECT_FALSE(play.Slot(1).Loaded());
    play.CloseEngine(0);  // closing an empty slot is harmless
}

// Three links are queued: main, secondary, then the reloaded main. Reloading slot 0 closes the
// secondary and clears secondBlack, so that side is no longer given to it.
TEST_F(Dialogue, LoadingTheMainEngineClosesTheSecondaryAndFreesItsSides) {
    Next(ScriptedEngine(EngineProtocol::UCCI));
    auto second = Next(ScriptedEngine(EngineProtocol::UCCI));
    Next(ScriptedEngine(EngineProtocol::UCCI));
    ASSERT_TRUE(play.LoadEngine("eng\\run.sh", 0, false));
    ASSERT_TRUE(play.LoadEngine("two\\run.sh", 1, false));
    play.Sides().secondBlack = true;
    ASSERT_TRUE(play.LoadEngine("eng\\run.sh", 0, false));
    EXPECT_TRUE(second->closed);
    EXPECT_FALSE(play.Slot(1).Loaded());
    EXPECT_FALSE(play.Sides().secondBlack);
}

TEST_F(Dialogue, DialogueLogKeepsHeadersTimeStampsAndItsSize) {
    Next(ScriptedEngine(EngineProtocol::UCCI));
    ASSERT_TRUE(play.LoadEngine("eng\\run.sh", 0, false));
    EXPECT_EQ(play.DialogueLog(), "") << "nothing is kept while the console is closed";

    play.SetConsoleOpen(true);
    // 13:05:09.420 as milliseconds of the day, which is 47109420. The log prints it to hundredths
    // as 13:05:09.42.
    host.now = ((13 * 60 + 5) * 60 + 9) * 1000 + 420;  // 13:05:09.42
    play.SendCommand("go depth 3", 0);
    play.SendCommand("stop", 0);
    play.LogEngineLine("bestmove h2e2", 0);
    play.SendCommand("quit", 1);
    const std::string sent = "------------------------------------【发送指令】-------------------------------";
    const std::string got = "------------------------------------【引擎反馈】-------------------------------";
    // A header is written only when the direction changes. The two sends share one header, the
    // engine line gets its own, and the send to slot 1 (副) starts a new send header.
    EXPECT_EQ(play.DialogueLog(), sent + "\n13:05:09.42主<<go depth 3\n13:05:09.42主<<stop\n" + got +
                                      "\n13:05:09.42主>>bestmove h2e2\n" + sent + "\n13:05:09.42副<<quit");

    // Past 15000 characters the log keeps its last 12000 before the next entry.
    for (int i = 0; i < 400; ++i) play.LogEngineLine("info depth 1 score 0 pv h2e2 h9g7 中文", 0);
    // CharCount counts characters, not UTF-8 bytes, so the Chinese text counts one per character.
    EXPECT_LE(CharCount(play.DialogueLog()), 15000u + 80u);
    const std::string& log = play.DialogueLog();
    EXPECT_TRUE(EndsWith(log, "主>>info depth 1 score 0 pv h2e2 h9g7 中文"));

    // Closing the console drops the log, and commands sent while it is closed are not kept.
    play.SetConsoleOpen(false);
    play.SendCommand("isready", 0);
    EXPECT_EQ(play.DialogueLog(), "");
    play.SetConsoleOpen(true);
    play.LogEngineLine("readyok", 0);
    EXPECT_EQ(play.DialogueLog().rfind(got, 0), 0u) << "a fresh log starts with the header of its first entry";
}

// A UCCI engine gets "setoption newgame" and "setoption ponder false". A UCI engine gets
// "ucinewgame" and "setoption name ponder value false". With no engine loaded, the UCI spellings
// are logged for the main slot.
TEST_F(Dialogue, NewGameCommandsInEachEnginesDialect) {
    auto main = Next(ScriptedEngine(EngineProtocol::UCCI));
    auto second = Next(ScriptedEngine(EngineProtocol::UCI));
    play.SetConsoleOpen(true);
    play.SendNewGameCommands();  // no engine yet: UCI spellings to the empty main slot
    EXPECT_NE(play.DialogueLog().find("主<<ucinewgame"), std::string::npos);

    ASSERT_TRUE(play.LoadEngine("eng\\run.sh", 0, false));
    main->received.clear();
    play.SendNewGameCommands();
    EXPECT_EQ(main->received, (std::vector<std::string>{"setoption newgame", "setoption ponder false"}));

    ASSERT_TRUE(play.LoadEngine("two\\run.sh", 1, false));
    main->received.clear();
    second->received.clear();
    // Closing and reopening the console clears the log, so the order check below sees only this
    // round.
    play.SetConsoleOpen(false);
    play.SetConsoleOpen(true);
    play.SendNewGameCommands();
    EXPECT_EQ(main->received, (std::vector<std::string>{"setoption newgame", "setoption ponder false"}));
    EXPECT_EQ(second->received, (std::vector<std::string>{"ucinewgame", "setoption name ponder value false"}));
    // The order across both engines: new game to main, to secondary, then pondering off.
    const std::string& log = play.DialogueLog();
    const size_t a = log.find("主<<setoption newgame"), b = log.find("副<<ucinewgame"),
                 c = log.find("主<<setoption ponder false"), d = log.find("副<<setoption name ponder");
    EXPECT_TRUE(a < b && b < c && c < d);
}

// With no search in progress, stopping sends nothing to the loaded engine.
TEST_F(Dialogue, StopThinkingAddressesTheSearchingEngine) {
    auto main = Next(ScriptedEngine(EngineProtocol::UCCI));
    ASSERT_TRUE(play.LoadEngine("eng\\run.sh", 0, false));
    main->received.clear();
    play.StopThinking();
    EXPECT_TRUE(main->received.empty());
}

// While the start screen shows, even a verbose load records no notice.
TEST_F(Dialogue, NoticesWaitWhileTheStartScreenIsShown) {
    Next(ScriptedEngine(EngineProtocol::UCCI));
    host.startScreen = true;
    ASSERT_TRUE(play.LoadEngine("eng\\run.sh", 0, true));
    EXPECT_TRUE(host.notices.empty());
}

class EngineFolder : public Dialogue {};

// The remembered path is kept when its file exists. Otherwise sub-folders are tried by name, and
// the first executable by name is taken from the first folder that has one. So a-empty and b-text
// are skipped, mm.sh wins over zz.sh, and the non-executable loose.sh at the top level is never
// chosen.
TEST_F(EngineFolder, FindEngineKeepsTheRememberedOneOrTakesTheFirstExecutableByName) {
    const auto folder = dir.path() / "引擎";
    std::filesystem::create_directories(folder / "a-empty");
    testsupport::WriteFileBytes(folder / "b-text" / "readme.txt", "");  // creates nothing: folder missing
    std::filesystem::create_directories(folder / "b-text");
    testsupport::WriteFileBytes(folder / "b-text" / "readme.txt", "no engine here");
    enginetest::WriteExecutable(folder / "c-engine" / "zz.sh", "#!/bin/sh\n");
    enginetest::WriteExecutable(folder / "c-engine" / "mm.sh", "#!/bin/sh\n");
    enginetest::WriteExecutable(folder / "d-engine" / "aa.sh", "#!/bin/sh\n");
    testsupport::WriteFileBytes(folder / "loose.sh", "#!/bin/sh\n");

    EXPECT_EQ(查找引擎(folder, "d-engine\\aa.sh"), "d-engine\\aa.sh");
    EXPECT_EQ(查找引擎(folder, "旋风6.2版\\cyclone.exe"), "c-engine\\mm.sh");
    EXPECT_EQ(查找引擎(folder, ""), "c-engine\\mm.sh");
    // A missing engine folder gives an empty result instead of an error.
    EXPECT_EQ(查找引擎(dir.path() / "nowhere", "x\\y"), "");
    std::filesystem::remove_all(folder / "c-engine");
    std::filesystem::remove_all(folder / "d-engine");
    EXPECT_EQ(查找引擎(folder, ""), "") << "sub-folders without executables";
}

// Scanning dir finds the folders eng and two. main[0] is a disabled leading entry. The remembered
// "two\run.sh" checks main[2], and with no secondary remembered, secondary[0] is checked.
TEST_F(EngineFolder, MenusListEveryEngineFolderOnce) {
    EngineMenus menus;
    加载引擎菜单(menus, dir.path(), "two\\run.sh");
    ASSERT_EQ(menus.main.size(), 3u);
    EXPECT_FALSE(menus.main[0].enabled);
    EXPECT_EQ(menus.main[1].caption, "ENG");
    EXPECT_EQ(menus.main[1].folder, "eng");
    EXPECT_FALSE(menus.main[1].checked);
    EXPECT_TRUE(menus.main[2].checked);
    EXPECT_TRUE(menus.secondary[0].checked);
    EXPECT_EQ(menus.secondary.size(), 3u);
    // A second call adds no entries, so the menus hold each folder once.
    加载引擎菜单(menus, dir.path(), "");
    EXPECT_EQ(menus.main.size(), 3u) << "filled once per run";
}

// A successful choice remembers the path, moves the check mark and finishes with the hash and
// thread settings in the engine's own dialect: 512 and 4 in both spellings.
TEST_F(EngineFolder, ChoosingEnginesFromTheMenus) {
    EngineMenus menus;
    加载引擎菜单(menus, dir.path(), "");
    auto main = Next(ScriptedEngine(EngineProtocol::UCCI));
    ASSERT_TRUE(play.ChooseMainEngine(menus, 1));
    EXPECT_EQ(play.rememberedMainEngine, "eng\\run.sh");
    EXPECT_TRUE(menus.main[1].checked);
    EXPECT_EQ(std::vector<std::string>(main->received.end() - 2, main->received.end()),
              (std::vector<std::string>{"setoption hashsize 512", "setoption threads 4"}));

    auto second = Next(ScriptedEngine(EngineProtocol::UCI));
    ASSERT_TRUE(play.ChooseSecondaryEngine(menus, 2));
    EXPECT_TRUE(menus.secondary[2].checked);
    EXPECT_FALSE(menus.secondary[0].checked);
    EXPECT_EQ(std::vector<std::string>(second->received.end() - 2, second->received.end()),
              (std::vector<std::string>{"setoption name Hash value 512", "setoption name threads value 4"}));

    // Choosing the main engine again closes the secondary; its menu keeps the check mark.
    Next(ScriptedEngine(EngineProtocol::UCCI));
    ASSERT_TRUE(play.ChooseMainEngine(menus, 1));
    EXPECT_TRUE(second->closed);
    EXPECT_FALSE(play.Slot(1).Loaded());
    EXPECT_TRUE(menus.secondary[2].checked);

    // A failed secondary load leaves only "没有引擎" checked.
    Next(std::make_shared<ScriptedLink>());
    ASSERT_TRUE(play.ChooseSecondaryEngine(menus, 1));
    EXPECT_TRUE(menus.secondary[0].checked);
    EXPECT_FALSE(menus.secondary[1].checked);
    EXPECT_FALSE(play.Slot(1).Loaded());

    // A main engine that fails to load is forgotten.
    Next(std::make_shared<ScriptedLink>());
    // A failed main load clears rememberedMainEngine, so the next start-up searches afresh.
    ASSERT_TRUE(play.ChooseMainEngine(menus, 2));
    EXPECT_EQ(play.rememberedMainEngine, "");

    // While an engine is busy the menus refuse.
    host.timers[EngineTimer::EngineMove] = {host.now + 100, 100};
    host.notices.clear();
    EXPECT_FALSE(play.ChooseMainEngine(menus, 1));
    EXPECT_FALSE(play.ChooseSecondaryEngine(menus, 0));
    EXPECT_EQ(host.notices, (std::vector<std::string>{kEngineBusyNotice, kEngineBusyNotice}));
}

// The remembered default is missing under dir, so start-up falls back to the folder search and
// loads eng\run.sh, the first executable it finds.
TEST_F(EngineFolder, StartUpLoadsWhatFindEngineFinds) {
    Next(ScriptedEngine(EngineProtocol::UCCI));
    play.LoadStartupEngine();  // remembered default "旋风6.2版\cyclone.exe" is not there
    EXPECT_EQ(play.rememberedMainEngine, "eng\\run.sh");
    EXPECT_TRUE(play.Slot(0).Loaded());
}

}  // namespace
