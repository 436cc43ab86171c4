#include "web/CurlEasy.h"

#include "runtime/pruntime_error.h"

#include <mutex>
#include <utility>

namespace web {
namespace {

// libcurl's process-wide set-up is not thread-safe and is needed once before the first handle.
void initializeCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The system store as libcurl was built to find it; setting our own CA file would otherwise replace it.
const char* systemCertificateFolder() {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info->capath != nullptr ? info->capath : "/etc/ssl/certs";
}

} // namespace

CurlEasy::CurlEasy() {
    initializeCurl();
    handle_ = curl_easy_init();
    if (handle_ == nullptr)
        throw runtime::pruntime_error("libcurl: cannot create a transfer handle");
    set(CURLOPT_ERRORBUFFER, errorBuffer_);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
}

CurlEasy::~CurlEasy() {
    if (handle_ != nullptr)
        curl_easy_cleanup(handle_);
}

CurlEasy::CurlEasy(CurlEasy&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {
    set(CURLOPT_ERRORBUFFER, errorBuffer_);
}

CurlEasy& CurlEasy::operator=(CurlEasy&& other) noexcept {
    if (this != &other) {
        if (handle_ != nullptr)
            curl_easy_cleanup(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
        set(CURLOPT_ERRORBUFFER, errorBuffer_);
    }
    return *this;
}

void CurlEasy::verifyPeers(const std::filesystem::path& caFile) {
    if (caFile.empty())
        return;
    set(CURLOPT_CAINFO, caFile.c_str());
    set(CURLOPT_CAPATH, systemCertificateFolder());
}

CURLcode CurlEasy::perform() {
    errorBuffer_[0] = '\0';
    return curl_easy_perform(handle_);
}

std::string CurlEasy::errorText(CURLcode code) const {
    return errorBuffer_[0] != '\0' ? std::string(errorBuffer_) : std::string(curl_easy_strerror(code));
}

long CurlEasy::responseCode() const {
    long code = 0;
    (void)curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

} // namespace web
