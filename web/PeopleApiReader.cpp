#include "web/PeopleApiReader.h"

#include "runtime/log.h"
#include "runtime/text_codecs.h"
#include "web/ContactsUnavailable.h"
#include "web/HTTPConnection.h"
#include "web/HTTPRequest.h"
#include "web/InternetException.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ranges>

namespace web {
namespace {

// A page of 1000 people with names and addresses is some 500 kB.
constexpr size_t pageAnswerLimit = 4 * 1024 * 1024;
constexpr const char* connectionsPath =
    "/v1/people/me/connections?personFields=names,emailAddresses&pageSize=1000";
constexpr const char* otherContactsPath = "/v1/otherContacts?readMask=names,emailAddresses&pageSize=1000";
constexpr const char* refusedText = "Varnolt may not read your contacts: sign in again and allow it";

using json = nlohmann::json;

// The member's text; empty when it is missing or not a text, as the answer is the peer's to write.
std::string textOf(const json& object, const char* name) {
    const auto member = object.find(name);
    return member != object.end() && member->is_string() ? member->get<std::string>() : std::string();
}

const json& arrayOf(const json& object, const char* name) {
    static const json none = json::array();
    const auto member = object.find(name);
    return member != object.end() && member->is_array() ? *member : none;
}

std::string displayName(const json& person) {
    for (const json& name : arrayOf(person, "names"))
        if (std::string text = name.is_object() ? textOf(name, "displayName") : std::string(); !text.empty())
            return text;
    return {};
}

// Each address of the person with the person's name, which may be empty.
std::vector<std::pair<std::string, std::string>> addressesAndName(const json& person) {
    std::vector<std::pair<std::string, std::string>> found;
    if (!person.is_object())
        return found;
    const std::string name = displayName(person);
    for (const json& email : arrayOf(person, "emailAddresses"))
        if (std::string address = email.is_object() ? textOf(email, "value") : std::string();
            !address.empty())
            found.emplace_back(std::move(address), name);
    return found;
}

// Bytes beyond ASCII, the parts of other letters in UTF-8, sort after it.
unsigned char folded(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// Alphabetically without regard to case; texts that differ only in case keep a fixed order.
bool displayOrder(const std::string& left, const std::string& right) {
    const auto foldedLess = [](char a, char b) { return folded(a) < folded(b); };
    if (std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(), foldedLess))
        return true;
    if (std::lexicographical_compare(right.begin(), right.end(), left.begin(), left.end(), foldedLess))
        return false;
    return left < right;
}

std::string lowerCase(std::string text) {
    std::ranges::transform(text, text.begin(), [](char c) { return static_cast<char>(folded(c)); });
    return text;
}

} // namespace

PeopleApiReader::PeopleApiReader(people_api_options options,
                                 std::shared_ptr<Internet::HTTPConnection> connection)
    : options_(std::move(options)), connection_(std::move(connection)) {}

std::vector<std::string> PeopleApiReader::read(const core::LoginData& login, const std::stop_token& cancel) {
    login_ = login;
    entries read;
    if (!readList(connectionsPath, "connections", cancel, read) ||
        !readList(otherContactsPath, "otherContacts", cancel, read))
        return {};
    std::vector<std::string> texts;
    for (const auto& [address, name] : std::views::values(read))
        texts.push_back(name.empty() ? address : name + " <" + address + ">");
    std::ranges::sort(texts, displayOrder);
    return texts;
}

bool PeopleApiReader::readList(const std::string& path, const char* listName, const std::stop_token& cancel,
                               entries& into) {
    std::string pageToken;
    for (int pages = 0; pages == 0 || !pageToken.empty(); ++pages) {
        if (cancel.stop_requested())
            return false;
        if (pages >= options_.maxPages) {
            runtime::logWarning("PeopleApiReader: %s has more than %d pages", listName, options_.maxPages);
            return true;
        }
        const json page = json::parse(
            get(pageToken.empty() ? path : path + "&pageToken=" + runtime::urlEncode(pageToken), cancel),
            nullptr, false);
        if (!page.is_object())
            throw runtime::pruntime_error("PeopleApiReader: JSON parse error");
        for (const json& person : arrayOf(page, listName))
            for (auto& [address, name] : addressesAndName(person))
                take(std::move(address), std::move(name), into);
        pageToken = textOf(page, "nextPageToken");
    }
    return !cancel.stop_requested();
}

// An address that came before keeps its entry unless only this one has a name.
void PeopleApiReader::take(std::string address, std::string name, entries& into) {
    auto [entry, added] = into.try_emplace(lowerCase(address), address, name);
    if (!added && entry->second.second.empty() && !name.empty())
        entry->second = {std::move(address), std::move(name)};
}

// An expired access token is renewed once and the request sent again.
std::string PeopleApiReader::get(const std::string& target, const std::stop_token& cancel) {
    for (bool renewed = false;; renewed = true) {
        const auto request = connection_->openGet(target);
        request->limitAnswer(pageAnswerLimit);
        request->addHeader("Authorization", "Bearer " + login_.accessToken);
        request->send(cancel);
        if (request->statusCode() == 200)
            return request->readBody();
        if (request->statusCode() == 403)
            throw ContactsUnavailable(refusedText);
        if (request->statusCode() != 401 || renewed || !renew())
            throw Internet::exception(request->statusText(), request->statusCode());
    }
}

bool PeopleApiReader::renew() {
    const std::optional<std::string> accessToken =
        options_.renewAccessToken ? options_.renewAccessToken(login_) : std::nullopt;
    if (accessToken)
        login_.accessToken = *accessToken;
    return accessToken.has_value();
}

} // namespace web
