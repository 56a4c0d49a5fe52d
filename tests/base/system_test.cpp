#include "base/system.h"

#include "base/files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace desk::base {
namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(OsUserName, UserVariableFirstThenTheUserDatabase) {
    {
        ScopedEnv user("USER", "棋手");
        ScopedEnv login("LOGNAME", "other");
        EXPECT_EQ(OsUserName(), "棋手");
    }
    const passwd* entry = ::getpwuid(::getuid());
    if (!entry || !entry->pw_name || !*entry->pw_name) GTEST_SKIP() << "the user database has no entry for this user";
    const std::string databaseName = entry->pw_name;
    ScopedEnv user("USER", "");
    ScopedEnv login("LOGNAME", "other");
    EXPECT_EQ(OsUserName(), databaseName);
}

TEST(ExecutableFolder, IsTheFolderOfTheRunningProgram) {
    const std::filesystem::path folder = ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::exists(folder / "test_base"));
}

}  // namespace
}  // namespace desk::base

namespace desk::base {
namespace {

namespace fs = std::filesystem;

struct TempTree {
    TempTree() {
        char name[] = "/tmp/chessdesk-folders-XXXXXX";
        root = ::mkdtemp(name);
    }
    ~TempTree() {
        std::error_code ignored;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (auto& entry : fs::recursive_directory_iterator(root, ignored))
            if (entry.is_directory(ignored))
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root, ignored);
    }
    void Write(const fs::path& relative, const std::string& text) const {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << text;
    }
    fs::path root;
};

std::string Read(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ProgramFolders, BuildFolderInstalledLayoutAndReadOnlyFolder) {
    TempTree tree;
    ScopedEnv home("HOME", (tree.root / "home").c_str());
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    ScopedEnv data("XDG_DATA_HOME", nullptr);

    // The build folder: everything beside the executable.
    fs::create_directories(tree.root / "build");
    ProgramFolders build = FindProgramFolders(tree.root / "build");
    EXPECT_FALSE(build.perUser);
    EXPECT_EQ(build.program, tree.root / "build");
    EXPECT_EQ(build.settings, tree.root / "build");

    // Installed (bin beside share/chessdesk), even in a folder the user may write to.
    fs::create_directories(tree.root / "usr" / "bin");
    fs::create_directories(tree.root / "usr" / "share" / "chessdesk");
    ProgramFolders installed = FindProgramFolders(tree.root / "usr" / "bin");
    EXPECT_TRUE(installed.perUser);
    EXPECT_EQ(installed.shipped, tree.root / "usr" / "share" / "chessdesk");
    EXPECT_EQ(installed.program, tree.root / "home" / ".local" / "share" / "chessdesk");
    EXPECT_EQ(installed.settings, tree.root / "home" / ".config" / "chessdesk");

    // The XDG variables win when absolute; a relative one is ignored.
    {
        ScopedEnv c("XDG_CONFIG_HOME", (tree.root / "cfg").c_str());
        ScopedEnv d("XDG_DATA_HOME", "relative/data");
        ProgramFolders xdg = FindProgramFolders(tree.root / "usr" / "bin");
        EXPECT_EQ(xdg.settings, tree.root / "cfg" / "chessdesk");
        EXPECT_EQ(xdg.program, tree.root / "home" / ".local" / "share" / "chessdesk");
    }

    // A program folder that cannot be written to (root may write anywhere: then it is skipped).
    fs::create_directories(tree.root / "ro");
    fs::permissions(tree.root / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    if (::access((tree.root / "ro").c_str(), W_OK) != 0) {
        ProgramFolders ro = FindProgramFolders(tree.root / "ro");
        EXPECT_TRUE(ro.perUser);
        EXPECT_EQ(ro.shipped, tree.root / "ro");
        EXPECT_EQ(ro.program, tree.root / "home" / ".local" / "share" / "chessdesk");
    }
}

TEST(ProgramFolders, TheUserFolderLaysItsOwnFilesOverTheShippedOnes) {
    TempTree tree;
    const fs::path shipped = tree.root / "share", user = tree.root / "user";
    tree.Write("share/图像/棋盘/a.png", "shipped a");
    tree.Write("share/图像/棋盘/b.png", "shipped b");
    tree.Write("share/鹤溪开局库.OBK", "book");
    tree.Write("user/图像/棋盘/b.png", "mine b");
    tree.Write("user/棋谱/mine.pgn", "record");

    ASSERT_TRUE(LayOutUserFolder(shipped, user));
    // Shipped files appear as links, the user's own file of the same name stays his.
    EXPECT_TRUE(fs::is_symlink(user / "图像" / "棋盘" / "a.png"));
    EXPECT_EQ(Read(user / "图像" / "棋盘" / "a.png"), "shipped a");
    EXPECT_FALSE(fs::is_symlink(user / "图像" / "棋盘" / "b.png"));
    EXPECT_EQ(Read(user / "图像" / "棋盘" / "b.png"), "mine b");
    EXPECT_EQ(Read(user / "鹤溪开局库.OBK"), "book");
    // Folders are real folders: a file added there is the user's.
    EXPECT_FALSE(fs::is_symlink(user / "图像" / "棋盘"));
    tree.Write("user/图像/棋盘/c.png", "added");
    EXPECT_FALSE(fs::exists(shipped / "图像" / "棋盘" / "c.png"));

    // A shipped file that goes away takes its link with it; the user's files stay; a second
    // layout over the same folder changes nothing else.
    fs::remove(shipped / "图像" / "棋盘" / "a.png");
    ASSERT_TRUE(LayOutUserFolder(shipped, user));
    EXPECT_FALSE(fs::exists(fs::symlink_status(user / "图像" / "棋盘" / "a.png")));
    EXPECT_EQ(Read(user / "图像" / "棋盘" / "c.png"), "added");
    EXPECT_EQ(Read(user / "棋谱" / "mine.pgn"), "record");
    EXPECT_EQ(Read(user / "图像" / "棋盘" / "b.png"), "mine b");

    // A user folder that cannot be made is said, not a crash.
    tree.Write("file", "x");
    std::string error;
    EXPECT_FALSE(LayOutUserFolder(shipped, tree.root / "file" / "sub", &error));
    EXPECT_FALSE(error.empty());
}

// The shipped folder is protected for one test and forgotten after it.
struct Protected {
    explicit Protected(const fs::path& shipped) { ProtectShippedFolder(shipped); }
    ~Protected() { ProtectShippedFolder({}); }
};

TEST(ProgramFolders, WritesToTheUsersLinksIntoTheShippedFolderLandInTheUsersOwnFiles) {
    TempTree tree;
    const fs::path shipped = tree.root / "share", user = tree.root / "user";
    tree.Write("share/鹤溪开局库.OBK", "shipped book");
    tree.Write("share/图像/棋盘/a.ini", "shipped ini");
    ASSERT_TRUE(LayOutUserFolder(shipped, user));
    fs::permissions(shipped / "鹤溪开局库.OBK", fs::perms::owner_read | fs::perms::group_read);
    const Protected guard(shipped);
    const fs::path book = user / "鹤溪开局库.OBK", ini = user / "图像" / "棋盘" / "a.ini";
    ASSERT_TRUE(fs::is_symlink(book));

    // A file changed in place (a database) becomes a writable copy of the shipped one first.
    std::string error;
    ASSERT_TRUE(MakeOwnCopy(book, &error)) << error;
    EXPECT_FALSE(fs::is_symlink(book));
    EXPECT_EQ(Read(book), "shipped book");
    EXPECT_EQ(::access(book.c_str(), W_OK), 0);
    std::ofstream(book, std::ios::app) << " and mine";
    EXPECT_EQ(Read(shipped / "鹤溪开局库.OBK"), "shipped book");
    // Once it is the user's own, nothing more happens to it, and a later layout keeps it.
    ASSERT_TRUE(MakeOwnCopy(book));
    ASSERT_TRUE(LayOutUserFolder(shipped, user));
    EXPECT_EQ(Read(book), "shipped book and mine");

    // A file replaced whole (a save) replaces the link, not the shipped file.
    ASSERT_TRUE(fs::is_symlink(ini));
    ASSERT_TRUE(ReplaceFileContents(ini, "mine", &error)) << error;
    EXPECT_FALSE(fs::is_symlink(ini));
    EXPECT_EQ(Read(ini), "mine");
    EXPECT_EQ(Read(shipped / "图像" / "棋盘" / "a.ini"), "shipped ini");

    // The shipped files named directly are refused, and left as they were; other files and
    // the user's links elsewhere are no business of the guard.
    EXPECT_FALSE(MakeOwnCopy(shipped / "鹤溪开局库.OBK", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ReplaceFileContents(shipped / "图像" / "棋盘" / "a.ini", "x"));
    EXPECT_EQ(Read(shipped / "图像" / "棋盘" / "a.ini"), "shipped ini");
    tree.Write("elsewhere/own.obk", "own");
    fs::create_symlink(tree.root / "elsewhere" / "own.obk", user / "own.obk");
    ASSERT_TRUE(MakeOwnCopy(user / "own.obk"));
    EXPECT_TRUE(fs::is_symlink(user / "own.obk"));
    ASSERT_TRUE(ReplaceFileContents(user / "own.obk", "changed"));
    EXPECT_EQ(Read(tree.root / "elsewhere" / "own.obk"), "changed");
}

}  // namespace
}  // namespace desk::base
