/*
 * MenuDispatch turns the main window's menu choices, key commands and toolbar commands into calls
 * on the window, the game session, the record files and the application core. The constructor
 * builds the MainMenu and connects its cue, changed and commandChosen signals to handlers here. It
 * also keeps the engine and book lists that LoadMenuLists refills before the computer, options or
 * main menu pops up. The secondary windows (board picker, calibration, piece offset, book build,
 * engine console, engine info, level dialog, position editor) are made on first request and kept
 * through pointers held here. As a friend of MainWindow it reaches the window's private members,
 * so the window's board, settings and engines must exist before it is built. The legal-move-dots
 * option is kept in an INI file beside the settings file, not in the settings record.
 */
#include "ui/menu_dispatch.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <QDesktopServices>
#include <QMenu>
#include <QProcess>
#include <QSettings>
#include <QUrl>

#include "app/desk_app.h"
#include "app/engine_bridge.h"
#include "app/game_session.h"
#include "app/position_edit.h"
#include "app/record_commands.h"
#include "base/system.h"
#include "records/pgn.h"
#include "training/settings_record.h"
#include "ui/board_dialogs.h"
#include "ui/board_view.h"
#include "ui/book_build_dialog.h"
#include "ui/comment_editor.h"
#include "ui/engine_windows.h"
#include "ui/geometry.h"
#include "ui/level_dialog.h"
#include "ui/main_window.h"
#include "ui/move_list_panel.h"
#include "ui/position_editor.h"

namespace desk::ui {

namespace fs = std::filesystem;

namespace {

// Where the help menu's web items lead.
constexpr const char* kOfficialAddress = kMakerWebAddress.data();
constexpr const char* kHelpAddress = "https://chessdesk.github.io/help/";
constexpr const char* kBookHelpAddress = "https://chessdesk.github.io/help/books.html";
constexpr const char* kEncyclopediaAddress = "https://www.xqbase.com/";
constexpr const char* kDpxqAddress = "http://www.dpxq.com/";
constexpr const char* kForumAddress = "https://chessdesk.github.io/forum/";

// The view options that have no field in the settings record, in an INI file beside it.
constexpr const char* kViewOptionsFile = "鹤溪象棋.ini";
constexpr const char* kLegalMoveDotsKey = "view/legalMoveDots";

}  // namespace

// The constructor dereferences the window's board and asks for its settings, engines and settings
// path, so it can run only after those exist.
MenuDispatch::MenuDispatch(MainWindow& window) : w_(window) {
    menu_ = std::make_unique<MainMenu>(w_.settings(), engineMenus_, bookMenu_, &w_);
    QObject::connect(menu_.get(), &MainMenu::cueRequested, &w_, [this](std::string_view name, bool common) {
        // The sound switch and voice set are copied from the settings on every cue, so a changed
        // setting takes effect at the next cue without any other syncing.
        w_.sound_.soundOn = w_.settings().soundOn;
        w_.sound_.soundSet = w_.settings().voiceSet;
        w_.sound_.PlayCue(name, common);
    });
    menu_->notationFormat = [this] { return w_.session().record().notationFormat; };
    QObject::connect(menu_.get(), &MainMenu::changed, &w_, [this](MenuCommand command) { MenuChanged(command); });
    QObject::connect(menu_.get(), &MainMenu::commandChosen, &w_,
                     [this](MenuCommand command, int index) { MenuCommandChosen(command, index); });
    // The console pointer turns null once the console window is deleted, so the log hook simply
    // skips logging when no console is open.
    w_.engines().dialogueLogChanged = [this](const std::string& log) {
        if (console_) console_->LogChanged(log);
    };
    // RunKey's result (whether the command was taken) goes back to WindowKeys.
    keys_ = std::make_unique<WindowKeys>(w_, [this](KeyCommand command) { return RunKey(command); });
    viewOptionsFile_ = QString::fromStdString((w_.SettingsPath().parent_path() / kViewOptionsFile).string());
    // The option defaults to true when the INI file or its key is missing; the value read is bound
    // to the menu item and copied into the board options, so both start out agreeing.
    legalMoveDots_ = QSettings(viewOptionsFile_, QSettings::IniFormat).value(kLegalMoveDotsKey, true).toBool();
    menu_->BindLegalMoveDots(legalMoveDots_);
    w_.board_->options().legalMoveDots = legalMoveDots_;
}

MenuDispatch::~MenuDispatch() {
    // The engine windows hold on to engine play, which the application core takes down after
    // this: they go first. A book job still running is stopped and waited for.
    w_.engines().dialogueLogChanged = nullptr;
    // The log hook is cleared first, so the engine bridge no longer calls into this object while
    // it is being taken apart.
    keys_.reset();
    // Deleting through data() does nothing when the dialog has already closed and deleted itself,
    // because the guarded pointer is then null.
    delete console_.data();
    delete infoView_.data();
    delete bookBuild_.data();
}

// Runs before every pop-up that shows these lists, so engines, books or sounds added to their
// folders since the last pop-up appear. The main engine path and the active book are passed along
// with the folders.
void MenuDispatch::LoadMenuLists() {
    加载引擎菜单(engineMenus_, w_.app().play().EngineFolder(), w_.settings().mainEnginePath);
    加载开局菜单(bookMenu_, w_.programDir_, w_.book().ActiveBook());
    menu_->LoadSoundMenu(w_.sound_.SoundFolder());
}

void MenuDispatch::MenuChanged(MenuCommand command) {
    // The value used here is the one the menu holds through BindLegalMoveDots. It is pushed to the
    // board and written back to the INI file.
    if (command == MenuCommand::LegalMoveDots) {
        w_.board_->options().legalMoveDots = legalMoveDots_;
        QSettings ini(viewOptionsFile_, QSettings::IniFormat);
        ini.setValue(kLegalMoveDotsKey, legalMoveDots_);
    }
    w_.ApplyViewOptions();
    // Sound and timing options change nothing on the board picture, so only the remaining view
    // options redraw it with 显示(0).
    switch (command) {
    case MenuCommand::SoundOn:
    case MenuCommand::SoundSet:
    case MenuCommand::NoSound:
    case MenuCommand::ReadMovesAloud:
    case MenuCommand::MoveSpeed:
    case MenuCommand::AutoPlayInterval:
    case MenuCommand::EngineMoveDelay:
    case MenuCommand::ClockStopsWhileEditing: break;
    default:  // the view options
        w_.board_->显示(0);
        break;
    }
}

void MenuDispatch::OpenWebPage(const char* address) {
    // When the desktop cannot open the address, a three-second blue tip names it instead.
    if (!QDesktopServices::openUrl(QUrl(QString::fromUtf8(address))))
        w_.screen_.Tip(std::string("无法打开网页 ") + address, 3000, kTipBlue);
}

void MenuDispatch::MenuCommandChosen(MenuCommand command, int index) {
    // A menu left open while the start page comes up or while the window shuts down does nothing.
    if (w_.startPageShown() || w_.shutDown_) return;
    switch (command) {
    case MenuCommand::OpenRecordFile: w_.OpenRecordCommand(); break;
    case MenuCommand::SaveRecordFile: w_.SaveRecordCommand(); break;
    case MenuCommand::NewGame: w_.NewGame(index); break;
    case MenuCommand::EditPosition: OpenPositionEditor(); break;
    case MenuCommand::CopyFen: w_.records()->CopyFen(); break;
    case MenuCommand::CopyHxc: w_.records()->CopyCommand(RecordFiles::CopyKind::Hxc); break;
    case MenuCommand::CopyPgn: w_.records()->CopyCommand(RecordFiles::CopyKind::Pgn); break;
    case MenuCommand::CopyUbb: w_.records()->CopyCommand(RecordFiles::CopyKind::DhtmlXq); break;
    case MenuCommand::CopyIframe: w_.records()->CopyIframe(); break;
    case MenuCommand::CopyTextBoard: w_.records()->CopyTextBoard(); break;
    case MenuCommand::PasteFen: w_.records()->PasteFen(); break;
    case MenuCommand::PasteHxc: w_.records()->PasteCommand(RecordFiles::PasteKind::Hxc); break;
    case MenuCommand::PastePgn: w_.records()->PasteCommand(RecordFiles::PasteKind::Pgn); break;
    case MenuCommand::PasteUbb: w_.records()->PasteCommand(RecordFiles::PasteKind::Ubb); break;
    // The index points into the list filled by LoadMenuLists just before the pop-up; that is why
    // each pop-up reloads the lists.
    case MenuCommand::ChooseMainEngine:
        w_.app().ChooseMainEngine(engineMenus_, index);
        w_.board_->显示(0);
        break;
    case MenuCommand::ChooseSecondaryEngine:
        w_.app().ChooseSecondaryEngine(engineMenus_, index);
        w_.board_->显示(0);
        break;
    case MenuCommand::EngineOptions: OpenEngineInfoView(); break;
    case MenuCommand::EngineLevel: OpenLevelDialog(); break;
    case MenuCommand::RealTimeDebug: OpenEngineConsole(); break;
    case MenuCommand::ChooseBook:
        w_.app().ChooseBook(bookMenu_, index);
        w_.board_->显示(0);
        break;
    case MenuCommand::BuildBook: OpenBookBuild(); break;
    // PlayModeOfIndex turns the menu row into a mode; SelectPlayMode ignores None.
    case MenuCommand::PlayMode: w_.SelectPlayMode(PlayModeOfIndex(index)); break;
    case MenuCommand::MirrorPieces:
        w_.session().MirrorCommand();
        w_.board_->显示(0);
        break;
    // The notation format changes the move text as well, so the panels are refreshed along with
    // the board.
    case MenuCommand::NotationFormat:
        w_.session().SetNotationFormat(index);
        w_.board_->显示(0);
        w_.RefreshPanels();
        break;
    case MenuCommand::BoardPicker: OpenBoardPicker(); break;
    case MenuCommand::BoardCalibration: OpenCalibration(); break;
    case MenuCommand::PieceOffset: OpenPieceOffset(); break;
    case MenuCommand::BoardBack: w_.board_->PutBoardBack(); break;
    case MenuCommand::CommentEditor: w_.commentEditor_->Open(); break;
    case MenuCommand::HelpText: OpenHelp(); break;
    case MenuCommand::YunleiBookHelp: OpenWebPage(kBookHelpAddress); break;
    case MenuCommand::OfficialSite: OpenWebPage(kOfficialAddress); break;
    case MenuCommand::EncyclopediaSite: OpenWebPage(kEncyclopediaAddress); break;
    case MenuCommand::DpxqSite: OpenWebPage(kDpxqAddress); break;
    case MenuCommand::ForumSite: OpenWebPage(kForumAddress); break;
    case MenuCommand::CheckForUpdate: CheckForUpdate(); break;
    case MenuCommand::SyncAchievements: w_.NotAvailable("与鹤溪网站同步成就"); break;
    case MenuCommand::About:
        // The message adds the program title, the build's version string and the official site
        // address.
        w_.screen_.MessageBox(std::string(kProgramTitle) + " " + CHESSDESK_VERSION +
                                  "\n象棋棋谱编辑、引擎对弈与残局训练\n" + kOfficialAddress,
                              Buttons::Ok, Icon::Information, Answer::Ok);
        break;
    default: break;
    }
}

void MenuDispatch::OpenHelp() {
    // The local help page is preferred; if it is missing or its status cannot be read, the
    // error_code overload reports false instead of throwing, and the web help opens.
    const fs::path page = w_.programDir_ / "帮助" / "帮助说明.html";
    std::error_code error;
    if (fs::is_regular_file(page, error))
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page.string())));
    else OpenWebPage(kHelpAddress);
}

bool MenuDispatch::RunKey(KeyCommand command) {
    // After shutdown no key is taken. Help still works on the start page, while the other commands
    // return false there.
    if (w_.shutDown_) return false;
    if (command == KeyCommand::Help) {
        OpenHelp();
        return true;
    }
    // The start page answers no command but its tiles.
    if (w_.startPageShown()) return false;
    switch (command) {
    // The movement keys act only in the free main functions; in other modes Navigate returns false
    // and the key counts as not taken.
    case KeyCommand::StepBack: return Navigate(kListBack);
    case KeyCommand::StepForward: return Navigate(kListForward);
    case KeyCommand::ToFirst: return Navigate(kListFirst);
    case KeyCommand::ToLast: return Navigate(kListLast);
    case KeyCommand::PreviousAlternative: return StepAlternative(-1);
    case KeyCommand::NextAlternative: return StepAlternative(1);
    case KeyCommand::Open: w_.OpenRecordCommand(); return true;
    case KeyCommand::Save: w_.SaveRecordCommand(); return true;
    case KeyCommand::Undo: w_.Undo(); return true;
    case KeyCommand::Redo: w_.Redo(); return true;
    case KeyCommand::NewGame: w_.NewGame(0); return true;
    case KeyCommand::CancelSelection: return w_.board_->CancelSelection();
    case KeyCommand::Autoplay:
        // The autoplay button belongs to the move list of the free main functions.
        if (!IsFreeMode(w_.session().playMode)) return false;
        w_.session().ToggleAutoplay();
        return true;
    case KeyCommand::Help: break;
    }
    return false;
}

bool MenuDispatch::Navigate(int item) {
    // The move list's commands, where the list takes them (record editing, the endgame
    // collection and engine debugging).
    if (!IsFreeMode(w_.session().playMode)) return false;
    // The kList item goes to the session, then the move list is repainted so its highlight follows
    // the new position.
    w_.session().MoveListCommand(item);
    if (w_.moveListPanel_) w_.moveListPanel_->Repaint(false);
    return true;
}

bool MenuDispatch::StepAlternative(int direction) {
    GameSession& session = w_.session();
    if (!IsFreeMode(session.playMode)) return false;
    AlternativeChoice choice;
    // With no alternative at the current move, a tip is shown, and the key still counts as taken.
    if (!ChooseAlternative(session.record(), direction, choice)) {
        w_.screen_.Tip("当前着法没有变着", 3000, kTipBlue);
        return true;
    }
    // The variation menu is set to the chosen ply first, so the ordinal passed to ChooseVariation
    // is read at that ply.
    session.SetVariationMenu(choice.ply);
    session.ChooseVariation(choice.ordinal);
    if (w_.moveListPanel_) w_.moveListPanel_->Repaint(false);
    return true;
}

void MenuDispatch::OpenPositionEditor() {
    // An empty refusal text means editing is allowed; otherwise the text is shown as a tip and
    // nothing opens.
    const std::string_view refusal = EditorRefusal(w_.engines().Busy(), w_.session().playMode);
    if (!refusal.empty()) {
        w_.screen_.Tip(refusal, 3000, kTipBlue);
        return;
    }
    if (!positionEditor_) {
        // The editor is made once and reused. Its confirm hook returns false to keep the editor
        // open when the save question is cancelled or the edited position cannot be applied.
        positionEditor_ = new PositionEditorWindow(&w_);
        positionEditor_->confirm = [this](const std::string& fen, const EditorTags& tags, bool autoEcco) {
            // The record about to be replaced may hold unsaved work: the usual save question
            // (cancelled: the editor stays open).
            RecordFiles* records = w_.records();
            if (records && records->ConfirmDiscard()) return false;
            if (!ApplyEditedPosition(w_.session(), fen, tags, autoEcco)) return false;
            w_.board_->显示(0);
            w_.RefreshPanels();
            w_.UpdateWindowTitle();
            return true;
        };
    }
    // Each opening loads the current record and offers the system user's name.
    positionEditor_->Open(w_.session().record(), base::OsUserName());
}

// Shows a dialog of the main window, made when it is first asked for (or after it was closed).
template <typename Dialog, typename Make>
static Dialog* ShowDialog(QPointer<Dialog>& dialog, Make make) {
    // WA_DeleteOnClose deletes a closed dialog and the guarded pointer turns null, so the next
    // request builds a fresh one. An existing dialog is only shown, raised and activated.
    if (!dialog) {
        dialog = make();
        dialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

void MenuDispatch::OpenBoardPicker() {
    BoardPickerDialog* picker = ShowDialog(boardPicker_, [this] {
        auto* dialog = new BoardPickerDialog(*w_.board_, w_.settings(), w_.programDir_ / "图像", &w_);
        // The picker's own requests go to the same open functions the menu uses, so calibration
        // and offset keep their reuse rules either way.
        QObject::connect(dialog, &BoardPickerDialog::calibrationRequested, &w_, [this] { OpenCalibration(); });
        QObject::connect(dialog, &BoardPickerDialog::offsetRequested, &w_, [this] { OpenPieceOffset(); });
        return dialog;
    });
    // Refill runs on every request, so a picker that is already open is refilled as well.
    picker->Refill();
}

void MenuDispatch::OpenCalibration() {
    // The rows are those of the board shown when the dialog opens: a dialog left open for
    // another board is made anew.
    if (calibration_) {
        // Closing only schedules the deletion, so the pointer is cleared right away; ShowDialog
        // then builds a new dialog instead of showing the closing one.
        calibration_->close();
        calibration_ = nullptr;
    }
    ShowDialog(calibration_, [this] { return new CalibrationDialog(*w_.board_, &w_); });
}

void MenuDispatch::OpenPieceOffset() {
    ShowDialog(pieceOffset_,
               [this] { return new PieceOffsetDialog(*w_.board_, w_.programDir_ / "图像" / "棋子", &w_); });
}

void MenuDispatch::OpenBookBuild() {
    ShowDialog(bookBuild_, [this] {
        return new BookBuildDialog(
            w_.settings(), w_.programDir_, [this] { return SaveSettingsFile(w_.SettingsPath(), w_.settings()); }, &w_);
    });
}

void MenuDispatch::OpenEngineConsole() {
    ShowDialog(console_, [this] { return new EngineConsole(w_.app().play(), &w_); });
}

void MenuDispatch::OpenEngineInfoView() {
    // The view shows the engines as they are now: a view left open is made anew.
    if (infoView_) {
        infoView_->close();
        infoView_ = nullptr;
    }
    ShowDialog(infoView_, [this] { return new EngineInfoView(w_.app().play(), &w_); });
}

void MenuDispatch::OpenLevelDialog() {
    if (w_.startPageShown() || w_.shutDown_) return;
    // A mode that does not allow the level dialog gets the refusal tip, and no dialog is made.
    if (!LevelDialogAllowed(w_.session().playMode)) {
        w_.screen_.Tip(kLevelDialogRefused, 3000, kTipBlue);
        return;
    }
    // The slider starts at the main engine's level of the moment: a dialog left open is made anew.
    if (levelDialog_) {
        levelDialog_->close();
        levelDialog_ = nullptr;
    }
    LevelDialog* dialog =
        ShowDialog(levelDialog_, [this] { return new LevelDialog(w_.app().play().Slot(0).level, &w_); });
    // The dialog is new on every opening, so its confirmed hook is attached each time. Applying a
    // level redraws the board and refreshes the panels.
    dialog->confirmed = [this](const LevelDialogModel& model) {
        w_.app().play().ApplyLevelDialog(model);
        w_.board_->显示(0);
        w_.RefreshPanels();
    };
}

void MenuDispatch::CheckForUpdate() {
    // The updater of the program folder, when it is installed; it reports by itself.
    const fs::path updater = w_.programDir_ / "自动更新";
    std::error_code error;
    // The updater runs only if it is a regular file that is executable and starts detached, with
    // the program folder as its working folder. If any of these fails, the official site opens in
    // the browser instead.
    if (fs::is_regular_file(updater, error) && access(updater.c_str(), X_OK) == 0 &&
        QProcess::startDetached(QString::fromStdString(updater.string()), {},
                                QString::fromStdString(w_.programDir_.string())))
        return;
    OpenWebPage(kOfficialAddress);
}

void MenuDispatch::ToolbarCommand(int n) {
    // n is 1-based; CommandRect takes n - 1, and a pop-up appears at the bottom-left corner of
    // that button in global coordinates.
    if (w_.startPageShown() || w_.shutDown_ || n < 1 || n > SkinnedFrame::kCommandCount) return;
    const QPoint at = w_.mapToGlobal(w_.CommandRect(n - 1).bottomLeft());
    BoardGeometry& g = w_.board_->geometry();
    const int imageHeight = w_.board_->boardImage().height();
    using Command = ui::ToolbarCommand;
    switch (static_cast<Command>(n)) {
    case Command::NewGame: w_.Popup(menu_->newGameMenu(), at); break;
    case Command::OpenRecord: w_.OpenRecordCommand(); break;
    case Command::SaveRecord: w_.SaveRecordCommand(); break;
    case Command::EditRecord: w_.Popup(menu_->editMenu(), at); break;
    case Command::Undo: w_.Undo(); break;
    case Command::Redo: w_.Redo(); break;
    case Command::ZoomIn:  // 放大棋盘
        // Each step moves 保留高 by 5 and stops once it reaches minus the board image height. With a
        // 600-pixel image and 保留高 at 0, 120 clicks reach -600, and after that ZoomIn does nothing.
        if (g.保留高 > -imageHeight) {
            g.保留高 -= 5;
            w_.board_->显示(0);
            // The new geometry is written to the board's folder after each step, so the zoom is
            // kept for that board.
            WriteBoardGeometry(w_.board_->boardFolder(), w_.board_->boardName(), w_.board_->StoredGeometry());
        }
        break;
    case Command::ZoomOut:  // 缩小棋盘
        // ZoomOut is bounded the same way at plus the image height. Starting from 0 with a
        // 600-pixel image, it stops after 120 steps.
        if (g.保留高 < imageHeight) {
            g.保留高 += 5;
            w_.board_->显示(0);
            WriteBoardGeometry(w_.board_->boardFolder(), w_.board_->boardName(), w_.board_->StoredGeometry());
        }
        break;
    case Command::FlipBoard: w_.FlipBoard(); break;
    case Command::MirrorPieces:
        w_.session().MirrorCommand();
        w_.board_->显示(0);
        break;
    case Command::MoveNow: w_.app().MoveNow(); break;
    // The computer and options menus list engines and books, so those lists are reloaded before
    // they pop up.
    case Command::ComputerMenu:
        LoadMenuLists();
        w_.Popup(menu_->computerMenu(), at);
        break;
    case Command::More: w_.ShowStartPage(); break;
    case Command::ViewMenu: w_.Popup(menu_->viewMenu(), at); break;
    case Command::OptionsMenu:
        LoadMenuLists();
        w_.Popup(menu_->optionsMenu(), at);
        break;
    case Command::Help: w_.Popup(menu_->helpMenu(), at); break;
    }
}

void MenuDispatch::PopupMainMenu(QPoint global) {
    // The main menu contains those lists too; like the toolbar, it does nothing on the start page
    // or after shutdown.
    if (w_.startPageShown() || w_.shutDown_) return;
    LoadMenuLists();
    w_.Popup(menu_->root(), global);
}

}  // namespace desk::ui
