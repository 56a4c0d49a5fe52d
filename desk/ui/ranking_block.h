#pragma once
// The ranking block of the three training panels (更新排名): a header with the date of the
// download, the eleven rows of a ranking board with their movements since start-up, and the
// 获取排名 / 更新 button of the panel.
//
// How a panel places it:
//   block_ = new RankingBlock(RankingKind::StepByStep, this);          // the button is made here
//   connect(block_, &RankingBlock::requested, ...);                     // 获取排名 / 更新 clicked
//   ...in the panel's repaint, after its own figures:
//   int y = 202;
//   PaintRanking(painter, *block_, app, y, score);                      // y ends below the block
// PaintRanking merges the player's score into the board first (the ranking file is rewritten
// when that changed the board), then draws; RankingBlock::Paint only draws.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <QDateTime>
#include <QObject>
#include <QPainter>
#include <QRect>

#include "training/achievements.h"

class QPushButton;
class QWidget;

namespace desk {
class DeskApp;
}

namespace desk::ui {

// The download time of a board, as the sync writes it ("yyyy-MM-dd hh:mm:ss", or the Windows
// forms "yyyy/M/d H:mm:ss" and without seconds); nothing when it does not read as one.
std::optional<QDateTime> ParseFetchedAt(const std::string& text);
// The number of hour boundaries between two times (negative when `to` is earlier).
std::int64_t HoursBetween(const QDateTime& from, const QDateTime& to);

// One row as drawn: "rank.name", the score right-aligned in eight cells, the arrow, the colour.
struct RankingRowText {
    QString left;   // at x 8
    QString score;  // right-aligned in eight cells at x 118
    QString arrow;  // "", "↑" or "↓" after the score
    QColor colour;
};
RankingRowText RankingRow(const RankingBoard& current, const RankingBoard& previous, int row,
                          std::string_view playerName);

class RankingBlock : public QObject {
    Q_OBJECT
public:
    // The block of a board kind on `panel`; the panel owns the 获取排名 button made here.
    RankingBlock(RankingKind kind, QWidget* panel);

    RankingKind kind() const { return kind_; }
    QPushButton* button() const { return button_; }

    // Draws the block with its top at y and advances y past it. A board never fetched shows a
    // line saying so, with the 获取排名 button below it; otherwise the 更新 button is shown only
    // when the download is 12 hours old or older.
    void Paint(QPainter& p, int& y, const RankingBoard& current, const RankingBoard& previous,
               std::string_view playerName, const QDateTime& now);
    // The header text last drawn (for tests and the tip bar).
    const QString& header() const { return header_; }

    static constexpr int kRowHeight = 18;
    static constexpr const char* kNotFetched = "排名：还没有获取排名";

signals:
    // 获取排名 or 更新 was clicked.
    void requested(RankingKind kind);

private:
    RankingKind kind_;
    QPushButton* button_;
    QString header_;
};

// 更新排名 for a panel of the application core: the player's score merged into the board of
// the block's kind, then the block drawn at y (advanced past it) against the present time.
void PaintRanking(QPainter& p, RankingBlock& block, DeskApp& app, int& y, std::int32_t score);

}  // namespace desk::ui
