#pragma once

#include "runtime/msg_queue.h"
#include "runtime/semaphore.h"
#include "runtime/thread.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>

namespace web {

// A headless page loader on a worker thread of its own: loads addresses in arrival order with a GET that
// carries the given extra headers, and hands the page's body text to a caller that waits for it.
class WebBrowser final : private runtime::thread {
public:
    static constexpr int32_t navigateLimitMs = 20000;

    // headers: extra request header lines, e.g. "User-Agent: Varnolt", separated by line ends. limitMs
    // bounds each whole load and each wait for one.
    explicit WebBrowser(std::string headers, std::filesystem::path caFile = {},
                        int32_t limitMs = navigateLimitMs);
    // Abandons a load in progress.
    ~WebBrowser() override;

    // Loads the page and waits for it at most the limit; true with the page's body text when it was
    // loaded in time, false when it failed or took longer.
    [[nodiscard]] bool navigate(const std::string& address, std::string& result);
    // Loads the page without waiting for it.
    void post(const std::string& address);

private:
    // Filled by the worker for a caller that waits; each waiting caller has its own.
    struct completion {
        runtime::semaphore done;
        bool loaded = false;
        std::string text;
    };
    struct entry {
        std::string address;
        std::shared_ptr<completion> waiter; // empty when nobody waits
    };

    void requestStop() override;
    void run() override;
    void load(const entry& page) const;
    void onDocumentComplete(const entry& page, const std::string& html) const;
    [[nodiscard]] std::string fetch(const std::string& address) const;

    std::string headers_;
    std::filesystem::path caFile_;
    int32_t limitMs_;
    std::stop_source stopLoading_;
    runtime::msg_queue<std::unique_ptr<entry>> queue_;
    std::mutex synchronousCall_;
};

} // namespace web
