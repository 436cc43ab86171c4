#include "runtime/folders.h"
#include "runtime/pruntime_error.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using runtime::appDataFolder;
using runtime::documentsFolder;
using runtime::pruntime_error;
using runtime::tempFolder;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

// Gives each test its own home and restores the variables the folders are taken from.
class FoldersTest : public testing::Test {
protected:
    FoldersTest() {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR", "TMPDIR"}) {
            const char* value = std::getenv(name);
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        set("HOME", home_.path().c_str());
        set("XDG_CONFIG_HOME", nullptr);
        set("XDG_DOCUMENTS_DIR", nullptr);
        set("TMPDIR", home_.path().c_str());
    }
    ~FoldersTest() override {
        for (const auto& [name, value] : saved_)
            set(name.c_str(), value ? value->c_str() : nullptr);
    }

    static void set(const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }

    void writeUserDirs(const std::string& lines) const {
        std::filesystem::create_directories(home_ / ".config");
        std::ofstream(home_ / ".config/user-dirs.dirs") << lines;
    }

    template <class Operation> static std::string failureOf(Operation operation) {
        try {
            static_cast<void>(operation());
        } catch (const pruntime_error& error) {
            return error.what();
        }
        return "no failure";
    }

    testing_support::temp_dir home_;
    const std::filesystem::path ownTemp_ = home_ / ("varnolt-" + std::to_string(::geteuid()));

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(FoldersTest, AppDataFolderFollowsXdgConfigHome) {
    EXPECT_EQ(appDataFolder(), home_ / ".config/Varnolt");
    set("XDG_CONFIG_HOME", "/srv/config");
    EXPECT_EQ(appDataFolder(), "/srv/config/Varnolt");
    // A relative value is invalid and ignored.
    set("XDG_CONFIG_HOME", "config");
    EXPECT_EQ(appDataFolder(), home_ / ".config/Varnolt");
}

TEST_F(FoldersTest, AppDataFolderFailsWithoutHome) {
    set("HOME", nullptr);
    EXPECT_EQ(failureOf(appDataFolder), "cannot retrieve APP_DATA folder");
    set("XDG_CONFIG_HOME", "/srv/config");
    EXPECT_EQ(appDataFolder(), "/srv/config/Varnolt");
}

TEST_F(FoldersTest, DocumentsFolderFromUserDirs) {
    const struct {
        const char* name;
        std::string lines;
        std::filesystem::path expected;
    } rows[] = {
        {"home relative",
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
         home_ / "Dokumente"},
        {"absolute", "XDG_DOCUMENTS_DIR=\"/srv/documents\"\n", "/srv/documents"},
        {"no documents line", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", home_ / "Documents"},
        {"unquoted value", "XDG_DOCUMENTS_DIR=$HOME/Papers\n", home_ / "Documents"},
        {"relative value", "XDG_DOCUMENTS_DIR=\"Papers\"\n", home_ / "Documents"},
    };
    for (const auto& row : rows) {
        writeUserDirs(row.lines);
        EXPECT_EQ(documentsFolder(), row.expected) << row.name;
    }
}

TEST_F(FoldersTest, DocumentsFolderPrefersEnvironmentAndFallsBackToHome) {
    EXPECT_EQ(documentsFolder(), home_ / "Documents");
    writeUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    set("XDG_DOCUMENTS_DIR", "/srv/papers");
    EXPECT_EQ(documentsFolder(), "/srv/papers");
    set("XDG_DOCUMENTS_DIR", nullptr);
    set("HOME", nullptr);
    EXPECT_EQ(failureOf(documentsFolder), "cannot retrieve My Documents folder");
}

TEST_F(FoldersTest, TempFolderIsCreatedPrivate) {
    const mode_t previousMask = ::umask(0);
    const std::filesystem::path folder = tempFolder();
    ::umask(previousMask);

    EXPECT_EQ(folder, ownTemp_);
    struct stat status {};
    ASSERT_EQ(::lstat(folder.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    EXPECT_EQ(tempFolder(), folder);
}

TEST_F(FoldersTest, TempFolderIsRefusedUnlessPrivate) {
    testing_support::temp_dir elsewhere;
    const struct {
        const char* name;
        std::function<void()> plant;
        const char* reason;
    } rows[] = {
        {"open to the group",
         [&] { std::filesystem::create_directory(ownTemp_), ::chmod(ownTemp_.c_str(), 0750); },
         "open to other users"},
        {"open to everybody",
         [&] { std::filesystem::create_directory(ownTemp_), ::chmod(ownTemp_.c_str(), 0777); },
         "open to other users"},
        {"link to a private folder",
         [&] { std::filesystem::create_directory_symlink(elsewhere.path(), ownTemp_); }, "not a directory"},
        {"dangling link", [&] { std::filesystem::create_directory_symlink(elsewhere / "gone", ownTemp_); },
         "not a directory"},
        {"plain file", [&] { std::ofstream(ownTemp_) << "x"; }, "not a directory"},
    };
    for (const auto& row : rows) {
        row.plant();
        const std::string failure = failureOf(tempFolder);
        EXPECT_THAT(failure, StartsWith("GetTempPath() failed")) << row.name;
        EXPECT_THAT(failure, HasSubstr(row.reason)) << row.name;
        std::filesystem::remove(ownTemp_);
    }
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "gone"));
}

TEST_F(FoldersTest, TempFolderOfAnotherUserIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    std::filesystem::create_directory(ownTemp_);
    ::chmod(ownTemp_.c_str(), 0700);
    ASSERT_EQ(::chown(ownTemp_.c_str(), 65534, 65534), 0);
    const std::string failure = failureOf(tempFolder);
    EXPECT_THAT(failure, StartsWith("GetTempPath() failed"));
    EXPECT_THAT(failure, HasSubstr("owned by another user"));
}

TEST_F(FoldersTest, TempFolderFailsWhenItCannotBeCreated) {
    set("TMPDIR", (home_ / "missing").c_str());
    EXPECT_THAT(failureOf(tempFolder), StartsWith("GetTempPath() failed"));
}

} // namespace
