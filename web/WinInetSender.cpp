#include "web/WinInetSender.h"

#include "runtime/log.h"
#include "runtime/pruntime_error.h"
#include "web/CurlUrl.h"
#include "web/HTTPConnection.h"
#include "web/HTTPRequest.h"

namespace web {

WinInetSender::WinInetSender(std::filesystem::path caFile)
    : runtime::thread("WinInetSender"), caFile_(std::move(caFile)) {
    if (!start())
        throw runtime::pruntime_error("WinInetSender: the worker thread did not start");
}

WinInetSender::~WinInetSender() {
    stop();
}

void WinInetSender::post(std::shared_ptr<entry> request) {
    queue_.put(std::move(request));
}

void WinInetSender::requestStop() {
    thread::requestStop();
    stopSending_.request_stop();
    queue_.put(nullptr);
}

void WinInetSender::run() {
    runtime::logDebug("WinInetSender::run() enter");
    try {
        while (!isStopRequested()) {
            const std::shared_ptr<entry> request = queue_.get(-1);
            if (request)
                send(*request);
        }
    } catch (const std::exception& error) {
        runtime::logError("%s exception: %s", "WinInetSender::run", error.what());
    } catch (...) {
        runtime::logError("%s unknown exception", "WinInetSender::run");
    }
    runtime::logDebug("WinInetSender::run() exit");
}

void WinInetSender::send(entry& request) const {
    runtime::logInfo("WinInetSender::navigate() action: %s, sync: %d", request.action.c_str(), 0);
    try {
        const std::shared_ptr<Internet> session = Internet::open("Varnolt", {}, caFile_);
        session->setConnectTimeout(timeoutMs);
        session->setSendTimeout(timeoutMs);
        const auto connection = session->connect(request.address, {}, {});
        const auto post = connection->openPost(CurlUrl(request.address).pathAndQuery());
        post->send(stopSending_.get_token());
        request.result = post->readBody();
        request.done.store(true, std::memory_order_release);
    } catch (const std::exception& error) {
        runtime::logError("WinInetSender::navigate() exception: %s", error.what());
    }
}

} // namespace web
