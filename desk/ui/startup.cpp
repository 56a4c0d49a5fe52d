// Start-up and shutdown of the main window, in their fixed order.
#include "ui/startup.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <system_error>

#include <QApplication>
#include <QCloseEvent>
#include <QProcess>

#include "app/engine_bridge.h"
#include "base/system.h"
#include "base/text.h"
#include "book/book_lookup.h"
#include "core/rules.h"
#include "records/conv.h"
#include "records/ecco.h"
#include "records/record_files.h"
#include "ui/board_view.h"
#include "ui/main_window.h"
#include "ui/analysis_panel.h"
#include "ui/move_list_panel.h"
#include "ui/paint_common.h"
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
        if (base::EndsWithIgnoringAsciiCase(name, tail)) return name;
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

    // First run: the defaults of every option (and a default opening book in any case).
    ApplyFirstRunDefaults(settings_, PlayerName());
    // A damaged settings file is said once, with where its copy was kept.
    if (settingsCheck_.damaged) {
        std::string text = "配置文件已损坏：\r\n" + SettingsPath().string() + "\r\n\r\n";
        if (settingsCheck_.backup.empty())
            text += "无法另存损坏的文件，退出时不会覆盖它。";
        else
            text += "损坏的文件已另存为：\r\n" + settingsCheck_.backup.string();
        text += "\r\n\r\n完整的设置已读出，其余的设置使用默认值。";
        screen_.MessageBox(text, Buttons::Ok, Icon::Warning, Answer::Ok);
        settingsCheck_.damaged = false;
    }
    book_->SetActiveBook(settings_.openingBookFile);
    book_->ApplyStartupDefault();

    // Both ranking sets (the downloaded and the one shown) start from the ranking file.
    rankings_[0] = ReadRankingFile(programDir_ / std::string(RankingFileName));
    rankings_[1] = rankings_[0];

    // Board and piece images: the remembered ones, else the first of their folder. A folder
    // without any usable image ends the program through the ordinary shutdown.
    const fs::path boardFolder = programDir_ / "图像" / "棋盘";
    const fs::path pieceFolder = programDir_ / "图像" / "棋子";
    settings_.boardImage = 查找文件(boardFolder, settings_.boardImage);
    if (settings_.boardImage.empty() || !board_->SetBoard(boardFolder, settings_.boardImage)) {
        settings_.boardImage.clear();
        screen_.MessageBox("棋盘文件没找到，请重装本软件\n" + FolderText(boardFolder), Buttons::Ok, Icon::Information,
                           Answer::Ok);
        outcome_ = StartupOutcome::MissingBoard;
        close();
        return outcome_;
    }
    settings_.pieceImage = 查找文件(pieceFolder, settings_.pieceImage);
    if (settings_.pieceImage.empty() || !board_->SetPieces(pieceFolder, settings_.pieceImage)) {
        settings_.pieceImage.clear();
        screen_.MessageBox("棋子文件没找到，请重装本软件\n" + FolderText(pieceFolder), Buttons::Ok, Icon::Information,
                           Answer::Ok);
        outcome_ = StartupOutcome::MissingPieces;
        close();
        return outcome_;
    }
    board_->SetFixedImages(LoadFixedImages(programDir_ / "图像"));
    for (PanelWidget* panel : Panels()) panel->SetFixedImages(board_->fixedImages());
    LoadSkin();

    // The options in their menus and on the board.
    ApplyViewOptions();

    // The sound set: the remembered one, else the first of the sound folder.
    settings_.voiceSet = 查找文件夹(sound_.SoundFolder(), settings_.voiceSet);
    sound_.soundSet = settings_.voiceSet;
    sound_.soundOn = settings_.soundOn;
    sound_.PlayCue("启动", true);

    // Every file is found relative to the program folder.
    std::error_code error;
    fs::current_path(programDir_, error);

    CchessInit(0);
    EccoInitOpenVar(0);
    ConvInit(0);

    // The empty game, the start page and the first undo entry.
    session_->ResetRecord(true, true);
    session_->PushSnapshot();
    startPageShown_ = true;
    board_->startPageShown = true;
    SetToolbarVisible(false);
    SetTipBarVisible(false);
    Layout();
    StartWebStrip();

    if (session_->hooks().refreshBook) session_->hooks().refreshBook();

    // The main engine: the remembered one, else the first of the engine folder; none found
    // loads nothing and says nothing.
    EnginePlay& play = bridge_->play();
    if (!play.Slot(0).Loaded()) {
        play.rememberedMainEngine = settings_.mainEnginePath;
        play.LoadStartupEngine();
        settings_.mainEnginePath = play.rememberedMainEngine;
    }

    countersAtStart_ = settings_.counters;
    StartUpdateChecker(programDir_);
    board_->functionHover = -1;
    return outcome_;
}

bool MainWindow::AskToKeepRecord() {
    if (records_) return records_->ConfirmDiscard();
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
        settings_.windowWidth = width() * 15;
        settings_.windowHeight = height() * 15;
    }
    settings_.openingBookFile = book_->ActiveBook();
    std::string error;
    if (!SaveSettingsAtExit(SettingsPath(), settings_, &error))
        screen_.MessageBox("无法保存配置文件 " + SettingsPath().string(), Buttons::Ok, Icon::Warning, Answer::Ok);

    for (QWidget* other : QApplication::topLevelWidgets())
        if (other != this && other->isVisible()) other->close();
    hide();
    QCoreApplication::processEvents();

    // The engines last (the secondary one first); no engine process outlives the window.
    bridge_->Detach();
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (Shutdown()) event->accept();
    else event->ignore();
}

}  // namespace desk::ui
