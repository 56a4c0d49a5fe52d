#pragma once
// Pure pieces of record navigation: the move list panel's hit testing and the variation menu
// model. The stepping itself (GoToPly, StepBack, StepForward) lives with the game session,
// which owns the screen; its board work is LoadPlyPosition of record.h.
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"

namespace desk {

// What lies under the mouse on the move list panel: 0 nothing, 1..6 the buttons, 100 the start
// line, 100 + index a ply.
enum MoveListItem : int {
    kListNothing = 0,
    kListBack = 1,
    kListForward = 2,
    kListFirst = 3,
    kListLast = 4,
    kListAutoplay = 5,
    kListDelete = 6,
    kListStartLine = 100,
};
inline constexpr bool IsPlyItem(int item) { return item > kListStartLine; }
inline constexpr int PlyOfItem(int item) { return item - kListStartLine; }

// The item at (x, y) of a panel of height h whose list is scrolled by `scroll` rows.
int MoveListHitTest(int x, int y, int panelHeight, int scroll, int lineEndIndex);
// Tooltip of a button item ("" for others).
std::string_view MoveListButtonTip(int item);

// The popup menu 变着m as built by 设置变着菜单: item 0's Tag is the branching ply; one item per
// chain member, numbered by the member's ordinal, captioned "*" (when it has a comment) and its
// move text; the member in the line is ticked.
struct VariationMenuItem {
    int number = 0;
    std::string caption;
    bool checked = false;
};
struct VariationMenu {
    int tag = 0;
    std::vector<VariationMenuItem> items;
};
VariationMenu BuildVariationMenu(const GameRecord& record, int index);

// Captions of the 播放棋谱间隔 menu items 0..7 and the interval each sets.
std::string AutoplayIntervalCaption(int item);
inline constexpr int AutoplayIntervalOfItem(int item) { return (item + 1) * 500; }

}  // namespace desk
