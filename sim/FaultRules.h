#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

enum class FaultKind {
    Withhold, // no reply at all
    Delay,    // the reply leaves late; later lines overtake it
    Replace,  // another line goes out instead of the reply
    Twice,    // the reply goes out on both roads of Skype's own transport (twice on the discover mapping)
};

struct FaultRule {
    std::string commandPrefix; // commands (without request id) starting with this; empty: every command
    FaultKind kind = FaultKind::Withhold;
    std::chrono::milliseconds delay{0};
    std::string replacement; // for Replace; "{id}" stands for the command's request id
    int times = -1;          // how many commands it spoils; -1: all of them
};

// The faults a test put on the simulator's replies. The first rule that matches a command applies.
class FaultRules {
public:
    void add(FaultRule rule) { rules_.push_back(std::move(rule)); }
    void clear() { rules_.clear(); }

    // The rule for this command, counting it against the rule's times; nothing when none applies.
    [[nodiscard]] std::optional<FaultRule> take(std::string_view command);

    // The replacement line for a command that carried this request id (possibly empty).
    [[nodiscard]] static std::string replacementFor(const FaultRule& rule, std::string_view requestId);

private:
    std::vector<FaultRule> rules_;
};

} // namespace sim
