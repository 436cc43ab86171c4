#pragma once

#include <memory>

struct _mailstream;

namespace mailbox {

class SocketStream;

// Hands a connected stream to libetpan as its own mailstream_low driver; the returned mailstream owns the
// stream and frees it when libetpan closes the mailstream. Throws pruntime_error when out of memory.
[[nodiscard]] _mailstream* newMailstream(std::unique_ptr<SocketStream> stream);
// The stream under a mailstream that newMailstream made.
[[nodiscard]] SocketStream& socketStreamOf(_mailstream* mail);

} // namespace mailbox
