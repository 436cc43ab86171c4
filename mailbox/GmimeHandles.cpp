#include "mailbox/GmimeHandles.h"

#include <mutex>

namespace mailbox {

void initializeGmime() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

} // namespace mailbox
