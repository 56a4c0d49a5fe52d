#pragma once
// The analysis panel under the board in engine debugging (显示分析): a header, then the
// engine's analysis entries newest first, five at a time, or the book statistics of the shown
// position when there are no entries; a scroll bar pages back through older entries.
//
// How the main window wires it:
//   auto* analysis = new AnalysisPanel(window);
//   analysis->SetFixedImages(...); analysis->SetBackground(...);   // see panel_background.h
//   analysis->entries  = [&bridge] { return bridge.play().AnalysisEntries(); };
//   analysis->bookText = [&book] { return book.BookStatsText(); };
//   analysis->playMode = [&session] { return session.playMode; };
//   bridge.analysisChanged = [analysis] { analysis->Repaint(); };
//   connect(analysis, &PanelWidget::mainMenuRequested, window, ...popup the main menu...);
//   Layout (engine debugging): analysis->setGeometry(3, H - 122, W - 185, 101); analysis->Repaint().
// The scroll bar places itself on every resize.
#include <functional>
#include <string>
#include <vector>

#include <QScrollBar>

#include "core/rules.h"
#include "engine/play_mode.h"
#include "ui/panel_background.h"

namespace desk::ui {

class AnalysisPanel : public PanelWidget {
    Q_OBJECT
public:
    explicit AnalysisPanel(QWidget* parent = nullptr);

    // The data, each may be left empty (no entries, no book text, engine debugging).
    std::function<std::vector<std::string>()> entries;
    std::function<std::string()> bookText;
    std::function<PlayMode()> playMode;
    // Whether the engine's entries were read for the position shown now; when not (the record
    // was stepped, a move was made), the panel shows none of them. Unset: they always are.
    std::function<bool()> entriesOfShownPosition;
    // Whether red was to move in the position the engine searched; the main line's score is
    // turned to red's side with it (an engine scores for the side to move). Unset: red.
    std::function<bool()> redToMoveInSearch;

    // 显示分析: nothing unless the panel is visible and PlayMode is not human versus computer. The scroll bar goes
    // back to value 1 (its maximum the entry count, or the book lines less one) without
    // redrawing through its own change handling.
    void Repaint();

    QScrollBar* scrollBar() const { return scrollBar_; }
    // The entries (or book lines) last drawn under the header and the main line, top first.
    const std::vector<std::string>& shownRows() const { return rows_; }
    // The main line above them: the newest entry with a principal variation, its score from
    // red's side ("主线 深度12 红方评价+35：炮二平五 马8进7"); empty when there is none. It is
    // wrapped onto mainLineRows() rows; every other row that is too long ends in an ellipsis.
    const QString& mainLine() const { return mainLine_; }
    int mainLineRows() const { return mainLineRows_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool Active() const;
    // The entries as they are to be shown: none when they belong to another position.
    std::vector<std::string> ShownEntries() const;
    // The scroll bar was moved to value.
    void Scrolled(int value);
    void Paint(int firstY, bool clipToPanel);

    QScrollBar* scrollBar_;
    bool settingScroll_ = false;
    std::vector<std::string> rows_;
    bool showingBook_ = false;           // the rows are the book statistics
    std::vector<std::string> bookRows_;  // all of them, for scrolling
    QString mainLine_;
    int mainLineRows_ = 0;
};

// The depth, the score (for the side to move, as the engine gives it) and the moves of an
// analysis entry's scored part (" 12   (+35) 炮二平五 马8进7"); false for an entry without one.
struct ScoredLine {
    int depth = 0;
    int score = 0;
    std::string moves;
};
bool ReadScoredLine(const std::string& entry, ScoredLine& line);
// "主线 深度12 红方评价+35：moves" with the score turned to red's side.
std::string MainLineText(const ScoredLine& line, bool redToMove);

}  // namespace desk::ui
