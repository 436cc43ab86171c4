#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

struct ssl_st;
struct ssl_ctx_st;

namespace mailbox {

enum class tls_status {
    done,      // the step finished; for reads and writes some bytes moved
    wantRead,  // wait until the socket is readable, then repeat the step
    wantWrite, // wait until the socket is writable, then repeat the step
    closed,    // the server ended the TLS session
    failed     // see the failure text
};

struct tls_result {
    tls_status status = tls_status::failed;
    size_t bytes = 0;
};

// The OpenSSL client side of one connection on a non-blocking socket that it does not own. The server's
// certificate chain is verified against the system store plus an optional PEM file, and its identity
// against the host name (or IP address) that the client asked for; there is no way to turn this off.
class TlsSession {
public:
    TlsSession(int socket, const std::string& host, const std::filesystem::path& caFile);
    ~TlsSession();
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

    [[nodiscard]] tls_result handshake();
    [[nodiscard]] tls_result read(void* buffer, size_t size);
    [[nodiscard]] tls_result write(const void* data, size_t size);
    // Sends the close notification if the socket takes it at once; never waits.
    void shutdown();

    // Why the last step failed.
    [[nodiscard]] const std::string& failure() const { return failure_; }

private:
    struct context_deleter {
        void operator()(ssl_ctx_st* context) const;
    };
    struct session_deleter {
        void operator()(ssl_st* session) const;
    };

    void configureContext(const std::filesystem::path& caFile);
    void configureServerIdentity(const std::string& host);
    [[nodiscard]] tls_result classify(int returned, const char* step);

    std::unique_ptr<ssl_ctx_st, context_deleter> context_;
    std::unique_ptr<ssl_st, session_deleter> ssl_;
    std::string failure_;
};

} // namespace mailbox
