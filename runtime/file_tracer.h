#pragma once

#include "runtime/tracer.h"

#include <cstdio>
#include <filesystem>
#include <mutex>

namespace runtime {

// Writes every log line to standard output and, once opened, to the log file, flushed line by line
// so that the log survives a crash.
class file_tracer {
public:
    file_tracer() = default;
    ~file_tracer();
    file_tracer(const file_tracer&) = delete;
    file_tracer& operator=(const file_tracer&) = delete;

    [[nodiscard]] static file_tracer& instance();

    // Creates missing folders and creates or truncates the file, readable by its owner only.
    bool open(const std::filesystem::path& path);
    void close();
    [[nodiscard]] std::filesystem::path path() const;

    [[nodiscard]] tracer& lineFormat() { return tracer_; }
    void setMinimumLevel(log_level level);

    void write(log_level level, const char* format, va_list args);
    void pushContext(const std::string& context) { tracer_.pushContext(context); }
    void popContext() { tracer_.popContext(); }

private:
    mutable std::mutex lock_;
    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    tracer tracer_;
    log_level minimumLevel_ = log_level::debug;
};

} // namespace runtime
