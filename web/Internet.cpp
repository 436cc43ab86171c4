#include "web/Internet.h"

#include "web/HTTPConnection.h"

namespace web {

Internet::Internet(std::string userAgent, std::string proxy, std::filesystem::path caFile)
    : userAgent_(std::move(userAgent)), proxy_(std::move(proxy)), caFile_(std::move(caFile)) {}

std::shared_ptr<Internet> Internet::open(const std::string& userAgent, const std::string& proxy,
                                         const std::filesystem::path& caFile) {
    return std::shared_ptr<Internet>(new Internet(userAgent, proxy, caFile));
}

std::shared_ptr<Internet::HTTPConnection>
Internet::connect(const std::string& address, const std::string& user, const std::string& password) {
    return std::make_shared<HTTPConnection>(shared_from_this(), address, user, password);
}

} // namespace web
