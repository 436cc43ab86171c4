#include "recording/RecordingFolders.h"

#include "runtime/folders.h"
#include "skype/SkypeProperties.h"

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

TEST(RecordingFoldersTest, TheTemporaryFolderLiesInThePrivateTemporaryFolder) {
    const auto folder = temporaryRecordingsFolder();
    EXPECT_EQ(folder, runtime::tempFolder() / "skype_calls");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(temporaryRecordingsFolder(), folder);
}

} // namespace
} // namespace recording
