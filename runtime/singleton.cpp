#include "runtime/singleton.h"

namespace runtime {

std::recursive_mutex& singletonCreationLock() {
    // Leaked on purpose: singletons are destroyed at exit and still need the lock then.
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

} // namespace runtime
