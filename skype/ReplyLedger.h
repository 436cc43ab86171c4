#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace skype {

// Keeps a reply that reaches the program on two roads (a call's return value and a later notification)
// from being taken twice: remembers the request ids of the lines sent and the reply each of them got. Both
// are bounded, so ids of requests that never got an answer are forgotten in the end. Thread-safe.
class ReplyLedger {
public:
    explicit ReplyLedger(std::size_t capacity = 4096);

    // The request id of a line ("#12" of "#12 GET CALL 5 STATUS"); empty when it carries none.
    [[nodiscard]] static std::string_view requestIdOf(std::string_view line);

    // Notes the request id of a line about to be sent, if it has one.
    void expect(const std::string& sentLine);
    // Whether a returned line is the reply to the sent one: it begins with the sent line's request id.
    [[nodiscard]] static bool isReplyTo(std::string_view sentLine, std::string_view returned);
    // False for the second arrival of the very reply a request sent here got; true for everything else.
    [[nodiscard]] bool take(const std::string& line);
    // A new client numbers afresh.
    void clear();

private:
    void forgetBeyondCapacity();

    const std::size_t capacity_;
    std::mutex lock_;
    std::set<std::string, std::less<>> expected_;
    std::map<std::string, std::string, std::less<>> answered_; // id -> the reply it got
    std::deque<std::string> order_;                            // ids, oldest first
};

} // namespace skype
