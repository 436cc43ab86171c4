#pragma once

#include "runtime/time.h"
#include "sim/SkypeSimulator.h"
#include "skype/ISkype.h"
#include "skype/SkypeApiImpl.h"

#include "tests/skype/RecordingEvents.h"
#include "tests/skype/RecordingSink.h"
#include "tests/support/DBusSession.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace skype_testing {

// The client every object-model test talks to: its user "me", contacts, chats, messages, a call with two
// conference participants and two groups.
inline void populateClient(sim::SkypeState& state) {
    state.setVersion("4.2.0.169");
    state.addUser({"me", "Me Myself"});
    state.setCurrentUser("me");
    state.addUser({"bob", "Bob Builder"});
    state.addUser({"carol", "Carol Café"});
    state.addChat({"#me/$bob;1", 1700000000, "Weekend plans", true, {"me", "bob"}, {"bob", "me"}, {}});
    state.addChat({"#me/$carol;2", 1600000000, "Café ☕", false, {"me", "carol"}, {}, {}});
    state.addChat({"#me/$alone;3", 0, "", false, {}, {}, {}});
    state.addMessage({42, "#me/$bob;1", "bob", "Bob Builder", "Hello there", 1700000100,
                      sim::MessageStatus::Read, sim::MessageType::Said});
    state.addMessage({43, "#me/$bob;1", "me", "Me Myself", "Hi Bob", 1700000200, sim::MessageStatus::Sent,
                      sim::MessageType::Emoted});
    sim::Call call;
    call.id = 5;
    call.partnerHandle = "bob";
    call.partnerDisplayName = "Bob Builder";
    call.status = sim::CallStatus::InProgress;
    call.type = sim::CallType::IncomingP2p;
    call.participants = {{"bob", sim::CallType::IncomingP2p, sim::CallStatus::InProgress, "Bob Builder"},
                         {"carol", sim::CallType::OutgoingPstn, sim::CallStatus::OnHold, "Carol  Café"}};
    state.addCall(call);
    state.addGroup({"48", sim::GroupType::CustomGroup, "Family", {"bob", "carol"}});
    state.addGroup({"49", sim::GroupType::AllFriends, "All Friends", {}});
}

// Bob's one-to-one call from "me", ringing until a test moves it on.
inline constexpr int32_t bobCall = 8;
inline sim::Call ringingCallWithBob() {
    sim::Call call;
    call.id = bobCall;
    call.partnerHandle = "bob";
    call.partnerDisplayName = "Bob Builder";
    call.status = sim::CallStatus::Ringing;
    call.type = sim::CallType::OutgoingP2p;
    return call;
}

// A simulated client's options with everything but its transport as by default.
[[nodiscard]] inline sim::SimulatorOptions optionsOn(sim::Transport transport) {
    sim::SimulatorOptions options;
    options.transport = transport;
    return options;
}

// A real engine on a private bus with one simulated client on the given transport, attached before the test
// starts: the sink has a first line (on the discover mapping the client's answer to PROTOCOL 7) and, when it
// reads the Skype ID, has reported the connection. Shut down before the client and the bus go.
class EngineWithClient {
public:
    explicit EngineWithClient(skype::SkypeApiTimings timings = {}, bool sinkReadsSkypeId = true,
                              sim::Transport transport = sim::Transport::DiscoverMapping)
        : skype(optionsOn(transport)), sinks(sinkReadsSkypeId), engine(events, sinks.factory(), timings) {
        skype.updateState(populateClient);
        engine.createDelegate();
        engine.connect();
        // Attached once the client's answer to PROTOCOL 7 reached the sink.
        if (!testing_support::waitFor([&] {
                const auto records = sinks.records();
                return !records.empty() && !records[0]->copy(records[0]->lines).empty();
            }))
            throw std::runtime_error("the simulated client did not attach");
        if (sinkReadsSkypeId && !testing_support::waitFor([&] { return events.count("connected me") == 1; }))
            throw std::runtime_error("the sink did not report the connection");
    }
    ~EngineWithClient() { engine.onUninitialize(); }
    EngineWithClient(const EngineWithClient&) = delete;
    EngineWithClient& operator=(const EngineWithClient&) = delete;

    [[nodiscard]] skype::ISkype& root() const { return *engine.instances().at(0); }

    // The commands the client accepted from this index on, without their request ids.
    [[nodiscard]] std::vector<std::string> commandsFrom(std::size_t index) const {
        std::vector<std::string> commands;
        const auto received = skype.received();
        for (; index < received.size(); ++index) {
            const auto& text = received[index].text;
            commands.push_back(text.starts_with('#') ? text.substr(text.find(' ') + 1) : text);
        }
        return commands;
    }
    [[nodiscard]] std::size_t receivedCount() const { return skype.received().size(); }

    testing_support::DBusSession bus;
    sim::SkypeSimulator skype;
    RecordingEvents events;
    RecordingSinks sinks;
    skype::SkypeApiImpl engine;
};

// One operation on the object model: the commands it must send (without ids), the reply the client gives
// to the last of them instead of its own ("{id}" is the request id; empty: the client's own answer), and
// the result as text ("error: <text>" when it throws).
struct CommandRow {
    std::string name;
    std::function<std::string(skype::ISkype&)> operation;
    std::vector<std::string> commands;
    std::string reply;
    std::string result;
};

inline void runRows(EngineWithClient& client, const std::vector<CommandRow>& rows) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.reply.empty())
            client.skype.addFault(
                {row.commands.at(row.commands.size() - 1), sim::FaultKind::Replace, {}, row.reply, 1});
        const auto before = client.receivedCount();
        std::string result;
        try {
            result = row.operation(client.root());
        } catch (const std::exception& error) {
            result = std::string("error: ") + error.what();
        }
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(client.commandsFrom(before), row.commands);
    }
}

// The items of a collection as text, joined by "|".
template <class Collection, class Text> [[nodiscard]] std::string joined(const Collection& items, Text text) {
    std::string result;
    for (const auto& item : items)
        result += (result.empty() ? "" : "|") + text(*item);
    return result;
}

// An automation date as the UNIX seconds it stands for.
[[nodiscard]] inline std::string secondsOf(double date) {
    return std::to_string(runtime::time::fromComDate(date).seconds());
}

} // namespace skype_testing
