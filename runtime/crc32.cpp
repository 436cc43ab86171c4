#include "runtime/crc32.h"

#include <cstring>
#include <zlib.h>

namespace runtime {

uint32_t crc32(const char* text) {
    if (!text)
        return 0;
    const uLong initial = ::crc32_z(0L, Z_NULL, 0);
    return static_cast<uint32_t>(::crc32_z(initial, reinterpret_cast<const Bytef*>(text), std::strlen(text)));
}

} // namespace runtime
