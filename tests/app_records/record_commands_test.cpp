// The record commands on a game session with a fake screen and fake dialogs: opening by kind,
// saving and its names, the save-changes prompt, paste and copy, drops, the titles and caption,
// the FEN and text-board copies and the comment editor.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "app/game_session.h"
#include "app/record_commands.h"
#include "core/gbk.h"
#include "records/pgn.h"
#include "records/record_files.h"
#include "records/text_exports.h"
#include "records/titles.h"
#include "records_test_util.h"
#include "testdata.h"

using namespace desk;
namespace fs = std::filesystem;

namespace {

// Stands in for the window. Every message box and tip text is kept. Message boxes answer from a
// queue of scripted answers, so a test sets `answers` before the command that asks.
class FakeScreen : public Screen {
public:
    std::vector<std::string> boxes, tips;
    // Each MessageBox call takes the front answer. Once the queue is empty it returns the box's
    // own default, so a prompt the test did not script still gets an answer.
    std::deque<Answer> answers;
    int titleRefreshes = 0;
    // The caption as each refresh would set it.
    std::function<std::string()> caption;
    // One entry per RefreshWindowTitle call, holding what `caption` returned at that moment. A
    // test can then compare the title after a failed open with the one taken before it.
    std::vector<std::string> captions;
    void Tip(std::string_view text, int, Rgb) override { tips.emplace_back(text); }
    void StatusText(std::string_view) override {}
    void ClearTip() override {}
    // Stores the text first, so a test can count boxes even when the answer comes from the
    // default.
    Answer MessageBox(std::string_view text, Buttons, Icon, Answer defaultAnswer) override {
        boxes.emplace_back(text);
        if (answers.empty()) return defaultAnswer;
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    void PlayCue(std::string_view, bool) override {}
    void Repaint(int) override {}
    void RepaintMoveList() override {}
    void RepaintTitlePanel() override {}
    // `caption` is empty until Desk sets it, so refreshes before then only count.
    void RefreshWindowTitle() override {
        ++titleRefreshes;
        if (caption) captions.push_back(caption());
    }
    void AnimateMove(Move, bool, std::string_view) override {}
};

// Stands in for the file dialogs, clipboard and comment editor. The open dialog returns
// `openChoice` as it is. The save dialog records what it was offered, so tests can check the
// proposed folder, name and filter order.
class FakeUi : public RecordFileUi {
public:
    std::vector<std::string> openChoice;
    SaveChoice saveChoice;
    std::deque<SaveChoice> saveChoices;  // taken first, one per dialog shown
    int saveDialogs = 0;
    std::string clipboard;
    std::string editorText;
    std::vector<FileFilter> lastSaveFilters;
    std::string lastSaveFolder, lastSaveName, lastOpenInitial;
    int openDialogs = 0;
    // Counts dialogs so a refused command can be shown not to have opened one. `initial` is kept
    // to check which folder or file the dialog starts from.
    std::vector<std::string> ChooseOpenFiles(const std::vector<FileFilter>&, const std::string& initial) override {
        ++openDialogs;
        lastOpenInitial = initial;
        return openChoice;
    }
    // Only the most recent offer is kept. With two dialogs in one command, the checks see the
    // second one's folder and name.
    SaveChoice ChooseSaveFile(const std::vector<FileFilter>& filters, const std::string& folder,
                              const std::string& name) override {
        lastSaveFilters = filters;
        lastSaveFolder = folder;
        lastSaveName = name;
        ++saveDialogs;
        // A test that sets `saveChoices` to `{typed, {}}` gets the typed name from the first
        // dialog and a default-constructed choice from the second. The replace test treats that
        // second choice as a cancel.
        if (saveChoices.empty()) return saveChoice;
        SaveChoice next = saveChoices.front();
        saveChoices.pop_front();
        return next;
    }
    std::string ClipboardText() override { return clipboard; }
    void SetClipboardText(std::string_view text) override { clipboard = std::string(text); }
    // The ply number is ignored; only the last text fed to the editor is kept.
    void SetCommentEditorText(std::string_view text, int) override { editorText = std::string(text); }
};

// Lets a test make the engine report busy, which OpenCommand refuses with a tip.
class FakeEngine : public EngineHooks {
public:
    bool busy = false;
    bool Busy() const override { return busy; }
};

// Members are built in declaration order. `program`, `screen`, `ui` and `engine` come before
// `session` and `files`, which take references to them.
struct Desk {
    testsupport::ScratchDir program;
    FakeScreen screen;
    FakeUi ui;
    FakeEngine engine;
    GameSession session{screen, &engine};
    RecordFiles files{session, screen, ui, program.path(), &engine};
    Desk() {
        // The record folder inside the program folder. Legacy conversions land there, and the save
        // dialog starts there for a record without a path.
        fs::create_directories(program / "棋谱");
        // ConfirmDiscard only asks in this mode. Tests that need the prompt rely on this default.
        session.playMode = desk::PlayMode::RecordEditing;
        // The lambda holds `this`, so a Desk is used where it is built and never copied.
        screen.caption = [this] { return files.WindowTitle(); };
    }
    GameRecord& record() { return session.record(); }
    // A record with moves, marked as edited.
    void Edited() {
        session.record() = recordtest::MakeRecord("C2.5H8+7");
        session.recordModified = true;
    }
};

}  // namespace

// OpenRecordFile picks the reader by extension. Every refusal is a box that starts with the path
// followed by a blank line.
TEST(OpenRecordFile, ReadsByKindAndRefusesOthersWithoutTouchingTheRecord) {
    Desk d;
    d.Edited();
    const std::string unknown = (d.program / "a.DOC").string();
    // The record is edited, yet only one box appears. That box is the refusal, so OpenRecordFile
    // itself does not ask about saving.
    EXPECT_FALSE(d.files.OpenRecordFile(unknown));
    ASSERT_EQ(d.screen.boxes.size(), 1u);
    EXPECT_EQ(d.screen.boxes[0], unknown + "\r\n\r\n 不支持的中国象棋棋谱文件");
    EXPECT_EQ(d.record().lineEndIndex, 2);

    const std::string pgn = (d.program / "b.pgn").string();
    ASSERT_TRUE(WritePgnFile(recordtest::MakeRecord("C2.5H8+7H2+3"), pgn));
    EXPECT_TRUE(d.files.OpenRecordFile(pgn));
    EXPECT_EQ(d.record().lineEndIndex, 3);
    EXPECT_EQ(d.record().filePath, pgn);
    // The tip names only the file, without its folder.
    EXPECT_EQ(d.screen.tips.back(), "b.pgn");

    const std::string bad = (d.program / "c.PGN").string();
    testsupport::WriteFileBytes(bad, "[Event \"x\"]");
    EXPECT_FALSE(d.files.OpenRecordFile(bad));
    EXPECT_EQ(d.screen.boxes.back(), bad +
                                         "\r\n\r\n 不是中国象棋的PGN文件。\r\n\r\n因为文件开头不正确......\r\n\r\n"
                                         "文件开头必需是：[Game \"Chinese Chess\"]");
    EXPECT_EQ(d.record().lineEndIndex, 3);  // the record read before stays
    EXPECT_EQ(d.record().filePath, pgn);

    const std::string page = (d.program / "d.HTM").string();
    testsupport::WriteFileBytes(page, "<html>nothing</html>");
    EXPECT_FALSE(d.files.OpenRecordFile(page));
    EXPECT_EQ(d.screen.boxes.back(), page + "\r\n\r\n 查找不到东评UBB代码。\r\n\r\n此文件中没有包含UBB代码......");

    const std::string hxc = (d.program / "e.HXC").string();
    // Besides its format line, this HXC text has nothing but an event line, and the reader rejects
    // it.
    testsupport::WriteFileBytes(hxc, Utf8ToGbk("格式=鹤溪中国象棋棋谱文件\r\n赛事=x\r\n"));
    EXPECT_FALSE(d.files.OpenRecordFile(hxc));
    EXPECT_EQ(d.screen.boxes.back(), hxc + "\r\n\r\n 不是鹤溪象棋的棋谱文件\r\n\r\n或者此文件已经损坏");
}

// A failed open must not move the save target, drop edits, clear the modified mark or change the
// title.
TEST(OpenRecordFile, AFailedOpenLeavesTheRecordItsPathAndTheCaption) {
    Desk d;
    const std::string good = (d.program / "好谱.PGN").string();
    ASSERT_TRUE(WritePgnFile(recordtest::MakeRecord("C2.5H8+7H2+3"), good));
    d.ui.openChoice = {good};
    d.files.OpenCommand();
    ASSERT_EQ(d.record().filePath, good);
    // Edit gives write access to ply 2. Together with the modified mark, this makes an edit a
    // failed open must keep.
    d.record().plies.Edit(2).comment = "改过";
    d.session.recordModified = true;
    const std::string caption = d.files.WindowTitle();
    ASSERT_NE(caption.find("好谱"), std::string::npos);

    // The separator is appended here because file names are joined to this string directly.
    const std::string folder = (d.program / "坏").string() + "/";
    fs::create_directories(folder);
    const std::pair<std::string, std::string> bad[] = {
        {"no-game-tag.PGN", "[Event \"x\"]"},
        {"no-ubb.HTM", "<html>nothing</html>"},
        {"no-format-line.HXC", Utf8ToGbk("赛事=x\r\n")},
    };
    for (const auto& [name, bytes] : bad) {
        SCOPED_TRACE(name);
        testsupport::WriteFileBytes(folder + name, bytes);
        const size_t boxes = d.screen.boxes.size();
        EXPECT_FALSE(d.files.OpenRecordFile(folder + name));
        EXPECT_EQ(d.screen.boxes.size(), boxes + 1);  // the reader said why
        EXPECT_EQ(d.record().filePath, good);         // still the target of the next save
        EXPECT_EQ(d.record().lineEndIndex, 3);
        EXPECT_EQ(d.record().plies[2].comment, "改过");
        EXPECT_TRUE(d.session.recordModified);
        // The list may still hold the refresh from the good open above. Either way, the last
        // caption must equal the one taken before the failures.
        ASSERT_FALSE(d.screen.captions.empty());
        EXPECT_EQ(d.screen.captions.back(), caption);
    }
    // A folder named like a record cannot be read either.
    fs::create_directories(folder + "folder.PGN");
    EXPECT_FALSE(d.files.OpenRecordFile(folder + "folder.PGN"));
    EXPECT_EQ(d.record().filePath, good);
    EXPECT_EQ(d.screen.captions.back(), caption);

    // A save now writes the record in hand to its own file.
    EXPECT_TRUE(d.files.SaveRecord(d.record().filePath));
    std::string read;
    // Reading the file back with three plies shows the save above went to the good file and not to
    // a failed one.
    EXPECT_TRUE(LoadRecordFile(d.record(), good, nullptr, read));
    EXPECT_EQ(d.record().lineEndIndex, 3);

    // A successful open sets the caption of the file just opened.
    const std::string other = (d.program / "另一局.PGN").string();
    ASSERT_TRUE(WritePgnFile(recordtest::MakeRecord("C2.5"), other));
    // Cleared so OpenCommand has no edited record to ask about.
    d.session.recordModified = false;
    d.ui.openChoice = {other};
    d.files.OpenCommand();
    ASSERT_EQ(d.record().filePath, other);
    EXPECT_NE(d.screen.captions.back().find("另一局"), std::string::npos);
}

// Start side and round come from each file. One without a FEN goes back to red moving first in
// round 1, rather than keeping the previous record's start.
TEST(OpenRecordFile, AFileWithoutFenStartsFromMoveOneWithRedAfterABlackFirstRecord) {
    Desk d;
    const std::string first = (d.program / "black.PGN").string();
    const std::string second = (d.program / "plain.PGN").string();
    ASSERT_TRUE(WritePgnFile(recordtest::MakeRecord("K5+1", "4k4/9/9/9/9/9/9/9/9/3K5 b - - 0 12"), first));
    ASSERT_TRUE(WritePgnFile(recordtest::MakeRecord("C2.5H8+7"), second));
    ASSERT_TRUE(d.files.OpenRecordFile(first));
    EXPECT_EQ(d.record().startSide, desk::Side::Black);
    // Taken from the FEN's move number 12.
    EXPECT_EQ(d.record().startRound, 12);
    ASSERT_TRUE(d.files.OpenRecordFile(second));
    EXPECT_EQ(d.record().startSide, desk::Side::Red);
    EXPECT_EQ(d.record().startRound, 1);
    EXPECT_EQ(PlayersTitle(d.record()), "红队 甲 (先胜) 黑队 乙");
}

TEST(OpenRecordFile, LegacyRecordsAreConvertedIntoTheRecordFolder) {
    REQUIRE_SHARED_TESTDATA(xqf, "xqf/v18-game-variations-small.xqf");
    Desk d;
    // The converted name depends only on the base name. Any folder's `a.XQF` maps to `a.PGN` in
    // the record folder.
    EXPECT_EQ(d.files.ConvertedPath("/some/where/a.XQF"), d.files.RecordFolder() + "a.PGN");
    ASSERT_TRUE(d.files.OpenRecordFile(xqf.string()));
    EXPECT_EQ(d.record().filePath, d.files.RecordFolder() + "v18-game-variations-small.PGN");
    EXPECT_TRUE(fs::exists(d.record().filePath));
    EXPECT_EQ(d.record().lineEndIndex, 8);
    // A file that is no XQF: a message that names it, the record and an old conversion untouched.
    const std::string fake = (d.program / "v18-game-variations-small.xqf").string();
    testsupport::WriteFileBytes(fake, "not an xqf record at all");
    EXPECT_FALSE(d.files.OpenRecordFile(fake));
    EXPECT_NE(d.screen.boxes.back().find("v18-game-variations-small.xqf"), std::string::npos);
    EXPECT_EQ(d.record().lineEndIndex, 8);
}

// The proposed name comes from the Event with characters unsafe in a file name removed.
// `第1.2届:杯赛\r\n` gives `第1_2届杯赛`: the dot becomes an underscore, the colon and line break are
// dropped.
TEST(SaveRecordAs, ProposedNamesAndExtensions) {
    Desk d;
    d.Edited();
    d.record().filePath.clear();
    d.record().Event = "第1.2届:杯赛\r\n";
    // Fields are accepted, typed path and filter index. With no path on the record, index 0 is the
    // HXC filter.
    d.ui.saveChoice = {true, (d.program / "棋谱" / "x.pgn").string(), 0};  // HXC filter
    ASSERT_TRUE(d.files.SaveRecordAs());
    EXPECT_EQ(d.ui.lastSaveFolder, d.files.RecordFolder());
    EXPECT_EQ(d.ui.lastSaveName, "第1_2届杯赛");
    EXPECT_EQ(d.ui.lastSaveFilters[0].pattern, "*.HXC");
    // The filter's extension is appended to whatever was typed, here after a `.pgn` the user
    // wrote.
    EXPECT_EQ(d.record().filePath, (d.program / "棋谱" / "x.pgn.HXC").string());
    EXPECT_TRUE(testsupport::ReadFileBytes(d.record().filePath).starts_with(Utf8ToGbk(kHxcFormatLine)));
    EXPECT_FALSE(d.session.recordModified);

    d.ui.saveChoice = {true, (d.program / "y.hxc").string(), 0};
    ASSERT_TRUE(d.files.SaveRecordAs());
    // Even a lowercase `.hxc` gets `.HXC` appended.
    EXPECT_EQ(d.record().filePath, (d.program / "y.hxc.HXC").string());

    d.record().filePath = (d.program / "z.PGN").string();
    // A record whose path ends in `.PGN` gets the PGN filter listed first, so index 0 now means
    // PGN. The proposal is the base name `z`.
    d.ui.saveChoice = {true, (d.program / "z").string(), 0};  // PGN is offered first now
    ASSERT_TRUE(d.files.SaveRecordAs());
    EXPECT_EQ(d.ui.lastSaveFilters[0].pattern, "*.PGN");
    EXPECT_EQ(d.ui.lastSaveName, "z");
    EXPECT_EQ(d.record().filePath, (d.program / "z.PGN").string());

    d.record().filePath.clear();
    d.record().Event.clear();
    d.ui.saveChoice.accepted = false;
    EXPECT_FALSE(d.files.SaveRecordAs());
    // With neither a path nor an Event, the proposal falls back to the players title.
    EXPECT_EQ(d.ui.lastSaveName, PlayersTitle(d.record()));
}

// The replace question is about the full path with the filter's extension, not the name as typed.
TEST(SaveRecordAs, AsksBeforeReplacingTheFileThatWillReallyBeWritten) {
    Desk d;
    d.Edited();
    d.record().filePath.clear();
    const fs::path folder = d.program / "棋谱";
    const std::string existing = (folder / "对局.HXC").string();
    testsupport::WriteFileBytes(existing, "old");
    // The dialog gives the name as typed, without the extension the HXC filter adds.
    const RecordFileUi::SaveChoice typed{true, (folder / "对局").string(), 0};
    d.ui.saveChoices = {typed, {}};
    // The single No goes to the replace question. The second dialog is then cancelled by its empty
    // choice.
    d.screen.answers = {Answer::No};
    EXPECT_FALSE(d.files.SaveRecordAs());
    ASSERT_EQ(d.screen.boxes.size(), 1u);
    EXPECT_EQ(d.screen.boxes[0], existing + " 已存在。\r\n要替换它吗？");
    EXPECT_EQ(testsupport::ReadFileBytes(existing), "old");
    // Not replaced: back to the dialog with the chosen name; cancelled there, nothing saved.
    EXPECT_EQ(d.ui.saveDialogs, 2);
    // The dialog reopens in the chosen folder with the chosen name, not the proposal from the
    // Event.
    EXPECT_EQ(d.ui.lastSaveFolder, folder.string() + "/");
    EXPECT_EQ(d.ui.lastSaveName, "对局");
    EXPECT_EQ(d.record().filePath, "");
    EXPECT_TRUE(d.session.recordModified);

    d.ui.saveChoices = {typed};
    d.screen.answers = {Answer::Yes};
    EXPECT_TRUE(d.files.SaveRecordAs());
    EXPECT_EQ(d.screen.boxes.size(), 2u);
    EXPECT_EQ(d.record().filePath, existing);
    EXPECT_TRUE(testsupport::ReadFileBytes(existing).starts_with(Utf8ToGbk(kHxcFormatLine)));

    // The same name with the PGN filter is a new file: no question.
    d.ui.saveChoices = {{true, (folder / "对局").string(), 1}};
    EXPECT_TRUE(d.files.SaveRecordAs());
    EXPECT_EQ(d.screen.boxes.size(), 2u);
    EXPECT_EQ(d.record().filePath, (folder / "对局.PGN").string());
}

// Saving over a symbolic link writes the file it points to. The link stays a link, the target's
// permissions stay, and no other file is left in the target folder.
TEST(SaveRecord, WritesThroughALinkKeepsPermissionsAndRefusesAReadOnlyFile) {
    Desk d;
    d.Edited();
    d.record().filePath.clear();
    const fs::path target = d.program / "真" / "对局.PGN";
    fs::create_directories(target.parent_path());
    testsupport::WriteFileBytes(target, "old");
    const auto ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    fs::permissions(target, ownerOnly);
    const fs::path link = d.program / "棋谱" / "link.PGN";
    // The link is relative, resolved from the 棋谱 folder.
    fs::create_symlink("../真/对局.PGN", link);
    d.ui.saveChoices = {{true, (d.program / "棋谱" / "link").string(), 1}};  // PGN filter
    // `link.PGN` already exists, so the replace question is asked and answered Yes.
    d.screen.answers = {Answer::Yes};
    ASSERT_TRUE(d.files.SaveRecordAs());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(testsupport::ReadFileBytes(target).starts_with("[Game \"Chinese Chess\"]\r\n"));
    EXPECT_EQ(fs::status(target).permissions(), ownerOnly);
    // One entry means no temporary or backup file was left beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);

    // A read-only file is not replaced, even by a user the system would let.
    const std::string readOnly = (d.program / "只读.HXC").string();
    testsupport::WriteFileBytes(readOnly, "old");
    const auto readOnlyPerms = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(readOnly, readOnlyPerms);
    d.session.recordModified = true;
    // The file's read-only permissions alone decide the refusal. The box names the path, the mark
    // stays and the bytes are unchanged.
    EXPECT_FALSE(d.files.SaveRecord(readOnly));
    ASSERT_FALSE(d.screen.boxes.empty());
    EXPECT_EQ(d.screen.boxes.back(), "无法保存文件 " + readOnly);
    EXPECT_TRUE(d.session.recordModified);
    EXPECT_EQ(testsupport::ReadFileBytes(readOnly), "old");
    EXPECT_EQ(fs::status(readOnly).permissions(), readOnlyPerms);
}

TEST(SaveRecord, AFailedSaveKeepsTheOldFileAndTheModifiedMark) {
    Desk d;
    d.Edited();
    const std::string path = (d.program / "a.PGN").string();
    testsupport::WriteFileBytes(path, "old");
    // The new file cannot be written in full: a file size limit (which binds root too) stops the
    // write part-way.
    const auto filesBefore = std::distance(fs::directory_iterator(d.program.path()), fs::directory_iterator());
    // Declared outside the block so the size limit ends before the checks and before the second
    // save that must succeed.
    bool saved;
    {
        // An 8-byte limit cuts the write off long before the PGN header is complete.
        testsupport::FileSizeLimit limit(8);
        saved = d.files.SaveRecord(path);
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(d.session.recordModified);
    EXPECT_EQ(d.screen.boxes.back(), "无法保存文件 " + path);
    EXPECT_EQ(testsupport::ReadFileBytes(path), "old");
    // The same number of directory entries shows a failed save leaves no partial file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(d.program.path()), fs::directory_iterator()), filesBefore);
    EXPECT_TRUE(d.files.SaveRecord(path));
    EXPECT_FALSE(d.session.recordModified);
    EXPECT_TRUE(testsupport::ReadFileBytes(path).starts_with("[Game \"Chinese Chess\"]\r\n"));
}

TEST(SaveRecord, AFailedSaveToAMissingFolderIsReported) {
    Desk d;
    d.Edited();
    const std::string path = (d.program / "missing" / "a.HXC").string();
    EXPECT_FALSE(d.files.SaveRecord(path));
    EXPECT_TRUE(d.session.recordModified);
    EXPECT_EQ(d.screen.boxes.back(), "无法保存文件 " + path);
    // Asked on replacing the record, the failed save stops the command.
    d.record().filePath = path;
    d.screen.answers = {Answer::Yes};
    // ConfirmDiscard returns true to mean stop. Here the Yes tries to save to the missing folder,
    // that fails, and the caller is told to stop.
    EXPECT_TRUE(d.files.ConfirmDiscard());
}

// The result is read as "stop the command". It is true on Cancel or a failed save. It is false
// when nothing needs saving, on No, or on Yes with a successful save.
TEST(ConfirmDiscard, AsksOnlyForAnEditedRecordInRecordEditing) {
    Desk d;
    EXPECT_FALSE(d.files.ConfirmDiscard());
    EXPECT_TRUE(d.screen.boxes.empty());
    d.Edited();
    d.session.playMode = desk::PlayMode::HumanVsComputer;
    EXPECT_FALSE(d.files.ConfirmDiscard());
    EXPECT_TRUE(d.screen.boxes.empty());

    d.session.playMode = desk::PlayMode::RecordEditing;
    d.screen.answers = {Answer::Cancel};
    // With no file path, the question does not name a file.
    EXPECT_TRUE(d.files.ConfirmDiscard());
    EXPECT_EQ(d.screen.boxes.back(), "本次棋局有修改。\r\n是否保存更改？");
    d.screen.answers = {Answer::No};
    EXPECT_FALSE(d.files.ConfirmDiscard());
    // Answering No discards the edits, so the modified mark is cleared.
    EXPECT_FALSE(d.session.recordModified);

    d.session.recordModified = true;
    d.record().filePath = (d.program / "k.PGN").string();
    d.screen.answers = {Answer::Yes};
    // With a path, Yes saves there without a dialog. The file then exists and the mark is cleared.
    EXPECT_FALSE(d.files.ConfirmDiscard());
    EXPECT_EQ(d.screen.boxes.back(), "文件【" + d.record().filePath + "】已更改。\r\n是否保存更改？");
    EXPECT_TRUE(fs::exists(d.record().filePath));
    EXPECT_FALSE(d.session.recordModified);
}

// OpenCommand asks about edits and shows the dialog. It refuses while the engine is busy and opens
// nothing when more than one file is chosen.
TEST(OpenCommand, RefusedWhileBusyNothingForSeveralFilesAndTheOpenFileIsNotReadAgain) {
    Desk d;
    d.engine.busy = true;
    d.files.OpenCommand();
    EXPECT_EQ(d.screen.tips.back(), kEngineBusyText);
    EXPECT_EQ(d.ui.openDialogs, 0);
    d.engine.busy = false;

    const std::string pgn = (d.program / "a.PGN").string();
    ASSERT_TRUE(WritePgnFile(recordtest::MakeRecord("C2.5H8+7H2+3"), pgn));
    // Two names count as several even when they are the same file: nothing opens and the record
    // keeps 0 plies.
    d.ui.openChoice = {pgn, pgn};
    d.files.OpenCommand();
    // A record without a path starts the dialog in the record folder. Once a file is open, the
    // dialog starts at that file.
    EXPECT_EQ(d.ui.lastOpenInitial, d.files.RecordFolder());
    EXPECT_EQ(d.record().lineEndIndex, 0);
    d.ui.openChoice = {pgn};
    d.files.OpenCommand();
    EXPECT_EQ(d.record().lineEndIndex, 3);
    // Edited and opened again: the prompt is declined, the file is not read again.
    d.session.recordModified = true;
    d.record().plies.Edit(1).comment = "改过";
    d.screen.answers = {Answer::No};
    d.files.OpenCommand();
    EXPECT_EQ(d.ui.lastOpenInitial, pgn);
    EXPECT_EQ(d.record().plies[1].comment, "改过");
}

// Only the first file of a supported kind is opened. UBB and `.txt` are not taken from a drop.
TEST(DropFiles, FirstSupportedFileOnlyAndNoUbb) {
    Desk d;
    const std::string pgn = (d.program / "a.PGN").string();
    const std::string ubb = (d.program / "b.UBB").string();
    ASSERT_TRUE(WritePgnFile(recordtest::MakeRecord("C2.5"), pgn));
    d.files.DropFiles({ubb, (d.program / "c.txt").string()});
    EXPECT_EQ(d.record().lineEndIndex, 0);
    // A drop that opens nothing adds no undo snapshot; the successful drop adds one.
    EXPECT_EQ(d.session.undoHistory().size(), 0);
    d.files.DropFiles({ubb, pgn});
    EXPECT_EQ(d.record().lineEndIndex, 1);
    EXPECT_EQ(d.record().filePath, pgn);
    EXPECT_EQ(d.session.undoHistory().size(), 1);
}

// A paste switches to record editing and leaves the record without a path, marked as changed.
TEST(PasteCommand, ReadsThroughThePasteFileAndMarksTheRecordChanged) {
    Desk d;
    d.session.playMode = desk::PlayMode::HumanVsComputer;
    d.ui.clipboard = recordtest::Join(PgnLines(recordtest::MakeRecord("C2.5H8+7")));
    d.files.PasteCommand(RecordFiles::PasteKind::Pgn);
    EXPECT_EQ(d.session.playMode, desk::PlayMode::RecordEditing);
    EXPECT_EQ(d.record().lineEndIndex, 2);
    EXPECT_EQ(d.record().filePath, "");
    EXPECT_TRUE(d.session.recordModified);
    // The paste file is not left in the record folder under this name.
    EXPECT_FALSE(fs::exists(d.program / "棋谱" / "粘贴便携式棋谱.PGN"));

    d.session.recordModified = false;
    d.ui.clipboard = "not a record\r\nat all";
    const std::pair<RecordFiles::PasteKind, std::string> kinds[] = {
        {RecordFiles::PasteKind::Pgn, "输入失败！！粘贴板中不是中国象棋的PGN棋谱\""},
        {RecordFiles::PasteKind::Ubb, "输入失败！！粘贴板中不是东评UBB代码的棋谱"},
        {RecordFiles::PasteKind::Hxc, "输入失败！！粘贴板中不是鹤溪象棋的棋谱"}};
    for (const auto& [kind, tip] : kinds) {
        // Cleared on every pass so each failed paste is shown not to mark the record.
        d.session.recordModified = false;
        d.files.PasteCommand(kind);
        ASSERT_FALSE(d.screen.tips.empty());
        EXPECT_EQ(d.screen.tips.back(), tip);
    }
    // Failed pastes are tips, never boxes.
    EXPECT_TRUE(d.screen.boxes.empty());
    // Nothing was read: the record pasted before stays, without a path and as it was marked.
    EXPECT_EQ(d.record().lineEndIndex, 2);
    EXPECT_EQ(d.record().filePath, "");
    EXPECT_FALSE(d.session.recordModified);

    d.session.recordModified = false;
    d.ui.clipboard = HxcText(recordtest::MakeRecord("C2.5H8+7H2+3"));
    d.files.PasteCommand(RecordFiles::PasteKind::Hxc);
    EXPECT_EQ(d.record().lineEndIndex, 3);
}

// Each copy puts its text on the clipboard and confirms with a box naming the kind.
TEST(CopyCommands, PutTheirTextsAndConfirm) {
    Desk d;
    d.session.record() = recordtest::MakeRecord("C2.5");
    d.files.CopyCommand(RecordFiles::CopyKind::Hxc);
    EXPECT_EQ(d.ui.clipboard, HxcText(d.record()));
    EXPECT_EQ(d.screen.boxes.back(), "鹤溪棋谱已复制到剪贴板。");
    d.files.CopyCommand(RecordFiles::CopyKind::Pgn);
    EXPECT_EQ(d.ui.clipboard, recordtest::Join(PgnLines(d.record())));
    EXPECT_EQ(d.screen.boxes.back(), "便携式棋谱已复制到剪贴板。");
    d.files.CopyCommand(RecordFiles::CopyKind::DhtmlXq);
    EXPECT_TRUE(d.ui.clipboard.starts_with("[DhtmlXQ]\r\n"));
    EXPECT_EQ(d.screen.boxes.back(), "东萍棋盘已复制到剪贴板。");
    d.files.CopyFen();
    EXPECT_EQ(d.ui.clipboard, std::string(kStandardStartFen));
    EXPECT_EQ(d.screen.boxes.back(), "FEN串已复制到剪贴板。");
}

// A pasted FEN starts a new game, trailing line break included, and adds one undo snapshot.
TEST(FenPaste, StartsANewGameFromTheClipboard) {
    Desk d;
    d.ui.clipboard = "4k4/9/9/9/9/9/9/9/9/3K5 b - - 0 1200\r\n";
    d.files.PasteFen();
    EXPECT_FALSE(d.record().standardStart);
    EXPECT_EQ(d.record().startSide, desk::Side::Black);
    // The move number 1200 in the FEN is held to 999.
    EXPECT_EQ(d.record().roundCounter, 999);
    EXPECT_EQ(d.session.undoHistory().size(), 1);
    // Placement and side alone, equal to the standard start, count as a standard start in round 1.
    d.ui.clipboard = std::string(kStandardPlacementAndSide);
    d.files.PasteFen();
    EXPECT_TRUE(d.record().standardStart);
    EXPECT_EQ(d.record().roundCounter, 1);
}

// The drawing is 20 lines: rows 0 to 18 draw the board, alternating ranks and the space between,
// and row 19 is a notice that a record follows. Black pieces are in parentheses and red ones bare.
TEST(TextBoard, StartPositionDrawingAndTheCopy) {
    Desk d;
    d.session.record() = recordtest::MakeRecord("C2.5");
    d.record().notationFormat = 2;
    const std::vector<std::string> lines = TextBoardLines(d.record().board, false);
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[0], "(车)(马)(象)(士)(将)(士)(象)(马)(车)");
    EXPECT_EQ(lines[4], " ├-(炮)-┼--┼--┼--┼--┼-(炮)-┤ ");
    EXPECT_EQ(lines[6], "(卒)-┼-(卒)-┼-(卒)-┼-(卒)-┼-(卒)");
    EXPECT_EQ(lines[12], " 兵--┼--兵--┼--兵--┼--兵--┼--兵 ");
    EXPECT_EQ(lines[14], " ├--炮--┼--┼--┼--┼--┼--炮--┤ ");
    EXPECT_EQ(lines[18], " 车--马--相--仕--帅--仕--相--马--车 ");
    EXPECT_EQ(lines[19], "以下为PNG格式棋谱，可以复制后直接粘贴到【鹤溪_中国象棋】中查看");
    // Flipped, red's back rank is drawn at the top.
    EXPECT_EQ(TextBoardLines(d.record().board, true)[0], " 车--马--相--仕--帅--仕--相--马--车 ");
    // The copy is the drawing, the notice, then the PGN in Chinese text. The record's notation is
    // observed back at 0 afterwards.
    d.files.CopyTextBoard();
    EXPECT_EQ(d.record().notationFormat, 0);
    EXPECT_TRUE(d.ui.clipboard.starts_with(lines[0] + "\r\n"));
    EXPECT_NE(d.ui.clipboard.find(lines[19] + "\r\n[Game \"Chinese Chess\"]"), std::string::npos);
    EXPECT_NE(d.ui.clipboard.find("  1. 炮二平五"), std::string::npos);
    EXPECT_EQ(d.screen.boxes.back(), "文本棋谱已复制到剪贴板。");
}

// A numeric round is shown as `第3轮`, but `0` and non-numeric rounds are shown as they are. An
// empty event and round give an empty line.
TEST(Titles, TheFourLinesAndTheCaption) {
    GameRecord r = recordtest::Fresh();
    r.Event = "全国赛";
    r.Round = "3";
    EXPECT_EQ(EventTitle(r), "全国赛 第3轮");
    r.Round = "0";
    EXPECT_EQ(EventTitle(r), "全国赛 0");
    r.Round = "决赛";
    EXPECT_EQ(EventTitle(r), "全国赛 决赛");
    r.Event.clear();
    r.Round.clear();
    EXPECT_EQ(EventTitle(r), "");

    r.Red = "A";
    r.Black = "B";
    r.RedTeam = "甲队";
    r.BlackTeam.clear();
    r.Result = desk::GameResult::RedWins;
    // Only the team that is set is shown. The result is red's, with 先 when red moved first.
    EXPECT_EQ(PlayersTitle(r), "甲队 A (先胜) B");
    r.startSide = desk::Side::Black;
    r.Result = desk::GameResult::BlackWins;
    // Black moved first and won, so red is second and lost: 后负.
    EXPECT_EQ(PlayersTitle(r), "甲队 A (后负) B");
    r.Black.clear();
    // Without both names, the title gives the side to start and its result: 黑先胜, 红先胜, or 红先 when
    // unknown.
    EXPECT_EQ(PlayersTitle(r), "(着法：黑先胜)");
    r.startSide = desk::Side::Red;
    r.Result = desk::GameResult::RedWins;
    EXPECT_EQ(PlayersTitle(r), "(着法：红先胜)");
    r.Result = desk::GameResult::Unknown;
    EXPECT_EQ(PlayersTitle(r), "(着法：红先)");

    r.Date = "2026-1-2";
    r.Site = "";
    EXPECT_EQ(DateSiteTitle(r), "(2026-1-2)");
    r.Site = "上海";
    // The date alone is in parentheses; a site adds `弈于`, with or without the date.
    EXPECT_EQ(DateSiteTitle(r), "(2026-1-2 弈于 上海)");
    r.Date.clear();
    EXPECT_EQ(DateSiteTitle(r), "(弈于 上海)");

    r.ECCO = "C45";
    // With only an ECCO code it is named as such. Opening and variation put the code in
    // parentheses after them.
    EXPECT_EQ(OpeningTitle(r), "(ECCO开局编号：C45)");
    r.Opening = "中炮";
    r.Variation = "过河车";
    EXPECT_EQ(OpeningTitle(r), "中炮——过河车(C45)");

    // A `.pgn` name is shown without its extension, while `.XQF` keeps it. The engine name is
    // shown only when there is no path, and `ElephantEye` is not shown even then.
    r.filePath = "/x/对局.pgn";
    EXPECT_EQ(WindowTitle(r, "Pikafish"), "对局 - 鹤溪_中国象棋 " + std::string(kProgramVersion) + " 版 ");
    r.filePath = "/x/对局.XQF";
    EXPECT_EQ(WindowTitle(r, ""), "对局.XQF - 鹤溪_中国象棋 " + std::string(kProgramVersion) + " 版 ");
    r.filePath.clear();
    EXPECT_EQ(WindowTitle(r, "ElephantEye"), "鹤溪_中国象棋 " + std::string(kProgramVersion) + " 版 ");
    EXPECT_EQ(WindowTitle(r, "Pikafish"), "Pikafish - 鹤溪_中国象棋 " + std::string(kProgramVersion) + " 版 ");
}

// The editor is fed only while open. Its text is stored only when it differs from the ply's
// comment, each real change adding one undo snapshot.
TEST(CommentEditor, FollowsTheShownPlyAndStoresOnlyChanges) {
    Desk d;
    d.session.record() = recordtest::MakeRecord("C2.5{第一行\r\n第二行}H8+7");
    d.session.GoToPly(1);
    d.files.RefreshCommentEditor();
    EXPECT_EQ(d.ui.editorText, "");  // closed: not fed
    d.files.OpenCommentEditor();
    EXPECT_EQ(d.ui.editorText, "第一行\r\n第二行");
    const int snapshots = d.session.undoHistory().size();
    // The text differs only in `\n` against `\r\n`, so it counts as unchanged: no modified mark
    // and no snapshot.
    d.files.CommentEditorLostFocus("第一行\n第二行");  // the text box gives plain line feeds
    EXPECT_FALSE(d.session.recordModified);
    EXPECT_EQ(d.session.undoHistory().size(), snapshots);
    d.files.CommentEditorLostFocus("新的");
    EXPECT_TRUE(d.session.recordModified);
    EXPECT_EQ(d.session.undoHistory().size(), snapshots + 1);
    EXPECT_EQ(d.record().plies[1].comment, "新的");
    d.session.GoToPly(2);
    d.files.RefreshCommentEditor();
    // Ply 2 has no comment, so the open editor is given an empty text.
    EXPECT_EQ(d.ui.editorText, "");
    d.files.CloseCommentEditor();
    d.session.GoToPly(1);
    d.files.RefreshCommentEditor();
    // After closing, moving back to ply 1 does not feed its comment.
    EXPECT_EQ(d.ui.editorText, "");
}
