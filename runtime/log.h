#pragma once

#include <cstdarg>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace runtime {

class file_tracer;

enum class log_level { debug, info, notice, warning, error, highest };

// The process-wide entry point of all diagnostics. Its three functions can be rebound; until then they
// go to the file tracer, which writes to standard output alone until a log file is opened.
class log_facade {
public:
    using write_function = std::function<void(log_level, const char* format, va_list args)>;
    using push_function = std::function<void(const std::string& context)>;
    using pop_function = std::function<void()>;

    log_facade();

    [[nodiscard]] static log_facade& instance();

    void bind(write_function write, push_function push, pop_function pop);
    void bind(file_tracer& tracer);
    void write(log_level level, const char* format, va_list args);
    void pushContext(const std::string& context);
    void popContext();

private:
    struct bindings {
        write_function write;
        push_function push;
        pop_function pop;
    };

    [[nodiscard]] std::shared_ptr<const bindings> current() const;

    mutable std::mutex lock_;
    std::shared_ptr<const bindings> bindings_;
};

void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logNotice(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));

void pushContext(const std::string& context);
void popContext();

// Keeps a context pushed on the calling thread for the length of a scope, e.g. "[core] ".
class log_context {
public:
    explicit log_context(const std::string& context) { pushContext(context); }
    ~log_context() { popContext(); }
    log_context(const log_context&) = delete;
    log_context& operator=(const log_context&) = delete;
};

} // namespace runtime
