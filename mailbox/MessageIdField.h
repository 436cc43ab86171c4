#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mailbox {

// The Message-Id field of a header section as a server sends it (field names are case-insensitive),
// unfolded and without surrounding blanks; nothing when the section has none.
[[nodiscard]] std::optional<std::string> messageIdOf(std::string_view headers);

} // namespace mailbox
