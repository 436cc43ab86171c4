#include "sim/FaultRules.h"

namespace sim {

std::optional<FaultRule> FaultRules::take(std::string_view command) {
    for (auto rule = rules_.begin(); rule != rules_.end(); ++rule) {
        if (rule->times == 0 || !command.starts_with(rule->commandPrefix))
            continue;
        if (rule->times > 0)
            --rule->times;
        return *rule;
    }
    return std::nullopt;
}

std::string FaultRules::replacementFor(const FaultRule& rule, std::string_view requestId) {
    constexpr std::string_view placeholder = "{id}";
    std::string line = rule.replacement;
    for (auto at = line.find(placeholder); at != std::string::npos;
         at = line.find(placeholder, at + requestId.size()))
        line.replace(at, placeholder.size(), requestId);
    return line;
}

} // namespace sim
