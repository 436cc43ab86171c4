#include "mailbox/ImapCallback.h"

#include "core/TrayIndicator.h"

#include <gmock/gmock.h>

namespace mailbox {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

TEST(ImapCallbackTest, ShowsTheUploadPercentageOnlyWhileReporting) {
    core::TrayIndicator tray;
    tray.setSkypeConnected(true);
    tray.setMailConnected(true);
    tray.beginSaving();
    ImapCallback callback(tray);

    EXPECT_EQ(callback.onProgress(10), progress_verdict::proceed);
    EXPECT_THAT(tray.tooltip(), Not(HasSubstr("Saving call recording")));

    callback.setReport(true);
    EXPECT_EQ(callback.onProgress(42), progress_verdict::proceed);
    EXPECT_THAT(tray.tooltip(), EndsWith("Saving call recording 42%"));
}

TEST(ImapCallbackTest, AbortsOnceTheFlagIsSetAndGoesOnOnceItIsCleared) {
    core::TrayIndicator tray;
    ImapCallback callback(tray);

    callback.setAbort(true);
    EXPECT_EQ(callback.onProgress(0), progress_verdict::abort);
    callback.setAbort(false);
    EXPECT_EQ(callback.onProgress(0), progress_verdict::proceed);
}

} // namespace
} // namespace mailbox
