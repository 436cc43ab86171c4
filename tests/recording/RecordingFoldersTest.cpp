#include "recording/RecordingFolders.h"

#include "runtime/folders.h"
#include "skype/SkypeProperties.h"

#include "tests/support/scoped_umask.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace recording {
namespace {

TEST(RecordingFoldersTest, TheSkypeIdNamesOneFolderInsideTheCallFolder) {
    testing_support::temp_dir dir;
    skype::SkypeProperties settings((dir / "varnolt.ini").string());
    settings.setCallFolder(dir / "calls");
    struct Row {
        std::string skypeId;
        std::string folder; // empty: refused
    };
    const std::vector<Row> rows{
        {"me", "me"},
        {"live:bob.smith", "live:bob.smith"},
        {"../../elsewhere", "..[slash]..[slash]elsewhere"},
        {"..", ""},
        {".", ""},
        {"", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.skypeId);
        if (row.folder.empty()) {
            EXPECT_THROW((void)recordingsFolder(settings, row.skypeId), std::runtime_error);
            continue;
        }
        const auto folder = recordingsFolder(settings, row.skypeId);
        EXPECT_EQ(folder, dir / "calls" / row.folder);
        EXPECT_TRUE(std::filesystem::is_directory(folder));
    }
}

TEST(RecordingFoldersTest, CreatedFoldersArePrivateAndAnExistingCallFolderKeepsItsMode) {
    const testing_support::scoped_umask mask(022);
    testing_support::temp_dir dir;
    skype::SkypeProperties settings((dir / "varnolt.ini").string());
    std::filesystem::create_directory(dir / "calls");
    std::filesystem::permissions(dir / "calls", std::filesystem::perms(0755));
    struct Row {
        const char* name;
        std::filesystem::path callFolder;
        std::filesystem::path created; // the first folder that did not exist
    };
    const std::vector<Row> rows{
        {"existing call folder", dir / "calls", dir / "calls/me"},
        {"missing call folder", dir / "new/calls", dir / "new"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        settings.setCallFolder(row.callFolder);
        const auto folder = recordingsFolder(settings, "me");
        for (auto created = folder; created != row.created.parent_path(); created = created.parent_path())
            EXPECT_EQ(testing_support::modeOnDisk(created), 0700u) << created;
    }
    EXPECT_EQ(testing_support::modeOnDisk(dir / "calls"), 0755u);
}

TEST(RecordingFoldersTest, TheTemporaryFolderLiesInThePrivateTemporaryFolder) {
    const testing_support::scoped_umask mask(022);
    const auto folder = temporaryRecordingsFolder();
    EXPECT_EQ(folder, runtime::tempFolder() / "skype_calls");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(testing_support::modeOnDisk(folder), 0700u);
    EXPECT_EQ(temporaryRecordingsFolder(), folder);
}

} // namespace
} // namespace recording
