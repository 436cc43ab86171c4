#include "skype/ReplyLedger.h"

namespace skype {

ReplyLedger::ReplyLedger(std::size_t capacity) : capacity_(capacity) {}

std::string_view ReplyLedger::requestIdOf(std::string_view line) {
    if (!line.starts_with('#'))
        return {};
    return line.substr(0, line.find(' '));
}

void ReplyLedger::expect(const std::string& sentLine) {
    const auto id = requestIdOf(sentLine);
    if (id.empty())
        return;
    std::lock_guard lock(lock_);
    remember(expectedOrder_, expected_, std::string(id), capacity_);
}

bool ReplyLedger::isReplyTo(std::string_view sentLine, std::string_view returned) {
    const auto id = requestIdOf(sentLine);
    return !id.empty() && requestIdOf(returned) == id;
}

bool ReplyLedger::take(const std::string& line) {
    const auto id = requestIdOf(line);
    if (id.empty())
        return true;
    std::lock_guard lock(lock_);
    if (answered_.contains(id))
        return false;
    if (const auto found = expected_.find(id); found != expected_.end()) {
        expected_.erase(found);
        remember(answeredOrder_, answered_, std::string(id), capacity_);
    }
    return true;
}

void ReplyLedger::clear() {
    std::lock_guard lock(lock_);
    expectedOrder_.clear();
    expected_.clear();
    answeredOrder_.clear();
    answered_.clear();
}

void ReplyLedger::remember(std::deque<std::string>& order, std::set<std::string, std::less<>>& ids,
                           std::string id, std::size_t capacity) {
    if (!ids.insert(id).second)
        return;
    order.push_back(std::move(id));
    while (order.size() > capacity) {
        ids.erase(order.front());
        order.pop_front();
    }
}

} // namespace skype
