/*
 * Builds the main menu tree and keeps its marks in step with the settings record, the engine and
 * book menus, and the sound list. There are three kinds of items. Commands emit commandChosen.
 * Toggles flip a setting and emit changed. Lists hold checkable actions made by ListActions and
 * reused across refreshes. Every handler ends in Refresh, and every menu refreshes when it is
 * about to show, so marks are read from the models each time rather than kept in the actions.
 */
#include "ui/main_menu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "book/book_lookup.h"
#include "core/notation_io.h"
#include "core/record.h"
#include "engine/engine.h"
#include "engine/levels.h"
#include "training/settings_record.h"
#include "ui/keyboard.h"

namespace desk::ui {

// The index of a caption is the argument sent with MenuCommand::PlayMode.
const char* const kPlayModeCaptions[6] = {"主功能：人机大战", "主功能：循序渐进", "主功能：过关斩将",
                                          "主功能：棋谱编辑", "主功能：残局大全", "主功能：调试引擎"};

// Index 0 draws a move at once; the three steps of each later group animate with 7, 15, 23 and
// 30 frames, each group slower than the one before.
const char* const kMoveSpeedCaptions[13] = {"瞬间移动", "极速1", "极速2", "极速3", "快速1", "快速2", "快速3",
                                            "中速1",    "中速2", "中速3", "慢速1", "慢速2", "慢速3"};

namespace {

// Three overloads let char pointers, std::string and string_view captions all convert as UTF-8.
// The string_view one passes its length, so it needs no terminating zero.
QString Text(const char* utf8) { return QString::fromUtf8(utf8); }
QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }
QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// The key of an item, shown in the menu's shortcut column. The window's key handling carries
// it out (keyboard.h); the item's own shortcut only acts while its menu is open.
void ShowKeys(QAction* action, KeyCommand command) {
    // The keys come from the shared key table, so the shortcut column matches what the window
    // handles.
    action->setShortcut(KeysOf(command));
    action->setShortcutContext(Qt::WidgetShortcut);
    // The root menu pops up as a context menu, where the shortcut text is shown only when this is
    // set.
    action->setShortcutVisibleInContextMenu(true);
}

// "0.5秒" .. "4.0秒": the interval of an item of 自动播放棋谱的间隔时间.
std::string AutoPlayCaption(int item) {
    const std::int32_t ms = AutoPlayIntervalOfMenuItem(item);
    // For example, 1500 ms gives "1" + "." + "5" + "秒" = "1.5秒". Only the tenths are shown, so
    // 1550 ms also gives "1.5秒".
    return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + "秒";
}

}  // namespace

MainMenu::MainMenu(SettingsRecord& settings, EngineMenus& engines, BookMenu& books, QWidget* parent)
    : QObject(parent), settings_(settings), engines_(engines), books_(books) {
    root_ = new QMenu(Text("主菜单"), parent);
    ShowKeys(AddCommand(root_, "打开棋谱文件", MenuCommand::OpenRecordFile), KeyCommand::Open);
    ShowKeys(AddCommand(root_, "保存棋谱文件", MenuCommand::SaveRecordFile), KeyCommand::Save);
    root_->addSeparator();

    // 新开局: the item numbers count the separators, which stand at the numbers no opening has.
    newGame_ = root_->addMenu(Text("新开局"));
    // number is the next menu position to fill. For example, items 0, 1 and 3 add item 0, item 1,
    // one separator at position 2, then item 3. Items must come in rising order; an item number at
    // or below `number` adds no separator.
    int number = 0;
    for (const NewGameItem& item : NewGameItems()) {
        for (; number < item.item; ++number) newGame_->addSeparator();
        QAction* action = newGame_->addAction(Text(item.caption));
        const int i = item.item;
        // Only the first opening, item 0, shows Ctrl+N.
        if (i == 0) ShowKeys(action, KeyCommand::NewGame);
        connect(action, &QAction::triggered, this, [this, i] { Fire(MenuCommand::NewGame, i); });
        number = item.item + 1;
    }

    edit_ = root_->addMenu(Text("编辑棋局"));
    AddCommand(edit_, "编辑棋局", MenuCommand::EditPosition);
    edit_->addSeparator();
    AddCommand(edit_, "复制当前棋局的FEN串", MenuCommand::CopyFen);
    AddCommand(edit_, "复制为：鹤溪棋谱(支持变着,文本格式) *.HXC", MenuCommand::CopyHxc);
    AddCommand(edit_, "复制为：国标通用便携式棋谱(支持变着)*.PGN", MenuCommand::CopyPgn);
    AddCommand(edit_, "复制为：东萍DhtmlXQ动态棋盘棋谱(UBB格式)", MenuCommand::CopyUbb);
    AddCommand(edit_, "复制为：IFRAME 东萍动态棋盘(论坛发贴需要)", MenuCommand::CopyIframe);
    AddCommand(edit_, "复制为：带文本显示出棋局的PGN棋谱", MenuCommand::CopyTextBoard);
    edit_->addSeparator();
    AddCommand(edit_, "粘贴：棋局FEN串", MenuCommand::PasteFen);
    AddCommand(edit_, "粘贴：鹤溪棋谱(支持变着,文本格式) *.HXC", MenuCommand::PasteHxc);
    AddCommand(edit_, "粘贴：国标通用便携式棋谱(支持变着)*.PGN", MenuCommand::PastePgn);
    AddCommand(edit_, "粘贴：包含有东萍DhtmlXQ动态棋盘棋谱(UBB格式)", MenuCommand::PasteUbb);

    computer_ = root_->addMenu(Text("电脑"));
    mainEngines_ = computer_->addMenu(Text("选则电脑引擎(下棋机器人)"));
    secondaryEngines_ = computer_->addMenu(Text("选则2号电脑引擎(用于2引擎PK)"));
    computer_->addSeparator();
    AddCommand(computer_, "引擎配置", MenuCommand::EngineOptions);
    AddCommand(computer_, "设置引擎水平", MenuCommand::EngineLevel);
    // AddFixedList returns the submenu, kept so Refresh can tick the chosen delay.
    delays_ = AddFixedList(
        computer_, "引擎走子延迟", kMoveDelayItems, [](int i) { return Text(kMoveDelayCaptions[i]); },
        MenuCommand::EngineMoveDelay);
    AddCommand(computer_, "开启实时调试", MenuCommand::RealTimeDebug);
    computer_->addSeparator();
    AddToggle(computer_, "优先使用开局库着法", MenuCommand::UseBookMoves);
    bookList_ = computer_->addMenu(Text("开局库"));
    // The placeholder can never be chosen. Refresh shows or hides it by books_.placeholderVisible,
    // next to the book actions.
    bookPlaceholder_ = bookList_->addAction(Text(BookMenu::kPlaceholder));
    bookPlaceholder_->setEnabled(false);
    AddCommand(computer_, "开局库制作", MenuCommand::BuildBook);

    modes_ = root_->addMenu(Text("功能区"));
    // The six captions give PlayMode indexes 0..5.
    for (int m = 0; m < 6; ++m) {
        QAction* action = modes_->addAction(Text(kPlayModeCaptions[m]));
        connect(action, &QAction::triggered, this, [this, m] { Fire(MenuCommand::PlayMode, m); });
    }

    view_ = root_->addMenu(Text("视图选项"));
    AddToggle(view_, "棋盘固定为1比1大小", MenuCommand::FixedOneToOne);
    AddToggle(view_, "显示数字坐标", MenuCommand::ShowCoordinates);
    view_->addSeparator();
    AddToggle(view_, "翻转棋盘(红黑倒转)", MenuCommand::FlipBoard);
    AddCommand(view_, "左右互换棋子", MenuCommand::MirrorPieces);
    view_->addSeparator();
    AddToggle(view_, "在棋盘提示着法", MenuCommand::HintMoves);
    notation_ = AddFixedList(
        view_, "记谱格式", kNotationKinds, [](int i) { return Text(NotationCaption(i)); }, MenuCommand::NotationFormat);
    view_->addSeparator();
    AddCommand(view_, "棋盘、棋子的设置", MenuCommand::BoardPicker);
    AddCommand(view_, "棋盘坐标设置", MenuCommand::BoardCalibration);
    AddCommand(view_, "棋子偏移设置", MenuCommand::PieceOffset);
    view_->addSeparator();
    AddToggle(view_, "显示可走位置", MenuCommand::LegalMoveDots);
    AddCommand(view_, "棋盘回到原位", MenuCommand::BoardBack);

    options_ = root_->addMenu(Text("常规选项"));
    AddToggle(options_, "开启音效", MenuCommand::SoundOn);
    soundSets_ = options_->addMenu(Text("音效选则"));
    AddToggle(options_, "走棋时语音读出着法", MenuCommand::ReadMovesAloud);
    options_->addSeparator();
    AddToggle(options_, "启用开局着法", MenuCommand::UseBookMoves);
    AddToggle(options_, "在棋盘提示着法", MenuCommand::HintMoves);
    options_->addSeparator();
    speeds_ = AddFixedList(
        options_, "走子速度", 13, [](int i) { return Text(kMoveSpeedCaptions[i]); }, MenuCommand::MoveSpeed);
    autoPlay_ = AddFixedList(
        options_, "自动播放棋谱的间隔时间", kAutoPlayMenuItems, [](int i) { return Text(AutoPlayCaption(i)); },
        MenuCommand::AutoPlayInterval);
    // A command can own several actions: 在棋盘提示着法 and the book-move toggle each appear twice, and
    // both copies are ticked from the same setting.
    AddToggle(options_, "【棋谱编辑】时钟不走", MenuCommand::ClockStopsWhileEditing);
    options_->addSeparator();
    AddCommand(options_, "开启棋谱着法说明编辑", MenuCommand::CommentEditor);

    help_ = root_->addMenu(Text("帮助菜单"));
    ShowKeys(AddCommand(help_, "帮助说明", MenuCommand::HelpText), KeyCommand::Help);
    AddCommand(help_, "支持云垒开局库方法", MenuCommand::YunleiBookHelp);
    help_->addSeparator();
    AddCommand(help_, "打开【鹤溪软件官方】网站", MenuCommand::OfficialSite);
    AddCommand(help_, "打开【象棋百科全书】网站", MenuCommand::EncyclopediaSite);
    AddCommand(help_, "打开【东萍棋谱】网站", MenuCommand::DpxqSite);
    AddCommand(help_, "打开【棋中论坛】网站", MenuCommand::ForumSite);
    AddCommand(help_, "查看有没有更新", MenuCommand::CheckForUpdate);
    help_->addSeparator();
    AddCommand(help_, "与鹤溪网站同步成就", MenuCommand::SyncAchievements);
    AddCommand(help_, "关于鹤溪", MenuCommand::About);

    // Whatever part of the tree pops up, its marks are taken from the models first.
    for (QMenu* menu : root_->findChildren<QMenu*>()) connect(menu, &QMenu::aboutToShow, this, &MainMenu::Refresh);
    connect(root_, &QMenu::aboutToShow, this, &MainMenu::Refresh);
    // Sets the first ticks and captions before the menu is ever shown.
    Refresh();
}

// The root menu's Qt parent is the widget, not this object, so the destructor deletes it itself.
MainMenu::~MainMenu() { delete root_.data(); }

QMenu* MainMenu::root() const { return root_.data(); }

QAction* MainMenu::AddCommand(QMenu* menu, const char* caption, MenuCommand command) {
    QAction* action = menu->addAction(Text(caption));
    connect(action, &QAction::triggered, this, [this, command] { Fire(command, 0); });
    // fixed_ keeps duplicates, so every copy of a command's item is found by Actions and ticked by
    // Refresh.
    fixed_.emplace(command, action);
    return action;
}

QAction* MainMenu::AddToggle(QMenu* menu, const char* caption, MenuCommand command) {
    QAction* action = menu->addAction(Text(caption));
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, command] { Toggle(command); });
    fixed_.emplace(command, action);
    return action;
}

QMenu* MainMenu::AddFixedList(QMenu* menu, const char* caption, int count, const std::function<QString(int)>& captionOf,
                              MenuCommand command) {
    QMenu* list = menu->addMenu(Text(caption));
    const std::vector<QAction*> actions = ListActions(list, count, command);
    // Only the first count actions get captions. Any others left from earlier are hidden by
    // ListActions.
    for (int i = 0; i < count; ++i) actions[static_cast<size_t>(i)]->setText(captionOf(i));
    return list;
}

std::vector<QAction*> MainMenu::ListActions(QMenu* menu, int count, MenuCommand command) {
    // operator[] makes an empty entry the first time a menu is seen.
    std::vector<QAction*>& actions = lists_[menu];
    // The list only grows. Actions beyond count are hidden, not deleted, and reused later with
    // their connection and index. For example, 5 engines and then 3 leaves actions 3 and 4 hidden.
    while (static_cast<int>(actions.size()) < count) {
        QAction* action = menu->addAction(QString());
        action->setCheckable(true);
        const int index = static_cast<int>(actions.size());
        // The index is fixed when the action is made, so an action always reports the same
        // position in its list.
        connect(action, &QAction::triggered, this, [this, command, index] { ChooseFromList(command, index); });
        actions.push_back(action);
    }
    for (size_t i = 0; i < actions.size(); ++i) actions[i]->setVisible(static_cast<int>(i) < count);
    return actions;
}

std::vector<QAction*> MainMenu::Actions(MenuCommand command) const {
    std::vector<QAction*> actions;
    const auto [first, last] = fixed_.equal_range(command);
    for (auto it = first; it != last; ++it) actions.push_back(it->second);
    return actions;
}

SoundOptions MainMenu::SoundBinding() {
    return SoundOptions{settings_.soundOn, settings_.voiceSet, settings_.readMovesAloud};
}

PlayCueFunction MainMenu::CuePlayer() {
    // The returned function does not play anything itself: it emits cueRequested for whatever is
    // connected.
    return [this](std::string_view name, bool common) { emit cueRequested(name, common); };
}

void MainMenu::LoadSoundMenu(const std::filesystem::path& soundFolder) {
    加载音效菜单(sounds_, soundFolder, settings_.soundOn, settings_.voiceSet);
    // Refreshes so the new sound list and its ticks show at once.
    Refresh();
}

void MainMenu::Fire(MenuCommand which, int index) {
    emit commandChosen(which, index);
    // After any command the marks are read again, as the receiver may have changed the settings.
    Refresh();
}

void MainMenu::Changed(MenuCommand which) {
    emit changed(which);
    Refresh();
}

bool MainMenu::ToggleState(MenuCommand command) const {
    switch (command) {
    case MenuCommand::FixedOneToOne: return settings_.boardFixedOneToOne;
    case MenuCommand::ShowCoordinates: return settings_.showCoordinates;
    case MenuCommand::FlipBoard: return settings_.boardFlipped;
    case MenuCommand::HintMoves: return settings_.hintMoves;
    case MenuCommand::UseBookMoves: return settings_.useBookMoves;
    // Ticked while the clocks stand still in record editing.
    case MenuCommand::ClockStopsWhileEditing: return !settings_.clockRunsDuringEditing;
    case MenuCommand::SoundOn: return settings_.soundOn;
    case MenuCommand::ReadMovesAloud: return settings_.readMovesAloud;
    // legalMoveDots_ is dereferenced without a check, so it must point at a flag before the menu
    // is refreshed or this item is clicked.
    case MenuCommand::LegalMoveDots: return *legalMoveDots_;
    default: return false;
    }
}

void MainMenu::Toggle(MenuCommand command) {
    switch (command) {
    case MenuCommand::FixedOneToOne: settings_.boardFixedOneToOne = !settings_.boardFixedOneToOne; break;
    case MenuCommand::ShowCoordinates: settings_.showCoordinates = !settings_.showCoordinates; break;
    case MenuCommand::FlipBoard: settings_.boardFlipped = !settings_.boardFlipped; break;
    case MenuCommand::HintMoves: settings_.hintMoves = !settings_.hintMoves; break;
    case MenuCommand::LegalMoveDots: *legalMoveDots_ = !*legalMoveDots_; break;
    case MenuCommand::UseBookMoves: settings_.useBookMoves = !settings_.useBookMoves; break;
    // The flag becomes the tick state before the click, so it stays the opposite of the tick.
    case MenuCommand::ClockStopsWhileEditing: settings_.clockRunsDuringEditing = ToggleState(command); break;
    case MenuCommand::SoundOn: {
        SoundOptions options = SoundBinding();
        ToggleSoundOn(options, CuePlayer());
        break;
    }
    case MenuCommand::ReadMovesAloud: {
        SoundOptions options = SoundBinding();
        ToggleReadMovesAloud(options);
        break;
    }
    // Commands not handled here change nothing and emit no changed signal.
    default: return;
    }
    Changed(command);
}

void MainMenu::ChooseFromList(MenuCommand command, int index) {
    switch (command) {
    case MenuCommand::EngineMoveDelay:
        settings_.engineMoveDelayMs = EngineDelayOfMenuItem(index);
        Changed(command);
        return;
    case MenuCommand::MoveSpeed:
        settings_.moveSpeed = index;
        Changed(command);
        return;
    case MenuCommand::AutoPlayInterval:
        settings_.autoPlayIntervalMs = AutoPlayIntervalOfMenuItem(index);
        Changed(command);
        return;
    case MenuCommand::SoundSet: {
        SoundOptions options = SoundBinding();
        // Choosing item 0 is reported as NoSound. When ChooseSoundItem refuses, nothing is
        // emitted, and Refresh puts back the tick that the click flipped on the action.
        if (ChooseSoundItem(sounds_, static_cast<size_t>(index), options, CuePlayer()))
            Changed(index == 0 ? MenuCommand::NoSound : MenuCommand::SoundSet);
        else Refresh();
        return;
    }
    // Other lists, such as engines, books and notation, go out as commandChosen with the item's
    // index.
    default: Fire(command, index); return;
    }
}

void MainMenu::Refresh() {
    // refreshing_ stops a nested Refresh while one is running. Once the root menu is gone, Refresh
    // does nothing.
    if (refreshing_ || !root_) return;
    refreshing_ = true;

    for (const auto& [command, action] : fixed_)
        if (action->isCheckable()) action->setChecked(ToggleState(command));

    const auto showEngines = [this](QMenu* menu, const std::vector<EngineMenuItem>& items, MenuCommand command) {
        const std::vector<QAction*> actions = ListActions(menu, static_cast<int>(items.size()), command);
        for (size_t i = 0; i < items.size(); ++i) {
            actions[i]->setText(Text(items[i].caption));
            actions[i]->setEnabled(items[i].enabled);
            actions[i]->setChecked(items[i].checked);
        }
    };
    showEngines(mainEngines_, engines_.main, MenuCommand::ChooseMainEngine);
    showEngines(secondaryEngines_, engines_.secondary, MenuCommand::ChooseSecondaryEngine);

    // Ticks exactly the action at `checked`. An index outside the list, such as -1, leaves every
    // action unticked.
    const auto checkOnly = [this](QMenu* menu, int checked) {
        const std::vector<QAction*>& actions = lists_[menu];
        for (size_t i = 0; i < actions.size(); ++i) actions[i]->setChecked(static_cast<int>(i) == checked);
    };
    checkOnly(delays_, EngineDelayMenuItem(settings_.engineMoveDelayMs));
    checkOnly(speeds_, settings_.moveSpeed);
    checkOnly(autoPlay_, AutoPlayMenuItem(settings_.autoPlayIntervalMs));
    // Without a notationFormat callback, format 0 is ticked.
    checkOnly(notation_, notationFormat ? notationFormat() : 0);

    bookPlaceholder_->setVisible(books_.placeholderVisible);
    const std::vector<QAction*> bookActions =
        ListActions(bookList_, static_cast<int>(books_.items.size()), MenuCommand::ChooseBook);
    for (size_t i = 0; i < books_.items.size(); ++i) {
        bookActions[i]->setText(Text(books_.items[i].caption));
        bookActions[i]->setChecked(books_.items[i].checked);
    }

    const std::vector<QAction*> soundActions =
        ListActions(soundSets_, static_cast<int>(sounds_.items.size()), MenuCommand::SoundSet);
    for (size_t i = 0; i < sounds_.items.size(); ++i) {
        soundActions[i]->setText(Text(sounds_.items[i].caption));
        soundActions[i]->setEnabled(sounds_.items[i].enabled);
        soundActions[i]->setChecked(sounds_.items[i].checked);
    }

    refreshing_ = false;
}

std::vector<QString> Captions(const QMenu* menu) {
    std::vector<QString> captions;
    if (!menu) return captions;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator() && action->isVisible()) captions.push_back(action->text());
    return captions;
}

QAction* FindAction(const QMenu* menu, const QString& caption) {
    if (!menu) return nullptr;
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->isVisible() && action->text() == caption) return action;
    return nullptr;
}

}  // namespace desk::ui
