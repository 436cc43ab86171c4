#include "core/RecordSeparators.h"

#include <algorithm>

namespace core {

std::string withoutSeparators(std::string text) {
    std::replace(text.begin(), text.end(), unitSeparator, '|');
    // The pilcrow, written as UTF-8 like every other text here.
    for (size_t at = text.find(recordSeparator); at != std::string::npos; at = text.find(recordSeparator, at + 2))
        text.replace(at, 1, "\xC2\xB6");
    return text;
}

std::string sanitizedField(std::string text) {
    std::replace(text.begin(), text.end(), contactFieldSeparator, ',');
    return withoutSeparators(std::move(text));
}

} // namespace core
