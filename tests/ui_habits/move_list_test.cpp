// The move list's boxes and colours: the cursor's box sits on its row and covers the text as the
// face installed here measures it, and every text reads on what it stands on, light skin or dark.
#include <QFontMetricsF>

#include "app/game_session.h"
#include "core/navigation.h"
#include "core/record.h"
#include "editor_fixture.h"
#include "ui/move_list_panel.h"
#include "ui/readable.h"

using namespace desk;
using namespace desk::ui;
using namespace editortest;

namespace {

// 炮二平五 马8进7 马二进三 with an alternative (马2进3) to the second ply, being edited.
struct ListWindow : StartedWindow {
    MoveListPanel& list = *window.moveListPanel();
    ListWindow() {
        window.ChooseStartTile(4);
        GameSession& s = window.session();
        for (const char* m : {"h2e2", "h9g7", "h0g2"}) s.PlayBoardMove(IccsToMove(m));
        s.GoToPly(1);
        s.PlayBoardMove(IccsToMove("b9c7"));
        s.PlayBoardMove(IccsToMove("h0g2"));
        window.show();
        QCoreApplication::processEvents();
        list.Repaint(false);
    }
    const MoveListPanel::ShownItem* Item(int item) const {
        for (const auto& shown : list.shownItems())
            if (shown.item == item) return &shown;
        return nullptr;
    }
};

// The share of the pixels on a rectangle's outline that have the colour.
double ShareOnOutline(const QImage& picture, const QRect& rect, const QColor& colour) {
    int hits = 0, all = 0;
    for (int x = rect.left(); x <= rect.right(); ++x)
        for (int y : {rect.top(), rect.bottom()}) {
            ++all;
            hits += picture.pixelColor(x, y).rgb() == colour.rgb();
        }
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x : {rect.left(), rect.right()}) {
            ++all;
            hits += picture.pixelColor(x, y).rgb() == colour.rgb();
        }
    return all ? static_cast<double>(hits) / all : 0;
}

}  // namespace

TEST(MoveListHighlight, TheCursorBoxCoversTheMeasuredTextOfItsRow) {
    ListWindow w;
    ASSERT_TRUE(w.list.isVisible());
    struct Case {
        int ply;
        int row;  // the row the ply stands in (row 0 is the start line)
    };
    for (const Case c : {Case{3, 2}, Case{2, 1}, Case{0, 0}}) {
        ASSERT_TRUE(w.window.session().GoToPly(c.ply));
        w.list.Repaint(false);
        const MoveListPanel::ShownItem* item = w.Item(kListStartLine + c.ply);
        ASSERT_NE(item, nullptr) << c.ply;
        EXPECT_TRUE(item->boxed) << c.ply;
        // The text as this face draws it, where the panel drew it.
        const QRectF ink = QFontMetricsF(item->font).tightBoundingRect(item->text).translated(item->baseline);
        const QRectF logical(item->baseline.x(), item->baseline.y() - QFontMetricsF(item->font).ascent(),
                             QFontMetricsF(item->font).horizontalAdvance(item->text),
                             QFontMetricsF(item->font).height());
        EXPECT_TRUE(QRectF(item->box).contains(ink)) << c.ply;
        EXPECT_TRUE(QRectF(item->box).adjusted(0, -0.5, 0, 0.5).contains(logical.adjusted(0, 0.5, 0, -0.5))) << c.ply;
        // On its row: the 16-pixel cell from 3 above the row's y, grown by a pixel at most.
        const int cellTop = 7 + 16 * c.row - 3;
        EXPECT_GE(item->box.top(), cellTop - 1) << c.ply;
        EXPECT_LE(item->box.bottom(), cellTop + 15 + 1) << c.ply;
        // The box is painted under the text in the cursor's green: its colour all round the
        // text's ink (and its outline).
        EXPECT_EQ(item->fill, QColor(0, 192, 0));
        const QRect around = ink.toAlignedRect().adjusted(-2, -2, 2, 2).intersected(item->box);
        EXPECT_GT(ShareOnOutline(w.list.picture(), around, item->fill), 0.8) << c.ply;
    }
}

TEST(MoveListHighlight, EveryTextReadsOnALightOrADarkSkin) {
    ListWindow w;
    // Without the frame image the skin itself is under the rows.
    w.list.SetFixedImages({});
    for (const QColor skin : {QColor(236, 226, 204), QColor(40, 30, 24), QColor(0, 0, 120)}) {
        w.list.SetBackground([skin](QWidget*, QSize size) {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(skin);
            return image;
        });
        w.list.Repaint(false);
        ASSERT_GE(w.list.shownItems().size(), 4u);
        for (const auto& item : w.list.shownItems()) {
            EXPECT_GE(ContrastRatio(item.ink, item.backdrop), kReadableContrast)
                << item.text.toStdString() << " on " << skin.name().toStdString();
            // Plain text stands on the skin itself (the frame's edge aside).
            if (!item.boxed) {
                EXPECT_LT(ContrastRatio(item.backdrop, skin), 1.5) << item.text.toStdString();
            }
        }
    }
    // The ply with an alternative is marked.
    const MoveListPanel::ShownItem* alternative = w.Item(kListStartLine + 2);
    ASSERT_NE(alternative, nullptr);
    EXPECT_TRUE(alternative->text.endsWith('>'));
}
