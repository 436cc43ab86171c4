#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace mailbox {

// Where an IMAP server listens and how it is reached.
struct imap_endpoint {
    std::string host;
    uint16_t port = 143;
    bool tls = false;
    std::filesystem::path caFile; // PEM certificates trusted besides the system store; empty for none
};

} // namespace mailbox
