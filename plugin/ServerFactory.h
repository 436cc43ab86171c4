#pragma once

#include "core/IniProperties.h"
#include "core/Server.h"

#include <memory>

namespace skype {

// The storage the settings ask for: the debugging output file when one is set, nothing in offline mode,
// otherwise the IMAP mailbox with the chat-save period of the settings. The settings must outlive it.
[[nodiscard]] std::unique_ptr<core::Server> createServer(core::IniProperties& settings);

} // namespace skype
