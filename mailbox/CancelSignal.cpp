#include "mailbox/CancelSignal.h"

#include "runtime/pruntime_error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace mailbox {

CancelSignal::CancelSignal() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        throw runtime::pruntime_error(runtime::formatText("cannot create a pipe: %s", std::strerror(errno)));
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
}

CancelSignal::~CancelSignal() {
    ::close(readEnd_);
    ::close(writeEnd_);
}

void CancelSignal::raise() {
    raised_.store(true);
    const char wake = 1;
    // A full pipe is already readable, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd_, &wake, 1);
}

void CancelSignal::reset() {
    raised_.store(false);
    char drain[64];
    while (::read(readEnd_, drain, sizeof drain) > 0) {
    }
}

} // namespace mailbox
