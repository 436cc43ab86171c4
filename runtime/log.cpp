#include "runtime/log.h"

#include "runtime/file_tracer.h"
#include "runtime/singleton.h"

namespace runtime {

log_facade::log_facade() {
    bind(file_tracer::instance());
}

void log_facade::bind(file_tracer& tracer) {
    bind([&tracer](log_level level, const char* format, va_list args) { tracer.write(level, format, args); },
         [&tracer](const std::string& context) { tracer.pushContext(context); },
         [&tracer] { tracer.popContext(); });
}

log_facade& log_facade::instance() {
    return singleton<log_facade>::instance();
}

void log_facade::bind(write_function write, push_function push, pop_function pop) {
    auto replacement =
        std::make_shared<const bindings>(bindings{std::move(write), std::move(push), std::move(pop)});
    std::lock_guard lock(lock_);
    bindings_ = std::move(replacement);
}

std::shared_ptr<const log_facade::bindings> log_facade::current() const {
    std::lock_guard lock(lock_);
    return bindings_;
}

void log_facade::write(log_level level, const char* format, va_list args) {
    current()->write(level, format, args);
}
void log_facade::pushContext(const std::string& context) {
    current()->push(context);
}
void log_facade::popContext() {
    current()->pop();
}

#define VARNOLT_LOG_AT(name, level)                                                                          \
    void name(const char* format, ...) {                                                                     \
        va_list args;                                                                                        \
        va_start(args, format);                                                                              \
        log_facade::instance().write(level, format, args);                                                   \
        va_end(args);                                                                                        \
    }

VARNOLT_LOG_AT(logDebug, log_level::debug)
VARNOLT_LOG_AT(logInfo, log_level::info)
VARNOLT_LOG_AT(logNotice, log_level::notice)
VARNOLT_LOG_AT(logWarning, log_level::warning)
VARNOLT_LOG_AT(logError, log_level::error)

#undef VARNOLT_LOG_AT

void pushContext(const std::string& context) {
    log_facade::instance().pushContext(context);
}
void popContext() {
    log_facade::instance().popContext();
}

} // namespace runtime
