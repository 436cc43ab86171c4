#include "skype/RecordRules.h"

#include "skype/SkypeProperties.h"

#include <algorithm>
#include <array>

namespace skype {

namespace {

constexpr std::array<const char*, 3> ruleTexts = {"always", "ask", "never"};

} // namespace

const char* recordRuleText(RecordRule rule) {
    return ruleTexts.at(static_cast<size_t>(rule));
}

std::optional<RecordRule> recordRuleFromText(std::string_view text) {
    const auto found = std::find(ruleTexts.begin(), ruleTexts.end(), text);
    if (found == ruleTexts.end())
        return std::nullopt;
    return static_cast<RecordRule>(found - ruleTexts.begin());
}

std::optional<RecordRule> ruleOfCall(SkypeProperties& settings,
                                     const std::vector<std::string>& partnerHandles) {
    std::optional<RecordRule> strictest;
    for (const auto& handle : partnerHandles)
        if (const auto rule = settings.getRecordRule(handle); rule && (!strictest || *rule > *strictest))
            strictest = rule;
    return strictest;
}

// Rules and modes name the same three steps in the same order: record, ask, leave it to the user.
RecordingStep recordingStep(std::optional<RecordRule> rule, core::RecordingMode mode) {
    constexpr std::array steps = {RecordingStep::Record, RecordingStep::Ask, RecordingStep::Nothing};
    return steps.at(rule ? static_cast<size_t>(*rule) : static_cast<size_t>(mode));
}

} // namespace skype
