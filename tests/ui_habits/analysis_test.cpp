// The analysis panel of engine debugging: the main line above the per-depth entries with its
// score from red's side, the engine's own values kept in the entries, long lines wrapped or cut
// with an ellipsis, and nothing of an earlier position once the position has changed.
#include <QThread>

#include "app/desk_app.h"
#include "app/game_session.h"
#include "core/record.h"
#include "editor_fixture.h"
#include "engine/engine.h"
#include "testdata.h"
#include "ui/analysis_panel.h"

using namespace desk;
using namespace desk::ui;
using namespace editortest;

namespace {

bool RunUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return done();
}

}  // namespace

TEST(AnalysisLines, ScoredPartsAndTheMainLineFromRedsSide) {
    const struct {
        const char* entry;
        bool scored;
        int depth, score;
        const char* moves;
    } cases[] = {
        {" 12   (+35) 炮二平五 马8进7", true, 12, 35, "炮二平五 马8进7"},
        {"思考的深度:12 (3/44) 马二进三|  5  (-120) 马二进三", true, 5, -120, "马二进三"},
        {"  3     (0)", true, 3, 0, ""},
        {"思考的深度:4 (1/44) 炮二平五", false, 0, 0, ""},
        {"炮二平五 60%", false, 0, 0, ""},
    };
    for (const auto& c : cases) {
        ScoredLine line;
        EXPECT_EQ(ReadScoredLine(c.entry, line), c.scored) << c.entry;
        if (!c.scored) continue;
        EXPECT_EQ(line.depth, c.depth) << c.entry;
        EXPECT_EQ(line.score, c.score) << c.entry;
        EXPECT_EQ(line.moves, c.moves) << c.entry;
    }
    ScoredLine line{12, 35, "炮二平五"};
    EXPECT_EQ(MainLineText(line, true), "主线 深度12 红方评价+35：炮二平五");
    EXPECT_EQ(MainLineText(line, false), "主线 深度12 红方评价-35：炮二平五");
}

TEST(AnalysisPanelLayout, TheMainLineStaysOnTopAndLongLinesAreWrappedOrCut) {
    AnalysisPanel panel;
    std::vector<std::string> entries;
    for (int d = 1; d <= 6; ++d) entries.push_back(DepthColumn(d) + ScoreColumn(10 * d) + " 炮二平五 马8进7");
    std::string longLine = DepthColumn(7) + ScoreColumn(-80);
    for (int i = 0; i < 12; ++i) longLine += " 炮二平五 马8进7";
    entries.push_back(longLine);
    bool redToMove = false;
    panel.entries = [&] { return entries; };
    panel.redToMoveInSearch = [&] { return redToMove; };
    panel.resize(520, 101);
    panel.show();
    panel.Repaint();
    // Black was to move: the engine's -80 is +80 for red. The long main line takes two rows.
    EXPECT_TRUE(panel.mainLine().startsWith(QString::fromUtf8("主线 深度7 红方评价+80：炮二平五")))
        << panel.mainLine().toStdString();
    EXPECT_EQ(panel.mainLineRows(), 2);
    // The entries follow, newest first, as many as fit below; each keeps the engine's value.
    ASSERT_EQ(panel.shownRows().size(), 3u);
    EXPECT_EQ(panel.shownRows()[0], longLine);
    EXPECT_NE(panel.shownRows()[0].find("(-80)"), std::string::npos);
    // A short main line takes one row and leaves room for one more entry.
    entries.pop_back();
    redToMove = true;
    panel.Repaint();
    EXPECT_EQ(panel.mainLine(), QString::fromUtf8("主线 深度6 红方评价+60：炮二平五 马8进7"));
    EXPECT_EQ(panel.mainLineRows(), 1);
    EXPECT_EQ(panel.shownRows().size(), 4u);
    // Entries that belong to another position are not shown at all.
    bool current = false;
    panel.entriesOfShownPosition = [&] { return current; };
    panel.Repaint();
    EXPECT_TRUE(panel.mainLine().isEmpty());
    EXPECT_TRUE(panel.shownRows().empty());
}

TEST(AnalysisPanelWindow, ClearsWhenThePositionChanges) {
    StartedWindow w;
    MainWindow& window = w.window;
    const fs::path folder = window.programDir() / "引擎" / "analyst";
    fs::create_directories(folder);
    fs::create_symlink(CHESSDESK_FAKE_ENGINE, folder / "analyst.py");
    window.show();
    window.ChooseStartTile(6);  // engine debugging: the panel is under the board
    EnginePlay& play = window.app().play();
    ASSERT_TRUE(play.LoadEngine("analyst\\analyst.py", 0, false));
    play.engineMoveDelay = 600000;  // the engine's move is not played while the test looks
    AnalysisPanel& panel = *window.analysisPanel();
    ASSERT_TRUE(panel.isVisible());

    const auto searchAndRead = [&] {
        play.SearchRequest(0);
        return RunUntil([&] {
            panel.Repaint();
            return play.AnalysisEntries().size() >= 5;
        });
    };
    ASSERT_TRUE(searchAndRead());
    panel.Repaint();
    // Red to move: red's value is the engine's (mate in 2 against the side to move: -9998).
    EXPECT_EQ(panel.mainLine().toStdString(), "主线 深度13 红方评价-9998：炮二平五");
    ASSERT_FALSE(panel.shownRows().empty());
    EXPECT_NE(panel.shownRows()[0].find("(-9998)"), std::string::npos) << panel.shownRows()[0];

    // The player steps on: the analysis of the start position goes.
    play.CancelSearchStart();
    play.ClearThinkingSlot();
    ASSERT_TRUE(window.session().PlayBoardMove(IccsToMove("h2e2")));
    QCoreApplication::processEvents();
    panel.Repaint();
    EXPECT_TRUE(panel.shownRows().empty());
    EXPECT_TRUE(panel.mainLine().isEmpty());

    // A search of the new position is shown again; black was to move in it, so the main line
    // would turn the engine's values round (the stand-in engine's moves are red's, so it has
    // none to show here).
    ASSERT_TRUE(searchAndRead());
    panel.Repaint();
    EXPECT_FALSE(panel.shownRows().empty());
    ASSERT_TRUE(panel.redToMoveInSearch);
    EXPECT_FALSE(panel.redToMoveInSearch());
    play.CloseEngine(0);
    BoxAnswerer discard(QMessageBox::No);
}
