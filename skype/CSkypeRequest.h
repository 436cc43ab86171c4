#pragma once

#include "runtime/semaphore.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace skype {

// How a request's command is sent: behind its id, with GET, with SEARCH or as it stands.
enum class RequestMode : int32_t { Get = 0, Search = 1, Raw = 2 };

// One command waiting for Skype's reply. The handler gives it its id, sends it, matches the reply by the
// id and lets the request read it; the caller waits for completion on its own thread.
class CSkypeRequest {
public:
    // An empty reply prefix means the command itself. A command with a zero byte is refused: the receiver
    // would cut it short there.
    CSkypeRequest(std::string command, RequestMode mode, std::string replyPrefix);
    virtual ~CSkypeRequest() = default;
    CSkypeRequest(const CSkypeRequest&) = delete;
    CSkypeRequest& operator=(const CSkypeRequest&) = delete;

    // Reads the reply; false when it does not hold the expected answer (an error reply).
    [[nodiscard]] virtual bool parse(std::string_view line) = 0;

    [[nodiscard]] const std::string& command() const { return command_; }
    [[nodiscard]] const std::string& replyPrefix() const { return replyPrefix_; }
    void setId(std::string id) { id_ = std::move(id); }

    // What goes to Skype: the id and a space (none before the id is given), the mode's word and a space
    // (GET, SEARCH; none for raw), the command.
    [[nodiscard]] std::string line() const;
    // Whether the line's first word is this request's id.
    [[nodiscard]] bool isAnsweredBy(std::string_view line) const;

    // The reply has been read (or was an error).
    void complete();
    // No reply will come: the client went away.
    void abandon();
    [[nodiscard]] bool waitForCompletion(int32_t timeoutMs) { return done_.wait(timeoutMs); }
    [[nodiscard]] bool isAbandoned() const { return abandoned_.load(); }

private:
    std::string command_;
    RequestMode mode_;
    std::string replyPrefix_;
    std::string id_;
    std::atomic<bool> abandoned_ = false;
    runtime::semaphore done_;
};

} // namespace skype
