#include "skype/SkypeValues.h"

#include "runtime/time.h"

#include <sstream>
#include <string>

namespace skype {

int32_t booleanFromText(std::string_view text) {
    return text == "TRUE" ? -1 : 0;
}

int32_t integerFromText(std::string_view text) {
    std::istringstream stream{std::string(text)};
    int32_t value = 0;
    stream >> value;
    // A failed read leaves 0; an out-of-range number also fails rather than pass a clamped id along.
    return stream.fail() ? 0 : value;
}

double dateFromText(std::string_view text) {
    return runtime::time::comDateFromUnixText(text);
}

} // namespace skype
