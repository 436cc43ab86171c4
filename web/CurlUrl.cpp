#include "web/CurlUrl.h"

#include "web/InternetException.h"

namespace web {

CurlUrl::CurlUrl(const std::string& address) : url_(curl_url()) {
    if (url_ == nullptr)
        throw Internet::exception("libcurl: out of memory for an address", CURLUE_OUT_OF_MEMORY);
    const CURLUcode code = curl_url_set(url_, CURLUPART_URL, address.c_str(), 0);
    if (code != CURLUE_OK) {
        curl_url_cleanup(url_);
        throw Internet::exception(curl_url_strerror(code), code);
    }
}

CurlUrl::~CurlUrl() {
    curl_url_cleanup(url_);
}

std::string CurlUrl::port() const {
    return part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
}

std::string CurlUrl::pathAndQuery() const {
    const std::string query = part(CURLUPART_QUERY);
    return part(CURLUPART_PATH) + (query.empty() ? "" : "?" + query);
}

std::string CurlUrl::part(CURLUPart which, unsigned flags) const {
    char* text = nullptr;
    if (curl_url_get(url_, which, &text, flags) != CURLUE_OK)
        return {};
    std::string copy(text);
    curl_free(text);
    return copy;
}

} // namespace web
