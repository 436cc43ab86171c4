#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace web {

// An HTTP session: the user agent, the proxy and the time-outs that its connections and requests use.
// Sessions, connections and requests are shared; a request keeps its connection alive, a connection its
// session.
class Internet : public std::enable_shared_from_this<Internet> {
public:
    class exception;
    class HTTPConnection;
    class HTTPBaseRequest;
    class HTTPRequest;

    // proxy empty: the proxy of the environment (http_proxy, https_proxy, no_proxy), if any. caFile names
    // certificates trusted besides the system store; empty for none.
    [[nodiscard]] static std::shared_ptr<Internet>
    open(const std::string& userAgent, const std::string& proxy, const std::filesystem::path& caFile = {});

    void setConnectTimeout(int32_t milliseconds) { connectTimeoutMs_ = milliseconds; }
    void setSendTimeout(int32_t milliseconds) { sendTimeoutMs_ = milliseconds; }

    // user and password empty: none sent. Throws Internet::exception for an address that cannot be split.
    [[nodiscard]] std::shared_ptr<HTTPConnection> connect(const std::string& address, const std::string& user,
                                                          const std::string& password);

    [[nodiscard]] const std::string& userAgent() const { return userAgent_; }
    [[nodiscard]] const std::string& proxy() const { return proxy_; }
    [[nodiscard]] const std::filesystem::path& caFile() const { return caFile_; }
    [[nodiscard]] int32_t connectTimeoutMs() const { return connectTimeoutMs_; }
    [[nodiscard]] int32_t sendTimeoutMs() const { return sendTimeoutMs_; }

private:
    Internet(std::string userAgent, std::string proxy, std::filesystem::path caFile);

    std::string userAgent_;
    std::string proxy_;
    std::filesystem::path caFile_;
    int32_t connectTimeoutMs_ = 0; // 0: libcurl's default
    int32_t sendTimeoutMs_ = 0;    // 0: no limit
};

} // namespace web
