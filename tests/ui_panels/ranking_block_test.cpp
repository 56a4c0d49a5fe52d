// The ranking block of the training panels: what it says before any download, and when the
// 更新 button comes back.
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include "panels_fixture.h"
#include "ui/ranking_block.h"

using desk::RankingBoard;
using desk::RankingKind;
using desk::ui::RankingBlock;

namespace {

// What one paint of the block leaves behind: the header text, whether the button is visible, the
// button's caption, and the y position after painting.
struct Drawn {
    QString header;
    bool buttonShown;
    QString caption;
    int yAfter;
};

// Builds a fresh 180 x 420 panel with a StepByStep block and paints it once into an off-screen
// image, starting at y = 202. The same board is passed twice and "我" is the player name. The y
// value after painting is read back from the variable handed to Paint.
Drawn Draw(const RankingBoard& board, const QDateTime& now) {
    panelstest::EnsureApplication();
    QWidget panel;
    panel.resize(180, 420);
    RankingBlock block(RankingKind::StepByStep, &panel);
    QImage picture(panel.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&picture);
    int y = 202;
    block.Paint(p, y, board, board, "我", now);
    return {block.header(), !block.button()->isHidden(), block.button()->text(), y};
}

TEST(RankingBlock, ABoardNeverFetchedSaysSoAndOffersToFetchOne) {
    const Drawn d = Draw(RankingBoard{}, QDateTime::currentDateTime());
    EXPECT_EQ(d.header, QString::fromUtf8(RankingBlock::kNotFetched));
    EXPECT_TRUE(d.buttonShown);
    EXPECT_EQ(d.caption, "获取排名");
    // An empty, never-fetched board still draws rows below the start, so y only has to move past
    // 202.
    EXPECT_GT(d.yAfter, 202);
}

TEST(RankingBlock, TheUpdateButtonComesBackTwelveHoursAfterTheDownload) {
    // A fixed "now" makes every case below give the same result on every run.
    const QDateTime now(QDate(2026, 12, 14), QTime(10, 30, 0));
    struct Case {
        const char* fetchedAt;
        bool buttonShown;
        const char* header;
    };
    // Each download stamp is paired with the expected button state and header. The slash form with
    // an unpadded day is still read, and its day is printed zero-padded as 01. A stamp that cannot
    // be read is shown as it stands, and the button comes back.
    const Case cases[] = {
        {"2026-12-13 23:30:00", false, "排名：2026年12月13日23时"},  // 11 hours
        {"2026-12-13 22:59:59", true, "排名：2026年12月13日"},       // 12 hour boundaries
        {"2026/12/1 8:05:00", true, "排名：2026年12月01日"},         // the Windows form
        {"yesterday", true, "排名：yesterday"},                      // unreadable: shown as it is
    };
    for (const Case& c : cases) {
        RankingBoard board;
        board.fetchedAt = c.fetchedAt;
        // Row 0 holds the same name that Draw passes to Paint as the player.
        board.names[0] = "我";
        const Drawn d = Draw(board, now);
        EXPECT_EQ(d.buttonShown, c.buttonShown) << c.fetchedAt;
        EXPECT_EQ(d.header, QString::fromUtf8(c.header)) << c.fetchedAt;
        if (c.buttonShown) {
            EXPECT_EQ(d.caption, "更新");
        }
        // Whatever the stamp, the block takes up exactly 11 rows below the start: 202 + 11 *
        // kRowHeight.
        EXPECT_EQ(d.yAfter, 202 + 11 * RankingBlock::kRowHeight);
    }
}

}  // namespace
