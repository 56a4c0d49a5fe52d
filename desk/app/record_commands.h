#pragma once
// The record commands of the game session: the open and save commands, dropping files on the
// board, the clipboard commands, the prompt that protects an edited record, the FEN and
// text-board copies and the comment editor. Dialogs, clipboard and cursor are reached through
// RecordFileUi, boxes and tips through the Screen, so all of it runs under tests.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/game_session.h"
#include "app/interfaces.h"
#include "core/record.h"
#include "records/record_files.h"

namespace desk {

// What the record commands need of the front end besides the Screen.
class RecordFileUi {
public:
    virtual ~RecordFileUi() = default;
    // The open dialog (several files may be chosen); empty when cancelled.
    virtual std::vector<std::string> ChooseOpenFiles(const std::vector<FileFilter>& filters,
                                                     const std::string& initialFile) = 0;
    struct SaveChoice {
        bool accepted = false;
        std::string path;     // the chosen name as typed
        int filterIndex = 0;  // index into the filters handed in
    };
    // The save dialog: explorer style. It does not ask before overwriting: the extension is
    // added to the chosen name afterwards, so SaveRecordAs asks about the file it will write.
    virtual SaveChoice ChooseSaveFile(const std::vector<FileFilter>& filters, const std::string& folder,
                                      const std::string& fileName) = 0;
    virtual std::string ClipboardText() = 0;
    // The clipboard is cleared and receives text.
    virtual void SetClipboardText(std::string_view text) = 0;
    virtual void SetBusyCursor(bool busy) { (void)busy; }
    // Pending window events run once (the closed dialog and the busy cursor get painted).
    virtual void ProcessPendingEvents() {}
    // The view option 翻转棋盘(红黑倒转).
    virtual bool BoardFlipped() const { return false; }
    // The comment editor window's text box (when the editor is open): the comment of the ply
    // at index `ply` of the current line.
    virtual void SetCommentEditorText(std::string_view text, int ply) {
        (void)text;
        (void)ply;
    }
};

class RecordFiles {
public:
    RecordFiles(GameSession& session, Screen& screen, RecordFileUi& ui, std::filesystem::path programDir,
                EngineHooks* engine = nullptr, OpeningClassifier* classifier = nullptr);

    // The display name of the main engine, for the caption ("" when none is loaded).
    std::function<std::string()> mainEngineName;

    // The folder 棋谱 of the program folder, with a trailing separator.
    std::string RecordFolder() const;
    // Where a legacy record is converted to: 棋谱/ + its file name with "PGN" for the last three
    // characters.
    std::string ConvertedPath(const std::string& path) const;

    // Opens a record file of any supported kind. False when nothing was loaded; the record, its
    // path and the modified mark are then as they were.
    bool OpenRecordFile(const std::string& path);
    // HXC for ".HXC", else PGN. On failure "无法保存文件 " + path, and RecordModified stays set.
    bool SaveRecord(const std::string& path);
    // Proposes a name, shows the save dialog, saves. True when saved.
    bool SaveRecordAs();
    // The save-changes prompt; true means stop.
    bool ConfirmDiscard();

    void OpenCommand();  // 打开棋谱文件
    void SaveCommand();  // 保存棋谱文件
    // Whether a dropped file of this name is opened (by its extension).
    static bool TakesDroppedFile(const std::string& file);
    void DropFiles(const std::vector<std::string>& files);

    enum class PasteKind { Pgn, Ubb, Hxc };
    void PasteCommand(PasteKind kind);
    enum class CopyKind { Hxc, Pgn, DhtmlXq };
    void CopyCommand(CopyKind kind);
    void CopyIframe();     // 复制为：IFRAME 东萍动态棋盘(论坛发贴需要)
    void CopyFen();        // 复制当前棋局的FEN串
    void PasteFen();       // 粘贴：棋局FEN串
    void CopyTextBoard();  // 复制为：带文本显示出棋局的PGN棋谱

    // The caption for the main window.
    std::string WindowTitle() const;

    // The comment editor (着法备注与说明).
    void OpenCommentEditor();
    void CloseCommentEditor();
    bool commentEditorOpen() const { return commentEditorOpen_; }
    // Called on every refresh of the record panel: the open editor follows the shown ply.
    void RefreshCommentEditor();
    // The text box lost the focus with this text, typed for the ply at `ply` (-1: the cursor's).
    void CommentEditorLostFocus(std::string_view text, int ply = -1);

    // The session-level readers (messages, status line, title); used by OpenRecordFile.
    bool ReadHxc(const std::string& path, std::string_view text);
    bool ReadPgn(const std::string& path, std::string_view text);

private:
    bool EngineBusy() const { return engine_ && engine_->Busy(); }
    void SwitchToRecordEditing();
    void AfterRead(const std::string& path);
    // Resets the record and reads path (of the given kind, already converted) into it.
    bool ReadIntoResetRecord(const std::string& path, const std::string& extension);
    // The file the save would write exists: may it be replaced?
    bool ConfirmReplace(const std::string& path);
    void Warn(const std::string& text);
    void Inform(const std::string& text);

    GameSession& session_;
    Screen& screen_;
    RecordFileUi& ui_;
    std::filesystem::path programDir_;
    EngineHooks* engine_;
    OpeningClassifier* classifier_;
    bool commentEditorOpen_ = false;
};

}  // namespace desk
