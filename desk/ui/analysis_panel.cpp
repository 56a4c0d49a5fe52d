/*
 * Draws the engine analysis panel into a picture. It shows a header with a note on score sides and
 * the newest scored main line wrapped over at most two rows. Below that come the engine's entries
 * or, when there are none for the shown position, the opening-book statistics. All data arrives
 * through callbacks, each of which may be unset, and the panel does nothing while hidden or in
 * human-versus-computer play. Repaint rebuilds the rows and the scroll range, Scrolled re-slices
 * them when the user scrolls, and Paint keeps in rows_ only what fitted.
 */
#include "ui/analysis_panel.h"

#include <algorithm>
#include <regex>

#include <QMouseEvent>

#include "engine/engine.h"
#include "ui/image.h"

namespace desk::ui {

namespace {
constexpr int kRowHeight = 16;

// A book line ends with a line break; a row is drawn without it.
std::vector<std::string> WithoutLineBreaks(std::vector<std::string> rows) {
    for (std::string& row : rows)
        while (!row.empty() && (row.back() == '\n' || row.back() == '\r')) row.pop_back();
    return rows;
}
constexpr int kHeaderY = 5;
constexpr int kFirstRowY = 18;
constexpr int kRightMargin = 26;  // the scroll bar and the frame
const QColor kMainLineInk(150, 0, 0);
const QColor kNoteInk(96, 96, 96);

}  // namespace

bool ReadScoredLine(const std::string& entry, ScoredLine& line) {
    // The scored part is one of the '|'-separated parts: a depth, the score in brackets, then
    // the moves.
    static const std::regex scored(R"(^\s*(-?\d+)\s+\(([+-]?\d+)\)(.*)$)");
    // Parts are tried in order and the first match wins; looping while start <= size also tries an
    // empty part after a trailing '|'. Example: "x|12 (-35) h2e2 h9g7" gives depth 12, score -35
    // and moves "h2e2 h9g7".
    size_t start = 0;
    while (start <= entry.size()) {
        const size_t bar = entry.find('|', start);
        const std::string part = entry.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        std::smatch m;
        if (std::regex_match(part, m, scored)) {
            line.depth = std::stoi(m[1].str());
            line.score = std::stoi(m[2].str());
            std::string moves = m[3].str();
            const size_t first = moves.find_first_not_of(' ');
            line.moves = first == std::string::npos ? std::string() : moves.substr(first);
            return true;
        }
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return false;
}

std::string MainLineText(const ScoredLine& line, bool redToMove) {
    // Scores come from the side to move. With black to move, a score of 35 is shown as 红方评价-35;
    // positive values get an explicit '+' and zero shows as 0.
    const int red = redToMove ? line.score : -line.score;
    const std::string score = red > 0 ? "+" + std::to_string(red) : std::to_string(red);
    return "主线 深度" + std::to_string(line.depth) + " 红方评价" + score + "：" + line.moves;
}

AnalysisPanel::AnalysisPanel(QWidget* parent) : PanelWidget(parent), scrollBar_(new QScrollBar(Qt::Vertical, this)) {
    scrollBar_->setRange(0, 0);
    scrollBar_->setPageStep(1);
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
        // settingScroll_ keeps Repaint's own range and value changes from running Scrolled.
        if (!settingScroll_) Scrolled(value);
    });
    scrollBar_->setGeometry(width() - 22, 6, 16, std::max(0, height() - 12));
}

bool AnalysisPanel::Active() const {
    // Without a playMode callback the panel counts as engine debugging and is active whenever
    // visible.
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

std::vector<std::string> AnalysisPanel::ShownEntries() const {
    std::vector<std::string> all = entries ? entries() : std::vector<std::string>{};
    // Entries of another position are dropped, which makes Repaint show the book instead.
    if (!all.empty() && entriesOfShownPosition && !entriesOfShownPosition()) all.clear();
    return all;
}

void AnalysisPanel::Repaint() {
    if (!Active()) return;
    const std::vector<std::string> all = ShownEntries();
    // The main line: the newest entry that has moves after its score.
    mainLine_.clear();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        ScoredLine line;
        if (ReadScoredLine(*it, line) && !line.moves.empty()) {
            mainLine_ = QString::fromStdString(MainLineText(line, redToMoveInSearch ? redToMoveInSearch() : true));
            break;
        }
    }
    const AnalysisPanelView view = AnalysisPanelRows(all, all.empty() && bookText ? bookText() : std::string());
    rows_ = WithoutLineBreaks(view.rows);
    showingBook_ = all.empty();
    // The book rows are kept as returned, because Paint later trims rows_ to what fitted and
    // Scrolled re-slices from this full copy.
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
    rows_ = WithoutLineBreaks(AnalysisPanelScrolled(ShownEntries(), value));
    Paint(20, false);
}

void AnalysisPanel::Paint(int firstY, bool clipToPanel) {
    QImage& picture = BeginPicture();
    QPainter p(&picture);
    const QFont font = FaceFont(FaceKind::Song, 9);
    p.setFont(font);
    const QFontMetrics metrics(font);
    const int ascent = metrics.ascent();
    // At least 10 pixels, so a very narrow panel still elides instead of getting a negative width.
    const int room = std::max(10, width() - 8 - kRightMargin);
    static const QString kHeader = QStringLiteral("深度  评价  思考路线");
    p.setPen(QColor(0, 0, 255));
    p.drawText(8, kHeaderY + ascent, kHeader);
    // Whose side the two scores are from.
    const int noteX = 8 + metrics.horizontalAdvance(kHeader) + 12;
    // The note is drawn only when it starts inside the room, and elided to what remains.
    if (noteX < 8 + room) {
        p.setPen(kNoteInk);
        p.drawText(noteX, kHeaderY + ascent,
                   metrics.elidedText(QStringLiteral("（括号内为引擎给走子方的评价，主线为红方评价）"), Qt::ElideRight,
                                      8 + room - noteX));
    }
    if (clipToPanel) p.setClipRect(QRect(0, 0, width() - 5, height() - 5));
    int y = firstY;
    const int bottom = height();
    // The main line first, wrapped onto a second row when it is long.
    mainLineRows_ = 0;
    if (!mainLine_.isEmpty()) {
        QString rest = mainLine_;
        // At most two rows, each only while a whole row fits above the bottom.
        for (int row = 0; row < 2 && !rest.isEmpty() && y + kRowHeight <= bottom; ++row) {
            QString piece = rest;
            if (row == 1 || metrics.horizontalAdvance(rest) <= room) {
                piece = metrics.elidedText(rest, Qt::ElideRight, room);
                rest.clear();
            } else {
                // Break at the last blank that fits (else wherever the room ends).
                int cut = static_cast<int>(rest.size());
                while (cut > 1 && metrics.horizontalAdvance(rest.left(cut)) > room) --cut;
                const int blank = static_cast<int>(rest.lastIndexOf(QLatin1Char(' '), cut - 1));
                // A blank at index 0 is ignored so the piece is never empty; trimmed() then drops
                // the blank at the break.
                if (blank > 0) cut = blank;
                piece = rest.left(cut);
                rest = rest.mid(cut).trimmed();
            }
            p.setPen(kMainLineInk);
            p.drawText(8, y + ascent, piece);
            ++mainLineRows_;
            y += kRowHeight;
        }
    }
    p.setPen(Qt::black);
    std::vector<std::string> drawn;
    for (const std::string& row : rows_) {
        // The first row is drawn even when it overhangs the bottom; later rows only when they fit
        // whole.
        if (y + kRowHeight > bottom && !drawn.empty()) break;
        if (y > height()) break;
        p.drawText(8, y + ascent, metrics.elidedText(QString::fromStdString(row), Qt::ElideRight, room));
        drawn.push_back(row);
        y += kRowHeight;
    }
    rows_ = std::move(drawn);
    p.end();
    EndPicture();
}

void AnalysisPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) RequestMainMenu(event->globalPosition().toPoint());
}

}  // namespace desk::ui
