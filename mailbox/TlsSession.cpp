#include "mailbox/TlsSession.h"

#include "runtime/pruntime_error.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace mailbox {
namespace {

// OpenSSL writes to the socket with write(), which raises SIGPIPE once the server has gone. The signal is
// blocked on this thread around each call, and one that the call raised is taken away before unblocking.
class sigpipe_guard {
public:
    sigpipe_guard() {
        sigemptyset(&pipeOnly_);
        sigaddset(&pipeOnly_, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipeOnly_, &previous_);
        alreadyPending_ = isPending();
    }
    ~sigpipe_guard() {
        if (!alreadyPending_ && isPending()) {
            const timespec noWait{};
            ::sigtimedwait(&pipeOnly_, nullptr, &noWait);
        }
        ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    sigpipe_guard(const sigpipe_guard&) = delete;
    sigpipe_guard& operator=(const sigpipe_guard&) = delete;

private:
    [[nodiscard]] static bool isPending() {
        sigset_t pending;
        ::sigpending(&pending);
        return sigismember(&pending, SIGPIPE) == 1;
    }

    sigset_t pipeOnly_;
    sigset_t previous_;
    bool alreadyPending_ = false;
};

std::string openSslReason() {
    const unsigned long code = ERR_get_error();
    if (code == 0)
        return "no reason given";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// The system's CAs as OpenSSL's default paths name them, but read one by one from the hashed folder when a
// chain needs them: loading the whole bundle file up front keeps about 1.3 MB of parsed certificates in
// memory for as long as the connection lasts. A bundle file named in the environment is still loaded, and
// as with the default paths one that cannot be read is passed over.
bool trustSystemStore(SSL_CTX* context) {
    if (const char* file = std::getenv(X509_get_default_cert_file_env()))
        SSL_CTX_load_verify_file(context, file);
    ERR_clear_error();
    const char* folder = std::getenv(X509_get_default_cert_dir_env());
    return SSL_CTX_load_verify_dir(context, folder ? folder : X509_get_default_cert_dir()) == 1;
}

bool isIpAddress(const std::string& host) {
    in6_addr address;
    return ::inet_pton(AF_INET, host.c_str(), &address) == 1 ||
           ::inet_pton(AF_INET6, host.c_str(), &address) == 1;
}

} // namespace

void TlsSession::context_deleter::operator()(ssl_ctx_st* context) const {
    SSL_CTX_free(context);
}

void TlsSession::session_deleter::operator()(ssl_st* session) const {
    SSL_free(session);
}

TlsSession::TlsSession(int socket, const std::string& host, const std::filesystem::path& caFile) {
    configureContext(caFile);
    ssl_.reset(SSL_new(context_.get()));
    if (!ssl_ || SSL_set_fd(ssl_.get(), socket) != 1)
        throw runtime::pruntime_error("Cannot set up TLS: " + openSslReason());
    configureServerIdentity(host);
}

TlsSession::~TlsSession() = default;

void TlsSession::configureContext(const std::filesystem::path& caFile) {
    ERR_clear_error();
    context_.reset(SSL_CTX_new(TLS_client_method()));
    if (!context_ || SSL_CTX_set_min_proto_version(context_.get(), TLS1_2_VERSION) != 1 ||
        !trustSystemStore(context_.get()))
        throw runtime::pruntime_error("Cannot set up TLS: " + openSslReason());
    if (!caFile.empty() && SSL_CTX_load_verify_locations(context_.get(), caFile.c_str(), nullptr) != 1)
        throw runtime::pruntime_error(
            runtime::formatText("Cannot load the CA file '%s': %s", caFile.c_str(), openSslReason().c_str()));
    SSL_CTX_set_verify(context_.get(), SSL_VERIFY_PEER, nullptr);
}

void TlsSession::configureServerIdentity(const std::string& host) {
    bool configured = false;
    if (isIpAddress(host)) {
        configured = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_.get()), host.c_str()) == 1;
    } else {
        SSL_set_hostflags(ssl_.get(), X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        configured = SSL_set_tlsext_host_name(ssl_.get(), host.c_str()) == 1 &&
                     SSL_set1_host(ssl_.get(), host.c_str()) == 1;
    }
    if (!configured)
        throw runtime::pruntime_error(runtime::formatText("Cannot verify the server name '%s' with TLS: %s",
                                                          host.c_str(), openSslReason().c_str()));
}

tls_result TlsSession::handshake() {
    const sigpipe_guard guard;
    ERR_clear_error();
    return classify(SSL_connect(ssl_.get()), "TLS handshake");
}

tls_result TlsSession::read(void* buffer, size_t size) {
    const sigpipe_guard guard;
    ERR_clear_error();
    size_t got = 0;
    const int returned = SSL_read_ex(ssl_.get(), buffer, size, &got);
    tls_result result = classify(returned, "TLS read");
    result.bytes = got;
    return result;
}

tls_result TlsSession::write(const void* data, size_t size) {
    const sigpipe_guard guard;
    ERR_clear_error();
    size_t put = 0;
    const int returned = SSL_write_ex(ssl_.get(), data, size, &put);
    tls_result result = classify(returned, "TLS write");
    result.bytes = put;
    return result;
}

void TlsSession::shutdown() {
    const sigpipe_guard guard;
    ERR_clear_error();
    SSL_shutdown(ssl_.get());
    ERR_clear_error();
}

tls_result TlsSession::classify(int returned, const char* step) {
    switch (SSL_get_error(ssl_.get(), returned)) {
    case SSL_ERROR_NONE:
        return {tls_status::done, 0};
    case SSL_ERROR_WANT_READ:
        return {tls_status::wantRead, 0};
    case SSL_ERROR_WANT_WRITE:
        return {tls_status::wantWrite, 0};
    case SSL_ERROR_ZERO_RETURN:
        return {tls_status::closed, 0};
    default:
        break;
    }
    const long verification = SSL_get_verify_result(ssl_.get());
    if (verification != X509_V_OK)
        failure_ = runtime::formatText("%s failed: certificate verify failed (%s)", step,
                                       X509_verify_cert_error_string(verification));
    else
        failure_ = runtime::formatText("%s failed: %s", step, openSslReason().c_str());
    return {tls_status::failed, 0};
}

} // namespace mailbox
