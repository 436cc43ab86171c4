#pragma once

#include "skype/SkypeEnumerations.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace skype {

class IChat;
class SkypeApiHandler;

// A message of a Skype chat, known by its id. Every read is one request.
class IChatMessage {
public:
    IChatMessage(std::shared_ptr<SkypeApiHandler> handler, int32_t id);

    [[nodiscard]] int32_t id() const { return id_; }
    [[nodiscard]] MessageStatus status() const;
    [[nodiscard]] MessageType type() const;
    // The automation date the message was posted.
    [[nodiscard]] double timestamp() const;
    [[nodiscard]] std::string chatName() const;
    [[nodiscard]] std::shared_ptr<IChat> chat() const;
    [[nodiscard]] std::string fromHandle() const;
    [[nodiscard]] std::string body() const;
    [[nodiscard]] std::string fromDisplayName() const;

private:
    [[nodiscard]] std::string get(std::string_view property) const;

    std::shared_ptr<SkypeApiHandler> handler_;
    int32_t id_;
};

} // namespace skype
