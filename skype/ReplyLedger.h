#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace skype {

// Keeps a reply that reaches the program on two roads (a call's return value and a later notification)
// from being taken twice: remembers the request ids of the lines sent and which of them were answered.
// Both sets are bounded, so ids of requests that never got an answer are forgotten in the end. Thread-safe.
class ReplyLedger {
public:
    explicit ReplyLedger(std::size_t capacity = 4096);

    // The request id of a line ("#12" of "#12 GET CALL 5 STATUS"); empty when it carries none.
    [[nodiscard]] static std::string_view requestIdOf(std::string_view line);

    // Notes the request id of a line about to be sent, if it has one.
    void expect(const std::string& sentLine);
    // Whether a returned line is the reply to the sent one: it begins with the sent line's request id.
    [[nodiscard]] static bool isReplyTo(std::string_view sentLine, std::string_view returned);
    // False for the second arrival of a reply to a request sent here; true for everything else.
    [[nodiscard]] bool take(const std::string& line);
    // A new client numbers afresh.
    void clear();

private:
    static void remember(std::deque<std::string>& order, std::set<std::string, std::less<>>& ids,
                         std::string id, std::size_t capacity);

    const std::size_t capacity_;
    std::mutex lock_;
    std::deque<std::string> expectedOrder_;
    std::set<std::string, std::less<>> expected_;
    std::deque<std::string> answeredOrder_;
    std::set<std::string, std::less<>> answered_;
};

} // namespace skype
