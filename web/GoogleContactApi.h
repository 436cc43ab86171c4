#pragma once

#include "core/LoginData.h"
#include "web/Internet.h"
#include "web/PeopleApiReader.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace core {
class IniProperties;
}

namespace web {

struct google_contact_options {
    // people: the provider's People API, for browser-authorised logins only. feed: the contacts feed.
    enum class Api { people, feed };

    std::string contactsHost = "https://www.google.com";
    std::string clientLoginAddress = "https://www.google.com/accounts/ClientLogin";
    std::filesystem::path caFile; // trusted besides the system store; empty for none
    int maxPages = 1000;          // of the feed: 25,000 contacts at Google's 25 a page
    Api api = Api::people;
    people_api_options people;
};

// The settings' values, each default where the settings have none.
[[nodiscard]] google_contact_options readGoogleContactOptions(core::IniProperties& settings);

// The account's address book from the provider's People API or its contacts feed, as "Name <address>"
// texts for the contacts picker. Used by one thread at a time.
class GoogleContactApi {
public:
    explicit GoogleContactApi(google_contact_options options = {});

    // A browser-authorised login sends its access token with each page; with the feed any other signs in
    // with ClientLogin first. Throws Internet::exception, or ContactsUnavailable for a login without
    // browser authorisation when the People API is chosen.
    void login(const core::LoginData& login, const std::string& address);
    // Reads the contacts page by page; a stop is seen between pages and ends a page's transfer at once
    // (Internet::exception). Throws Internet::exception,
    // ContactsUnavailable or pruntime_error.
    void loadContacts(const std::stop_token& cancel);

    [[nodiscard]] const std::vector<std::string>& contacts() const { return contacts_; }

private:
    void clientLogin(const std::string& address, const std::string& password, const std::string& loginAddress,
                     const std::string& service);
    void followRedirect(const Internet::HTTPRequest& answer, const std::string& address,
                        const std::string& password, const std::string& loginAddress,
                        const std::string& service);
    struct page_item {
        std::pair<std::string, std::string> titleAndAddress;
        bool listed; // it has both a title and an address element
    };
    using page_items = std::vector<page_item>;

    // Whether a 403's realm may have the password: only over HTTPS to the provider's own hosts.
    [[nodiscard]] bool isProviderRealm(const std::string& realm) const;
    // Nothing when stopped meanwhile.
    [[nodiscard]] std::optional<page_items> readPage(bool first, const std::stop_token& cancel);
    [[nodiscard]] page_items parsePage(const std::string& body);
    // False, and nothing is listed, when the page holds no item that an earlier page did not.
    [[nodiscard]] bool takePage(const page_items& items);
    [[nodiscard]] std::shared_ptr<Internet> openSession() const;

    google_contact_options options_;
    std::shared_ptr<Internet::HTTPConnection> connection_;
    std::string user_;
    core::LoginData login_;
    std::vector<std::string> clientLoginLines_ = std::vector<std::string>(3);
    std::set<std::pair<std::string, std::string>> redirects_; // realms and services followed
    int total_ = 0;
    int startIndex_ = 0;
    int itemsPerPage_ = 1;
    std::vector<std::string> contacts_;
    std::set<std::pair<std::string, std::string>> seen_; // the items of the pages read so far
};

} // namespace web
