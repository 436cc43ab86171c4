#include "web/InternetException.h"

#include <algorithm>

namespace web {
namespace {

std::string withoutControls(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }, ' ');
    return text;
}

} // namespace

Internet::exception::exception(const std::string& text, int32_t code)
    : runtime::pruntime_error(withoutControls(text)), code_(code) {}

} // namespace web
