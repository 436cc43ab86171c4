#pragma once

#include <string>
#include <string_view>

namespace runtime {

// Conversions between UTF-8, wide strings (UTF-32 wchar_t) and the locale's character set (what the
// program calls ANSI). Characters the target cannot hold and malformed input become "?".
[[nodiscard]] std::string toUtf8(std::wstring_view text);
[[nodiscard]] std::wstring fromUtf8(std::string_view text);
[[nodiscard]] std::string toAnsi(std::wstring_view text);
[[nodiscard]] std::string utf8ToAnsi(std::string_view text);

} // namespace runtime
