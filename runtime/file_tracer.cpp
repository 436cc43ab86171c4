#include "runtime/file_tracer.h"

#include "runtime/singleton.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace runtime {

file_tracer::~file_tracer() {
    close();
}

file_tracer& file_tracer::instance() {
    return singleton<file_tracer>::instance();
}

bool file_tracer::open(const std::filesystem::path& path) {
    std::error_code ignored;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ignored);
    std::lock_guard lock(lock_);
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    ::fchmod(descriptor, 0600);
    file_ = ::fdopen(descriptor, "w");
    if (!file_) {
        ::close(descriptor);
        return false;
    }
    path_ = path;
    return true;
}

void file_tracer::close() {
    std::lock_guard lock(lock_);
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
}

std::filesystem::path file_tracer::path() const {
    std::lock_guard lock(lock_);
    return path_;
}

void file_tracer::setMinimumLevel(log_level level) {
    std::lock_guard lock(lock_);
    minimumLevel_ = level;
}

void file_tracer::write(log_level level, const char* format, va_list args) {
    std::lock_guard lock(lock_);
    if (level < minimumLevel_)
        return;
    const std::string line = tracer_.formatLine(level, format, args);
    std::fwrite(line.data(), 1, line.size(), stdout);
    if (file_) {
        std::fwrite(line.data(), 1, line.size(), file_);
        std::fflush(file_);
    }
}

} // namespace runtime
