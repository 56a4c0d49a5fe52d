/*
 * Connects the record commands' file, clipboard and cursor hooks to Qt. Both file dialogs take one
 * filter text built by FilterText, and the save dialog turns the filter the user picked back into
 * its index in that list. When a test override is set, it replaces the matching dialog before any
 * Qt dialog opens. The clipboard, busy cursor and event pumping go straight to the application's
 * global objects.
 */
#include "ui/file_dialogs.h"

#include <algorithm>
#include <filesystem>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>

#include "ui/qt_screen.h"

namespace desk::ui {

namespace fs = std::filesystem;

QString QtRecordFileUi::FilterText(const std::vector<FileFilter>& filters) {
    QStringList parts;
    for (const FileFilter& f : filters) {
        QString patterns = ToQString(f.pattern);
        // Patterns in one filter may be separated by ';'. Turning these into spaces gives Qt the
        // separator it expects, so "*.abc;*.def" becomes "*.abc *.def".
        patterns.replace(';', ' ');
        // Both spellings of an extension match on a case-sensitive file system.
        QStringList both;
        for (const QString& pattern : patterns.split(' ', Qt::SkipEmptyParts)) {
            both << pattern.toLower();
            // A pattern such as "*.Ab" yields "*.ab *.AB", and its own mixed spelling is dropped.
            // A pattern with no letters, such as "*.*", is the same in both cases and is added
            // once.
            if (pattern.toUpper() != pattern.toLower()) both << pattern.toUpper();
        }
        // Each entry reads "caption (patterns)". Entries are joined with ";;", the separator
        // QFileDialog splits on.
        parts << ToQString(f.caption) + " (" + both.join(' ') + ")";
    }
    return parts.join(";;");
}

std::vector<std::string> QtRecordFileUi::ChooseOpenFiles(const std::vector<FileFilter>& filters,
                                                         const std::string& initialFile) {
    if (openOverride) return openOverride(filters);
    std::vector<std::string> files;
    for (const QString& f : QFileDialog::getOpenFileNames(parent_, QStringLiteral("打开棋谱文件"),
                                                          QString::fromStdString(initialFile), FilterText(filters)))
        files.push_back(f.toStdString());
    return files;
}

RecordFileUi::SaveChoice QtRecordFileUi::ChooseSaveFile(const std::vector<FileFilter>& filters,
                                                        const std::string& folder, const std::string& fileName) {
    if (saveOverride) return saveOverride(filters, folder, fileName);
    SaveChoice choice;
    const QString all = FilterText(filters);
    const QStringList list = all.split(";;");
    // The first filter is preselected. `list` holds exactly the strings Qt gets in `all`, so
    // indexOf on the returned selection finds the filter the user picked.
    QString selected = list.isEmpty() ? QString() : list.front();
    // The dialog does not ask about overwriting: the name it returns may still get its
    // extension, and the record commands ask about the file that is really written.
    const QString name = QFileDialog::getSaveFileName(parent_, QStringLiteral("保存棋谱文件"),
                                                      QString::fromStdString((fs::path(folder) / fileName).string()),
                                                      all, &selected, QFileDialog::DontConfirmOverwrite);
    // A cancelled dialog returns an empty name, and the choice goes back as default-constructed.
    if (name.isEmpty()) return choice;
    choice.accepted = true;
    choice.path = name.toStdString();
    // A selection that is not in the list makes indexOf return -1, which is clamped to 0, the
    // first filter.
    choice.filterIndex = std::max(0, static_cast<int>(list.indexOf(selected)));
    return choice;
}

std::string QtRecordFileUi::ClipboardText() { return QApplication::clipboard()->text().toStdString(); }

void QtRecordFileUi::SetClipboardText(std::string_view text) {
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(ToQString(text));
}

void QtRecordFileUi::SetBusyCursor(bool busy) {
    // Qt keeps a stack of override cursors, so each call with busy true needs a matching call with
    // false to bring back the previous cursor.
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

void QtRecordFileUi::ProcessPendingEvents() { QCoreApplication::processEvents(); }

}  // namespace desk::ui
