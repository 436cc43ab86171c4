#pragma once

#include "web/HTTPBaseRequest.h"

#include <map>
#include <memory>
#include <stop_token>

namespace web {

// One GET or POST on a connection: sent once, then its status, headers and body can be read.
// Redirects are not followed; HTTPS servers are verified.
class Internet::HTTPRequest : public Internet::HTTPBaseRequest {
public:
    // What an answer may bring unless the caller's job needs more.
    static constexpr size_t defaultAnswerLimit = 1024 * 1024;

    HTTPRequest(std::shared_ptr<HTTPConnection> connection, std::string verb, std::string path);

    // The most bytes of status, headers and body that send() takes before it gives up.
    void limitAnswer(size_t bytes) { answerLimit_ = bytes; }
    // Throws Internet::exception when no answer could be had, when it is longer than the limit, or when a
    // stop is requested on abort meanwhile.
    void send(const std::stop_token& abort = {});

    [[nodiscard]] int32_t statusCode() const { return statusCode_; }
    [[nodiscard]] const std::string& statusText() const { return statusText_; }
    // Empty when the answer had no such header; names compare without case.
    [[nodiscard]] std::string headerValue(const std::string& name) const;
    [[nodiscard]] const std::string& readBody() const { return responseBody_; }

private:
    static size_t onHeader(char* data, size_t size, size_t count, void* request);
    static size_t onBody(char* data, size_t size, size_t count, void* request);
    void takeHeaderLine(std::string line);
    // False once the answer has grown past its limit.
    [[nodiscard]] bool takeAnswerBytes(size_t count);

    std::shared_ptr<HTTPConnection> connection_;
    std::string verb_;
    std::string path_;
    int32_t statusCode_ = 0;
    std::string statusText_;
    std::vector<std::pair<std::string, std::string>> responseHeaders_;
    std::string responseBody_;
    size_t answerLimit_ = defaultAnswerLimit;
    size_t answerBytes_ = 0;
};

} // namespace web
