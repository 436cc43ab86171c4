#include "plugin/RecordingsQueue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skype {
namespace {

using core::RecordingDecision;
using testing::ElementsAre;

// Runs ticks of the queue and notes what each handed out: "store 7", "ask 7".
class Ticks {
public:
    explicit Ticks(RecordingsQueue& queue) : queue_(queue) {}

    void run(int count) {
        for (int tick = 0; tick < count; ++tick)
            queue_.handleOldest([this](const core::CallRecordPtr& call) { note("store", call); },
                                [this](const core::CallRecordPtr& call) { note("ask", call); });
    }
    [[nodiscard]] const std::vector<std::string>& notes() const { return notes_; }

private:
    void note(const char* what, const core::CallRecordPtr& call) {
        notes_.push_back(std::string(what) + " " + std::to_string(call->callId));
    }

    RecordingsQueue& queue_;
    std::vector<std::string> notes_;
};

core::CallRecordPtr call(int32_t id, RecordingDecision decision) {
    core::CallRecordPtr record = core::newCallRecord(id);
    record->recordingDecision = decision;
    return record;
}

TEST(RecordingsQueueTest, EachDecisionHasItsOutcome) {
    const struct {
        const char* name;
        RecordingDecision decision;
        std::vector<std::string> notes;
        size_t left;
    } rows[] = {
        {"undecided is asked about on every tick", RecordingDecision::Undecided, {"ask 1", "ask 1"}, 1},
        {"asking waits", RecordingDecision::Asking, {}, 1},
        {"store leaves after one tick", RecordingDecision::Store, {"store 1"}, 0},
        {"declined leaves for the core too", RecordingDecision::Declined, {"store 1"}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingsQueue queue;
        queue.add(call(1, row.decision));
        Ticks ticks(queue);
        ticks.run(2);
        EXPECT_EQ(ticks.notes(), row.notes);
        EXPECT_EQ(queue.size(), row.left);
    }
}

TEST(RecordingsQueueTest, OneRecordPerTickInTheOrderTheCallsEnded) {
    RecordingsQueue queue;
    queue.add(call(1, RecordingDecision::Store));
    queue.add(call(2, RecordingDecision::Declined));
    queue.add(call(3, RecordingDecision::Store));
    Ticks ticks(queue);
    ticks.run(1);
    EXPECT_THAT(ticks.notes(), ElementsAre("store 1"));
    ticks.run(3);
    EXPECT_THAT(ticks.notes(), ElementsAre("store 1", "store 2", "store 3"));
    EXPECT_EQ(queue.size(), 0u);
}

TEST(RecordingsQueueTest, ARecordBeingAskedAboutHoldsBackTheOnesBehindIt) {
    RecordingsQueue queue;
    const core::CallRecordPtr first = call(1, RecordingDecision::Undecided);
    queue.add(first);
    queue.add(call(2, RecordingDecision::Store));
    Ticks ticks(queue);
    ticks.run(1);
    first->recordingDecision = RecordingDecision::Asking; // what the tray window does while it asks
    ticks.run(3);
    EXPECT_THAT(ticks.notes(), ElementsAre("ask 1"));
    EXPECT_EQ(queue.size(), 2u);

    first->recordingDecision = RecordingDecision::Declined;
    ticks.run(2);
    EXPECT_THAT(ticks.notes(), ElementsAre("ask 1", "store 1", "store 2"));
}

TEST(RecordingsQueueTest, ARecordIsAskedAboutWhileItsTranscriptIsMadeButStoredOnlyAfterIt) {
    RecordingsQueue queue;
    const core::CallRecordPtr first = call(1, RecordingDecision::Undecided);
    first->transcribing = true;
    queue.add(first);
    queue.add(call(2, RecordingDecision::Store));
    Ticks ticks(queue);
    ticks.run(1);
    first->recordingDecision = RecordingDecision::Store;
    ticks.run(3);
    EXPECT_THAT(ticks.notes(), ElementsAre("ask 1"));
    EXPECT_EQ(queue.size(), 2u);

    first->transcribing = false;
    ticks.run(2);
    EXPECT_THAT(ticks.notes(), ElementsAre("ask 1", "store 1", "store 2"));
}

} // namespace
} // namespace skype
