#pragma once
// The main window's menus and toolbar: the main pop-up menu tree with its engine, book and
// sound lists, and the dispatch of every item and toolbar command to the application core or
// to the window's own commands.
#include <memory>
#include <string>

#include <QPoint>
#include <QPointer>
#include <QString>

#include "book/book_lookup.h"
#include "engine/engine.h"
#include "ui/keyboard.h"
#include "ui/main_menu.h"

class QMenu;

namespace desk::ui {

class MainWindow;
class PositionEditorWindow;
class BoardPickerDialog;
class CalibrationDialog;
class PieceOffsetDialog;
class BookBuildDialog;
class LevelDialog;
class EngineConsole;
class EngineInfoView;

class MenuDispatch {
public:
    explicit MenuDispatch(MainWindow& window);
    ~MenuDispatch();

    MainMenu& menu() { return *menu_; }
    // Toolbar command n (1..16).
    void ToolbarCommand(int n);
    // The main pop-up menu at a global position (nothing on the start page).
    void PopupMainMenu(QPoint global);
    // 设置引擎水平 (also the level labels on the board): refused with a notice outside the modes
    // that allow it.
    void OpenLevelDialog();
    // A key of the window (keyboard.h); false when it was not used.
    bool RunKey(KeyCommand command);

private:
    // 帮助说明: the help page of the program folder, else the web page.
    void OpenHelp();
    // A move list command run from the keyboard; the list follows the cursor.
    bool Navigate(int item);
    bool StepAlternative(int direction);
    // 加载引擎菜单, 加载开局菜单 and 加载音效菜单, run before a menu that shows their lists pops up.
    void LoadMenuLists();
    // The menu items: settings the menu changed, and commands.
    void MenuChanged(MenuCommand command);
    void MenuCommandChosen(MenuCommand command, int index);
    void OpenWebPage(const char* address);
    void CheckForUpdate();
    // 编辑棋局: the position and header editor, unless an engine is busy or the main function
    // allows no editing (a tip says so).
    void OpenPositionEditor();
    // 棋盘、棋子的设置, 棋盘坐标设置 and 棋子偏移设置.
    void OpenBoardPicker();
    void OpenCalibration();
    void OpenPieceOffset();
    // 开启实时调试 and 引擎配置.
    void OpenEngineConsole();
    void OpenEngineInfoView();
    // 开局库制作: modeless; a job runs beside the window.
    void OpenBookBuild();

    MainWindow& w_;
    EngineMenus engineMenus_;
    BookMenu bookMenu_;
    std::unique_ptr<MainMenu> menu_;
    std::unique_ptr<WindowKeys> keys_;
    // View options kept beside the settings file rather than in it (the record's layout is
    // fixed): 显示可走位置.
    QString viewOptionsFile_;
    bool legalMoveDots_ = true;
    QPointer<PositionEditorWindow> positionEditor_;
    QPointer<BoardPickerDialog> boardPicker_;
    QPointer<CalibrationDialog> calibration_;
    QPointer<PieceOffsetDialog> pieceOffset_;
    QPointer<BookBuildDialog> bookBuild_;
    QPointer<LevelDialog> levelDialog_;
    QPointer<EngineConsole> console_;
    QPointer<EngineInfoView> infoView_;
};

}  // namespace desk::ui
