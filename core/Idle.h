#pragma once

#include "core/CoreState.h"

namespace core {

// The initial state: logged out, or waiting for the login result. Its behaviour is that of every state;
// only a login acknowledgement leads out of it.
class Idle : public CoreStateT<0> {};

} // namespace core
