#pragma once

#include "core/LoginData.h"
#include "web/Internet.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace web {

struct people_api_options {
    std::string host = "https://people.googleapis.com";
    int maxPages = 1000; // of each list: a million contacts at 1000 a page
    // A new access token for the login, already stored; nothing when it cannot be had.
    std::function<std::optional<std::string>(const core::LoginData&)> renewAccessToken;
};

// The account's saved contacts and the addresses it wrote to, from the provider's People API, as
// "Name <address>" texts. Used by one thread at a time.
class PeopleApiReader {
public:
    // The connection is to the options' host.
    PeopleApiReader(people_api_options options, std::shared_ptr<Internet::HTTPConnection> connection);

    // One text per address, alphabetically without regard to case; nothing when stopped between pages,
    // while a stop during a page's transfer ends it at once with Internet::exception. Throws
    // ContactsUnavailable when the login may not read contacts, Internet::exception or pruntime_error
    // otherwise.
    [[nodiscard]] std::vector<std::string> read(const core::LoginData& login, const std::stop_token& cancel);

private:
    // By address without regard to case: the address as written and the name, which may be empty.
    using entries = std::map<std::string, std::pair<std::string, std::string>>;

    // False when stopped between pages.
    [[nodiscard]] bool readList(const std::string& path, const char* listName, const std::stop_token& cancel,
                                entries& into);
    static void take(std::string address, std::string name, entries& into);
    [[nodiscard]] std::string get(const std::string& target, const std::stop_token& cancel);
    [[nodiscard]] bool renew();

    people_api_options options_;
    core::LoginData login_;
    std::shared_ptr<Internet::HTTPConnection> connection_;
};

} // namespace web
