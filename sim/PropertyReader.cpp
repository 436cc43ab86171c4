#include "sim/PropertyReader.h"

#include "sim/SkypeErrors.h"
#include "sim/TextWords.h"

#include <functional>
#include <map>

namespace sim {
namespace {

template <class Record>
using PropertyTable = std::map<std::string_view, std::function<std::string(const Record&)>>;

std::string joinIds(const std::vector<int32_t>& ids) {
    std::vector<std::string> words;
    for (const int32_t id : ids)
        words.push_back(std::to_string(id));
    return joinWords(words, ", ");
}

const PropertyTable<User>& userProperties() {
    static const PropertyTable<User> table{
        {"HANDLE", [](const User& u) { return u.handle; }},
        {"FULLNAME", [](const User& u) { return u.fullName; }},
    };
    return table;
}

const PropertyTable<Chat>& chatProperties() {
    static const PropertyTable<Chat> table{
        {"NAME", [](const Chat& c) { return c.name; }},
        {"TIMESTAMP", [](const Chat& c) { return std::to_string(c.timestamp); }},
        {"TOPIC", [](const Chat& c) { return c.topic; }},
        {"BOOKMARKED", [](const Chat& c) { return std::string(c.bookmarked ? "TRUE" : "FALSE"); }},
        {"MEMBERS", [](const Chat& c) { return joinWords(c.members, ", "); }},
        {"POSTERS", [](const Chat& c) { return joinWords(c.posters, ", "); }},
    };
    return table;
}

const PropertyTable<ChatMessage>& messageProperties() {
    static const PropertyTable<ChatMessage> table{
        {"TIMESTAMP", [](const ChatMessage& m) { return std::to_string(m.timestamp); }},
        {"FROM_HANDLE", [](const ChatMessage& m) { return m.fromHandle; }},
        {"FROM_DISPNAME", [](const ChatMessage& m) { return m.fromDisplayName; }},
        {"TYPE", [](const ChatMessage& m) { return std::string(wordOf(m.type)); }},
        {"STATUS", [](const ChatMessage& m) { return std::string(wordOf(m.status)); }},
        {"BODY", [](const ChatMessage& m) { return m.body; }},
        {"CHATNAME", [](const ChatMessage& m) { return m.chatName; }},
    };
    return table;
}

const PropertyTable<Call>& callProperties() {
    static const PropertyTable<Call> table{
        {"PARTNER_HANDLE", [](const Call& c) { return c.partnerHandle; }},
        {"PARTNER_DISPNAME", [](const Call& c) { return c.partnerDisplayName; }},
        {"STATUS", [](const Call& c) { return std::string(wordOf(c.status)); }},
        {"TYPE", [](const Call& c) { return std::string(wordOf(c.type)); }},
        {"INPUT", [](const Call& c) { return c.input.format(); }},
        {"CAPTURE_MIC", [](const Call& c) { return c.captureMic.format(); }},
        {"OUTPUT", [](const Call& c) { return c.output.format(); }},
        {"CONF_PARTICIPANTS_COUNT", [](const Call& c) { return std::to_string(c.participants.size()); }},
    };
    return table;
}

const PropertyTable<Group>& groupProperties() {
    static const PropertyTable<Group> table{
        {"TYPE", [](const Group& g) { return std::string(wordOf(g.type)); }},
        {"DISPLAYNAME", [](const Group& g) { return g.displayName; }},
        {"USERS", [](const Group& g) { return joinWords(g.users, ", "); }},
        {"NROFUSERS", [](const Group& g) { return std::to_string(g.users.size()); }},
    };
    return table;
}

// "<object> <id> <PROPERTY> <value>" from the record's table, or the given error for an unknown property.
template <class Record>
std::string propertyReply(std::string_view object, std::string_view id, std::string_view property,
                          const Record& record, const PropertyTable<Record>& table, std::string_view error) {
    const std::string name = toUpper(property);
    const auto found = table.find(name);
    if (found == table.end())
        return std::string(error);
    return std::string(object) + " " + std::string(id) + " " + name + " " + found->second(record);
}

} // namespace

std::string PropertyReader::get(std::string_view what) const {
    const auto [object, rest] = splitFirstWord(what);
    const std::string target = toUpper(object);
    if (target == "SKYPEVERSION")
        return "SKYPEVERSION " + state_.version();
    if (target == "CURRENTUSERHANDLE")
        return "CURRENTUSERHANDLE " + state_.currentUserHandle();
    if (target == "USER")
        return user(rest);
    if (target == "CHAT")
        return chat(rest);
    if (target == "CHATMESSAGE")
        return chatMessage(rest);
    if (target == "CALL")
        return call(rest);
    if (target == "GROUP")
        return group(rest);
    return std::string(errors::getInvalidWhat);
}

std::string PropertyReader::user(std::string_view rest) const {
    const auto [handle, property] = splitFirstWord(rest);
    if (handle.empty())
        return std::string(errors::invalidUserHandle);
    const User* found = state_.findUser(handle);
    if (!found)
        return std::string(errors::unknownUser);
    return propertyReply("USER", handle, property, *found, userProperties(), errors::invalidUserProperty);
}

std::string PropertyReader::chat(std::string_view rest) const {
    const auto [name, property] = splitFirstWord(rest);
    const Chat* found = state_.findChat(name);
    if (!found)
        return std::string(errors::invalidChatName);
    if (equalsIgnoringCase(property, "CHATMESSAGES"))
        return "CHAT " + std::string(name) + " CHATMESSAGES " + joinIds(state_.listed(found->messages));
    return propertyReply("CHAT", name, property, *found, chatProperties(), errors::invalidChatProperty);
}

std::string PropertyReader::chatMessage(std::string_view rest) const {
    const auto [idText, property] = splitFirstWord(rest);
    const auto id = parseInt32(idText);
    if (!id)
        return std::string(errors::invalidMessageId);
    const ChatMessage* found = state_.findMessage(*id);
    if (!found)
        return std::string(errors::unknownMessage);
    return propertyReply("CHATMESSAGE", std::to_string(*id), property, *found, messageProperties(),
                         errors::invalidMessageProperty);
}

std::string PropertyReader::call(std::string_view rest) const {
    const auto [idText, property] = splitFirstWord(rest);
    const auto id = parseInt32(idText);
    if (!id)
        return std::string(errors::invalidCallId);
    const Call* found = state_.findCall(*id);
    if (!found)
        return std::string(errors::unknownCall);
    const auto [name, index] = splitFirstWord(property);
    if (equalsIgnoringCase(name, "CONF_PARTICIPANT"))
        return callParticipant(*found, index);
    return propertyReply("CALL", std::to_string(*id), property, *found, callProperties(),
                         errors::invalidCallProperty);
}

std::string PropertyReader::callParticipant(const Call& call, std::string_view index) const {
    const auto position = parseInt32(index);
    if (!position || *position < 0 || static_cast<std::size_t>(*position) >= call.participants.size())
        return std::string(errors::invalidCallProperty);
    const Participant& participant = call.participants[static_cast<std::size_t>(*position)];
    return "CALL " + std::to_string(call.id) + " CONF_PARTICIPANT " + std::to_string(*position) + " " +
           participant.handle + " " + std::string(wordOf(participant.type)) + " " +
           std::string(wordOf(participant.status)) + " " + participant.displayName;
}

std::string PropertyReader::group(std::string_view rest) const {
    const auto [id, property] = splitFirstWord(rest);
    const Group* found = state_.findGroup(id);
    if (!found)
        return std::string(errors::invalidGroupId);
    return propertyReply("GROUP", id, property, *found, groupProperties(), errors::invalidGroupProperty);
}

} // namespace sim
