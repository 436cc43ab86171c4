#include "web/CurlEasy.h"

#include "runtime/pruntime_error.h"

#include <cstdio>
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

// Runs one easy handle on a multi handle of its own, whose poll a stop request wakes, so that an abort
// needs no progress call (libcurl makes those about once a second while a peer is silent).
class CurlMulti {
public:
    explicit CurlMulti(CURL* easy) : multi_(curl_multi_init()), easy_(easy) {
        if (multi_ == nullptr)
            throw runtime::pruntime_error("libcurl: cannot create a transfer set");
        (void)curl_multi_add_handle(multi_, easy_);
    }
    ~CurlMulti() {
        (void)curl_multi_remove_handle(multi_, easy_);
        curl_multi_cleanup(multi_);
    }
    CurlMulti(const CurlMulti&) = delete;
    CurlMulti& operator=(const CurlMulti&) = delete;

    CURLcode perform(const std::stop_token& abort) {
        const std::stop_callback wake(abort, [this] { (void)curl_multi_wakeup(multi_); });
        for (int running = 1;;) {
            if (curl_multi_perform(multi_, &running) != CURLM_OK)
                return CURLE_FAILED_INIT;
            if (running == 0)
                return result();
            if (abort.stop_requested())
                return CURLE_ABORTED_BY_CALLBACK;
            (void)curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
    }

private:
    CURLcode result() {
        int left = 0;
        while (const CURLMsg* message = curl_multi_info_read(multi_, &left))
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy_)
                return message->data.result;
        return CURLE_OK;
    }

    CURLM* multi_;
    CURL* easy_;
};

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

CURLcode CurlEasy::perform(const std::stop_token& abort) {
    errorBuffer_[0] = '\0';
    if (!abort.stop_possible())
        return curl_easy_perform(handle_);
    CurlMulti multi(handle_);
    const CURLcode code = multi.perform(abort);
    if (code == CURLE_ABORTED_BY_CALLBACK)
        std::snprintf(errorBuffer_, sizeof errorBuffer_, "%s", "the transfer was cancelled");
    return code;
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
