#pragma once

#include "sim/SkypeState.h"
#include "tests/skype/EngineWithClient.h"

#include <cstdint>
#include <string>

// The Skype clients' contents that the plugin tests store into a mailbox.
namespace skype_testing::samples {

inline constexpr const char* bobChat = "#me/$bob;1";
inline constexpr int64_t base = 1700000000;
using skype_testing::bobCall;

inline void users(sim::SkypeState& state) {
    state.addUser({"me", "Me Myself"});
    state.addUser({"bob", "Bob Builder"});
    state.addUser({"carol", "Carol Café"});
    state.addUser({"dave", "Dave Diver"});
    state.setCurrentUser("me");
}

inline void message(sim::SkypeState& state, int32_t id, const std::string& chat, const std::string& from,
                    const std::string& fromName, int64_t time, const std::string& body) {
    const bool mine = from == "me";
    state.addMessage({id, chat, from, fromName, body, time,
                      mine ? sim::MessageStatus::Sent : sim::MessageStatus::Read, sim::MessageType::Said});
}

// Three past chats: one with Bob under a topic, one with Carol, and a group chat with both of them.
inline void pastChats(sim::SkypeState& state) {
    users(state);
    state.addChat({bobChat, base, "Plans", false, {"me", "bob"}, {"bob", "me"}, {}});
    message(state, 1001, bobChat, "bob", "Bob Builder", base + 100, "Lunch at noon?");
    message(state, 1002, bobChat, "me", "Me Myself", base + 160, "Sure");
    state.addChat({"#me/$carol;2", base + 1000, "", false, {"me", "carol"}, {"carol"}, {}});
    message(state, 2001, "#me/$carol;2", "carol", "Carol Café", base + 1000, "Photos are up");
    state.addChat({"#me/$dave;3", base + 2000, "Trip", false, {"me", "carol", "dave"}, {"dave"}, {}});
    message(state, 3001, "#me/$dave;3", "dave", "Dave Diver", base + 2000, "Tickets booked");
}
inline constexpr int64_t bobChatTime = base + 160; // of its newest message
inline constexpr int64_t lastPastChat = base + 2000;

inline void callWithBob(sim::SkypeState& state) {
    users(state);
    state.addChat({bobChat, base, "Plans", false, {"me", "bob"}, {"bob"}, {}});
    state.addCall(skype_testing::ringingCallWithBob());
}

} // namespace skype_testing::samples
