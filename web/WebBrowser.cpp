#include "web/WebBrowser.h"

#include "runtime/log.h"
#include "runtime/pruntime_error.h"
#include "web/CurlUrl.h"
#include "web/HTTPConnection.h"
#include "web/HTTPRequest.h"
#include "web/HtmlDocument.h"
#include "web/InternetException.h"

#include <sstream>

namespace web {

WebBrowser::WebBrowser(std::string headers, std::filesystem::path caFile, int32_t limitMs)
    : runtime::thread("WebBrowser"), headers_(std::move(headers)), caFile_(std::move(caFile)),
      limitMs_(limitMs) {
    if (!start())
        throw runtime::pruntime_error("WebBrowser: the worker thread did not start");
}

WebBrowser::~WebBrowser() {
    stop();
}

// Synchronous calls never overlap; each waits for its own page only, so a page that completes after its
// caller gave up cannot answer the next caller.
bool WebBrowser::navigate(const std::string& address, std::string& result) {
    std::scoped_lock lock(synchronousCall_);
    auto waiter = std::make_shared<completion>();
    queue_.put(std::make_unique<entry>(entry{address, waiter}));
    if (!waiter->done.wait(limitMs_) || !waiter->loaded)
        return false;
    result = waiter->text;
    return true;
}

void WebBrowser::post(const std::string& address) {
    queue_.put(std::make_unique<entry>(entry{address, nullptr}));
}

void WebBrowser::requestStop() {
    thread::requestStop();
    stopLoading_.request_stop();
    queue_.put(nullptr);
}

void WebBrowser::run() {
    runtime::logDebug("WebBrowser::run() enter");
    try {
        while (!isStopRequested()) {
            const std::unique_ptr<entry> page = queue_.get(-1);
            if (page)
                load(*page);
        }
    } catch (const std::exception& error) {
        runtime::logError("%s exception: %s", "WebBrowser::run", error.what());
    }
    runtime::logDebug("WebBrowser::run() exit");
}

// A page that cannot be loaded ends its caller's wait at once rather than at the limit.
void WebBrowser::load(const entry& page) const {
    runtime::logInfo("WebBrowser::navigate() link: %s, sync: %d", page.address.c_str(), page.waiter ? 1 : 0);
    try {
        onDocumentComplete(page, fetch(page.address));
        return;
    } catch (const Internet::exception& error) {
        runtime::logError("WebBrowser::navigate() couldn't navigate, hr: 0x%x",
                          static_cast<unsigned>(error.code()));
        runtime::logDebug("WebBrowser::navigate() %s", error.what());
    } catch (const std::exception& error) {
        runtime::logError("WebBrowser::navigate() %s", error.what());
    }
    if (page.waiter)
        page.waiter->done.release();
}

void WebBrowser::onDocumentComplete(const entry& page, const std::string& html) const {
    runtime::logDebug("WebBrowser::onDocumentComplete()");
    if (!page.waiter)
        return;
    page.waiter->text = HtmlDocument(html).bodyText();
    page.waiter->loaded = true;
    page.waiter->done.release();
}

std::string WebBrowser::fetch(const std::string& address) const {
    const auto session = Internet::open({}, {}, caFile_);
    session->setConnectTimeout(limitMs_);
    session->setSendTimeout(limitMs_);
    const auto connection = session->connect(address, {}, {});
    const auto request = connection->openGet(CurlUrl(address).pathAndQuery());
    std::istringstream lines(headers_);
    for (std::string line; std::getline(lines, line);) {
        if (line.ends_with('\r'))
            line.pop_back();
        if (!line.empty())
            request->addHeader(line);
    }
    request->send(stopLoading_.get_token());
    return request->readBody();
}

} // namespace web
