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

    // 显示分析: nothing unless the panel is visible and PlayMode is not human versus computer. The scroll bar goes
    // back to value 1 (its maximum the entry count, or the book lines less one) without
    // redrawing through its own change handling.
    void Repaint();

    QScrollBar* scrollBar() const { return scrollBar_; }
    // The rows last drawn under the header, top first.
    const std::vector<std::string>& shownRows() const { return rows_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool Active() const;
    // The scroll bar was moved to value.
    void Scrolled(int value);
    void Paint(int firstY, bool clipToPanel);

    QScrollBar* scrollBar_;
    bool settingScroll_ = false;
    std::vector<std::string> rows_;
    bool showingBook_ = false;           // the rows are the book statistics
    std::vector<std::string> bookRows_;  // all of them, for scrolling
};

}  // namespace desk::ui
