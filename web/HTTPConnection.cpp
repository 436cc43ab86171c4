#include "web/HTTPConnection.h"

#include "web/CurlUrl.h"
#include "web/HTTPRequest.h"

namespace web {

Internet::HTTPConnection::HTTPConnection(std::shared_ptr<Internet> session, const std::string& address,
                                         std::string user, std::string password)
    : session_(std::move(session)), user_(std::move(user)), password_(std::move(password)) {
    const CurlUrl url(address);
    scheme_ = url.scheme();
    host_ = url.host();
    port_ = url.port();
}

std::shared_ptr<Internet::HTTPRequest> Internet::HTTPConnection::openGet(const std::string& path) {
    return std::make_shared<HTTPRequest>(shared_from_this(), "GET", path);
}

std::shared_ptr<Internet::HTTPRequest> Internet::HTTPConnection::openPost(const std::string& path) {
    return std::make_shared<HTTPRequest>(shared_from_this(), "POST", path);
}

std::string Internet::HTTPConnection::addressOf(const std::string& path) const {
    // An IPv6 host comes without its brackets from the parser.
    const std::string host = host_.find(':') != std::string::npos ? "[" + host_ + "]" : host_;
    return scheme_ + "://" + host + ":" + port_ + (path.starts_with('/') ? path : "/" + path);
}

} // namespace web
