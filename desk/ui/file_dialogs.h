#pragma once
// The dialogs and the clipboard of the record commands: Qt's file dialogs with the record
// kinds as filters, the clipboard, the busy cursor and the comment editor's text box.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/record_commands.h"

class QString;
class QWidget;

namespace desk::ui {

// Tests stand in for the file dialogs (an empty function keeps the real dialog).
using OpenDialog = std::function<std::vector<std::string>(const std::vector<FileFilter>& filters)>;
using SaveDialog = std::function<RecordFileUi::SaveChoice(const std::vector<FileFilter>& filters,
                                                          const std::string& folder, const std::string& fileName)>;

class QtRecordFileUi : public RecordFileUi {
public:
    explicit QtRecordFileUi(QWidget* parent) : parent_(parent) {}

    // The filters as one Qt filter text; both spellings of each extension.
    static QString FilterText(const std::vector<FileFilter>& filters);

    std::vector<std::string> ChooseOpenFiles(const std::vector<FileFilter>& filters,
                                             const std::string& initialFile) override;
    SaveChoice ChooseSaveFile(const std::vector<FileFilter>& filters, const std::string& folder,
                              const std::string& fileName) override;
    std::string ClipboardText() override;
    void SetClipboardText(std::string_view text) override;
    void SetBusyCursor(bool busy) override;
    void ProcessPendingEvents() override;
    bool BoardFlipped() const override { return boardFlipped && boardFlipped(); }
    void SetCommentEditorText(std::string_view text, int ply) override {
        if (commentText) commentText(text, ply);
    }

    // The view option 翻转棋盘(红黑倒转).
    std::function<bool()> boardFlipped;
    std::function<void(std::string_view, int)> commentText;
    OpenDialog openOverride;
    SaveDialog saveOverride;

private:
    QWidget* parent_;
};

}  // namespace desk::ui
