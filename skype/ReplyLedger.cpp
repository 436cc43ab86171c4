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
    if (expected_.emplace(id).second)
        order_.emplace_back(id);
    forgetBeyondCapacity();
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
    if (const auto answered = answered_.find(id); answered != answered_.end())
        return answered->second != line;
    if (const auto found = expected_.find(id); found != expected_.end()) {
        expected_.erase(found);
        answered_.emplace(id, line);
    }
    return true;
}

void ReplyLedger::clear() {
    std::lock_guard lock(lock_);
    expected_.clear();
    answered_.clear();
    order_.clear();
}

void ReplyLedger::forgetBeyondCapacity() {
    while (order_.size() > capacity_) {
        const auto& oldest = order_.front();
        if (const auto found = expected_.find(oldest); found != expected_.end())
            expected_.erase(found);
        else if (const auto answered = answered_.find(oldest); answered != answered_.end())
            answered_.erase(answered);
        order_.pop_front();
    }
}

} // namespace skype
