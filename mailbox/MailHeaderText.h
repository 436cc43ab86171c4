#pragma once

#include "core/Participants.h"
#include "runtime/time.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace mailbox {

// The mailbox address under which a messenger handle appears in stored mails (the provider policy's).
using ContactAddress = std::function<std::string(const std::string& handle)>;

// "=?utf-8?B?...?=" over the UTF-8 bytes, in one piece; empty for an empty text.
[[nodiscard]] std::string encodedWord(std::string_view text);

// The text without carriage returns and line feeds, so that it can never start a header of its own.
[[nodiscard]] std::string headerValue(std::string_view text);

// "<address>", preceded by the encoded display name and a space when the participant has one.
[[nodiscard]] std::string mailAddress(const core::Participant& person, const ContactAddress& contactAddress);

// "Thu, 07 Mar 2024 09:05:00 +0100" in local time; the zone counts whole hours only and reads "-0000" at
// UTC.
[[nodiscard]] std::string mailDate(const runtime::time& time);

// "<first.second.third@domain>".
[[nodiscard]] std::string messageId(uint32_t first, uint32_t second, uint32_t third);

} // namespace mailbox
