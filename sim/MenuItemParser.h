#pragma once

#include "sim/SkypeRecords.h"

#include <optional>
#include <string_view>

namespace sim {

// Reads the definition after "CREATE MENU_ITEM ": the id, then keyword/value pairs (CONTEXT, CAPTION,
// HINT, ICON, ENABLED, CONTACT_TYPE_FILTER, ENABLE_MULTIPLE_CONTACTS), values plain or in double quotes.
// Nothing when the id, a known CONTEXT or the CAPTION is missing, or a keyword or value is not known.
[[nodiscard]] std::optional<MenuItem> parseMenuItem(std::string_view definition);

} // namespace sim
