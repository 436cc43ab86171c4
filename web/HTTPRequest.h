#pragma once

#include "web/HTTPBaseRequest.h"

#include <map>
#include <memory>

namespace web {

// One GET or POST on a connection: sent once, then its status, headers and body can be read.
// Redirects are not followed; HTTPS servers are verified.
class Internet::HTTPRequest : public Internet::HTTPBaseRequest {
public:
    HTTPRequest(std::shared_ptr<HTTPConnection> connection, std::string verb, std::string path);

    // Throws Internet::exception when no answer could be had.
    void send();

    [[nodiscard]] int32_t statusCode() const { return statusCode_; }
    [[nodiscard]] const std::string& statusText() const { return statusText_; }
    // Empty when the answer had no such header; names compare without case.
    [[nodiscard]] std::string headerValue(const std::string& name) const;
    [[nodiscard]] const std::string& readBody() const { return responseBody_; }

private:
    static size_t onHeader(char* data, size_t size, size_t count, void* request);
    static size_t onBody(char* data, size_t size, size_t count, void* request);
    void takeHeaderLine(std::string line);

    std::shared_ptr<HTTPConnection> connection_;
    std::string verb_;
    std::string path_;
    int32_t statusCode_ = 0;
    std::string statusText_;
    std::vector<std::pair<std::string, std::string>> responseHeaders_;
    std::string responseBody_;
};

} // namespace web
