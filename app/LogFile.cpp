#include "app/LogFile.h"

#include "runtime/file_tracer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace app {
namespace {

bool heldByAnotherProcess(const std::filesystem::path& log) {
    const int descriptor = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool held = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(descriptor);
    return held;
}

} // namespace

LogFile::~LogFile() {
    if (lock_ >= 0)
        ::close(lock_);
}

std::filesystem::path LogFile::open(const std::filesystem::path& log) {
    std::filesystem::path chosen = log;
    if (heldByAnotherProcess(log)) {
        chosen += "~";
    } else {
        std::error_code ignored; // no log yet
        std::filesystem::rename(log, std::filesystem::path(log) += ".old", ignored);
    }
    runtime::file_tracer::instance().open(chosen);
    lock_ = ::open(chosen.c_str(), O_RDONLY | O_CLOEXEC);
    if (lock_ >= 0)
        ::flock(lock_, LOCK_EX | LOCK_NB);
    return chosen;
}

} // namespace app
