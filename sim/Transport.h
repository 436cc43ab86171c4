#pragma once

namespace sim {

// How programs reach the client.
enum class Transport {
    DiscoverMapping, // the window messages mapped onto D-Bus: discover, attach messages, CopyData
    SkypeApi,        // Skype's own Linux transport: it owns com.Skype.API, NAME attaches, Invoke and Notify
};

// Answers to NAME on Skype's own transport.
namespace name_answer {
inline constexpr const char* accepted = "OK";
inline constexpr const char* notReady = "CONNSTATUS OFFLINE";
inline constexpr const char* refused = "ERROR 68 Access denied";
} // namespace name_answer

} // namespace sim
