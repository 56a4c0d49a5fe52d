/*
 * Maps mouse positions on the move list panel to buttons, the start line or ply entries, and
 * supplies button tooltips, the variation popup model and autoplay interval captions; none of it
 * touches the board.
 */
#include "core/navigation.h"

namespace desk {

int MoveListHitTest(int x, int y, int panelHeight, int scroll, int lineEndIndex) {
    const int h = panelHeight;
    // The button strip is the bottom 26 pixels; each button's span is measured from x = 6.
    if (y >= h - 28 && y <= h - 3) {
        const int a = x - 6;
        if (a >= 0 && a <= 24) return kListBack;
        if (a > 24 && a <= 49) return kListForward;
        if (a >= 55 && a <= 74) return kListFirst;
        if (a >= 80 && a <= 104) return kListLast;
        if (a >= 112 && a <= 136) return kListAutoplay;
        if (a >= 144 && a <= 168) return kListDelete;
        return kListNothing;
    }
    // The start line can be hit only while the list is unscrolled.
    if (scroll == 0 && x >= 23 && x <= 128 && y >= 4 && y <= 20) return kListStartLine;
    if (y >= 7 && y <= h - 35) {
        // Rows are 16 pixels from y = 7; the left column holds odd entries, the right even ones,
        // e.g. scroll 2, row 1, right column gives index 6, item 106.
        const int row = (y - 7) / 16;
        int index = 0;
        if (x >= 28 && x <= 81) index = 2 * (row + scroll) - 1;
        else if (x >= 90 && x <= 142) index = 2 * (row + scroll);
        if (index >= 1 && index <= lineEndIndex) return kListStartLine + index;
    }
    return kListNothing;
}

std::string_view MoveListButtonTip(int item) {
    switch (item) {
    case kListBack: return "着法后退一步";
    case kListForward: return "着法前进一步";
    case kListFirst: return "着法到最前面";
    case kListLast: return "着法到最后面";
    case kListAutoplay: return "自动播放着法";
    case kListDelete: return "删除当前选中的和之后着法";
    default: return "";
    }
}

VariationMenu BuildVariationMenu(const GameRecord& record, int index) {
    VariationMenu menu;
    menu.tag = index;
    bool first = true;
    // Only the first chain member is ticked.
    for (int member : ChainMembers(record, index)) {
        const PlyRecord& ply = record.plies[member];
        VariationMenuItem item;
        item.number = ply.ordinal;
        if (!ply.comment.empty()) item.caption = "*";
        item.caption += ply.Text(record.notationFormat);
        item.checked = first;
        first = false;
        menu.items.push_back(std::move(item));
    }
    return menu;
}

std::string AutoplayIntervalCaption(int item) {
    int ms = AutoplayIntervalOfItem(item);
    // Item 2 gives 1500 ms, captioned "1.5秒".
    return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + "秒";
}

}  // namespace desk
