#include "mailbox/ReconnectDelay.h"

namespace mailbox {

void ReconnectDelay::lengthen() {
    if (delayMs_ < limitMs)
        delayMs_ += stepMs;
}

} // namespace mailbox
