#pragma once

#include "web/Internet.h"

namespace web {

// The host of one address within a session, with the scheme (HTTP or HTTPS) and the credentials that its
// requests use.
class Internet::HTTPConnection : public std::enable_shared_from_this<HTTPConnection> {
public:
    HTTPConnection(std::shared_ptr<Internet> session, const std::string& address, std::string user,
                   std::string password);

    // path: the path with its query, as in a request line.
    [[nodiscard]] std::shared_ptr<HTTPRequest> openGet(const std::string& path);
    [[nodiscard]] std::shared_ptr<HTTPRequest> openPost(const std::string& path);

    // The full address of a path on this host.
    [[nodiscard]] std::string addressOf(const std::string& path) const;
    [[nodiscard]] const Internet& session() const { return *session_; }
    [[nodiscard]] const std::string& user() const { return user_; }
    [[nodiscard]] const std::string& password() const { return password_; }

private:
    std::shared_ptr<Internet> session_;
    std::string scheme_;
    std::string host_;
    std::string port_;
    std::string user_;
    std::string password_;
};

} // namespace web
