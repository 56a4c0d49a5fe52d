#include "ui/analysis_panel.h"

#include <algorithm>

#include <QMouseEvent>

#include "engine/engine.h"

namespace desk::ui {

namespace {
constexpr int kRowHeight = 16;

// A book line ends with a line break; a row is drawn without it.
std::vector<std::string> WithoutLineBreaks(std::vector<std::string> rows) {
    for (std::string& row : rows)
        while (!row.empty() && (row.back() == '\n' || row.back() == '\r')) row.pop_back();
    return rows;
}
}  // namespace

AnalysisPanel::AnalysisPanel(QWidget* parent) : PanelWidget(parent), scrollBar_(new QScrollBar(Qt::Vertical, this)) {
    scrollBar_->setRange(0, 0);
    scrollBar_->setPageStep(1);
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
        if (!settingScroll_) Scrolled(value);
    });
    scrollBar_->setGeometry(width() - 22, 6, 16, std::max(0, height() - 12));
}

bool AnalysisPanel::Active() const {
    return isVisible() && (playMode ? playMode() : PlayMode::EngineDebugging) != PlayMode::HumanVsComputer;
}

void AnalysisPanel::resizeEvent(QResizeEvent* event) {
    PanelWidget::resizeEvent(event);
    scrollBar_->setGeometry(width() - 22, 6, 16, std::max(0, height() - 12));
    Repaint();
}

void AnalysisPanel::showEvent(QShowEvent* event) {
    PanelWidget::showEvent(event);
    Repaint();
}

void AnalysisPanel::Repaint() {
    if (!Active()) return;
    const std::vector<std::string> all = entries ? entries() : std::vector<std::string>{};
    const AnalysisPanelView view = AnalysisPanelRows(all, all.empty() && bookText ? bookText() : std::string());
    rows_ = WithoutLineBreaks(view.rows);
    showingBook_ = all.empty();
    bookRows_ = showingBook_ ? view.rows : std::vector<std::string>{};
    settingScroll_ = true;
    scrollBar_->setRange(0, std::max(0, view.scrollMax));
    scrollBar_->setValue(view.scrollValue);
    settingScroll_ = false;
    scrollBar_->show();
    Paint(18, showingBook_);
}

void AnalysisPanel::Scrolled(int value) {
    if (!Active()) return;
    if (showingBook_) {
        // The book statistics scroll line by line (value 1 shows them from the first line).
        const size_t first = static_cast<size_t>(std::clamp(value - 1, 0, static_cast<int>(bookRows_.size())));
        rows_.assign(bookRows_.begin() + static_cast<std::ptrdiff_t>(std::min(first, bookRows_.size())),
                     bookRows_.end());
        Paint(18, true);
        return;
    }
    rows_ = WithoutLineBreaks(AnalysisPanelScrolled(entries ? entries() : std::vector<std::string>{}, value));
    Paint(20, false);
}

void AnalysisPanel::Paint(int firstY, bool clipToPanel) {
    QImage& picture = BeginPicture();
    QPainter p(&picture);
    const QFont font = FaceFont(FaceKind::Song, 9);
    p.setFont(font);
    const int ascent = QFontMetrics(font).ascent();
    p.setPen(QColor(0, 0, 255));
    p.drawText(8, 5 + ascent, QStringLiteral("深度  评价  思考路线"));
    p.setPen(Qt::black);
    if (clipToPanel) p.setClipRect(QRect(0, 0, width() - 5, height() - 5));
    int y = firstY;
    for (const std::string& row : rows_) {
        if (y > height()) break;
        p.drawText(8, y + ascent, QString::fromStdString(row));
        y += kRowHeight;
    }
    p.end();
    EndPicture();
}

void AnalysisPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) RequestMainMenu(event->globalPosition().toPoint());
}

}  // namespace desk::ui
