/*
 * Carries out the record commands of the game session on its one shared record, together with
 * `recordModified`, `quietNavigation` and the play mode. Opening a file first turns a legacy
 * record into a PGN file in the 棋谱 folder. It then resets the record and reads it as HXC, or turns
 * CBF and UBB/HTM text into PGN text and reads that. A failed read puts the previous record back.
 * Open, drop and paste ask ConfirmDiscard before anything is replaced, and each successful command
 * ends with an undo snapshot. Pasting goes through a temporary file, so clipboard text takes the
 * same path as a file.
 */
#include "app/record_commands.h"

#include <system_error>

#include "base/files.h"
#include "base/text.h"
#include "core/gbk.h"
#include "records/cbf.h"
#include "records/conv.h"
#include "records/dhtmlxq.h"
#include "records/pgn.h"
#include "records/record_files_text.h"
#include "records/text_exports.h"
#include "records/titles.h"

namespace desk {

namespace {

// Tips stay on screen for 3000 ms.
constexpr int kTipMs = 3000;
// A blank line between the parts of every message box text below.
const std::string kCrLf2 = "\r\n\r\n";

std::string NotHxcMessage(const std::string& path) {
    return path + kCrLf2 + " 不是鹤溪象棋的棋谱文件" + kCrLf2 + "或者此文件已经损坏";
}
std::string NotPgnMessage(const std::string& path) {
    return path + kCrLf2 + " 不是中国象棋的PGN文件。" + kCrLf2 + "因为文件开头不正确......" + kCrLf2 +
           "文件开头必需是：[Game \"Chinese Chess\"]";
}
std::string NoUbbMessage(const std::string& path) {
    return path + kCrLf2 + " 查找不到东评UBB代码。" + kCrLf2 + "此文件中没有包含UBB代码......";
}
std::string UnreadableMessage(const std::string& path) { return path + kCrLf2 + " 无法读取此棋谱文件"; }

// The extension is compared as LastFourUpper gives it. These are the kinds that are first
// converted to a PGN file and then read as PGN.
bool IsLegacyExtension(const std::string& extension) {
    return extension == ".XQF" || extension == ".MXQ" || extension == ".CHE" || extension == ".CHN" ||
           extension == ".CCM";
}

// Only reached after IsLegacyExtension has accepted the extension, so Unknown does not come out of
// the shown callers.
LegacyFormat LegacyFormatOfExtension(const std::string& extension) {
    if (extension == ".XQF") return LegacyFormat::Xqf;
    if (extension == ".MXQ") return LegacyFormat::Mxq;
    if (extension == ".CHE") return LegacyFormat::Che;
    if (extension == ".CHN") return LegacyFormat::Chn;
    if (extension == ".CCM") return LegacyFormat::Ccm;
    return LegacyFormat::Unknown;
}

// A file name made of what the user typed as an event: no line breaks, none of the characters
// that a file name cannot hold, dots as "_".
std::string CleanBaseName(std::string_view name) {
    // CR and LF are also dropped by the loop, after RemoveCrLf. Example: "Cup: R1.final" becomes
    // "Cup R1_final", because the colon is dropped, the space is kept and the dot turns into "_".
    std::string text = RemoveCrLf(name);
    std::string out;
    for (char c : text) {
        if (c == '<' || c == '>' || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
            c == '\r' || c == '\n')
            continue;
        out += c == '.' ? '_' : c;
    }
    return out;
}

// CR LF goes to LF first so that existing pairs do not become CR CR LF. Example: "a\r\nb\nc"
// becomes "a\nb\nc" and then "a\r\nb\r\nc". A lone CR is left as it is.
std::string NormaliseLineBreaks(std::string_view text) {
    std::string lf = ReplaceAll(text, "\r\n", "\n");
    return ReplaceAll(lf, "\n", "\r\n");
}

}  // namespace

// ---------------------------------------------------------------- the session's commands

RecordFiles::RecordFiles(GameSession& session, Screen& screen, RecordFileUi& ui, std::filesystem::path programDir,
                         EngineHooks* engine, OpeningClassifier* classifier)
    : session_(session),
      screen_(screen),
      ui_(ui),
      programDir_(std::move(programDir)),
      engine_(engine),
      classifier_(classifier) {}

std::string RecordFiles::RecordFolder() const { return (programDir_ / "棋谱").string() + "/"; }

// The last three characters are replaced whatever their case. Example: "D:/q/game.xqf" gives
// "game.xqf", then RecordFolder() + "game.PGN". A name shorter than three characters becomes just
// "PGN".
std::string RecordFiles::ConvertedPath(const std::string& path) const {
    std::string name = FileNameOfPath(path);
    name = name.size() >= 3 ? name.substr(0, name.size() - 3) + "PGN" : "PGN";
    return RecordFolder() + name;
}

void RecordFiles::Warn(const std::string& text) { screen_.MessageBox(text, Buttons::Ok, Icon::Warning, Answer::Ok); }

void RecordFiles::Inform(const std::string& text) {
    screen_.MessageBox(text, Buttons::Ok, Icon::Information, Answer::Ok);
}

// The front end's hook does the switch when one is set, so that its menus follow; otherwise only
// the field changes. Either way the result is cleared.
void RecordFiles::SwitchToRecordEditing() {
    if (session_.hooks().selectPlayMode) session_.hooks().selectPlayMode(PlayMode::RecordEditing);
    else session_.playMode = PlayMode::RecordEditing;
    session_.record().Result = GameResult::Unknown;
}

// Runs only after a successful read. The notice comes last, once the cursor is back and the title
// and board show the new record.
void RecordFiles::AfterRead(const std::string& path) {
    session_.quietNavigation = false;
    if (session_.hooks().refreshBook) session_.hooks().refreshBook();
    screen_.RefreshWindowTitle();
    screen_.Repaint(0);
    screen_.Tip(FileNameOfPath(path), kTipMs, kTipBlue);
    ui_.SetBusyCursor(false);
    // Further games in the file, plies past the limit: said before anything can be saved.
    if (const std::string notice = ReadNoticeText(session_.record()); !notice.empty()) Warn(path + kCrLf2 + notice);
}

// While reading, `quietNavigation` is held on; it is switched off again on both the success and
// the failure path.
bool RecordFiles::ReadHxc(const std::string& path, std::string_view text) {
    session_.quietNavigation = true;
    ui_.SetBusyCursor(true);
    const RecordReadStatus status = ReadHxcRecord(session_.record(), path, text, classifier_);
    if (status == RecordReadStatus::Ok) {
        AfterRead(path);
        return true;
    }
    session_.quietNavigation = false;
    // A paste that is simply not HXC gets a tip instead of a box. TooLarge gets the unreadable
    // text, and every other failure gets the not-HXC text.
    if (status == RecordReadStatus::NotThisFormat && IsPastePath(path))
        screen_.Tip("输入失败！！粘贴板中不是鹤溪象棋的棋谱", kTipMs, kTipBlue);
    else Warn(status == RecordReadStatus::TooLarge ? UnreadableMessage(path) : NotHxcMessage(path));
    screen_.RefreshWindowTitle();
    ui_.SetBusyCursor(false);
    return false;
}

bool RecordFiles::ReadPgn(const std::string& path, std::string_view text) {
    session_.quietNavigation = true;
    ui_.SetBusyCursor(true);
    // Any failing status of the PGN reader gives the same not-PGN message.
    if (ReadPgnText(session_.record(), path, text, classifier_) == RecordReadStatus::Ok) {
        AfterRead(path);
        return true;
    }
    session_.quietNavigation = false;
    if (IsPastePath(path)) screen_.Tip("输入失败！！粘贴板中不是中国象棋的PGN棋谱\"", kTipMs, kTipBlue);
    else Warn(NotPgnMessage(path));
    screen_.RefreshWindowTitle();
    ui_.SetBusyCursor(false);
    return false;
}

bool RecordFiles::OpenRecordFile(const std::string& given) {
    std::string path = given;
    // Worked out before the extension is known; it is used only for legacy files.
    const std::string converted = path.empty() ? std::string() : ConvertedPath(path);
    const std::string extension = LastFourUpper(path);
    if (IsLegacyExtension(extension)) {
        std::error_code ignored;
        // The conversion writes into the 棋谱 folder, so that folder is created first. A failure
        // here is ignored and left for the conversion to report.
        std::filesystem::create_directories(RecordFolder(), ignored);
        std::string message;
        if (!ConvertLegacyToPgn(path, LegacyFormatOfExtension(extension), converted, message)) {
            // Nothing readable came out: say why, and leave the record as it was.
            Warn(message.empty() ? UnreadableMessage(path) : message);
            screen_.RefreshWindowTitle();
            return false;
        }
        // The extension stays the legacy one, so ReadIntoResetRecord falls through to ReadPgn for
        // the converted text.
        path = converted;
    } else if (extension != ".PGN" && extension != ".HXC" && extension != ".HTM" && extension != ".UBB" &&
               extension != ".CBF") {
        Warn(path + kCrLf2 + " 不支持的中国象棋棋谱文件");
        screen_.RefreshWindowTitle();
        return false;
    }
    // A file that cannot be read must not cost the record in hand: it, its path (the target of
    // the next save) and the caption come back as they were.
    GameRecord previous = session_.record();
    const bool previousModified = session_.recordModified;
    if (ReadIntoResetRecord(path, extension)) return true;
    session_.record() = std::move(previous);
    session_.recordModified = previousModified;
    // The book, the title and the board are brought back in line with the restored record.
    if (session_.hooks().refreshBook) session_.hooks().refreshBook();
    screen_.RefreshWindowTitle();
    screen_.Repaint(0);
    return false;
}

bool RecordFiles::ReadIntoResetRecord(const std::string& path, const std::string& extension) {
    session_.ResetRecord(false, false);
    // The reset keeps the header, but the start is the standard one now: the move numbers and
    // the side to move of the previous record must not carry over to a file without a FEN.
    GameRecord& r = session_.record();
    r.startSide = Side::Red;
    r.startRound = r.roundCounter = 1;
    r.filePath = path;
    // For HXC the empty text is handed on, and the reader is given the path.
    if (extension == ".HXC") return ReadHxc(path, {});

    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        Warn(UnreadableMessage(path));
        screen_.RefreshWindowTitle();
        return false;
    }
    // Only CBF and UBB/HTM text is turned into PGN text first. PGN files and converted legacy
    // files are read as PGN directly.
    std::string text = DecodeRecordText(bytes);
    if (extension == ".CBF") {
        text = CbfToPgnText(text);
    } else if (extension == ".HTM" || extension == ".UBB") {
        text = UbbToPgnText(text);
        // Empty text means no UBB code was found in the file.
        if (text.empty()) {
            if (IsPastePath(path)) screen_.Tip("输入失败！！粘贴板中不是东评UBB代码的棋谱", kTipMs, kTipBlue);
            else Warn(NoUbbMessage(path));
            screen_.RefreshWindowTitle();
            ui_.SetBusyCursor(false);
            return false;
        }
    }
    return ReadPgn(path, text);
}

// `recordModified` is cleared only when the write succeeds.
bool RecordFiles::SaveRecord(const std::string& path) {
    if (!WriteRecordFile(session_.record(), path)) {
        Warn("无法保存文件 " + path);
        return false;
    }
    session_.recordModified = false;
    return true;
}

bool RecordFiles::SaveRecordAs() {
    GameRecord& r = session_.record();
    // The proposed name is the record's path, or else the event, the players' title, or "未标题" in
    // that order. The last three are cleaned and placed in the record folder.
    std::string proposed = r.filePath;
    if (proposed.empty()) {
        std::string base = r.Event;
        if (base.empty()) base = PlayersTitle(r);
        if (base.empty()) base = "未标题";
        proposed = RecordFolder() + CleanBaseName(base);
    }
    std::vector<FileFilter> filters = SaveDialogFilters();
    // For a record that came from a .PGN file the first two filters trade places. This needs at
    // least two filters.
    if (LastFourUpper(r.filePath) == ".PGN") std::swap(filters[0], filters[1]);
    const size_t slash = proposed.find_last_of("\\/");
    std::string folder = slash == std::string::npos ? std::string() : proposed.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? proposed : proposed.substr(slash + 1);
    // The dialog gets the folder and the bare name. Example: "棋谱/game.PGN" gives the folder "棋谱/"
    // and the name "game".
    if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);

    std::string path;
    while (true) {
        const RecordFileUi::SaveChoice choice = ui_.ChooseSaveFile(filters, folder, name);
        if (!choice.accepted) return false;
        // An index out of range falls back to the first filter. A negative index cast to size_t is
        // huge, so it falls back too.
        const FileFilter& filter =
            filters[static_cast<size_t>(choice.filterIndex) < filters.size() ? choice.filterIndex : 0];
        // The extension is taken from the filter pattern from its last dot, e.g. "*.HXC" gives
        // ".HXC". It is appended unless the chosen name already ends with exactly that text.
        const std::string extension = filter.pattern.substr(filter.pattern.rfind('.'));
        path = choice.path;
        if (path.size() < extension.size() ||
            path.compare(path.size() - extension.size(), extension.size(), extension) != 0)
            path += extension;
        // The question is about the file that will be written, extension and all.
        if (ConfirmReplace(path)) break;
        // Not to be replaced: back to the dialog, with the name as it was chosen.
        const size_t at = choice.path.find_last_of("\\/");
        // A name without a separator keeps the previous folder.
        folder = at == std::string::npos ? folder : choice.path.substr(0, at + 1);
        name = at == std::string::npos ? choice.path : choice.path.substr(at + 1);
    }
    r.filePath = path;
    screen_.RefreshWindowTitle();
    // A failed save is not a save: the caller must not go on as if the record were safe.
    return SaveRecord(path);
}

bool RecordFiles::ConfirmReplace(const std::string& path) {
    std::error_code error;
    // A link counts as the file it names (the save writes through it), a dangling one as a file.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return true;
    return screen_.MessageBox(path + " 已存在。\r\n要替换它吗？", Buttons::YesNo, Icon::Warning, Answer::No) ==
           Answer::Yes;
}

bool RecordFiles::ConfirmDiscard() {
    // Returns false, meaning go on, without asking when nothing has changed or the mode is not
    // record editing. Yes means stop only if the save fails or is cancelled. No forgets the
    // changes. Cancel and any other answer stop.
    if (!session_.recordModified || session_.playMode != PlayMode::RecordEditing) return false;
    const GameRecord& r = session_.record();
    const std::string text =
        (r.filePath.empty() ? std::string("本次棋局有修改。") : "文件【" + r.filePath + "】已更改。") +
        "\r\n是否保存更改？";
    switch (screen_.MessageBox(text, Buttons::YesNoCancel, Icon::Warning, Answer::Yes)) {
    case Answer::Yes:
        if (r.filePath.empty()) return !SaveRecordAs();
        return !SaveRecord(r.filePath);
    case Answer::No: session_.recordModified = false; return false;
    default: return true;
    }
}

void RecordFiles::OpenCommand() {
    if (EngineBusy()) {
        screen_.Tip(kEngineBusyText, kTipMs, kTipBlue);
        return;
    }
    // Asked before the mode switch, because ConfirmDiscard asks only in record editing mode.
    if (ConfirmDiscard()) return;
    SwitchToRecordEditing();
    const GameRecord& r = session_.record();
    const std::vector<std::string> chosen =
        ui_.ChooseOpenFiles(OpenDialogFilters(), r.filePath.empty() ? RecordFolder() : r.filePath);
    // Cancelling or choosing several files opens nothing, and no snapshot is pushed.
    if (chosen.size() != 1) return;
    const std::string& path = chosen.front();
    // Choosing the file already in hand does not read it again, but a snapshot is still pushed.
    if (path != r.filePath) {
        ui_.SetBusyCursor(true);
        // Lets the closed dialog and the busy cursor be painted before a long read.
        ui_.ProcessPendingEvents();
        OpenRecordFile(path);
        ui_.SetBusyCursor(false);
    }
    // Pushed whether or not the open succeeded.
    session_.PushSnapshot();
}

void RecordFiles::SaveCommand() {
    if (EngineBusy()) {
        screen_.Tip(kEngineBusyText, kTipMs, kTipBlue);
        return;
    }
    SaveRecordAs();
}

bool RecordFiles::TakesDroppedFile(const std::string& file) {
    const std::string extension = LastFourUpper(file);
    return extension == ".HXC" || extension == ".PGN" || IsLegacyExtension(extension) || extension == ".CBF" ||
           extension == ".HTM";
}

// Only the first accepted file is opened. Unlike the menu commands, a drop neither checks the
// engine nor switches the mode.
void RecordFiles::DropFiles(const std::vector<std::string>& files) {
    std::vector<std::string> kept;
    for (const std::string& file : files)
        if (TakesDroppedFile(file)) kept.push_back(file);
    if (kept.empty()) return;
    if (ConfirmDiscard()) return;
    // Dropping the file already in hand does nothing, after the prompt.
    if (kept.front() == session_.record().filePath) return;
    ui_.SetBusyCursor(true);
    ui_.ProcessPendingEvents();
    OpenRecordFile(kept.front());
    ui_.SetBusyCursor(false);
    screen_.RefreshWindowTitle();
    session_.PushSnapshot();
}

void RecordFiles::PasteCommand(PasteKind kind) {
    if (EngineBusy()) {
        screen_.Tip(kEngineBusyText, kTipMs, kTipBlue);
        return;
    }
    if (ConfirmDiscard()) return;
    // Free modes keep their mode; every other mode switches to record editing.
    if (!IsFreeMode(session_.playMode)) SwitchToRecordEditing();
    const char* name = kind == PasteKind::Pgn   ? "粘贴便携式棋谱.PGN"
                       : kind == PasteKind::Ubb ? "粘贴东萍棋盘.UBB"
                                                : "粘贴鹤溪棋谱.HXC";
    const std::string path = RecordFolder() + name;
    std::error_code ignored;
    std::filesystem::create_directories(RecordFolder(), ignored);
    // Write permission is added so that a read-only file left from an earlier paste can be
    // removed. Errors are ignored.
    std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove(path, ignored);
    const std::string text = ui_.ClipboardText();
    bool read = false;
    // The clipboard text is stored as GBK under a fixed name. Its extension (.PGN, .UBB or .HXC)
    // then picks the reader in OpenRecordFile. The file is removed afterwards in either case.
    if (base::ReplaceFileContents(path, Utf8ToGbk(text))) read = OpenRecordFile(path);
    else Warn(UnreadableMessage(path));
    std::filesystem::remove(path, ignored);
    // Nothing readable on the clipboard: the record in hand stays as it was (the reader has said
    // why).
    if (!read) return;
    screen_.RefreshWindowTitle();
    // The path is cleared so the next save asks for a name, and the modified mark brings the save
    // prompt before the record is replaced.
    session_.record().filePath.clear();
    session_.recordModified = true;
    session_.PushSnapshot();
    screen_.Repaint(1);
}

void RecordFiles::CopyCommand(CopyKind kind) {
    const GameRecord& r = session_.record();
    switch (kind) {
    case CopyKind::Hxc:
        ui_.SetClipboardText(HxcText(r));
        Inform("鹤溪棋谱已复制到剪贴板。");
        break;
    case CopyKind::Pgn: {
        std::string text;
        const std::vector<std::string> lines = PgnLines(r);
        // Lines are joined with kCrLf, with nothing after the last line.
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) text += kCrLf;
            text += lines[i];
        }
        ui_.SetClipboardText(text);
        Inform("便携式棋谱已复制到剪贴板。");
        break;
    }
    case CopyKind::DhtmlXq:
        ui_.SetClipboardText(DhtmlXqText(r));
        Inform("东萍棋盘已复制到剪贴板。");
        break;
    }
}

void RecordFiles::CopyIframe() {
    ui_.SetClipboardText(DhtmlXqIframeText(session_.record()));
    Inform("东萍棋盘已复制到剪贴板。");
}

void RecordFiles::CopyFen() {
    ui_.SetClipboardText(FenCopyText(session_.record()));
    Inform("FEN串已复制到剪贴板。");
}

void RecordFiles::PasteFen() {
    if (EngineBusy()) {
        screen_.Tip(kEngineBusyText, kTipMs, kTipBlue);
        return;
    }
    if (ConfirmDiscard()) return;
    if (!IsFreeMode(session_.playMode)) SwitchToRecordEditing();
    // The clipboard text is only trimmed here before being handed to NewGameFromFen.
    const std::string fen(base::Trim(ui_.ClipboardText()));
    session_.NewGameFromFen(fen);
    session_.PushSnapshot();
    screen_.Repaint(1);
}

void RecordFiles::CopyTextBoard() {
    GameRecord& r = session_.record();
    // The record's notation format is set to 0 for the copy, so the move list is repainted to show
    // it.
    r.notationFormat = 0;
    ui_.SetClipboardText(TextBoardCopyText(r, ui_.BoardFlipped()));
    screen_.RepaintMoveList();
    Inform("文本棋谱已复制到剪贴板。");
}

std::string RecordFiles::WindowTitle() const {
    // The caption gets an empty engine name when no `mainEngineName` callback is set.
    return ::desk::WindowTitle(session_.record(), mainEngineName ? mainEngineName() : std::string());
}

void RecordFiles::OpenCommentEditor() {
    commentEditorOpen_ = true;
    RefreshCommentEditor();
}

void RecordFiles::CloseCommentEditor() { commentEditorOpen_ = false; }

void RecordFiles::RefreshCommentEditor() {
    if (!commentEditorOpen_) return;
    const GameRecord& r = session_.record();
    // Shows the comment of the ply at the record's cursor, with the cursor as the index.
    ui_.SetCommentEditorText(r.plies[r.cursor].comment, r.cursor);
}

// A `ply` of -1 is passed on unchanged to SetPlyComment.
void RecordFiles::CommentEditorLostFocus(std::string_view text, int ply) {
    // Line breaks are kept as CR LF, as the record formats carry them.
    session_.SetPlyComment(NormaliseLineBreaks(text), ply);
}

}  // namespace desk
