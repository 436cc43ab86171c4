#include "web/GoogleContactApi.h"

#include "core/IniProperties.h"
#include "core/SettingsKeys.h"
#include "runtime/log.h"
#include "runtime/text_codecs.h"
#include "web/ContactsUnavailable.h"
#include "web/CurlUrl.h"
#include "web/HTTPConnection.h"
#include "web/HTTPRequest.h"
#include "web/InternetException.h"

#include <pugixml.hpp>

#include <sstream>

namespace web {
namespace {

constexpr int32_t requestTimeoutMs = 20000;
// A page of Google's 25 contacts is some 10 kB.
constexpr size_t pageAnswerLimit = 4 * 1024 * 1024;
constexpr const char* contactsService = "cp";
constexpr const char* browserSignInNeeded =
    "Contacts need the browser sign-in: choose \"Authenticate in Web Browser\" in the settings' login page";
// The "/" after the scheme's "//" is not the start of the path.
constexpr size_t pathSearchStart = 10;

// The text between the first pair of double quotes after the name; empty when there is none.
std::string quotedAfter(const std::string& text, const std::string& name) {
    const size_t at = text.find(name);
    const size_t open = at == std::string::npos ? at : text.find('"', at);
    const size_t close = open == std::string::npos ? open : text.find('"', open + 1);
    return close == std::string::npos ? std::string() : text.substr(open + 1, close - open - 1);
}

int number(const pugi::xml_node& node) {
    return node.text().as_int();
}

} // namespace

google_contact_options readGoogleContactOptions(core::IniProperties& settings) {
    google_contact_options options;
    if (std::string host = settings.getConnectionText(core::settings_keys::contactsHost); !host.empty())
        options.contactsHost = std::move(host);
    if (std::string address = settings.getConnectionText(core::settings_keys::clientLoginAddress);
        !address.empty())
        options.clientLoginAddress = std::move(address);
    if (std::string host = settings.getConnectionText(core::settings_keys::peopleHost); !host.empty())
        options.people.host = std::move(host);
    if (settings.getConnectionText(core::settings_keys::contactsApi) == "feed")
        options.api = google_contact_options::Api::feed;
    options.caFile = settings.getCaFile();
    return options;
}

GoogleContactApi::GoogleContactApi(google_contact_options options) : options_(std::move(options)) {}

void GoogleContactApi::login(const core::LoginData& login, const std::string& address) {
    user_ = address;
    login_ = login;
    connection_.reset();
    if (options_.api == google_contact_options::Api::people) {
        if (!login_.oauth)
            throw ContactsUnavailable(browserSignInNeeded);
        connection_ = openSession()->connect(options_.people.host, {}, {});
        return;
    }
    if (login_.oauth) {
        connection_ = openSession()->connect(options_.contactsHost, {}, {});
        return;
    }
    redirects_.clear();
    clientLogin(address, login_.password, options_.clientLoginAddress, contactsService);
}

std::shared_ptr<Internet> GoogleContactApi::openSession() const {
    auto session = Internet::open("Varnolt", {}, options_.caFile);
    session->setConnectTimeout(requestTimeoutMs);
    session->setSendTimeout(requestTimeoutMs);
    return session;
}

void GoogleContactApi::clientLogin(const std::string& address, const std::string& password,
                                   const std::string& loginAddress, const std::string& service) {
    const size_t pathStart = loginAddress.find('/', pathSearchStart);
    if (pathStart == std::string::npos)
        return;
    connection_ = openSession()->connect(loginAddress.substr(0, pathStart), {}, {});
    const auto request = connection_->openPost(loginAddress.substr(pathStart));
    request->addHeader("Content-type: application/x-www-form-urlencoded");
    request->setBody("accountType=HOSTED_OR_GOOGLE&Email=" + runtime::urlEncode(address) +
                     "&Passwd=" + runtime::urlEncode(password) + "&service=" + service +
                     "&source=norvane-varnolt-" + runtime::formatText("%d.%d.%d", 2, 4, 3));
    request->send();
    if (request->statusCode() == 200) {
        std::istringstream lines(request->readBody());
        for (std::string& line : clientLoginLines_)
            std::getline(lines, line);
        if (!clientLoginLines_[2].empty())
            clientLoginLines_[2][0] = 'a';
        return;
    }
    if (request->statusCode() == 403)
        return followRedirect(*request, address, password, loginAddress, service);
    throw Internet::exception(request->statusText(), request->statusCode());
}

// A 403 may name the realm and service that the account belongs to; each is tried once.
void GoogleContactApi::followRedirect(const Internet::HTTPRequest& answer, const std::string& address,
                                      const std::string& password, const std::string& loginAddress,
                                      const std::string& service) {
    const std::string challenge = answer.headerValue("WWW-Authenticate");
    const std::string realm = quotedAfter(challenge, "realm");
    const std::string realmService = quotedAfter(challenge, "service");
    const bool elsewhere =
        !realm.empty() && !realmService.empty() && (realm != loginAddress || realmService != service);
    if (!elsewhere || !isProviderRealm(realm) || !redirects_.emplace(realm, realmService).second)
        throw Internet::exception(answer.statusText(), 403);
    clientLogin(address, password, realm, realmService);
}

// The realm comes from the answer, which anything on the way may have written.
bool GoogleContactApi::isProviderRealm(const std::string& realm) const {
    const auto hostOf = [](const std::string& address) {
        const CurlUrl url(address);
        return std::pair{url.host(), url.port()};
    };
    try {
        const CurlUrl url(realm);
        const auto host = std::pair{url.host(), url.port()};
        return url.scheme() == "https" &&
               (host == hostOf(options_.clientLoginAddress) || host == hostOf(options_.contactsHost));
    } catch (const Internet::exception&) {
        return false;
    }
}

// A feed whose pages do not move on would otherwise be read without end.
void GoogleContactApi::loadContacts(const std::stop_token& cancel) {
    if (options_.api == google_contact_options::Api::people) {
        if (!connection_)
            throw runtime::pruntime_error("GoogleContactApi: not logged in");
        contacts_ = PeopleApiReader(options_.people, connection_).read(login_, cancel);
        return;
    }
    total_ = 0;
    startIndex_ = 0;
    itemsPerPage_ = 1;
    contacts_.clear();
    seen_.clear();
    auto page = readPage(true, cancel);
    if (!page || !takePage(*page))
        return;
    for (int pages = 1; total_ >= itemsPerPage_ + startIndex_ && !cancel.stop_requested(); ++pages) {
        if (pages >= options_.maxPages) {
            runtime::logWarning("GoogleContactApi: the feed has more than %d pages", options_.maxPages);
            return;
        }
        const int previousStart = startIndex_;
        page = readPage(false, cancel);
        if (!page || startIndex_ <= previousStart || !takePage(*page))
            return;
    }
}

std::optional<GoogleContactApi::page_items> GoogleContactApi::readPage(bool first,
                                                                       const std::stop_token& cancel) {
    // A ClientLogin address without a path signs nobody in.
    if (!connection_)
        throw runtime::pruntime_error("GoogleContactApi: not logged in");
    std::string path = runtime::formatText("/m8/feeds/contacts/%s/thin?alt=rss", user_.c_str());
    if (!first)
        path += runtime::formatText("&start-index=%d", startIndex_ + itemsPerPage_);
    const auto request = connection_->openGet(path);
    request->limitAnswer(pageAnswerLimit);
    request->addHeader("Content-type: application/atom+xml");
    request->addHeader("Authorization", login_.oauth ? "Bearer " + login_.accessToken
                                                     : "GoogleLogin " + clientLoginLines_.at(2));
    request->send(cancel);
    if (request->statusCode() != 200)
        throw Internet::exception(request->statusText(), request->statusCode());
    if (cancel.stop_requested())
        return std::nullopt;
    return parsePage(request->readBody());
}

GoogleContactApi::page_items GoogleContactApi::parsePage(const std::string& body) {
    pugi::xml_document document;
    if (!document.load_buffer(body.data(), body.size()))
        throw runtime::pruntime_error("GoogleContactApi: XML parse error");
    const pugi::xml_node channel = document.child("rss").child("channel");
    const pugi::xml_node total = channel.child("openSearch:totalResults");
    const pugi::xml_node start = channel.child("openSearch:startIndex");
    const pugi::xml_node perPage = channel.child("openSearch:itemsPerPage");
    // Without a positive page size the next page would be this one again, without end.
    if (!total || !start || !perPage || number(perPage) < 1)
        throw runtime::pruntime_error("GoogleContactApi: header parse error");
    total_ = number(total);
    startIndex_ = number(start);
    itemsPerPage_ = number(perPage);
    const int count = std::min(total_ - startIndex_ + 1, itemsPerPage_);
    page_items items;
    auto item = channel.children("item").begin();
    for (int i = 0; i < count; ++i) {
        if (item == channel.children("item").end()) {
            runtime::logError("GoogleContactApi: item parse error");
            continue;
        }
        const pugi::xml_node email = item->child("gd:email");
        const pugi::xml_node title = item->child("title");
        items.push_back({{title.text().get(), email.attribute("address").value()}, email && title});
        ++item;
    }
    return items;
}

bool GoogleContactApi::takePage(const page_items& items) {
    bool fresh = false;
    for (const page_item& item : items)
        fresh = seen_.insert(item.titleAndAddress).second || fresh;
    if (!fresh)
        return false;
    for (const page_item& item : items)
        if (item.listed) {
            const auto& [name, address] = item.titleAndAddress;
            contacts_.push_back(name.empty() ? address : name + " <" + address + ">");
        }
    return true;
}

} // namespace web
