/*
 * Paints a ranking block on a panel. The block has a header giving when the ranking was fetched,
 * up to kRankingRows rows of rank, name, score and arrow, and a button that asks for a fetch.
 * ParseFetchedAt and HoursBetween decide whether the download is old enough for the 更新 button, and
 * RankingRow turns RankingRowLook into text and a colour. PaintRanking merges the current score
 * into the app's ranking, then paints it against the ranking at start. Paint moves y past what it
 * drew, so the caller paints the next part below.
 */
#include "ui/ranking_block.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QWidget>

#include "app/desk_app.h"
#include "training/settings_record.h"
#include "ui/paint_common.h"

namespace desk::ui {

namespace {

// Width of the score column in digit advances; RankingRow pads scores to this many characters.
constexpr int kScoreCells = 8;
constexpr int kFreshHours = 12;  // a download younger than this has no 更新 button

const QColor kHeaderColour(0, 0, 255);
const QColor kPlayerColour(192, 0, 0);
const QColor kChangedColour(0, 0, 255);

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// Tries the formats in order on the trimmed text and returns the first valid parse; empty text, or
// text matching no format, gives nullopt.
std::optional<QDateTime> ParseFetchedAt(const std::string& text) {
    const QString t = QString::fromStdString(text).trimmed();
    for (const char* format : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm", "yyyy/M/d H:mm:ss", "yyyy/M/d H:mm",
                               "yyyy-M-d H:mm:ss", "yyyy/M/d"}) {
        const QDateTime when = QDateTime::fromString(t, QString::fromLatin1(format));
        if (when.isValid()) return when;
    }
    return std::nullopt;
}

// E.g. 23:50 on one day to 00:05 the next gives 1, while 10:00 to 10:59 gives 0.
std::int64_t HoursBetween(const QDateTime& from, const QDateTime& to) {
    // Counted as hour boundaries crossed: 10:59 to 11:00 is one hour.
    auto hourOf = [](const QDateTime& t) {
        const QDate d = t.date();
        return static_cast<std::int64_t>(d.toJulianDay()) * 24 + t.time().hour();
    };
    return hourOf(to) - hourOf(from);
}

RankingRowText RankingRow(const RankingBoard& current, const RankingBoard& previous, int row,
                          std::string_view playerName) {
    RankingRowText text;
    const auto j = static_cast<size_t>(row);
    const RankingRowStyle look = RankingRowLook(current, previous, row, playerName);
    text.left = QString::number(current.ranks[j]) + "." + FromUtf8(current.names[j]);
    // rightJustified pads to 8 characters but does not cut longer numbers, e.g. 1234 becomes four
    // spaces followed by 1234.
    text.score = QString::number(current.scores[j]).rightJustified(kScoreCells, ' ');
    text.arrow = FromUtf8(look.arrow);
    // DarkRed maps to the player colour, Blue to the changed colour, and any other look to black.
    switch (look.colour) {
    case RankingRowColour::DarkRed: text.colour = kPlayerColour; break;
    case RankingRowColour::Blue: text.colour = kChangedColour; break;
    default: text.colour = Qt::black; break;
    }
    return text;
}

RankingBlock::RankingBlock(RankingKind kind, QWidget* panel)
    : QObject(panel), kind_(kind), button_(new QPushButton(QStringLiteral("获取排名"), panel)) {
    button_->setFont(FaceFont(FaceKind::Song, 9));
    button_->setFocusPolicy(Qt::ClickFocus);
    button_->hide();
    // The button hides itself at once; the next Paint decides its visibility again.
    connect(button_, &QPushButton::clicked, this, [this] {
        button_->hide();
        emit requested(kind_);
    });
}

void RankingBlock::Paint(QPainter& p, int& y, const RankingBoard& current, const RankingBoard& previous,
                         std::string_view playerName, const QDateTime& now) {
    const QFont font = FaceFont(FaceKind::Song, 9);
    p.setFont(font);
    const QFontMetrics metrics(font);
    const int lineHeight = metrics.height();

    // An empty fetchedAt means nothing was fetched; this branch moves y down 45 pixels in all and
    // draws no rows.
    if (current.fetchedAt.empty()) {
        // Never fetched: say so, with the button that fetches one below.
        header_ = QString::fromUtf8(kNotFetched);
        p.setPen(kHeaderColour);
        p.drawText(QRect(16, y, 170, lineHeight), Qt::AlignLeft | Qt::AlignTop, header_);
        button_->setText(QStringLiteral("获取排名"));
        button_->setGeometry(96, y + 20, 72, 21);
        button_->show();
        y += 45;
        return;
    }

    const std::optional<QDateTime> fetched = ParseFetchedAt(current.fetchedAt);
    // The button shows when the fetch time cannot be parsed or is 12 or more hour boundaries old;
    // a fresh download shows the hour in its header instead.
    const bool buttonShown = !fetched || HoursBetween(*fetched, now) >= kFreshHours;
    button_->setGeometry(136, y - 10, 35, 21);
    button_->setText(QStringLiteral("更新"));
    button_->setVisible(buttonShown);

    QString when = FromUtf8(current.fetchedAt);
    if (fetched)
        when = fetched->toString(buttonShown ? QStringLiteral("yyyy年MM月dd日") : QStringLiteral("yyyy年MM月dd日hh时"));
    header_ = QStringLiteral("排名：") + when;
    p.setPen(kHeaderColour);
    // The header starts 4 pixels further left when the button is shown beside it.
    p.drawText(QRect(buttonShown ? 12 : 16, y, 170, lineHeight), Qt::AlignLeft | Qt::AlignTop, header_);

    const int cell = metrics.horizontalAdvance(QLatin1Char('0'));
    for (int row = 0; row < kRankingRows; ++row) {
        // y moves before every row, empty ones included, so the block's height does not depend on
        // how many players are listed.
        y += kRowHeight;
        // A board with fewer players than rows leaves the rest of it empty.
        if (current.names[static_cast<size_t>(row)].empty()) continue;
        const RankingRowText text = RankingRow(current, previous, row, playerName);
        p.setPen(text.colour);
        p.drawText(QRect(8, y, 110, lineHeight), Qt::AlignLeft | Qt::AlignTop, text.left);
        // The padded score is trimmed and right-aligned in a box kScoreCells digits wide, so the
        // arrow starts at the same x on every row.
        p.drawText(QRect(118, y, kScoreCells * cell, lineHeight), Qt::AlignRight | Qt::AlignTop, text.score.trimmed());
        p.drawText(QRect(118 + kScoreCells * cell, y, 20, lineHeight), Qt::AlignLeft | Qt::AlignTop, text.arrow);
    }
}

// The score is merged before painting, so the block shows the ranking with it; the previous board
// for the arrows and colours is app.rankingAtStart.
void PaintRanking(QPainter& p, RankingBlock& block, DeskApp& app, int& y, std::int32_t score) {
    app.MergeRankingScore(block.kind(), score);
    block.Paint(p, y, app.ranking(block.kind()), app.rankingAtStart(block.kind()), app.settings().PlayerName,
                QDateTime::currentDateTime());
}

}  // namespace desk::ui
