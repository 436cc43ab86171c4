#pragma once

#include "core/UserGroups.h"
#include "core/UserInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace core {

// A user's picture as the messenger delivers it.
struct Avatar {
    std::vector<uint8_t> bytes;
    std::string format;

    bool operator==(const Avatar&) const = default;
};

// How the avatar part of a contact's record text is written.
enum class AvatarEncoding {
    Plain,     // what change detection and message records use
    UrlEncoded // the whole avatar part URL-encoded once more
};

// A messenger user as seen in a chat or an address book.
class Contact {
public:
    Contact() = default;
    // Identifier and display name are sanitised so that they can never split a record text.
    Contact(std::string identifier, std::string displayName, int32_t networkKey);

    [[nodiscard]] int32_t status() const { return status_; }
    void setStatus(int32_t status) { status_ = status; }
    [[nodiscard]] int32_t networkKey() const { return networkKey_; }
    [[nodiscard]] const std::string& identifier() const { return identifier_; }
    [[nodiscard]] const std::string& displayName() const { return displayName_; }

    [[nodiscard]] const UserGroups& groups() const { return groups_; }
    void setGroups(UserGroups groups) { groups_ = std::move(groups); }
    [[nodiscard]] const UserInfo& profile() const { return profile_; }
    void setProfile(UserInfo profile) { profile_ = std::move(profile); }
    [[nodiscard]] const Avatar& avatar() const { return avatar_; }
    void setAvatar(Avatar avatar) { avatar_ = std::move(avatar); }
    // Free for the messenger side; copied with the record.
    [[nodiscard]] const std::string& extra() const { return extra_; }
    void setExtra(std::string extra) { extra_ = std::move(extra); }

    // "identifier;display name;network key", followed by status, groups, profile and avatar when any of
    // them carries information.
    [[nodiscard]] std::string recordText(AvatarEncoding encoding = AvatarEncoding::Plain) const;

private:
    [[nodiscard]] bool hasDetails() const;
    [[nodiscard]] std::string groupsText() const;
    [[nodiscard]] std::string profileText() const;
    [[nodiscard]] std::string avatarText(AvatarEncoding encoding) const;

    int32_t status_ = 0;
    int32_t networkKey_ = 0;
    std::string identifier_;
    std::string displayName_;
    UserGroups groups_;
    UserInfo profile_;
    Avatar avatar_;
    std::string extra_;
};

} // namespace core
