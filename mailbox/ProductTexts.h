#pragma once

namespace mailbox {

// How stored mails name the product that wrote them.
inline constexpr const char* productName = "Varnolt";
inline constexpr const char* productWebAddress = "https://varnolt.example/";
inline constexpr const char* messageIdDomain = "varnolt.example";

} // namespace mailbox
