#pragma once

// How the program names itself in the log, the tray and the mails it writes.
namespace runtime::product {

inline constexpr const char* name = "Varnolt";
inline constexpr const char* version = VARNOLT_VERSION;
inline constexpr const char* webAddress = "https://varnolt.example/";
inline constexpr const char* supportAddress = "support@varnolt.example";
inline constexpr const char* aboutHelpPage = "https://varnolt.example/help/about";
inline constexpr const char* noticePage = "https://varnolt.example/notice";
inline constexpr const char* feedbackPage = "https://varnolt.example/feedback";

} // namespace runtime::product
