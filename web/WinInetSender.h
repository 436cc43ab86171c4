#pragma once

#include "runtime/msg_queue.h"
#include "runtime/thread.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>

namespace web {

// Sends queued POST requests in the background, one at a time, each over a fresh session; failures are
// logged and dropped.
class WinInetSender final : private runtime::thread {
public:
    struct entry {
        entry(std::string address, std::string action)
            : address(std::move(address)), action(std::move(action)) {}

        const std::string address;
        const std::string action; // names the request in the log, e.g. "register"
        std::atomic<bool> done = false;
        std::string result; // the answer's body; read only once done is set
    };

    static constexpr int32_t timeoutMs = 20000;

    explicit WinInetSender(std::filesystem::path caFile = {});
    // Abandons the request in progress; the queued ones are dropped.
    ~WinInetSender() override;

    void post(std::shared_ptr<entry> request);

private:
    void requestStop() override;
    void run() override;
    void send(entry& request) const;

    std::filesystem::path caFile_;
    std::stop_source stopSending_;
    runtime::msg_queue<std::shared_ptr<entry>, runtime::cleaner_ref> queue_;
};

} // namespace web
