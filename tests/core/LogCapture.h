#pragma once

#include "runtime/file_tracer.h"
#include "runtime/log.h"

#include "tests/support/temp_dir.h"

#include <fstream>
#include <sstream>
#include <string>

namespace core_testing {

// Routes the log to a private file for its lifetime; lines carry only the level letter and the text.
class LogCapture {
public:
    LogCapture() {
        (void)tracer_.open(folder_ / "captured.log");
        tracer_.lineFormat().setFlags(runtime::tracer::levelLetter);
        runtime::log_facade::instance().bind(tracer_);
    }
    ~LogCapture() { runtime::log_facade::instance().bind(runtime::file_tracer::instance()); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] std::string text() const {
        std::ifstream input(folder_ / "captured.log", std::ios::binary);
        std::stringstream content;
        content << input.rdbuf();
        return content.str();
    }

private:
    testing_support::temp_dir folder_;
    runtime::file_tracer tracer_;
};

} // namespace core_testing
