#pragma once

#include <string_view>

namespace sim::errors {

// The error replies of the simulated client, in the client's "ERROR <code> <text>" form.
inline constexpr std::string_view generalSyntax = "ERROR 1 General syntax error";
inline constexpr std::string_view unknownCommand = "ERROR 2 Unknown command";
inline constexpr std::string_view searchUnknownWhat = "ERROR 3 SEARCH: unknown WHAT";
inline constexpr std::string_view getInvalidWhat = "ERROR 7 GET: invalid WHAT";
inline constexpr std::string_view invalidUserHandle = "ERROR 8 Invalid user handle";
inline constexpr std::string_view unknownUser = "ERROR 9 Unknown user";
inline constexpr std::string_view invalidUserProperty = "ERROR 10 Invalid PROP";
inline constexpr std::string_view invalidCallId = "ERROR 11 Invalid call id";
inline constexpr std::string_view unknownCall = "ERROR 12 Unknown call";
inline constexpr std::string_view invalidCallProperty = "ERROR 13 Invalid PROP";
inline constexpr std::string_view invalidMessageId = "ERROR 14 Invalid message id";
inline constexpr std::string_view unknownMessage = "ERROR 15 Unknown message";
inline constexpr std::string_view invalidMessageProperty = "ERROR 16 Invalid PROP";
inline constexpr std::string_view emptyMessage = "ERROR 43 Cannot send empty message";
inline constexpr std::string_view alterInvalidWhat = "ERROR 70 ALTER: invalid WHAT";
inline constexpr std::string_view alterCallInvalidAction = "ERROR 71 ALTER: invalid action";
inline constexpr std::string_view alterCallInvalidDevice = "ERROR 72 ALTER: invalid device";
inline constexpr std::string_view invalidChatName = "ERROR 105 Invalid chat name";
inline constexpr std::string_view invalidChatProperty = "ERROR 106 Invalid PROP";
inline constexpr std::string_view invalidGroupId = "ERROR 600 Invalid group id";
inline constexpr std::string_view invalidGroupProperty = "ERROR 601 Invalid PROP";
inline constexpr std::string_view createInvalidWhat = "ERROR 9900 CREATE: invalid WHAT";
inline constexpr std::string_view menuItemExists = "ERROR 9901 Menu item already exists";
inline constexpr std::string_view invalidMenuItem = "ERROR 9902 Invalid menu item definition";

} // namespace sim::errors
