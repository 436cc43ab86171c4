#include "runtime/files.h"
#include "tests/support/scoped_umask.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>

#include <fstream>

using runtime::createDirectories;
using runtime::listFiles;
using testing::UnorderedElementsAre;

namespace {

TEST(FilesTest, CreateDirectoriesMakesMissingParents) {
    testing_support::temp_dir folder;
    const auto nested = folder / "a/b/c";
    EXPECT_TRUE(createDirectories(nested));
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_TRUE(createDirectories(nested)) << "an existing directory counts as success";
}

TEST(FilesTest, CreatedDirectoriesArePrivateAndExistingOnesKeepTheirMode) {
    const testing_support::scoped_umask mask(022);
    testing_support::temp_dir folder;
    const auto existing = folder / "existing";
    std::filesystem::create_directory(existing);
    std::filesystem::permissions(existing, std::filesystem::perms(0755));
    ASSERT_TRUE(createDirectories(existing / "a/b"));
    ASSERT_TRUE(createDirectories(existing));
    EXPECT_EQ(testing_support::modeOnDisk(existing), 0755u);
    EXPECT_EQ(testing_support::modeOnDisk(existing / "a"), 0700u);
    EXPECT_EQ(testing_support::modeOnDisk(existing / "a/b"), 0700u);
}

TEST(FilesTest, CreateDirectoriesReportsFailureWithoutThrowing) {
    testing_support::temp_dir folder;
    std::ofstream(folder / "file") << "x";
    EXPECT_FALSE(createDirectories(folder / "file"));
    EXPECT_FALSE(createDirectories(folder / "file/below"));
    EXPECT_FALSE(createDirectories(""));
}

TEST(FilesTest, ListFilesMatchesWildcard) {
    testing_support::temp_dir folder;
    for (const char* name :
         {"2013-05-04 07.08.09 with bob.mp3", "b.mp3", "notes.txt", "c.mp3.part", ".hidden.mp3"})
        std::ofstream(folder / name) << "x";
    std::filesystem::create_directory(folder / "folder.mp3");

    EXPECT_THAT(listFiles(folder.path(), "*.mp3"),
                UnorderedElementsAre("2013-05-04 07.08.09 with bob.mp3", "b.mp3", ".hidden.mp3"));
    EXPECT_THAT(listFiles(folder.path(), "?.mp3*"), UnorderedElementsAre("b.mp3", "c.mp3.part"));
    EXPECT_THAT(listFiles(folder.path(), "*with bob*"),
                UnorderedElementsAre("2013-05-04 07.08.09 with bob.mp3"));
    EXPECT_THAT(listFiles(folder.path(), "*.wav"), testing::IsEmpty());
}

TEST(FilesTest, ListFilesKeepsTheSystemOrder) {
    testing_support::temp_dir folder;
    for (const char* name : {"c.mp3", "a.mp3", "b.mp3"})
        std::ofstream(folder / name) << "x";
    std::vector<std::string> systemOrder;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        systemOrder.push_back(entry.path().filename().string());
    EXPECT_EQ(listFiles(folder.path(), "*"), systemOrder);
}

TEST(FilesTest, ListFilesOfMissingFolderIsEmpty) {
    testing_support::temp_dir folder;
    EXPECT_THAT(listFiles(folder / "missing", "*"), testing::IsEmpty());
    std::ofstream(folder / "file") << "x";
    EXPECT_THAT(listFiles(folder / "file", "*"), testing::IsEmpty());
}

} // namespace
