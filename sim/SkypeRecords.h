#pragma once

#include "sim/DeviceList.h"
#include "sim/SkypeEnums.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// The objects a simulated Skype client knows, as plain records of its state.

struct User {
    std::string handle;
    std::string fullName;
};

struct Group {
    std::string id;
    GroupType type = GroupType::CustomGroup;
    std::string displayName;
    std::vector<std::string> users;
};

struct Chat {
    std::string name;
    int64_t timestamp = 0; // UNIX seconds
    std::string topic;
    bool bookmarked = false;
    std::vector<std::string> members;
    std::vector<std::string> posters;
    std::vector<int32_t> messages; // ids in posting order
};

struct ChatMessage {
    int32_t id = 0;
    std::string chatName;
    std::string fromHandle;
    std::string fromDisplayName;
    std::string body;
    int64_t timestamp = 0; // UNIX seconds
    MessageStatus status = MessageStatus::Received;
    MessageType type = MessageType::Said;
};

// A conference participant as CONF_PARTICIPANT reports it.
struct Participant {
    std::string handle;
    CallType type = CallType::IncomingP2p;
    CallStatus status = CallStatus::InProgress;
    std::string displayName;
};

struct Call {
    int32_t id = 0;
    std::string partnerHandle;
    std::string partnerDisplayName;
    CallStatus status = CallStatus::Ringing;
    CallType type = CallType::IncomingP2p;
    // As Skype answers before a program moved them: no capture device, the sound card unquoted.
    DeviceList input{{{"SOUNDCARD", "default", false}}};
    DeviceList captureMic;
    DeviceList output{{{"SOUNDCARD", "default", false}}};
    std::vector<Participant> participants;
};

struct MenuItem {
    std::string id;
    MenuContext context = MenuContext::Chat;
    std::string caption;
    std::string hint;
    std::string icon;
    bool enabled = true;
    std::optional<ContactTypeFilter> contactTypeFilter;
    bool multipleContacts = false;
};

// One ALTER CALL that changed where a call's audio goes, kept with the moment it arrived.
struct DeviceChange {
    int32_t callId = 0;
    std::string property; // CAPTURE_MIC or OUTPUT
    DeviceList devices;
    std::chrono::steady_clock::time_point time;
};

} // namespace sim
