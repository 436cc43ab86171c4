#pragma once

#include "core/Properties.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skype {

class SkypeProperties;

// What a person's rule says of their calls, from the mildest to the strictest.
enum class RecordRule { Always, Ask, Never };

// The stored text of a rule; an unknown text is no rule.
[[nodiscard]] const char* recordRuleText(RecordRule rule);
[[nodiscard]] std::optional<RecordRule> recordRuleFromText(std::string_view text);

// The strictest of the partners' rules; none when no partner has one.
[[nodiscard]] std::optional<RecordRule> ruleOfCall(SkypeProperties& settings,
                                                   const std::vector<std::string>& partnerHandles);

// What the tray window does when a call begins.
enum class RecordingStep { Record, Ask, Nothing };

// The call's rule, or the recording mode when it has none.
[[nodiscard]] RecordingStep recordingStep(std::optional<RecordRule> rule, core::RecordingMode mode);

} // namespace skype
