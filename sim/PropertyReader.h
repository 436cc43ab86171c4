#pragma once

#include "sim/SkypeState.h"

#include <string>
#include <string_view>

namespace sim {

// Answers GET commands from the state: the reply line (without request id) for "GET <what>", either
// "<object> <id> <property> <value>" or an error.
class PropertyReader {
public:
    explicit PropertyReader(const SkypeState& state) : state_(state) {}

    [[nodiscard]] std::string get(std::string_view what) const;

private:
    [[nodiscard]] std::string user(std::string_view rest) const;
    [[nodiscard]] std::string chat(std::string_view rest) const;
    [[nodiscard]] std::string chatMessage(std::string_view rest) const;
    [[nodiscard]] std::string call(std::string_view rest) const;
    [[nodiscard]] std::string callParticipant(const Call& call, std::string_view index) const;
    [[nodiscard]] std::string group(std::string_view rest) const;

    const SkypeState& state_;
};

} // namespace sim
