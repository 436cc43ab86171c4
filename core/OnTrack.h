#pragma once

#include "core/CoreState.h"

namespace core {

// Live tracking: new messages, chats that became due and finished recordings go to the server, and their
// acknowledgements move the bookmarks. Back synchronisation runs from here.
class OnTrack : public CoreStateT<5> {};

} // namespace core
