#pragma once

#include "core/MailServerData.h"
#include "runtime/pruntime_error.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace mailbox {

// How long one forward waits on the server.
struct smtp_limits {
    std::chrono::milliseconds connect = std::chrono::seconds(30); // the connection with its TLS handshake
    // Each reply, the greeting and the verdict on the message among them, and any stall of the message's
    // upload. libcurl counts whole seconds.
    std::chrono::seconds reply = std::chrono::seconds(30);
};

// Sends one message by SMTP over libcurl, on a connection made for it alone: TLS from the first byte for
// SSL, a required STARTTLS for TLS (never a fall-back to clear text), the server verified against the
// system store plus the CA file. Credentials go to the server only, never to the log.
class SmtpClient {
public:
    class failure : public runtime::pruntime_error {
    public:
        failure(const std::string& text, std::string serverReply, bool loginRefused)
            : runtime::pruntime_error(text), serverReply_(std::move(serverReply)),
              loginRefused_(loginRefused) {}

        // The server's last reply line, empty when it said nothing.
        [[nodiscard]] const std::string& serverReply() const { return serverReply_; }
        [[nodiscard]] bool loginRefused() const { return loginRefused_; }

    private:
        std::string serverReply_;
        bool loginRefused_;
    };

    SmtpClient(const core::MailServerData& server, std::filesystem::path caFile, smtp_limits limits = {});

    void usePassword(const std::string& user, const std::string& password);
    // SASL XOAUTH2 with the access token.
    void useBearer(const std::string& user, const std::string& accessToken);

    // Throws failure, also when a limit passes or a stop is requested on abort. progress gets each new
    // percentage of the message sent.
    void send(const std::string& from, const std::vector<std::string>& recipients, const std::string& message,
              const std::function<void(int)>& progress, const std::stop_token& abort = {});

private:
    std::string address_;
    core::SmtpSecurity security_;
    std::filesystem::path caFile_;
    smtp_limits limits_;
    std::string user_;
    std::string password_;
    std::string bearer_;
};

} // namespace mailbox
