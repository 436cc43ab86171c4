#pragma once

#include "skype/CSkypeRequest.h"

#include <string>
#include <string_view>

namespace skype {

class SkypeApiHandler;

// A request whose answer is one value: the reply text after the reply prefix.
class CSkypeStringRequest final : public CSkypeRequest {
public:
    using CSkypeRequest::CSkypeRequest;

    // Executes the command on the calling thread and returns the value; empty after an error reply.
    // Throws the handler's send and time-out errors.
    [[nodiscard]] static std::string execute(SkypeApiHandler& handler, std::string command, RequestMode mode,
                                             std::string replyPrefix = {});

    // Finds the prefix anywhere in the line; the value is the rest without surrounding spaces.
    [[nodiscard]] bool parse(std::string_view line) override;

    [[nodiscard]] const std::string& value() const { return value_; }

private:
    std::string value_;
};

} // namespace skype
