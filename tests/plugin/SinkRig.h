#pragma once

#include "plugin/SkypeEventSink.h"
#include "skype/SkypeApiImpl.h"
#include "skype/SkypeProperties.h"

#include "sim/SkypeSimulator.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/DBusSession.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace skype_testing {

using testing_support::CapturedLog;

// A real engine with the program's sink on a private bus and one simulated client; Events records what
// the engine reports.
template <class Events> class SinkRig : public testing::Test {
protected:
    // Fills the client and waits until it is attached.
    void attach(const std::function<void(sim::SkypeState&)>& populate) {
        skype.updateState(populate);
        engine.createDelegate();
        engine.connect();
        ASSERT_TRUE(testing_support::waitFor([&] { return events.count("connected me") == 1; }));
    }
    void TearDown() override { engine.onUninitialize(); }

    // Everything the client sent before this call has been through the sink once it returns.
    void settle() {
        const auto marker = "marker" + std::to_string(++markers_);
        skype.sendChatWindow(marker, true);
        ASSERT_TRUE(testing_support::waitFor([&] { return events.count("chat opened " + marker) == 1; }));
    }

    CapturedLog log;
    testing_support::temp_dir dir;
    skype::SkypeProperties settings{(dir / "varnolt.ini").string()};
    testing_support::DBusSession bus;
    sim::SkypeSimulator skype;
    Events events;
    skype::SkypeApiImpl engine{events, skype::SkypeEventSink::factory(settings)};

private:
    int markers_ = 0;
};

} // namespace skype_testing
