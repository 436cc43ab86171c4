#include "skype/CFeedbackThread.h"

#include "skype/ICommand.h"
#include "skype/ISkype4COMEvents.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/wait_for.h"

#include <gmock/gmock.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace skype {
namespace {

using testing_support::CapturedLog;
using testing::ElementsAre;
using testing_support::waitFor;

// Writes down what is delivered, as "status <n>" and "text <line> | <command line>", and on which thread.
class DeliveryLog : public ISkype4COMEvents {
public:
    void onAttachmentStatus(AttachStatus status) override {
        record("status " + std::to_string(static_cast<int>(status)));
    }
    void onReply(const std::shared_ptr<ICommand>& command) override {
        if (command->line() == failingLine)
            throw std::runtime_error("sink failed");
        record("text " + command->line() + " | " + command->commandLine());
    }
    void onMenuItemClicked(const std::shared_ptr<IPluginMenuItem>&, const CCollection<IUser>&, MenuContext,
                           const std::string&) override {}
    void onUninitialize() override {}

    [[nodiscard]] std::vector<std::string> items() const {
        std::lock_guard lock(lock_);
        return items_;
    }
    [[nodiscard]] std::thread::id thread() const {
        std::lock_guard lock(lock_);
        return thread_;
    }

    std::string failingLine = "\x01";

private:
    void record(std::string item) {
        std::lock_guard lock(lock_);
        items_.push_back(std::move(item));
        thread_ = std::this_thread::get_id();
    }

    mutable std::mutex lock_;
    std::vector<std::string> items_;
    std::thread::id thread_;
};

std::shared_ptr<ICommand> text(const std::string& line, const std::string& commandLine = {}) {
    return std::make_shared<ICommand>(line, commandLine);
}

TEST(CFeedbackThreadTest, DeliversStatusesAndLinesInArrivalOrderOnItsOwnThread) {
    DeliveryLog sink;
    CFeedbackThread feedback;
    ASSERT_TRUE(feedback.start());
    feedback.setEventTarget(&sink);

    feedback.postStatus(AttachStatus::Success);
    feedback.postText(text("#1 CURRENTUSERHANDLE me", "#1 GET CURRENTUSERHANDLE"));
    feedback.postText(text("CHATMESSAGE 42 STATUS READ"));
    feedback.postStatus(AttachStatus::PendingAuthorization);
    for (int i = 0; i < 50; ++i)
        feedback.postText(text("CALL " + std::to_string(i) + " STATUS RINGING"));

    ASSERT_TRUE(waitFor([&] { return sink.items().size() == 54; }));
    const auto items = sink.items();
    EXPECT_THAT(std::vector(items.begin(), items.begin() + 4),
                ElementsAre("status 0", "text #1 CURRENTUSERHANDLE me | #1 GET CURRENTUSERHANDLE",
                            "text CHATMESSAGE 42 STATUS READ | ", "status 1"));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(items[4 + i], "text CALL " + std::to_string(i) + " STATUS RINGING | ");
    EXPECT_NE(sink.thread(), std::this_thread::get_id());
}

TEST(CFeedbackThreadTest, ItemsWaitUntilThereIsASink) {
    DeliveryLog sink;
    CFeedbackThread feedback;
    ASSERT_TRUE(feedback.start());
    feedback.postStatus(AttachStatus::Success);
    feedback.postText(text("CHAT #a;1 OPENED"));

    feedback.setEventTarget(&sink);
    ASSERT_TRUE(waitFor([&] { return sink.items().size() == 2; }));
    EXPECT_THAT(sink.items(), ElementsAre("status 0", "text CHAT #a;1 OPENED | "));
}

TEST(CFeedbackThreadTest, AFailingSinkDoesNotStopTheLinesAfterIt) {
    CapturedLog log;
    DeliveryLog sink;
    sink.failingLine = "BROKEN";
    CFeedbackThread feedback;
    ASSERT_TRUE(feedback.start());
    feedback.setEventTarget(&sink);

    feedback.postText(text("BROKEN"));
    feedback.postText(text("CHAT #a;1 CLOSED"));
    ASSERT_TRUE(waitFor([&] { return sink.items().size() == 1; }));
    EXPECT_THAT(sink.items(), ElementsAre("text CHAT #a;1 CLOSED | "));
    EXPECT_TRUE(log.contains("E CFeedbackThread::run() exception: sink failed"));
}

TEST(CFeedbackThreadTest, StoppingLeavesQueuedItemsUndelivered) {
    DeliveryLog sink;
    CFeedbackThread feedback;
    ASSERT_TRUE(feedback.start());
    feedback.postText(text("CHAT #a;1 OPENED"));
    feedback.stop();

    feedback.setEventTarget(&sink);
    feedback.postText(text("CHAT #a;1 CLOSED"));
    EXPECT_FALSE(feedback.isRunning());
    EXPECT_THAT(sink.items(), testing::IsEmpty());
}

} // namespace
} // namespace skype
