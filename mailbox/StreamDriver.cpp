#include "mailbox/StreamDriver.h"

#include "mailbox/SocketStream.h"
#include "runtime/pruntime_error.h"

#include <cstdlib>
#include <libetpan/libetpan.h>

namespace mailbox {
namespace {

constexpr size_t bufferSize = 8192;

SocketStream& streamOf(mailstream_low* low) {
    return *static_cast<SocketStream*>(low->data);
}

ssize_t driverRead(mailstream_low* low, void* buffer, size_t size) {
    return streamOf(low).read(buffer, size);
}

ssize_t driverWrite(mailstream_low* low, const void* data, size_t size) {
    return streamOf(low).write(data, size);
}

int driverClose(mailstream_low* low) {
    streamOf(low).close();
    return 0;
}

int driverFd(mailstream_low* low) {
    return streamOf(low).fd();
}

void driverFree(mailstream_low* low) {
    const std::unique_ptr<SocketStream> owned(static_cast<SocketStream*>(low->data));
    low->data = nullptr;
    std::free(low);
}

mailstream_low_driver socketDriver = {
    .mailstream_read = driverRead,
    .mailstream_write = driverWrite,
    .mailstream_close = driverClose,
    .mailstream_get_fd = driverFd,
    .mailstream_free = driverFree,
    .mailstream_cancel = nullptr,
    .mailstream_get_cancel = nullptr,
    .mailstream_get_certificate_chain = nullptr,
    .mailstream_setup_idle = nullptr,
    .mailstream_unsetup_idle = nullptr,
    .mailstream_interrupt_idle = nullptr,
};

} // namespace

_mailstream* newMailstream(std::unique_ptr<SocketStream> stream) {
    mailstream_low* low = mailstream_low_new(stream.get(), &socketDriver);
    if (low == nullptr)
        throw runtime::pruntime_error("out of memory for the mail stream");
    stream.release();
    mailstream* mail = mailstream_new(low, bufferSize);
    if (mail == nullptr) {
        mailstream_low_free(low);
        throw runtime::pruntime_error("out of memory for the mail stream");
    }
    return mail;
}

SocketStream& socketStreamOf(mailstream* mail) {
    return streamOf(mailstream_get_low(mail));
}

} // namespace mailbox
