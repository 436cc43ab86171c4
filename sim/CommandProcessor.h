#pragma once

#include "sim/CallDevicesListener.h"
#include "sim/PropertyReader.h"
#include "sim/SkypeState.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// The client's side of the text protocol: one command line in, the lines the client sends back out.
// The first line is the reply, behind the command's request id when it carried one; further lines are
// notifications the command causes (a sent message's SENT report). Changes the state as Skype would.
class CommandProcessor {
public:
    using Clock = std::function<int64_t()>; // UNIX seconds, for the objects a command creates

    explicit CommandProcessor(SkypeState& state, CallDevicesListener* listener = nullptr, Clock clock = {});

    [[nodiscard]] std::vector<std::string> process(std::string_view line);

    // The highest protocol this client speaks; PROTOCOL n is answered with the lower of n and this.
    static constexpr int32_t maxProtocol = 7;

private:
    struct Outcome {
        std::string reply;
        std::vector<std::string> notifications;
    };

    [[nodiscard]] Outcome execute(std::string_view command);
    [[nodiscard]] Outcome search(std::string_view what) const;
    [[nodiscard]] Outcome chat(std::string_view rest);
    [[nodiscard]] Outcome createChat(std::string_view users);
    [[nodiscard]] Outcome sendChatMessage(std::string_view rest);
    [[nodiscard]] Outcome create(std::string_view what);
    [[nodiscard]] Outcome alter(std::string_view command, std::string_view what);
    [[nodiscard]] Outcome alterCall(std::string_view command, std::string_view rest);
    [[nodiscard]] static Outcome protocol(std::string_view version);
    [[nodiscard]] std::string newChatName(std::string_view partner);

    SkypeState& state_;
    PropertyReader reader_;
    CallDevicesListener* listener_;
    Clock clock_;
    uint64_t chatCounter_ = 0;
};

} // namespace sim
