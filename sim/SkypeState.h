#pragma once

#include "sim/SkypeRecords.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// Everything one simulated Skype client knows: its user, contacts, groups, chats, messages, calls and the
// menu items programs installed. Adding a record whose key exists replaces it, so a scenario can redefine
// an object. Not locked: its owner serialises access.
class SkypeState {
public:
    // The order of the chat list and of each chat's message list: as added, or the other way round.
    enum class ListOrder { OldestFirst, NewestFirst };

    void setListOrder(ListOrder order) { listOrder_ = order; }
    // The items, added oldest first, in the list order.
    template <class Item> [[nodiscard]] std::vector<Item> listed(std::vector<Item> items) const {
        if (listOrder_ == ListOrder::NewestFirst)
            std::reverse(items.begin(), items.end());
        return items;
    }

    void setVersion(std::string version) { version_ = std::move(version); }
    [[nodiscard]] const std::string& version() const { return version_; }

    void addUser(User user);
    void setCurrentUser(std::string handle) { currentUser_ = std::move(handle); }
    [[nodiscard]] const std::string& currentUserHandle() const { return currentUser_; }
    [[nodiscard]] const User* findUser(std::string_view handle) const;

    void addGroup(Group group);
    [[nodiscard]] const Group* findGroup(std::string_view id) const;
    [[nodiscard]] const std::vector<Group>& groups() const { return groups_; }

    void addChat(Chat chat);
    [[nodiscard]] Chat* findChat(std::string_view name);
    [[nodiscard]] const Chat* findChat(std::string_view name) const;
    [[nodiscard]] const std::vector<Chat>& chats() const { return chats_; }
    // A chat whose members are exactly the current user and this partner.
    [[nodiscard]] const Chat* findDialogWith(std::string_view partner) const;

    // Also lists the message in its chat, when that chat is known.
    void addMessage(ChatMessage message);
    [[nodiscard]] ChatMessage* findMessage(int32_t id);
    [[nodiscard]] const ChatMessage* findMessage(int32_t id) const;
    [[nodiscard]] int32_t nextMessageId() const;

    void addCall(Call call);
    [[nodiscard]] Call* findCall(int32_t id);
    [[nodiscard]] const Call* findCall(int32_t id) const;

    // False, and nothing changes, when an item with this id exists.
    [[nodiscard]] bool addMenuItem(MenuItem item);
    [[nodiscard]] const MenuItem* findMenuItem(std::string_view id) const;

    void recordDeviceChange(DeviceChange change) { deviceChanges_.push_back(std::move(change)); }
    [[nodiscard]] const std::vector<DeviceChange>& deviceChanges() const { return deviceChanges_; }

private:
    std::string version_ = "4.2.0.169";
    std::string currentUser_;
    std::map<std::string, User, std::less<>> users_;
    std::vector<Group> groups_;
    std::vector<Chat> chats_;
    std::map<int32_t, ChatMessage> messages_;
    std::map<int32_t, Call> calls_;
    std::map<std::string, MenuItem, std::less<>> menuItems_;
    std::vector<DeviceChange> deviceChanges_;
    ListOrder listOrder_ = ListOrder::OldestFirst;
};

} // namespace sim
