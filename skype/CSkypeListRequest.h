#pragma once

#include "skype/CSkypeRequest.h"

#include <string>
#include <string_view>
#include <vector>

namespace skype {

class SkypeApiHandler;

// A request whose answer is a list: the reply text after the reply prefix, cut at any of the separators.
class CSkypeListRequest final : public CSkypeRequest {
public:
    CSkypeListRequest(std::string command, RequestMode mode, std::string_view separators,
                      std::string replyPrefix = {});

    // Executes the command on the calling thread and returns the pieces; none after an error reply.
    // Throws the handler's send and time-out errors.
    [[nodiscard]] static std::vector<std::string> execute(SkypeApiHandler& handler, std::string command,
                                                          RequestMode mode, std::string_view separators,
                                                          std::string replyPrefix = {});

    // Finds the prefix; the pieces between separators, without surrounding spaces, empty ones dropped.
    [[nodiscard]] bool parse(std::string_view line) override;

    [[nodiscard]] const std::vector<std::string>& items() const { return items_; }

private:
    std::string separators_;
    std::vector<std::string> items_;
};

} // namespace skype
