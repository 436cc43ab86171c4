#include "core/TrayIndicator.h"

#include <gmock/gmock.h>

#include <functional>
#include <thread>
#include <vector>

namespace core {
namespace {

std::string tooltipFor(const std::string& status) {
    return "Varnolt\nStatus: " + status;
}

class TrayIndicatorTest : public testing::Test {
protected:
    void connectBoth() {
        indicator.setSkypeConnected(true);
        indicator.setMailConnected(true);
    }
    // The icons shown over the given number of ticks, starting with the current one; every tick must
    // ask for a redraw.
    std::vector<int32_t> animation(size_t ticks) {
        std::vector<int32_t> icons{indicator.currentIcon()};
        for (size_t step = 0; step < ticks; ++step) {
            EXPECT_TRUE(indicator.tick());
            icons.push_back(indicator.currentIcon());
        }
        return icons;
    }

    TrayIndicator indicator;
};

TEST_F(TrayIndicatorTest, StatesFollowTheFirstConditionThatHolds) {
    using step = std::function<void(TrayIndicator&)>;
    const struct {
        const char* name;
        step change;
        int32_t state;
        int32_t icon;
        const char* status;
    } rows[] = {
        {"at start", [](TrayIndicator&) {}, 0, 114, "No connection to Skype"},
        {"mail server alone does not count", [](TrayIndicator& t) { t.setMailConnected(true); }, 0, 114,
         "No connection to Skype"},
        {"skype connected", [](TrayIndicator& t) { t.setSkypeConnected(true); }, 5, 2, "Idle"},
        {"mail server lost", [](TrayIndicator& t) { t.setMailConnected(false); }, 1, 114,
         "No connection to Mail Server"},
        {"mail server back", [](TrayIndicator& t) { t.setMailConnected(true); }, 5, 2, "Idle"},
        {"call", [](TrayIndicator& t) { t.setCallActive(true); }, 4, 2, "Idle"},
        {"saving beats the call", [](TrayIndicator& t) { t.beginSaving(); }, 3, 115, "Saving..."},
        {"recording beats saving", [](TrayIndicator& t) { t.setRecording(true); }, 2, 128, "Recording..."},
        {"no mail server beats recording", [](TrayIndicator& t) { t.setMailConnected(false); }, 1, 114,
         "No connection to Mail Server"},
        {"no skype beats everything", [](TrayIndicator& t) { t.setSkypeConnected(false); }, 0, 114,
         "No connection to Skype"},
        {"skype back while recording", [](TrayIndicator& t) { t.setSkypeConnected(true); }, 1, 114,
         "No connection to Mail Server"},
        {"mail server back while recording", [](TrayIndicator& t) { t.setMailConnected(true); }, 2, 128,
         "Recording..."},
        {"recording stops, saving remains", [](TrayIndicator& t) { t.setRecording(false); }, 3, 115,
         "Saving..."},
        {"saving ends, the call remains", [](TrayIndicator& t) { t.endSaving(); }, 4, 2, "Idle"},
        {"call ends", [](TrayIndicator& t) { t.setCallActive(false); }, 5, 2, "Idle"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.change(indicator);
        EXPECT_EQ(indicator.state(), row.state);
        EXPECT_EQ(indicator.currentIcon(), row.icon);
        EXPECT_EQ(indicator.tooltip(), tooltipFor(row.status));
    }
}

TEST_F(TrayIndicatorTest, TranscribingRanksBetweenSavingAndACallAndCountsLikeSaving) {
    connectBoth();
    using step = std::function<void(TrayIndicator&)>;
    const struct {
        const char* name;
        step change;
        int32_t state;
        const char* status;
    } rows[] = {
        {"one call transcribed", [](TrayIndicator& t) { t.beginTranscribing(); }, 6, "Transcribing\u2026"},
        {"it beats a call", [](TrayIndicator& t) { t.setCallActive(true); }, 6, "Transcribing\u2026"},
        {"saving beats it", [](TrayIndicator& t) { t.beginSaving(); }, 3, "Saving..."},
        {"after saving it shows again", [](TrayIndicator& t) { t.endSaving(); }, 6, "Transcribing\u2026"},
        {"a second call", [](TrayIndicator& t) { t.beginTranscribing(); }, 6, "Transcribing\u2026"},
        {"one of two done", [](TrayIndicator& t) { t.endTranscribing(); }, 6, "Transcribing\u2026"},
        {"both done, the call remains", [](TrayIndicator& t) { t.endTranscribing(); }, 4, "Idle"},
        {"an unmatched end", [](TrayIndicator& t) { t.endTranscribing(); }, 4, "Idle"},
        {"counting starts at zero again", [](TrayIndicator& t) { t.beginTranscribing(); }, 6,
         "Transcribing\u2026"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.change(indicator);
        EXPECT_EQ(indicator.state(), row.state);
        EXPECT_EQ(indicator.currentIcon(), row.state == 3 ? 115 : 2);
        EXPECT_EQ(indicator.tooltip(), tooltipFor(row.status));
    }
}

TEST_F(TrayIndicatorTest, TheSavingCounterNeverDropsBelowZero) {
    connectBoth();
    indicator.beginSaving();
    indicator.beginSaving();
    indicator.endSaving();
    EXPECT_EQ(indicator.state(), 3);
    indicator.endSaving();
    EXPECT_EQ(indicator.state(), 5);
    indicator.endSaving();
    EXPECT_EQ(indicator.state(), 5);
    indicator.beginSaving();
    EXPECT_EQ(indicator.state(), 3) << "an unmatched end must not swallow the next begin";
}

TEST_F(TrayIndicatorTest, ProgressTextOnlyWhileSaving) {
    connectBoth();
    (void)indicator.tick();
    indicator.setProgressText("Exporting chat history 40%");
    EXPECT_EQ(indicator.tooltip(), tooltipFor("Idle"));
    EXPECT_FALSE(indicator.tick()) << "an ignored text is no change";

    indicator.beginSaving();
    indicator.setProgressText("Exporting chat history 40%");
    EXPECT_EQ(indicator.tooltip(), tooltipFor("Exporting chat history 40%"));

    indicator.endSaving();
    EXPECT_EQ(indicator.tooltip(), tooltipFor("Idle"));
    indicator.beginSaving();
    EXPECT_EQ(indicator.tooltip(), tooltipFor("Saving...")) << "the progress text does not outlive its state";
}

TEST_F(TrayIndicatorTest, AnimatedStatesCycleThroughTheirIcons) {
    connectBoth();
    indicator.setRecording(true);
    EXPECT_THAT(animation(7), testing::ElementsAre(128, 129, 130, 129, 128, 128, 129, 130));

    indicator.setRecording(false);
    indicator.beginSaving();
    EXPECT_THAT(animation(8), testing::ElementsAre(115, 116, 123, 124, 125, 126, 122, 115, 116));

    indicator.endSaving();
    indicator.setRecording(true);
    EXPECT_EQ(indicator.currentIcon(), 128) << "a new state starts its animation from the first icon";
}

TEST_F(TrayIndicatorTest, AChangeIsAnsweredOnce) {
    EXPECT_FALSE(indicator.tick());
    indicator.setSkypeConnected(true);
    EXPECT_TRUE(indicator.tick());
    EXPECT_FALSE(indicator.tick());
    EXPECT_EQ(indicator.currentIcon(), 114);

    indicator.setSkypeConnected(true);
    indicator.setCallActive(false);
    EXPECT_FALSE(indicator.tick()) << "repeating a condition changes nothing";

    indicator.setMailConnected(true);
    indicator.setCallActive(true);
    EXPECT_TRUE(indicator.tick()) << "two changes between ticks give one redraw";
    EXPECT_FALSE(indicator.tick());
    EXPECT_EQ(indicator.state(), 4);
}

// The tray window stops polling while nothing can change and relies on the listener to start again.
TEST_F(TrayIndicatorTest,
       TheListenerHearsOfEachChangeOnceUntilPolledAndPollingIsNeededOnlyWhileSomethingMoves) {
    int heard = 0;
    indicator.setChangeListener([&] {
        ++heard;
        (void)indicator.tooltip(); // the listener may read the indicator at once
    });
    connectBoth();
    EXPECT_EQ(heard, 1) << "two changes before the window polled: one call";
    EXPECT_FALSE(indicator.needsPolling()) << "idle";
    EXPECT_TRUE(indicator.tick());
    indicator.setMailConnected(true);
    EXPECT_EQ(heard, 1) << "no change";

    const struct {
        const char* name;
        std::function<void(TrayIndicator&)> step;
        int heardMore;
        bool polling;
    } rows[] = {
        {"a call begins", [](TrayIndicator& t) { t.setCallActive(true); }, 1, true},
        {"the call ends", [](TrayIndicator& t) { t.setCallActive(false); }, 1, false},
        {"saving", [](TrayIndicator& t) { t.beginSaving(); }, 1, true},
        {"progress while saving", [](TrayIndicator& t) { t.setProgressText("Saving 10%"); }, 1, true},
        {"saving ends", [](TrayIndicator& t) { t.endSaving(); }, 1, false},
        {"recording", [](TrayIndicator& t) { t.setRecording(true); }, 1, true},
        {"a warning", [](TrayIndicator& t) { t.setWarning("certificate not trusted"); }, 1, true},
        {"the same warning", [](TrayIndicator& t) { t.setWarning("certificate not trusted"); }, 0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int before = heard;
        row.step(indicator);
        EXPECT_EQ(heard - before, row.heardMore);
        EXPECT_EQ(indicator.needsPolling(), row.polling);
        (void)indicator.tick();
    }
    indicator.setChangeListener({});
    indicator.setRecording(false);
    EXPECT_EQ(heard, 8) << "a removed listener hears nothing";
}

TEST_F(TrayIndicatorTest, ACallStaysKnownWhileAHigherConditionDecidesTheState) {
    connectBoth();
    indicator.setCallActive(true);
    indicator.setRecording(true);
    indicator.beginSaving();
    indicator.setMailConnected(false);
    EXPECT_EQ(indicator.state(), 1);
    EXPECT_TRUE(indicator.callActive());

    indicator.setCallActive(false);
    EXPECT_FALSE(indicator.callActive());
}

TEST_F(TrayIndicatorTest, ConcurrentSavesBalanceOut) {
    connectBoth();
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 4; ++worker) {
        workers.emplace_back([this] {
            for (int save = 0; save < 1000; ++save) {
                indicator.beginSaving();
                (void)indicator.tooltip();
                indicator.endSaving();
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(indicator.state(), 5);
}

TEST(TrayIndicatorInstanceTest, OneIndicatorPerProcess) {
    EXPECT_EQ(&TrayIndicator::instance(), &TrayIndicator::instance());
}

} // namespace
} // namespace core
