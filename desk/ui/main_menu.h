#pragma once
// The main pop-up menu 主菜单 and its tree: 新开局, 编辑棋局, 电脑, 功能区, 视图选项, 常规选项 and
// 帮助菜单, with the engine, book, sound, delay, speed, interval and notation lists.
//
// The menu shows models it does not own: the settings record, the two engine lists and the book
// list (filled by 加载引擎菜单 and 加载开局菜单), and the notation of the shown record. It owns the
// sound list (LoadSoundMenu runs 加载音效菜单 on it). Every check mark is taken from those models
// by Refresh, which also runs whenever a menu of the tree is about to show, so the marks never
// drift from the settings.
//
// Items that only change a setting (delays, intervals, speeds, the sound items and the view and
// option flags) change the settings record here and then report through `changed`; the window
// applies the new values (repaint, sound player, opening book, game session). Every other item
// reports through `commandChosen` with its index where it has one, and the window carries it out.
#include <filesystem>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include "ui/sound_menu.h"

class QAction;
class QMenu;
class QWidget;

namespace desk {
struct BookMenu;
struct EngineMenus;
struct SettingsRecord;
}  // namespace desk

namespace desk::ui {

enum class MenuCommand {
    // (top)
    OpenRecordFile,  // 打开棋谱文件
    SaveRecordFile,  // 保存棋谱文件
    // 新开局
    NewGame,  // index: item number of the 新开局 menu, separators counted (0, 2..4, 6..21)
    // 编辑棋局
    EditPosition,   // 编辑棋局
    CopyFen,        // 复制当前棋局的FEN串
    CopyHxc,        // 复制为：鹤溪棋谱(支持变着,文本格式) *.HXC
    CopyPgn,        // 复制为：国标通用便携式棋谱(支持变着)*.PGN
    CopyUbb,        // 复制为：东萍DhtmlXQ动态棋盘棋谱(UBB格式)
    CopyIframe,     // 复制为：IFRAME 东萍动态棋盘(论坛发贴需要)
    CopyTextBoard,  // 复制为：带文本显示出棋局的PGN棋谱
    PasteFen,       // 粘贴：棋局FEN串
    PasteHxc,       // 粘贴：鹤溪棋谱(支持变着,文本格式) *.HXC
    PastePgn,       // 粘贴：国标通用便携式棋谱(支持变着)*.PGN
    PasteUbb,       // 粘贴：包含有东萍DhtmlXQ动态棋盘棋谱(UBB格式)
    // 电脑
    ChooseMainEngine,       // index into EngineMenus::main (0 is "没有引擎")
    ChooseSecondaryEngine,  // index into EngineMenus::secondary (0 is "没有引擎")
    EngineOptions,          // 引擎配置
    EngineLevel,            // 设置引擎水平
    EngineMoveDelay,        // changed: engineMoveDelayMs (引擎走子延迟)
    RealTimeDebug,          // 开启实时调试
    UseBookMoves,           // changed: useBookMoves (优先使用开局库着法 / 启用开局着法)
    ChooseBook,             // index into BookMenu::items
    BuildBook,              // 开局库制作
    // 功能区
    PlayMode,  // index: the PlayMode 0..5
    // 视图选项
    FixedOneToOne,     // changed: boardFixedOneToOne (棋盘固定为1比1大小)
    ShowCoordinates,   // changed: showCoordinates (显示数字坐标)
    FlipBoard,         // changed: boardFlipped (翻转棋盘(红黑倒转))
    MirrorPieces,      // 左右互换棋子
    HintMoves,         // changed: hintMoves (在棋盘提示着法, in both menus)
    NotationFormat,    // index: 0 Chinese, 1 WXF, 2 ICCS (记谱格式)
    BoardPicker,       // 棋盘、棋子的设置
    BoardCalibration,  // 棋盘坐标设置
    PieceOffset,       // 棋子偏移设置
    LegalMoveDots,     // changed: the legal-move dots flag bound with BindLegalMoveDots (显示可走位置)
    BoardBack,         // 棋盘回到原位
    // 常规选项
    SoundOn,                 // changed: soundOn (开启音效)
    SoundSet,                // changed: soundOn and voiceSet (a set of 音效选则)
    NoSound,                 // changed: soundOn (无音效)
    ReadMovesAloud,          // changed: readMovesAloud (走棋时语音读出着法)
    MoveSpeed,               // changed: moveSpeed (走子速度)
    AutoPlayInterval,        // changed: autoPlayIntervalMs (自动播放棋谱的间隔时间)
    ClockStopsWhileEditing,  // changed: clockRunsDuringEditing (【棋谱编辑】时钟不走)
    CommentEditor,           // 开启棋谱着法说明编辑
    // 帮助菜单
    HelpText,          // 帮助说明
    YunleiBookHelp,    // 支持云垒开局库方法
    OfficialSite,      // 打开【鹤溪软件官方】网站
    EncyclopediaSite,  // 打开【象棋百科全书】网站
    DpxqSite,          // 打开【东萍棋谱】网站
    ForumSite,         // 打开【棋中论坛】网站
    CheckForUpdate,    // 查看有没有更新
    SyncAchievements,  // 与鹤溪网站同步成就
    About,             // 关于鹤溪
};

// Captions of the fixed lists the menu keeps itself. The new-game, engine-delay, interval and
// notation lists come from the tables of the game and engine code (NewGameItems,
// kMoveDelayCaptions, AutoPlayIntervalOfMenuItem, NotationCaption).
extern const char* const kPlayModeCaptions[6];    // "主功能：人机大战" ..
extern const char* const kMoveSpeedCaptions[13];  // "瞬间移动" .. "慢速3"

class MainMenu : public QObject {
    Q_OBJECT
public:
    // The models must outlive the menu. `parent` (may be null) only places the pop-ups.
    MainMenu(SettingsRecord& settings, EngineMenus& engines, BookMenu& books, QWidget* parent = nullptr);
    ~MainMenu() override;

    // The notation of the shown record (its notationFormat, 0..2), for the 记谱格式 check mark.
    std::function<int()> notationFormat;

    // The flag of 显示可走位置 (dots on the points a picked-up piece may move to), which the window
    // keeps outside the settings record; until bound the menu keeps its own (on).
    void BindLegalMoveDots(bool& flag) { legalMoveDots_ = &flag; }

    // 加载音效菜单 on the sound list, then Refresh.
    void LoadSoundMenu(const std::filesystem::path& soundFolder);
    const SoundMenu& soundMenu() const { return sounds_; }

    // Takes every list and check mark from the models. Runs by itself whenever a menu of the
    // tree is about to show and after every item.
    void Refresh();

    // The whole tree, and the submenus the toolbar pops up alone.
    QMenu* root() const;
    QMenu* newGameMenu() const { return newGame_; }
    QMenu* editMenu() const { return edit_; }
    QMenu* computerMenu() const { return computer_; }
    QMenu* modeMenu() const { return modes_; }
    QMenu* viewMenu() const { return view_; }
    QMenu* optionsMenu() const { return options_; }
    QMenu* helpMenu() const { return help_; }
    // The list submenus.
    QMenu* mainEngineMenu() const { return mainEngines_; }
    QMenu* secondaryEngineMenu() const { return secondaryEngines_; }
    QMenu* engineDelayMenu() const { return delays_; }
    QMenu* bookListMenu() const { return bookList_; }
    QMenu* notationMenu() const { return notation_; }
    QMenu* soundSetMenu() const { return soundSets_; }
    QMenu* moveSpeedMenu() const { return speeds_; }
    QMenu* autoPlayMenu() const { return autoPlay_; }

    // The actions of a fixed item (two for 在棋盘提示着法 and for the book option, which stand in
    // two menus); empty for list commands.
    std::vector<QAction*> Actions(MenuCommand command) const;

signals:
    // Reports of the items (see MenuCommand). `changed` comes after the settings record holds
    // the new value; `commandChosen` carries the item's index, or 0 for an item that is not in a
    // list.
    void changed(desk::ui::MenuCommand command);
    void commandChosen(desk::ui::MenuCommand command, int index);
    // A sound cue for the sound items. The settings record already holds the new sound state
    // (soundOn, voiceSet) when it comes, so copy those to the player before playing.
    void cueRequested(std::string_view name, bool common);

private:
    QAction* AddCommand(QMenu* menu, const char* caption, MenuCommand command);
    QAction* AddToggle(QMenu* menu, const char* caption, MenuCommand command);
    QMenu* AddFixedList(QMenu* menu, const char* caption, int count, const std::function<QString(int)>& captionOf,
                        MenuCommand command);
    void Fire(MenuCommand command, int index);
    void Changed(MenuCommand command);
    void Toggle(MenuCommand command);
    void ChooseFromList(MenuCommand command, int index);
    bool ToggleState(MenuCommand command) const;
    // Makes `menu` show `count` list actions (reusing those it has, hiding the rest) and returns
    // them; new ones report `command` with their index.
    std::vector<QAction*> ListActions(QMenu* menu, int count, MenuCommand command);
    SoundOptions SoundBinding();
    PlayCueFunction CuePlayer();

    SettingsRecord& settings_;
    EngineMenus& engines_;
    BookMenu& books_;
    SoundMenu sounds_;
    QPointer<QMenu> root_;
    QMenu* newGame_ = nullptr;
    QMenu* edit_ = nullptr;
    QMenu* computer_ = nullptr;
    QMenu* modes_ = nullptr;
    QMenu* view_ = nullptr;
    QMenu* options_ = nullptr;
    QMenu* help_ = nullptr;
    QMenu* mainEngines_ = nullptr;
    QMenu* secondaryEngines_ = nullptr;
    QMenu* delays_ = nullptr;
    QMenu* bookList_ = nullptr;
    QAction* bookPlaceholder_ = nullptr;
    QMenu* notation_ = nullptr;
    QMenu* soundSets_ = nullptr;
    QMenu* speeds_ = nullptr;
    QMenu* autoPlay_ = nullptr;
    std::multimap<MenuCommand, QAction*> fixed_;
    std::map<const QMenu*, std::vector<QAction*>> lists_;  // the list actions of a list menu
    bool refreshing_ = false;
    bool ownLegalMoveDots_ = true;
    bool* legalMoveDots_ = &ownLegalMoveDots_;
};

// The captions of a menu's visible items in order; separators are left out and a submenu shows
// as its title.
std::vector<QString> Captions(const QMenu* menu);
// The visible item of a menu with this caption, or null.
QAction* FindAction(const QMenu* menu, const QString& caption);

}  // namespace desk::ui
