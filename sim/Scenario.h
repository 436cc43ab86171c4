#pragma once

#include "sim/AttachScript.h"
#include "sim/AudioPlan.h"
#include "sim/FaultRules.h"
#include "sim/Notifications.h"
#include "sim/SkypeRecords.h"
#include "sim/Transport.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace sim::scenario {

// The statements of a scenario file, read into data; the runner carries them out in order.

struct SelectClient {
    std::string name;
};
// Clients created from then on speak this transport.
struct SetTransport {
    Transport transport = Transport::DiscoverMapping;
};
// The current client's answers to NAME, in order; the last one repeats.
struct NameAnswers {
    std::vector<std::string> answers;
};
struct SetVersion {
    std::string version;
};
struct AddUser {
    User user;
    bool current = false;
};
struct AddParticipant {
    int32_t callId = 0;
    Participant participant;
};
struct SetAudio {
    int32_t callId = 0;
    AudioChannelKind kind = AudioChannelKind::Microphone;
    AudioPlan plan;
};
struct Wait {
    std::chrono::milliseconds duration{0};
};
struct AwaitAttach {
    std::chrono::milliseconds timeout{0};
};
struct AwaitCommand {
    std::string prefix;
    std::chrono::milliseconds timeout{0};
};
struct AwaitAudio {
    int32_t callId = 0;
    AudioChannelKind kind = AudioChannelKind::Microphone;
    std::chrono::milliseconds timeout{0};
};
struct MessageStatusNote {
    int32_t messageId = 0;
    MessageStatus status = MessageStatus::Received;
    std::string requestId;
};
struct ChatWindowNote {
    std::string chatName;
    bool opened = true;
    std::string requestId;
};
struct CallStatusNote {
    int32_t callId = 0;
    CallStatus status = CallStatus::InProgress;
    std::string requestId;
};
struct MenuClickNote {
    MenuClick click;
    std::string requestId;
};
struct ConnectionStatusNote {
    std::string status;
    std::string requestId;
};
struct RawLine {
    std::string text;
};
struct ApiAvailable {};
struct LogOut {};
struct Vanish {};
struct Restart {};
struct AudioControl {
    enum class Operation { Stop, Reconnect, ConnectAgain };
    int32_t callId = 0;
    AudioChannelKind kind = AudioChannelKind::Microphone;
    Operation operation = Operation::Stop;
};
struct Exit {
    int code = 0;
};

using Action =
    std::variant<SelectClient, SetTransport, NameAnswers, SetVersion, AddUser, Group, Chat, ChatMessage, Call,
                 AddParticipant, SetAudio, AttachScript, FaultRule, Wait, AwaitAttach, AwaitCommand,
                 AwaitAudio, MessageStatusNote, ChatWindowNote, CallStatusNote, MenuClickNote,
                 ConnectionStatusNote, RawLine, ApiAvailable, LogOut, Vanish, Restart, AudioControl, Exit>;

struct Step {
    int line = 0; // in the scenario file, for messages
    Action action;
};

struct Scenario {
    std::vector<Step> steps;
};

} // namespace sim::scenario
