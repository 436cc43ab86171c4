#include "web/CurlEasy.h"

#include "runtime/pruntime_error.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <set>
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

// Runs one easy handle on a multi handle of its own, whose poll can be woken from another thread.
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

    void wakeUp() { (void)curl_multi_wakeup(multi_); }

    CURLcode perform(const std::stop_token& abort) {
        for (int running = 1;;) {
            if (abort.stop_requested())
                return CURLE_ABORTED_BY_CALLBACK;
            if (curl_multi_perform(multi_, &running) != CURLM_OK)
                return CURLE_FAILED_INIT;
            if (running == 0)
                return result();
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

// Some protocol steps (the verdict on an SMTP message) block inside libcurl, where neither a wake-up nor a
// progress call reaches them; shutting their socket down from the aborting thread does.
class CurlEasy::Sockets {
public:
    static curl_socket_t openSocket(void* self, curlsocktype, curl_sockaddr* address) {
        return static_cast<Sockets*>(self)->open(*address);
    }
    static int closeSocket(void* self, curl_socket_t socket) {
        return static_cast<Sockets*>(self)->close(socket);
    }

    // Safe from any thread; no socket opens afterwards.
    void shutDown() {
        const std::lock_guard lock(lock_);
        shut_ = true;
        for (const curl_socket_t socket : open_)
            ::shutdown(socket, SHUT_RDWR);
    }

private:
    curl_socket_t open(const curl_sockaddr& address) {
        const std::lock_guard lock(lock_);
        if (shut_)
            return CURL_SOCKET_BAD;
        const curl_socket_t socket =
            ::socket(address.family, address.socktype | SOCK_CLOEXEC, address.protocol);
        if (socket != CURL_SOCKET_BAD)
            open_.insert(socket);
        return socket;
    }

    // Under the lock, so that a shutdown never reaches a number that the system has handed out again.
    int close(curl_socket_t socket) {
        const std::lock_guard lock(lock_);
        open_.erase(socket);
        return ::close(socket);
    }

    std::mutex lock_;
    std::set<curl_socket_t> open_;
    bool shut_ = false;
};

CurlEasy::CurlEasy() {
    initializeCurl();
    handle_ = curl_easy_init();
    if (handle_ == nullptr)
        throw runtime::pruntime_error("libcurl: cannot create a transfer handle");
    sockets_ = std::make_unique<Sockets>();
    install();
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
}

CurlEasy::~CurlEasy() {
    if (handle_ != nullptr)
        curl_easy_cleanup(handle_);
}

CurlEasy::CurlEasy(CurlEasy&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), sockets_(std::move(other.sockets_)) {
    install();
}

CurlEasy& CurlEasy::operator=(CurlEasy&& other) noexcept {
    if (this != &other) {
        if (handle_ != nullptr)
            curl_easy_cleanup(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
        sockets_ = std::move(other.sockets_);
        install();
    }
    return *this;
}

// What the handle points back at lives in this object.
void CurlEasy::install() {
    set(CURLOPT_ERRORBUFFER, errorBuffer_);
    set(CURLOPT_OPENSOCKETFUNCTION, &Sockets::openSocket);
    set(CURLOPT_OPENSOCKETDATA, sockets_.get());
    set(CURLOPT_CLOSESOCKETFUNCTION, &Sockets::closeSocket);
    set(CURLOPT_CLOSESOCKETDATA, sockets_.get());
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
    CURLcode code = CURLE_OK;
    {
        CurlMulti multi(handle_);
        const std::stop_callback wake(abort, [this, &multi] {
            sockets_->shutDown();
            multi.wakeUp();
        });
        code = multi.perform(abort);
    }
    if (!abort.stop_requested())
        return code;
    std::snprintf(errorBuffer_, sizeof errorBuffer_, "%s", "the transfer was cancelled");
    return CURLE_ABORTED_BY_CALLBACK;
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
