#include "mailbox/SmtpClient.h"

#include "web/CurlEasy.h"
#include "web/CurlList.h"

#include <algorithm>
#include <cstring>

namespace mailbox {
namespace {

// What one transfer reads from and reports to.
struct transfer {
    const std::string& message;
    size_t sent = 0;
    const std::function<void(int)>& progress;
    int lastPercent = -1;
    std::string pendingReply;
    std::string lastReply;
};

size_t readMessage(char* buffer, size_t size, size_t count, void* data) {
    auto& state = *static_cast<transfer*>(data);
    const size_t length = std::min(size * count, state.message.size() - state.sent);
    std::memcpy(buffer, state.message.data() + state.sent, length);
    state.sent += length;
    return length;
}

int reportProgress(void* data, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded) {
    auto& state = *static_cast<transfer*>(data);
    if (uploadTotal <= 0)
        return 0;
    const int percent = static_cast<int>(uploaded * 100 / uploadTotal);
    if (percent != state.lastPercent) {
        state.lastPercent = percent;
        state.progress(percent);
    }
    return 0;
}

// Only what the server says is kept; what we send (the AUTH lines among it) is never looked at.
int keepServerReply(CURL*, curl_infotype type, char* data, size_t size, void* state) {
    if (type != CURLINFO_HEADER_IN)
        return 0;
    auto& kept = *static_cast<transfer*>(state);
    kept.pendingReply.append(data, size);
    for (size_t end; (end = kept.pendingReply.find('\n')) != std::string::npos;) {
        std::string line = kept.pendingReply.substr(0, end);
        if (line.ends_with('\r'))
            line.pop_back();
        kept.lastReply = line;
        kept.pendingReply.erase(0, end + 1);
    }
    return 0;
}

std::string angled(const std::string& address) {
    return "<" + address + ">";
}

} // namespace

SmtpClient::SmtpClient(const core::MailServerData& server, std::filesystem::path caFile, smtp_limits limits)
    : address_((server.smtpSecurity == core::SmtpSecurity::Ssl ? "smtps://" : "smtp://") + server.smtpHost +
               ":" + std::to_string(server.smtpPort)),
      security_(server.smtpSecurity), caFile_(std::move(caFile)), limits_(limits) {}

void SmtpClient::usePassword(const std::string& user, const std::string& password) {
    user_ = user;
    password_ = password;
    bearer_.clear();
}

void SmtpClient::useBearer(const std::string& user, const std::string& accessToken) {
    user_ = user;
    bearer_ = accessToken;
    password_.clear();
}

void SmtpClient::send(const std::string& from, const std::vector<std::string>& recipients,
                      const std::string& message, const std::function<void(int)>& progress,
                      const std::stop_token& abort) {
    web::CurlEasy curl;
    curl.verifyPeers(caFile_);
    curl.set(CURLOPT_URL, address_.c_str());
    curl.set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connect.count()));
    curl.set(CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(limits_.reply.count()));
    curl.set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl.set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits_.reply.count()));
    curl.set(CURLOPT_USE_SSL,
             static_cast<long>(security_ == core::SmtpSecurity::Tls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    curl.set(CURLOPT_USERNAME, user_.c_str());
    if (bearer_.empty()) {
        curl.set(CURLOPT_PASSWORD, password_.c_str());
    } else {
        curl.set(CURLOPT_XOAUTH2_BEARER, bearer_.c_str());
        curl.set(CURLOPT_LOGIN_OPTIONS, "AUTH=XOAUTH2");
    }
    const std::string sender = angled(from);
    curl.set(CURLOPT_MAIL_FROM, sender.c_str());
    web::CurlList to;
    for (const std::string& recipient : recipients)
        to.append(angled(recipient));
    curl.set(CURLOPT_MAIL_RCPT, to.get());

    transfer state{message, 0, progress, -1, {}, {}};
    curl.set(CURLOPT_UPLOAD, 1L);
    curl.set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    curl.set(CURLOPT_READFUNCTION, &readMessage);
    curl.set(CURLOPT_READDATA, &state);
    curl.set(CURLOPT_NOPROGRESS, 0L);
    curl.set(CURLOPT_XFERINFOFUNCTION, &reportProgress);
    curl.set(CURLOPT_XFERINFODATA, &state);
    curl.set(CURLOPT_VERBOSE, 1L);
    curl.set(CURLOPT_DEBUGFUNCTION, &keepServerReply);
    curl.set(CURLOPT_DEBUGDATA, &state);
    const CURLcode code = curl.perform(abort);
    if (code != CURLE_OK)
        throw failure(curl.errorText(code), state.lastReply, code == CURLE_LOGIN_DENIED);
}

} // namespace mailbox
