#include "web/CurlList.h"

#include "runtime/pruntime_error.h"

#include <utility>

namespace web {

CurlList::~CurlList() {
    curl_slist_free_all(list_);
}

CurlList::CurlList(CurlList&& other) noexcept : list_(std::exchange(other.list_, nullptr)) {}

CurlList& CurlList::operator=(CurlList&& other) noexcept {
    if (this != &other) {
        curl_slist_free_all(list_);
        list_ = std::exchange(other.list_, nullptr);
    }
    return *this;
}

void CurlList::append(const std::string& text) {
    curl_slist* longer = curl_slist_append(list_, text.c_str());
    if (longer == nullptr)
        throw runtime::pruntime_error("libcurl: out of memory for a list entry");
    list_ = longer;
}

} // namespace web
