#pragma once

#include "core/LoginData.h"

#include <cstdint>
#include <string>

namespace mailbox {

class ImapClient;
class ImapMailStore;

// What differs between mail providers, for a custom IMAP server; the providers' policies derive from it.
// One policy lives for one login and works on the worker's IMAP client, which outlives it.
class ImapPolicy {
public:
    explicit ImapPolicy(ImapClient& client);
    virtual ~ImapPolicy() = default;
    ImapPolicy(const ImapPolicy&) = delete;
    ImapPolicy& operator=(const ImapPolicy&) = delete;

    // What the user is shown for a refused login: the provider's message for a known phrase of the
    // error text, else the error text unchanged. May throw pruntime_error for a failure worth retrying.
    [[nodiscard]] virtual std::string translateLoginError(const std::string& error);
    // After connecting, before the login; throws pruntime_error when the server refuses.
    virtual void beforeLogin(const core::LoginData& login);
    // After a successful login.
    virtual void afterLogin(const core::LoginData& login);
    virtual void deleteChat(uint32_t number, bool byUid);
    // Whether the selected folder holds a mail with this Message-Id (angle brackets included), by default
    // as the store finds it; throws pruntime_error when the server cannot tell.
    [[nodiscard]] virtual bool isDuplicate(const std::string& messageId, ImapMailStore& store);
    [[nodiscard]] virtual std::string contactAddress(const std::string& handle) const;
    [[nodiscard]] virtual int32_t chatPeriod() const;

    [[nodiscard]] const std::string& chatsFolder() const { return chatsFolder_; }
    [[nodiscard]] const std::string& callsFolder() const { return callsFolder_; }
    [[nodiscard]] const std::string& trashFolder() const { return trashFolder_; }

protected:
    [[nodiscard]] ImapClient& client() { return client_; }
    void setTrashFolder(std::string folder) { trashFolder_ = std::move(folder); }

private:
    ImapClient& client_;
    std::string chatsFolder_ = "Skype chats";
    std::string callsFolder_ = "Skype calls";
    std::string trashFolder_ = "Trash";
};

} // namespace mailbox
