#include "sim/SkypeState.h"

#include <algorithm>

namespace sim {
namespace {

// The record whose key field equals the key, or null; for const and mutable lists alike.
template <class Records, class Key, class Field>
auto findRecord(Records& records, const Key& key, Field field) -> decltype(&records.front()) {
    const auto found = std::find_if(records.begin(), records.end(),
                                    [&](const auto& record) { return record.*field == key; });
    return found == records.end() ? nullptr : &*found;
}

template <class Record>
void replaceOrAppend(std::vector<Record>& records, Record record, std::string Record::*field) {
    if (Record* existing = findRecord(records, record.*field, field))
        *existing = std::move(record);
    else
        records.push_back(std::move(record));
}

template <class Map>
auto findIn(Map& map, const typename Map::key_type& key) -> decltype(&map.begin()->second) {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

} // namespace

void SkypeState::addUser(User user) {
    const std::string handle = user.handle;
    users_.insert_or_assign(handle, std::move(user));
}

const User* SkypeState::findUser(std::string_view handle) const {
    const auto found = users_.find(handle);
    return found == users_.end() ? nullptr : &found->second;
}

void SkypeState::addGroup(Group group) {
    replaceOrAppend(groups_, std::move(group), &Group::id);
}

const Group* SkypeState::findGroup(std::string_view id) const {
    return findRecord(groups_, id, &Group::id);
}

void SkypeState::addChat(Chat chat) {
    replaceOrAppend(chats_, std::move(chat), &Chat::name);
}

Chat* SkypeState::findChat(std::string_view name) {
    return findRecord(chats_, name, &Chat::name);
}
const Chat* SkypeState::findChat(std::string_view name) const {
    return findRecord(chats_, name, &Chat::name);
}

const Chat* SkypeState::findDialogWith(std::string_view partner) const {
    const auto isDialog = [&](const Chat& chat) {
        return chat.members.size() == 2 &&
               std::is_permutation(chat.members.begin(), chat.members.end(),
                                   std::vector<std::string>{currentUser_, std::string(partner)}.begin());
    };
    const auto found = std::find_if(chats_.begin(), chats_.end(), isDialog);
    return found == chats_.end() ? nullptr : &*found;
}

void SkypeState::addMessage(ChatMessage message) {
    if (Chat* chat = findChat(message.chatName)) {
        auto& ids = chat->messages;
        if (std::find(ids.begin(), ids.end(), message.id) == ids.end())
            ids.push_back(message.id);
    }
    const int32_t id = message.id;
    messages_.insert_or_assign(id, std::move(message));
}

ChatMessage* SkypeState::findMessage(int32_t id) {
    return findIn(messages_, id);
}
const ChatMessage* SkypeState::findMessage(int32_t id) const {
    return findIn(messages_, id);
}

int32_t SkypeState::nextMessageId() const {
    return messages_.empty() ? 1 : messages_.rbegin()->first + 1;
}

void SkypeState::addCall(Call call) {
    const int32_t id = call.id;
    calls_.insert_or_assign(id, std::move(call));
}

Call* SkypeState::findCall(int32_t id) {
    return findIn(calls_, id);
}
const Call* SkypeState::findCall(int32_t id) const {
    return findIn(calls_, id);
}

bool SkypeState::addMenuItem(MenuItem item) {
    const std::string id = item.id;
    return menuItems_.try_emplace(id, std::move(item)).second;
}

const MenuItem* SkypeState::findMenuItem(std::string_view id) const {
    const auto found = menuItems_.find(id);
    return found == menuItems_.end() ? nullptr : &found->second;
}

} // namespace sim
