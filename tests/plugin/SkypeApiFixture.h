#pragma once

#include "plugin/SkypeApi.h"
#include "sim/SkypeSimulator.h"
#include "skype/SkypeProperties.h"

#include "tests/support/CapturedLog.h"
#include "tests/skype/RecordingEvents.h"
#include "tests/support/DBusSession.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace skype_testing {

using testing_support::CapturedLog;

// A listener of the worker that notes whether the worker counted as connected while it was asked to accept
// a client, and can act from within that question as the plugin does.
class WorkerListener : public RecordingEvents {
public:
    explicit WorkerListener(skype::SkypeApi& api) : api_(api) {}

    bool onConnected(const std::string& skypeId) override {
        connectedWhileAsked = api_.isConnected();
        if (whileConnecting)
            whileConnecting();
        return RecordingEvents::onConnected(skypeId);
    }

    std::atomic<bool> connectedWhileAsked = false;
    std::function<void()> whileConnecting; // set before the worker starts

private:
    skype::SkypeApi& api_;
};

// Builds a client's history: the users me, bob and carol; chats in listing order, messages in posting
// order with ids from 1000 on, written by bob unless said otherwise.
class ClientHistory {
public:
    explicit ClientHistory(sim::SkypeState& state) : state_(state) {
        state.addUser({"me", "Me Myself"});
        state.addUser({"bob", "Bob Builder"});
        state.addUser({"carol", "Carol Café"});
        state.setCurrentUser("me");
    }

    void chat(const std::string& name, int64_t created, const std::string& topic = {},
              bool bookmarked = false) {
        state_.addChat({name, created, topic, bookmarked, {"me", "bob"}, {"bob", "carol"}, {}});
    }
    int32_t message(const std::string& chat, int64_t time, sim::MessageType type = sim::MessageType::Said,
                    sim::MessageStatus status = sim::MessageStatus::Read, std::string body = {},
                    const std::string& from = "bob") {
        const int32_t id = nextId_++;
        if (body.empty())
            body = "message " + std::to_string(id);
        state_.addMessage({id, chat, from, from == "me" ? "Me Myself" : "Bob Builder", std::move(body), time,
                           status, type});
        return id;
    }

private:
    sim::SkypeState& state_;
    int32_t nextId_ = 1000;
};

// The Skype worker with its settings in a throwaway folder (calls under "calls") and a listener, and one
// simulated client on a private bus; started by connect(). The worker stops before the client and the bus go.
class SkypeApiFixture : public testing::Test {
protected:
    explicit SkypeApiFixture(skype::SkypeApiTimings timings = {}) : api(settings, timings) {}

    void SetUp() override { settings.setCallFolder(dir / "calls"); }
    // The listener goes before the worker, so the worker stops first.
    void TearDown() override { api.stop(); }

    // Starts the worker on a client with that history and waits until the listener was asked.
    void connect(const std::function<void(ClientHistory&)>& history = {}) {
        skype.updateState([&](sim::SkypeState& state) {
            ClientHistory client(state);
            if (history)
                history(client);
        });
        api.addListener(listener);
        ASSERT_TRUE(api.start());
        ASSERT_TRUE(testing_support::waitFor([&] { return listener.count("connected me") >= 1; }));
        ASSERT_TRUE(
            testing_support::waitFor([&] { return api.isConnected() == listener.acceptConnections; }));
    }

    CapturedLog log;
    testing_support::temp_dir dir;
    skype::SkypeProperties settings{(dir / "varnolt.ini").string()};
    testing_support::DBusSession bus;
    sim::SkypeSimulator skype;
    skype::SkypeApi api;
    WorkerListener listener{api};
};

} // namespace skype_testing
