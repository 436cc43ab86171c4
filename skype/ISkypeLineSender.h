#pragma once

#include <string>

namespace skype {

// Puts one line on the wire to a client's window. Throws "error executing command '%s'" when the line
// could not be delivered.
class ISkypeLineSender {
public:
    virtual ~ISkypeLineSender() = default;

    virtual void sendRawLine(const std::string& window, const std::string& line) = 0;
};

} // namespace skype
