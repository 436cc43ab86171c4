#include "runtime/tracer.h"

#include "runtime/time.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <unistd.h>

namespace runtime {

namespace {

constexpr char levelLetters[] = "DINWEZ";

std::string expand(const char* format, va_list args) {
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0)
        return std::string("tracer format error: ") + std::strerror(errno);
    std::string text(static_cast<size_t>(length), '\0');
    va_list fill;
    va_copy(fill, args);
    std::vsnprintf(text.data(), text.size() + 1, format, fill);
    va_end(fill);
    return text;
}

} // namespace

void tracer::setTimestampFormat(std::string format) {
    std::lock_guard lock(lock_);
    timestampFormat_ = std::move(format);
}

void tracer::setFlags(unsigned flags) {
    std::lock_guard lock(lock_);
    flags_ = flags;
}

void tracer::setSeparator(std::string separator) {
    std::lock_guard lock(lock_);
    separator_ = std::move(separator);
}

void tracer::setMinimumLevel(log_level level) {
    std::lock_guard lock(lock_);
    minimumLevel_ = level;
}

std::string tracer::formatLine(log_level level, const char* format, va_list args) const {
    std::lock_guard lock(lock_);
    if (level < minimumLevel_)
        return {};
    std::string line;
    if (flags_ & timestamp)
        line += time::now().format(timestampFormat_) + ' ';
    if (flags_ & threadId) {
        char id[24];
        std::snprintf(id, sizeof id, "%5u ", static_cast<unsigned>(::gettid()));
        line += id;
    }
    if (flags_ & levelLetter) {
        line += '[';
        line += levelLetters[static_cast<int>(level)];
        line += "] ";
    }
    line += contextsOfCallingThread();
    try {
        line += expand(format, args);
    } catch (const std::exception& error) {
        line += std::string("tracer format error: ") + error.what();
    }
    line += '\n';
    return line;
}

void tracer::pushContext(const std::string& context) {
    std::lock_guard lock(lock_);
    contexts_[::gettid()].push_back(context);
}

void tracer::popContext() {
    std::lock_guard lock(lock_);
    const auto stack = contexts_.find(::gettid());
    if (stack == contexts_.end())
        return;
    stack->second.pop_back();
    if (stack->second.empty())
        contexts_.erase(stack);
}

std::string tracer::contextsOfCallingThread() const {
    const auto stack = contexts_.find(::gettid());
    if (stack == contexts_.end())
        return {};
    std::string joined;
    for (const std::string& context : stack->second) {
        if (!joined.empty())
            joined += separator_;
        joined += context;
    }
    return joined;
}

} // namespace runtime
