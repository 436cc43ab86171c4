#pragma once

#include <mutex>

namespace runtime {

// A recursive lock: the same thread may enter again, as the framework's callers rely on.
using critical_section = std::recursive_mutex;
using scoped_lock = std::lock_guard<critical_section>;

} // namespace runtime
