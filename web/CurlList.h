#pragma once

#include <curl/curl.h>

#include <string>

namespace web {

// A libcurl string list (header lines, SMTP recipients), freed with this. Move-only.
class CurlList {
public:
    CurlList() = default;
    ~CurlList();
    CurlList(CurlList&& other) noexcept;
    CurlList& operator=(CurlList&& other) noexcept;
    CurlList(const CurlList&) = delete;
    CurlList& operator=(const CurlList&) = delete;

    void append(const std::string& text);
    [[nodiscard]] curl_slist* get() const { return list_; }

private:
    curl_slist* list_ = nullptr;
};

} // namespace web
