#include "base/system.h"

#include <cstdlib>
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
