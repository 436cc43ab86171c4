#pragma once

// How the program names itself in the log, the tray and the mails it writes.
namespace runtime::product {

inline constexpr const char* name = "Varnolt";
inline constexpr const char* version = VARNOLT_VERSION;
inline constexpr const char* webAddress = "https://varnolt.example/";

} // namespace runtime::product
