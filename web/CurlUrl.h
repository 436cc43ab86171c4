#pragma once

#include <curl/curl.h>

#include <string>

namespace web {

// An address split into its parts by libcurl's URL parser, freed with this. Move-only.
class CurlUrl {
public:
    // Throws Internet::exception when the text is no absolute address.
    explicit CurlUrl(const std::string& address);
    ~CurlUrl();
    CurlUrl(const CurlUrl&) = delete;
    CurlUrl& operator=(const CurlUrl&) = delete;

    [[nodiscard]] std::string scheme() const { return part(CURLUPART_SCHEME); }
    [[nodiscard]] std::string host() const { return part(CURLUPART_HOST); }
    // The explicit port, or the scheme's default.
    [[nodiscard]] std::string port() const;
    // The path with the query, as sent in a request line.
    [[nodiscard]] std::string pathAndQuery() const;

private:
    [[nodiscard]] std::string part(CURLUPart which, unsigned flags = 0) const;

    CURLU* url_;
};

} // namespace web
