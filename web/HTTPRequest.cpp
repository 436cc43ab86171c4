#include "web/HTTPRequest.h"

#include "runtime/pruntime_error.h"
#include "web/CurlEasy.h"
#include "web/CurlList.h"
#include "web/HTTPConnection.h"
#include "web/InternetException.h"

#include <strings.h>

namespace web {

Internet::HTTPRequest::HTTPRequest(std::shared_ptr<HTTPConnection> connection, std::string verb,
                                   std::string path)
    : connection_(std::move(connection)), verb_(std::move(verb)), path_(std::move(path)) {}

void Internet::HTTPRequest::send(const std::stop_token& abort) {
    const Internet& session = connection_->session();
    const std::string address = connection_->addressOf(path_);
    CurlEasy curl;
    curl.verifyPeers(session.caFile());
    curl.set(CURLOPT_URL, address.c_str());
    curl.set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl.set(CURLOPT_FOLLOWLOCATION, 0L);
    if (!session.userAgent().empty())
        curl.set(CURLOPT_USERAGENT, session.userAgent().c_str());
    if (!session.proxy().empty())
        curl.set(CURLOPT_PROXY, session.proxy().c_str());
    if (!connection_->user().empty())
        curl.set(CURLOPT_USERNAME, connection_->user().c_str());
    if (!connection_->password().empty())
        curl.set(CURLOPT_PASSWORD, connection_->password().c_str());
    curl.set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(session.connectTimeoutMs()));
    curl.set(CURLOPT_TIMEOUT_MS, static_cast<long>(session.sendTimeoutMs()));
    if (verb_ == "POST") {
        curl.set(CURLOPT_POST, 1L);
        curl.set(CURLOPT_POSTFIELDS, body_.c_str());
        curl.set(CURLOPT_POSTFIELDSIZE, static_cast<long>(body_.size()));
    }
    CurlList headers;
    for (const std::string& line : headerLines())
        headers.append(line);
    curl.set(CURLOPT_HTTPHEADER, headers.get());
    curl.set(CURLOPT_HEADERFUNCTION, &HTTPRequest::onHeader);
    curl.set(CURLOPT_HEADERDATA, this);
    curl.set(CURLOPT_WRITEFUNCTION, &HTTPRequest::onBody);
    curl.set(CURLOPT_WRITEDATA, this);
    const CURLcode code = curl.perform(abort);
    if (answerBytes_ > answerLimit_)
        throw exception(runtime::formatText("the answer is longer than %zu bytes", answerLimit_), code);
    if (code != CURLE_OK)
        throw exception(curl.errorText(code), code);
    statusCode_ = static_cast<int32_t>(curl.responseCode());
}

std::string Internet::HTTPRequest::headerValue(const std::string& name) const {
    for (const auto& [headerName, value] : responseHeaders_) {
        if (::strcasecmp(headerName.c_str(), name.c_str()) == 0)
            return value;
    }
    return {};
}

// Returning less than was given makes libcurl end the transfer.
size_t Internet::HTTPRequest::onHeader(char* data, size_t size, size_t count, void* request) {
    auto& self = *static_cast<HTTPRequest*>(request);
    if (!self.takeAnswerBytes(size * count))
        return 0;
    self.takeHeaderLine(std::string(data, size * count));
    return size * count;
}

size_t Internet::HTTPRequest::onBody(char* data, size_t size, size_t count, void* request) {
    auto& self = *static_cast<HTTPRequest*>(request);
    if (!self.takeAnswerBytes(size * count))
        return 0;
    self.responseBody_.append(data, size * count);
    return size * count;
}

bool Internet::HTTPRequest::takeAnswerBytes(size_t count) {
    answerBytes_ += count;
    return answerBytes_ <= answerLimit_;
}

// A status line starts the headers of one answer (a proxy's answer may come before the server's).
void Internet::HTTPRequest::takeHeaderLine(std::string line) {
    while (line.ends_with('\n') || line.ends_with('\r'))
        line.pop_back();
    if (line.starts_with("HTTP/")) {
        responseHeaders_.clear();
        const size_t code = line.find(' ');
        const size_t text = code == std::string::npos ? code : line.find(' ', code + 1);
        statusText_ = text == std::string::npos ? std::string() : line.substr(text + 1);
        return;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
        return;
    const size_t value = line.find_first_not_of(" \t", colon + 1);
    responseHeaders_.emplace_back(line.substr(0, colon),
                                  value == std::string::npos ? std::string() : line.substr(value));
}

} // namespace web
