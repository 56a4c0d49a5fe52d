// The main pop-up menu: its tree, the lists and their check marks, the option items that change
// the settings record, and the reports of the command items.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

#include "book/book_lookup.h"
#include "engine/engine.h"
#include "testdata.h"
#include "training/settings_record.h"
#include "ui/main_menu.h"

namespace {

using desk::ui::Captions;
using desk::ui::FindAction;
using desk::ui::MainMenu;
using desk::ui::MenuCommand;

// Creates the one QApplication these tests need on the first call, and only if no application
// exists yet. The statics keep argc and argv alive for the application's whole life, since
// QApplication keeps a reference to argc.
void EnsureApplication() {
    static int argc = 1;
    static char name[] = "ui_menus_test";
    static char* argv[] = {name, nullptr};
    // A function-local static is set up once, so later calls create nothing. When an application
    // already existed, the pointer stays null and nothing is created.
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

// Turns UTF-8 literals into QStrings, so expected caption lists compare directly with what
// Captions and Checked return.
std::vector<QString> Q(std::initializer_list<const char*> texts) {
    std::vector<QString> list;
    for (const char* t : texts) list.push_back(QString::fromUtf8(t));
    return list;
}

// Looks the caption up among the menu's actions through FindAction. A missing caption records a
// non-fatal failure naming it but still returns null, so callers that go on to use the action
// assert on it first.
QAction* Item(const QMenu* menu, const char* caption) {
    QAction* action = FindAction(menu, QString::fromUtf8(caption));
    EXPECT_NE(action, nullptr) << caption;
    return action;
}

// The checked items of a list, by caption.
std::vector<QString> Checked(const QMenu* menu) {
    // Only actions that are both visible and checked count, in menu order. An empty result means
    // the list shows no check mark at all.
    std::vector<QString> checked;
    for (const QAction* action : menu->actions())
        if (action->isVisible() && action->isChecked()) checked.push_back(action->text());
    return checked;
}

// Each test gets a settings record with known values, a MainMenu built over it with empty engine
// and book models, and recorders for the menu's signals: commands chosen, settings changed and
// sound cues asked for.
class MainMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        // These values decide which list items start checked. Speed 3 shows "极速3", 2000 ms shows
        // "2.0秒" and 1500 ms shows "延迟 1.5秒", which is what the list test expects before its first
        // click.
        settings.moveSpeed = 3;
        settings.autoPlayIntervalMs = 2000;
        settings.engineMoveDelayMs = 1500;
        settings.soundOn = true;
        settings.voiceSet = "语音2";
        settings.readMovesAloud = true;
        settings.useBookMoves = true;
        settings.hintMoves = true;
        settings.showCoordinates = true;
        // The menu is built only after the fields are filled in, so the first marks it shows come
        // from these values.
        menu = std::make_unique<MainMenu>(settings, engines, books);
        // Every command goes through carryOut, looked up at the moment the signal fires. Tests can
        // therefore swap in window-like behaviour, or null to refuse the command, without
        // connecting again.
        carryOut = [this](MenuCommand c, int index) { commands.emplace_back(c, index); };
        QObject::connect(menu.get(), &MainMenu::commandChosen, [this](MenuCommand c, int index) {
            if (carryOut) carryOut(c, index);
        });
        QObject::connect(menu.get(), &MainMenu::changed, [this](MenuCommand c) { changes.push_back(c); });
        // A cue that is not common gets "@" and the voice set as it stands when the cue fires.
        // After a switch to the beep folder, "开始" is recorded as "开始@beep".
        QObject::connect(menu.get(), &MainMenu::cueRequested, [this](std::string_view name, bool common) {
            cues.emplace_back(std::string(name) + (common ? "" : "@" + settings.voiceSet));
        });
        // The menu reads the record's notation through this callback, so changing `notation` is
        // what moves the notation mark.
        menu->notationFormat = [this] { return notation; };
    }

    desk::SettingsRecord settings;
    desk::EngineMenus engines;
    desk::BookMenu books;
    int notation = 0;
    std::unique_ptr<MainMenu> menu;
    std::vector<std::pair<MenuCommand, int>> commands;
    // What the window does with a command (by default: notes it).
    std::function<void(MenuCommand, int)> carryOut;
    std::vector<MenuCommand> changes;
    std::vector<std::string> cues;
};

TEST_F(MainMenuTest, TreeHasTheCaptionsInOrder) {
    // The root's nine captions must come in exactly this order. Captions lists each action's text.
    EXPECT_EQ(Captions(menu->root()), Q({"打开棋谱文件", "保存棋谱文件", "新开局", "编辑棋局", "电脑", "功能区",
                                         "视图选项", "常规选项", "帮助菜单"}));
    // One row per submenu: the submenu, its expected title and every caption in order.
    // SCOPED_TRACE puts the title on any failure in that row.
    const struct {
        QMenu* submenu;
        const char* title;
        std::vector<QString> captions;
    } table[] = {
        {menu->newGameMenu(), "新开局",
         Q({"常规开局",
            "让单马",
            "让双马",
            "让九子",
            "屏风马",
            "顺炮",
            "列炮",
            "反功马",
            "左单提马",
            "右单提马",
            "飞象局-右象对左中炮",
            "飞象局-右象对左炮过宫",
            "飞象局-右象对右士角炮",
            "仙人指路之对兵局",
            "仙人指路之对卒底炮",
            "仙人指路之对中炮",
            "仙人指路之对过宫炮",
            "仙人指路之金钩炮",
            "仙人指路之飞象",
            "仙人指路之起马"})},
        {menu->editMenu(), "编辑棋局",
         Q({"编辑棋局", "复制当前棋局的FEN串", "复制为：鹤溪棋谱(支持变着,文本格式) *.HXC",
            "复制为：国标通用便携式棋谱(支持变着)*.PGN", "复制为：东萍DhtmlXQ动态棋盘棋谱(UBB格式)",
            "复制为：IFRAME 东萍动态棋盘(论坛发贴需要)", "复制为：带文本显示出棋局的PGN棋谱", "粘贴：棋局FEN串",
            "粘贴：鹤溪棋谱(支持变着,文本格式) *.HXC", "粘贴：国标通用便携式棋谱(支持变着)*.PGN",
            "粘贴：包含有东萍DhtmlXQ动态棋盘棋谱(UBB格式)"})},
        {menu->computerMenu(), "电脑",
         Q({"选则电脑引擎(下棋机器人)", "选则2号电脑引擎(用于2引擎PK)", "引擎配置", "设置引擎水平", "引擎走子延迟",
            "开启实时调试", "优先使用开局库着法", "开局库", "开局库制作"})},
        {menu->modeMenu(), "功能区",
         Q({"主功能：人机大战", "主功能：循序渐进", "主功能：过关斩将", "主功能：棋谱编辑", "主功能：残局大全",
            "主功能：调试引擎"})},
        {menu->viewMenu(), "视图选项",
         Q({"棋盘固定为1比1大小", "显示数字坐标", "翻转棋盘(红黑倒转)", "左右互换棋子", "在棋盘提示着法", "记谱格式",
            "棋盘、棋子的设置", "棋盘坐标设置", "棋子偏移设置", "显示可走位置", "棋盘回到原位"})},
        {menu->optionsMenu(), "常规选项",
         Q({"开启音效", "音效选则", "走棋时语音读出着法", "启用开局着法", "在棋盘提示着法", "走子速度",
            "自动播放棋谱的间隔时间", "【棋谱编辑】时钟不走", "开启棋谱着法说明编辑"})},
        {menu->helpMenu(), "帮助菜单",
         Q({"帮助说明", "支持云垒开局库方法", "打开【鹤溪软件官方】网站", "打开【象棋百科全书】网站",
            "打开【东萍棋谱】网站", "打开【棋中论坛】网站", "查看有没有更新", "与鹤溪网站同步成就", "关于鹤溪"})},
        {menu->engineDelayMenu(), "引擎走子延迟",
         Q({"无延迟", "延迟 0.1秒", "延迟 0.25秒", "延迟 0.5秒", "延迟 1.0秒", "延迟 1.5秒", "延迟 2.0秒", "延迟 2.5秒",
            "延迟 3.0秒", "延迟 3.5秒"})},
        {menu->autoPlayMenu(), "自动播放棋谱的间隔时间",
         Q({"0.5秒", "1.0秒", "1.5秒", "2.0秒", "2.5秒", "3.0秒", "3.5秒", "4.0秒"})},
        {menu->notationMenu(), "记谱格式", Q({"中文纵线格式：炮二平五", "WXF 纵线格式：C2.5", "ICCS坐标格式：H2-E2"})},
        {menu->mainEngineMenu(), "选则电脑引擎(下棋机器人)", Q({"没有引擎"})},
        {menu->secondaryEngineMenu(), "选则2号电脑引擎(用于2引擎PK)", Q({"没有引擎"})},
        {menu->bookListMenu(), "开局库", Q({"开局库列"})},
        {menu->soundSetMenu(), "音效选则", Q({"无音效"})},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.title);
        ASSERT_NE(row.submenu, nullptr);
        EXPECT_EQ(row.submenu->title(), QString::fromUtf8(row.title));
        EXPECT_EQ(Captions(row.submenu), row.captions);
    }
    // The speed list is checked only by length and its two ends: 13 items, from instant ("瞬间移动")
    // to slowest ("慢速3").
    const std::vector<QString> speeds = Captions(menu->moveSpeedMenu());
    ASSERT_EQ(speeds.size(), 13u);
    EXPECT_EQ(speeds.front(), QString::fromUtf8("瞬间移动"));
    EXPECT_EQ(speeds.back(), QString::fromUtf8("慢速3"));
    EXPECT_EQ(Captions(menu->newGameMenu()).size(), 20u);
}

TEST_F(MainMenuTest, ListItemsMoveTheSingleCheckMarkAndChangeTheSetting) {
    const struct {
        const char* name;
        // A pointer to a MainMenu accessor and a pointer to an int field let one loop drive
        // different lists and the setting each one writes.
        QMenu* (MainMenu::*list)() const;
        MenuCommand command;
        int item;
        std::int32_t desk::SettingsRecord::*field;
        std::int32_t value;
        const char* checkedBefore;
    } cases[] = {
        {"delay none", &MainMenu::engineDelayMenu, MenuCommand::EngineMoveDelay, 0,
         &desk::SettingsRecord::engineMoveDelayMs, 1, "延迟 1.5秒"},
        {"delay 0.25", &MainMenu::engineDelayMenu, MenuCommand::EngineMoveDelay, 2,
         &desk::SettingsRecord::engineMoveDelayMs, 250, "延迟 1.5秒"},
        {"delay 3.5", &MainMenu::engineDelayMenu, MenuCommand::EngineMoveDelay, 9,
         &desk::SettingsRecord::engineMoveDelayMs, 3500, "延迟 1.5秒"},
        {"interval 0.5", &MainMenu::autoPlayMenu, MenuCommand::AutoPlayInterval, 0,
         &desk::SettingsRecord::autoPlayIntervalMs, 500, "2.0秒"},
        {"interval 4.0", &MainMenu::autoPlayMenu, MenuCommand::AutoPlayInterval, 7,
         &desk::SettingsRecord::autoPlayIntervalMs, 4000, "2.0秒"},
        {"speed instant", &MainMenu::moveSpeedMenu, MenuCommand::MoveSpeed, 0, &desk::SettingsRecord::moveSpeed, 0,
         "极速3"},
        {"speed slowest", &MainMenu::moveSpeedMenu, MenuCommand::MoveSpeed, 12, &desk::SettingsRecord::moveSpeed, 12,
         "极速3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs again for every case. It rebuilds the menu from the fixture's values, so each
        // case starts with the same check mark, and the old menu goes when the unique_ptr is
        // reassigned.
        SetUp();
        // SetUp does not empty the recorders, so the case clears them itself.
        commands.clear();
        changes.clear();
        QMenu* list = ((*menu).*c.list)();
        EXPECT_EQ(Checked(list), Q({c.checkedBefore}));
        const QList<QAction*> actions = list->actions();
        QAction* chosen = actions.at(c.item);
        chosen->trigger();
        EXPECT_EQ(settings.*c.field, c.value);
        EXPECT_EQ(Checked(list), std::vector<QString>{chosen->text()});
        // A list item reports only a change with its list's command and never a chosen command.
        EXPECT_EQ(changes, std::vector<MenuCommand>{c.command});
        EXPECT_TRUE(commands.empty());
        // Choosing the checked item again keeps it checked.
        chosen->trigger();
        EXPECT_EQ(Checked(list), std::vector<QString>{chosen->text()});
    }
}

// The values are written straight into the record. One aboutToShow on the options menu must
// refresh the marks in every submenu: 100 ms shows "0.1秒", 3500 ms shows "3.5秒", speed 7 shows
// "中速1" and notation 2 shows the ICCS item.
TEST_F(MainMenuTest, CheckMarksFollowChangesMadeElsewhere) {
    settings.engineMoveDelayMs = 100;
    settings.autoPlayIntervalMs = 3500;
    settings.moveSpeed = 7;
    settings.soundOn = false;
    settings.clockRunsDuringEditing = true;
    notation = 2;
    emit menu->optionsMenu()->aboutToShow();  // what a pop-up does first
    EXPECT_EQ(Checked(menu->engineDelayMenu()), Q({"延迟 0.1秒"}));
    EXPECT_EQ(Checked(menu->autoPlayMenu()), Q({"3.5秒"}));
    EXPECT_EQ(Checked(menu->moveSpeedMenu()), Q({"中速1"}));
    EXPECT_EQ(Checked(menu->notationMenu()), Q({"ICCS坐标格式：H2-E2"}));
    EXPECT_FALSE(Item(menu->optionsMenu(), "开启音效")->isChecked());
    // The clock item is worded as "the clock stands still", so a record whose clock runs shows it
    // unchecked.
    EXPECT_FALSE(Item(menu->optionsMenu(), "【棋谱编辑】时钟不走")->isChecked());

    // A value with no item (a hand-edited settings file) shows no check mark rather than a wrong one.
    settings.autoPlayIntervalMs = 9000;
    // Both 9000 ms and speed 40 lie outside their lists, so neither list may show a mark.
    settings.moveSpeed = 40;
    menu->Refresh();
    EXPECT_TRUE(Checked(menu->autoPlayMenu()).empty());
    // Between two items the value's whole half-seconds pick the item, as at load.
    settings.autoPlayIntervalMs = 1777;
    menu->Refresh();
    EXPECT_EQ(Checked(menu->autoPlayMenu()), Q({"1.5秒"}));
    EXPECT_TRUE(Checked(menu->moveSpeedMenu()).empty());
}

TEST_F(MainMenuTest, OptionItemsToggleTheirSettingInEveryMenuThatShowsIt) {
    // Each option command, its bool field, and how many actions carry it. The hint and book-move
    // options each appear in two menus.
    const struct {
        MenuCommand command;
        bool desk::SettingsRecord::*field;
        size_t actions;
    } cases[] = {
        {MenuCommand::FixedOneToOne, &desk::SettingsRecord::boardFixedOneToOne, 1},
        {MenuCommand::ShowCoordinates, &desk::SettingsRecord::showCoordinates, 1},
        {MenuCommand::FlipBoard, &desk::SettingsRecord::boardFlipped, 1},
        {MenuCommand::HintMoves, &desk::SettingsRecord::hintMoves, 2},
        {MenuCommand::UseBookMoves, &desk::SettingsRecord::useBookMoves, 2},
        {MenuCommand::ReadMovesAloud, &desk::SettingsRecord::readMovesAloud, 1},
        {MenuCommand::SoundOn, &desk::SettingsRecord::soundOn, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.command));
        const std::vector<QAction*> actions = menu->Actions(c.command);
        ASSERT_EQ(actions.size(), c.actions);
        for (QAction* clicked : actions) {
            // The value is read again before each click, so clicking the second copy flips the
            // setting back. All copies must then show the same mark.
            const bool before = settings.*c.field;
            changes.clear();
            clicked->trigger();
            EXPECT_EQ(settings.*c.field, !before);
            EXPECT_EQ(changes, std::vector<MenuCommand>{c.command});
            for (QAction* shown : actions) EXPECT_EQ(shown->isChecked(), !before);
        }
    }
    // Option items report changes only. None of them may reach carryOut.
    EXPECT_TRUE(commands.empty());
}

// The mark is the inverse of clockRunsDuringEditing. It is ticked while the field is false, and
// every click flips both the field and the mark.
TEST_F(MainMenuTest, ClockItemIsTickedWhileTheClockStandsStill) {
    QAction* item = Item(menu->optionsMenu(), "【棋谱编辑】时钟不走");
    ASSERT_FALSE(settings.clockRunsDuringEditing);
    EXPECT_TRUE(item->isChecked());
    item->trigger();  // ticked before the click: the clocks now run
    EXPECT_TRUE(settings.clockRunsDuringEditing);
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    EXPECT_FALSE(settings.clockRunsDuringEditing);
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(changes,
              (std::vector<MenuCommand>{MenuCommand::ClockStopsWhileEditing, MenuCommand::ClockStopsWhileEditing}));
}

// Indices are not always caption positions. "让单马", the second new-game caption, reports 2, and
// "仙人指路之起马", the twentieth, reports 21. The mode and notation items report their plain positions.
TEST_F(MainMenuTest, CommandItemsReportTheirCommandAndIndex) {
    const struct {
        QMenu* submenu;
        const char* caption;
        MenuCommand command;
        int index;
    } cases[] = {
        {menu->root(), "打开棋谱文件", MenuCommand::OpenRecordFile, 0},
        {menu->root(), "保存棋谱文件", MenuCommand::SaveRecordFile, 0},
        {menu->newGameMenu(), "常规开局", MenuCommand::NewGame, 0},
        {menu->newGameMenu(), "让单马", MenuCommand::NewGame, 2},
        {menu->newGameMenu(), "让九子", MenuCommand::NewGame, 4},
        {menu->newGameMenu(), "屏风马", MenuCommand::NewGame, 6},
        {menu->newGameMenu(), "仙人指路之起马", MenuCommand::NewGame, 21},
        {menu->editMenu(), "编辑棋局", MenuCommand::EditPosition, 0},
        {menu->editMenu(), "复制当前棋局的FEN串", MenuCommand::CopyFen, 0},
        {menu->editMenu(), "复制为：鹤溪棋谱(支持变着,文本格式) *.HXC", MenuCommand::CopyHxc, 0},
        {menu->editMenu(), "复制为：国标通用便携式棋谱(支持变着)*.PGN", MenuCommand::CopyPgn, 0},
        {menu->editMenu(), "复制为：东萍DhtmlXQ动态棋盘棋谱(UBB格式)", MenuCommand::CopyUbb, 0},
        {menu->editMenu(), "复制为：IFRAME 东萍动态棋盘(论坛发贴需要)", MenuCommand::CopyIframe, 0},
        {menu->editMenu(), "复制为：带文本显示出棋局的PGN棋谱", MenuCommand::CopyTextBoard, 0},
        {menu->editMenu(), "粘贴：棋局FEN串", MenuCommand::PasteFen, 0},
        {menu->editMenu(), "粘贴：鹤溪棋谱(支持变着,文本格式) *.HXC", MenuCommand::PasteHxc, 0},
        {menu->editMenu(), "粘贴：国标通用便携式棋谱(支持变着)*.PGN", MenuCommand::PastePgn, 0},
        {menu->editMenu(), "粘贴：包含有东萍DhtmlXQ动态棋盘棋谱(UBB格式)", MenuCommand::PasteUbb, 0},
        {menu->computerMenu(), "引擎配置", MenuCommand::EngineOptions, 0},
        {menu->computerMenu(), "设置引擎水平", MenuCommand::EngineLevel, 0},
        {menu->computerMenu(), "开启实时调试", MenuCommand::RealTimeDebug, 0},
        {menu->computerMenu(), "开局库制作", MenuCommand::BuildBook, 0},
        {menu->modeMenu(), "主功能：人机大战", MenuCommand::PlayMode, 0},
        {menu->modeMenu(), "主功能：残局大全", MenuCommand::PlayMode, 4},
        {menu->modeMenu(), "主功能：调试引擎", MenuCommand::PlayMode, 5},
        {menu->viewMenu(), "左右互换棋子", MenuCommand::MirrorPieces, 0},
        {menu->viewMenu(), "棋盘、棋子的设置", MenuCommand::BoardPicker, 0},
        {menu->viewMenu(), "棋盘坐标设置", MenuCommand::BoardCalibration, 0},
        {menu->viewMenu(), "棋子偏移设置", MenuCommand::PieceOffset, 0},
        {menu->viewMenu(), "棋盘回到原位", MenuCommand::BoardBack, 0},
        {menu->notationMenu(), "WXF 纵线格式：C2.5", MenuCommand::NotationFormat, 1},
        {menu->notationMenu(), "ICCS坐标格式：H2-E2", MenuCommand::NotationFormat, 2},
        {menu->optionsMenu(), "开启棋谱着法说明编辑", MenuCommand::CommentEditor, 0},
        {menu->helpMenu(), "帮助说明", MenuCommand::HelpText, 0},
        {menu->helpMenu(), "支持云垒开局库方法", MenuCommand::YunleiBookHelp, 0},
        {menu->helpMenu(), "打开【鹤溪软件官方】网站", MenuCommand::OfficialSite, 0},
        {menu->helpMenu(), "打开【象棋百科全书】网站", MenuCommand::EncyclopediaSite, 0},
        {menu->helpMenu(), "打开【东萍棋谱】网站", MenuCommand::DpxqSite, 0},
        {menu->helpMenu(), "打开【棋中论坛】网站", MenuCommand::ForumSite, 0},
        {menu->helpMenu(), "查看有没有更新", MenuCommand::CheckForUpdate, 0},
        {menu->helpMenu(), "与鹤溪网站同步成就", MenuCommand::SyncAchievements, 0},
        {menu->helpMenu(), "关于鹤溪", MenuCommand::About, 0},
    };
    // A copy taken before any click. It lets the final check show that no command item writes the
    // settings record, which needs SettingsRecord to compare with ==.
    const desk::SettingsRecord before = settings;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        commands.clear();
        QAction* action = Item(c.submenu, c.caption);
        ASSERT_NE(action, nullptr);
        action->trigger();
        EXPECT_EQ(commands, (std::vector<std::pair<MenuCommand, int>>{{c.command, c.index}}));
    }
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(settings, before);  // commands leave the settings to the window
}

// The notation mark follows notationFormat() and not the click itself. When carryOut updates
// `notation` the mark moves, and when it is null the click's own toggle is undone.
TEST_F(MainMenuTest, NotationCheckFollowsTheRecordNotTheClick) {
    EXPECT_EQ(Checked(menu->notationMenu()), Q({"中文纵线格式：炮二平五"}));
    // The window changes the record's notation when it carries the command out.
    carryOut = [this](MenuCommand c, int index) {
        if (c == MenuCommand::NotationFormat) notation = index;
    };
    Item(menu->notationMenu(), "WXF 纵线格式：C2.5")->trigger();
    EXPECT_EQ(Checked(menu->notationMenu()), Q({"WXF 纵线格式：C2.5"}));
    // A refused command leaves the mark where the record says.
    carryOut = nullptr;
    Item(menu->notationMenu(), "ICCS坐标格式：H2-E2")->trigger();
    EXPECT_EQ(Checked(menu->notationMenu()), Q({"WXF 纵线格式：C2.5"}));
}

TEST_F(MainMenuTest, EngineAndBookListsShowTheirModels) {
    testsupport::ScratchDir folder;
    std::filesystem::create_directories(folder / "cyclone");
    std::filesystem::create_directories(folder / "pikafish");
    // Two engine folders go into the scratch folder. The third argument is the stored engine path
    // that ends up checked in the main list.
    desk::加载引擎菜单(engines, folder.path(), "cyclone\\cyclone.exe");
    // Each book item is a caption with its checked flag. With placeholderVisible false, "开局库列" is
    // replaced by the real items.
    books.items = {{"鹤溪开局库.OBK  ,3MB", true}, {"small.obk  ,0MB", false}};
    books.placeholderVisible = false;
    // The computer menu's aboutToShow rebuilds the engine and book lists from their models.
    emit menu->computerMenu()->aboutToShow();

    EXPECT_EQ(Captions(menu->mainEngineMenu()), Q({"没有引擎", "CYCLONE", "PIKAFISH"}));
    EXPECT_EQ(Captions(menu->secondaryEngineMenu()), Q({"没有引擎", "CYCLONE", "PIKAFISH"}));
    // "没有引擎" is disabled in the main list but stays choosable in the secondary one.
    EXPECT_FALSE(Item(menu->mainEngineMenu(), "没有引擎")->isEnabled());
    EXPECT_TRUE(Item(menu->secondaryEngineMenu(), "没有引擎")->isEnabled());
    EXPECT_EQ(Checked(menu->mainEngineMenu()), Q({"CYCLONE"}));
    EXPECT_EQ(Checked(menu->secondaryEngineMenu()), Q({"没有引擎"}));
    EXPECT_EQ(Captions(menu->bookListMenu()), Q({"鹤溪开局库.OBK  ,3MB", "small.obk  ,0MB"}));
    EXPECT_EQ(Checked(menu->bookListMenu()), Q({"鹤溪开局库.OBK  ,3MB"}));

    // The window carries the choice out on the models; the marks follow them.
    carryOut = [this](MenuCommand c, int index) {
        commands.emplace_back(c, index);
        // The list is picked before the command is tested. It is only used by the two engine
        // commands.
        auto& list = c == MenuCommand::ChooseMainEngine ? engines.main : engines.secondary;
        if (c == MenuCommand::ChooseMainEngine || c == MenuCommand::ChooseSecondaryEngine)
            for (size_t i = 0; i < list.size(); ++i) list[i].checked = static_cast<int>(i) == index;
        if (c == MenuCommand::ChooseBook)
            for (size_t i = 0; i < books.items.size(); ++i) books.items[i].checked = static_cast<int>(i) == index;
    };
    Item(menu->mainEngineMenu(), "PIKAFISH")->trigger();
    Item(menu->secondaryEngineMenu(), "CYCLONE")->trigger();
    Item(menu->bookListMenu(), "small.obk  ,0MB")->trigger();
    EXPECT_EQ(commands, (std::vector<std::pair<MenuCommand, int>>{{MenuCommand::ChooseMainEngine, 2},
                                                                  {MenuCommand::ChooseSecondaryEngine, 1},
                                                                  {MenuCommand::ChooseBook, 1}}));
    EXPECT_EQ(Checked(menu->mainEngineMenu()), Q({"PIKAFISH"}));
    EXPECT_EQ(Checked(menu->secondaryEngineMenu()), Q({"CYCLONE"}));
    EXPECT_EQ(Checked(menu->bookListMenu()), Q({"small.obk  ,0MB"}));

    // Clicking the checked item unchecks it in the widget, but the model decides.
    carryOut = nullptr;
    Item(menu->bookListMenu(), "small.obk  ,0MB")->trigger();
    EXPECT_EQ(Checked(menu->bookListMenu()), Q({"small.obk  ,0MB"}));
}

TEST_F(MainMenuTest, SoundItemsWorkThroughTheMenu) {
    testsupport::ScratchDir folder;
    std::filesystem::create_directories(folder / "语音2");
    std::filesystem::create_directories(folder / "beep");
    // The folders are listed after "无音效", with Latin names in upper case: "beep" becomes "BEEP".
    // The mark follows voiceSet, here "语音2".
    menu->LoadSoundMenu(folder.path());
    EXPECT_EQ(Captions(menu->soundSetMenu()), Q({"无音效", "BEEP", "语音2"}));
    EXPECT_EQ(Checked(menu->soundSetMenu()), Q({"语音2"}));
    QAction* soundOn = Item(menu->optionsMenu(), "开启音效");
    EXPECT_TRUE(soundOn->isChecked());

    // Choosing "无音效" turns sound off, removes the option's tick and asks for no cue.
    Item(menu->soundSetMenu(), "无音效")->trigger();
    EXPECT_FALSE(settings.soundOn);
    EXPECT_FALSE(soundOn->isChecked());
    EXPECT_EQ(Checked(menu->soundSetMenu()), Q({"无音效"}));
    EXPECT_TRUE(cues.empty());
    // After the reload "无音效" is disabled, since it is the current choice.
    menu->LoadSoundMenu(folder.path());  // before the next pop-up
    EXPECT_FALSE(Item(menu->soundSetMenu(), "无音效")->isEnabled());

    // Choosing BEEP stores the folder name as it is on disk, "beep", turns sound back on and asks
    // for the voice's own start cue.
    Item(menu->soundSetMenu(), "BEEP")->trigger();
    EXPECT_TRUE(settings.soundOn);
    EXPECT_EQ(settings.voiceSet, "beep");
    EXPECT_TRUE(soundOn->isChecked());
    EXPECT_EQ(Checked(menu->soundSetMenu()), Q({"BEEP"}));
    EXPECT_EQ(cues, std::vector<std::string>{"开始@beep"});
    menu->LoadSoundMenu(folder.path());
    EXPECT_TRUE(Item(menu->soundSetMenu(), "无音效")->isEnabled());

    // Turning sound off asks for no cue. Turning it back on asks only for the common "启动" cue, and
    // each click reports a SoundOn change.
    soundOn->trigger();
    soundOn->trigger();
    EXPECT_EQ(cues, (std::vector<std::string>{"开始@beep", "启动"}));
    EXPECT_EQ(changes, (std::vector<MenuCommand>{MenuCommand::NoSound, MenuCommand::SoundSet, MenuCommand::SoundOn,
                                                 MenuCommand::SoundOn}));
    EXPECT_TRUE(commands.empty());
}

}  // namespace

// The item shows a tick until the window binds its flag. After binding and Refresh the mark reads
// the bound bool, and a click writes that bool and reports only a LegalMoveDots change.
TEST_F(MainMenuTest, LegalMoveDotsItemTogglesTheFlagTheWindowKeeps) {
    QAction* item = Item(menu->viewMenu(), "显示可走位置");
    EXPECT_TRUE(item->isChecked()) << "on until the window binds its flag";
    bool dots = false;
    menu->BindLegalMoveDots(dots);
    menu->Refresh();
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    EXPECT_TRUE(dots);
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(changes, std::vector<MenuCommand>{MenuCommand::LegalMoveDots});
    EXPECT_TRUE(commands.empty());
}
