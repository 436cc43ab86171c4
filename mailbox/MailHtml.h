#pragma once

#include "core/Message.h"
#include "core/Participants.h"
#include "runtime/time.h"

#include <optional>
#include <string>
#include <string_view>

namespace mailbox {

// The pieces of HTML that chat and call mails are made of. Every text that reaches them from outside
// (names, message bodies, notes) is escaped, so that no one can change the mail's markup.

// The closed interval of message times that a messages table shows.
struct TimeWindow {
    runtime::time start;
    runtime::time end;
};

// Participants, duration and, when not empty, the type of the conversation.
[[nodiscard]] std::string participantsTable(const core::Participants& participants,
                                            std::string_view durationText, std::string_view typeText);

[[nodiscard]] std::string notesBlock(std::string_view notes);
// What was said in the call, one line per phrase.
[[nodiscard]] std::string transcriptBlock(std::string_view transcript);

// One row per message, in order; with a window, only the messages inside it.
[[nodiscard]] std::string messagesTable(const core::MessageList& messages,
                                        const core::Participants& participants,
                                        const std::optional<TimeWindow>& window = std::nullopt);

[[nodiscard]] std::string savedByFooter();
[[nodiscard]] std::string recordedByFooter();

} // namespace mailbox
