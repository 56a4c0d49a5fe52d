// Start-up and shutdown of the main window, in their fixed order.
#include "ui/startup.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <system_error>

#include <QApplication>
#include <QCloseEvent>
#include <QProcess>

#include "app/desk_app.h"
#include "app/game_session.h"
#include "app/record_commands.h"
#include "base/system.h"
#include "base/text.h"
#include "ui/analysis_panel.h"
#include "ui/board_view.h"
#include "ui/image.h"
#include "ui/main_window.h"
#include "ui/move_list_panel.h"
#include "ui/paint_common.h"
#include "ui/start_page.h"
#include "ui/title_panel.h"

namespace desk::ui {

namespace fs = std::filesystem;

namespace {

// The first regular file of the folder (listing order) whose name ends in `tail`.
std::string FirstFileEndingIn(const fs::path& folder, std::string_view tail) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return {};
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) return {};
        std::error_code kindError;
        if (!it->is_regular_file(kindError)) continue;
        std::string name = it->path().filename().string();
        if (base::EndsWithIgnoringAsciiCase(name, tail) && !IsFinerCopy(name)) return name;
    }
    return {};
}

// The updater of the program folder, started without waiting; its absence is not reported.
void StartUpdateChecker(const fs::path& programDir) {
    std::error_code error;
    const fs::path updater = programDir / "自动更新";
    const fs::path replacement = programDir / "更新_鹤溪_软件升级";
    if (fs::is_regular_file(replacement, error)) fs::rename(replacement, updater, error);
    if (!fs::is_regular_file(updater, error) || access(updater.c_str(), X_OK) != 0) return;
    QProcess::startDetached(QString::fromStdString(updater.string()), {QStringLiteral("--silent-check")},
                            QString::fromStdString(programDir.string()));
}

}  // namespace

std::string 查找文件(const fs::path& folder, const std::string& name) {
    std::error_code error;
    if (!name.empty() && fs::is_regular_file(folder / name, error)) return name;
    std::string found = FirstFileEndingIn(folder, ".png");
    if (found.empty()) found = FirstFileEndingIn(folder, ".pnj");
    return found;
}

fs::path ExecutableFolder() {
    if (fs::path folder = base::ExecutableFolder(); !folder.empty()) return folder;
    if (QCoreApplication::instance()) return fs::path(QCoreApplication::applicationDirPath().toStdString());
    std::error_code error;
    return fs::current_path(error);
}

std::string FolderText(const fs::path& folder) {
    std::string text = folder.string();
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

StartupOutcome MainWindow::RunStartup() {
    if (outcome_ != StartupOutcome::NotRun) return outcome_;
    outcome_ = StartupOutcome::Running;
    if (startupTimer_ != 0) {
        scheduler_.Stop(startupTimer_);
        startupTimer_ = 0;
    }

    // First-run defaults, a damaged settings file said once, the book, the rankings.
    app_->BeginStartup();
    SettingsRecord& settings = app_->settings();

    // Board and piece images: the remembered ones, else the first of their folder. A folder
    // without any usable image ends the program through the ordinary shutdown.
    const fs::path boardFolder = programDir_ / "图像" / "棋盘";
    const fs::path pieceFolder = programDir_ / "图像" / "棋子";
    settings.boardImage = 查找文件(boardFolder, settings.boardImage);
    if (settings.boardImage.empty() || !board_->SetBoard(boardFolder, settings.boardImage)) {
        settings.boardImage.clear();
        screen_.MessageBox("棋盘文件没找到，请重装本软件\n" + FolderText(boardFolder), Buttons::Ok, Icon::Information,
                           Answer::Ok);
        outcome_ = StartupOutcome::MissingBoard;
        close();
        return outcome_;
    }
    settings.pieceImage = 查找文件(pieceFolder, settings.pieceImage);
    if (settings.pieceImage.empty() || !board_->SetPieces(pieceFolder, settings.pieceImage)) {
        settings.pieceImage.clear();
        screen_.MessageBox("棋子文件没找到，请重装本软件\n" + FolderText(pieceFolder), Buttons::Ok, Icon::Information,
                           Answer::Ok);
        outcome_ = StartupOutcome::MissingPieces;
        close();
        return outcome_;
    }
    board_->SetFixedImages(LoadFixedImages(programDir_ / "图像"));
    for (PanelWidget* panel : Panels()) panel->SetFixedImages(board_->fixedImages());
    skin_.Load(programDir_ / "皮肤");

    // The options in their menus and on the board.
    ApplyViewOptions();

    // The sound set: the remembered one, else the first of the sound folder.
    settings.voiceSet = 查找文件夹(sound_.SoundFolder(), settings.voiceSet);
    sound_.soundSet = settings.voiceSet;
    sound_.soundOn = settings.soundOn;
    sound_.PlayCue("启动", true);

    // The working folder, the tables, the empty game and the first undo entry; then the
    // start page.
    app_->StartEmptyGame();
    startPage_->Show();
    SetToolbarVisible(false);
    SetTipBarVisible(false);
    Layout();
    startPage_->StartWebStrip();

    if (session().hooks().refreshBook) session().hooks().refreshBook();

    // The main engine and the achievement counters the run starts from.
    app_->FinishStartup();
    StartUpdateChecker(programDir_);
    board_->functionHover = -1;

    // A record named on the command line opens the way a dropped one does.
    // From the start page it goes to record editing first, as the open command does.
    if (!startupFile_.empty() && RecordFiles::TakesDroppedFile(startupFile_)) {
        LeaveStartPage();
        SelectPlayMode(PlayMode::RecordEditing);
        DropFiles({startupFile_});
    }
    return outcome_;
}

bool MainWindow::AskToKeepRecord() {
    if (records()) return records()->ConfirmDiscard();
    return false;
}

bool MainWindow::Shutdown() {
    if (shutDown_) return true;
    // A comment still being typed counts as an edit of the record.
    titlePanel_->CommitComment();
    if (AskToKeepRecord()) return false;
    shutDown_ = true;

    StopGameTick();
    scheduler_.StopAll();
    startupTimer_ = 0;

    board_->ReleaseImages();

    // The settings as they stand: the options live in the record already; the window size
    // follows the window (twips), measured as it was set at start-up so that it does not
    // grow by the window system's frame at every run.
    if (isVisible() && !isMinimized()) {
        settings().windowWidth = width() * 15;
        settings().windowHeight = height() * 15;
    }
    app_->SaveSettingsAtExit();

    for (QWidget* other : QApplication::topLevelWidgets())
        if (other != this && other->isVisible()) other->close();
    hide();
    QCoreApplication::processEvents();

    // The engines last (the secondary one first); no engine process outlives the window.
    app_->CloseEngines();
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (Shutdown()) event->accept();
    else event->ignore();
}

}  // namespace desk::ui
