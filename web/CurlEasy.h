#pragma once

#include <curl/curl.h>

#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>

namespace web {

// One libcurl easy handle, cleaned up with this. Move-only.
class CurlEasy {
public:
    CurlEasy();
    ~CurlEasy();
    CurlEasy(CurlEasy&& other) noexcept;
    CurlEasy& operator=(CurlEasy&& other) noexcept;
    CurlEasy(const CurlEasy&) = delete;
    CurlEasy& operator=(const CurlEasy&) = delete;

    template <class Value> void set(CURLoption option, Value value) {
        (void)curl_easy_setopt(handle_, option, value);
    }

    // Server certificates and host names are verified against the system store plus caFile when given.
    void verifyPeers(const std::filesystem::path& caFile);

    // The transfer's outcome; the failure text is left for errorText(). A stop requested on abort ends the
    // transfer at once with CURLE_ABORTED_BY_CALLBACK, whatever it waits for.
    [[nodiscard]] CURLcode perform(const std::stop_token& abort = {});
    // libcurl's detailed text of the last failure, or its general text for the code.
    [[nodiscard]] std::string errorText(CURLcode code) const;
    [[nodiscard]] long responseCode() const;

    [[nodiscard]] CURL* get() const { return handle_; }

private:
    class Sockets;

    void install();

    CURL* handle_;
    std::unique_ptr<Sockets> sockets_; // the handle's open sockets, which an abort shuts down
    char errorBuffer_[CURL_ERROR_SIZE] = {};
};

} // namespace web
