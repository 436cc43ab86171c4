#include "plugin/MailboxWebAddress.h"

#include "runtime/text_codecs.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace skype {

using core::MailProvider;

namespace {

constexpr const char* gmailAddress = "https://mail.google.com/mail/";
constexpr const char* hostedGmailPrefix = "https://mail.google.com/a/";
constexpr const char* yahooAddress = "https://mail.yahoo.com/";
constexpr const char* aolAddress = "https://mail.aol.com/";
constexpr std::array<std::string_view, 2> gmailPublicDomains = {"gmail.com", "googlemail.com"};

constexpr const char* allConversationsFragment = "#search/label%3Askype-chats+OR+label%3Askype-calls";
constexpr const char* chatsFragment = "#label/Skype+chats";
constexpr const char* callsFragment = "#label/Skype+calls";
constexpr const char* contactFragment = "#search/label%3Askype-chats+OR+label%3Askype-calls+from%3A";

// Domain names compare without regard to case.
std::string lowerCaseDomainOf(const std::string& userName) {
    const size_t at = userName.rfind('@');
    std::string domain = at == std::string::npos ? std::string() : userName.substr(at + 1);
    std::transform(domain.begin(), domain.end(), domain.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return domain;
}

// A Google Apps domain has its own web-mail path; Gmail's own domains share the personal one.
std::string gmailBase(const std::string& userName) {
    const std::string domain = lowerCaseDomainOf(userName);
    if (domain.empty() ||
        std::find(gmailPublicDomains.begin(), gmailPublicDomains.end(), domain) != gmailPublicDomains.end())
        return gmailAddress;
    return hostedGmailPrefix + runtime::urlEncode(domain) + "/";
}

std::string baseAddress(MailProvider provider, const std::string& userName) {
    switch (provider) {
    case MailProvider::Gmail:
    case MailProvider::GoogleApps:
        return gmailBase(userName);
    case MailProvider::Yahoo:
        return yahooAddress;
    case MailProvider::Aol:
        return aolAddress;
    case MailProvider::Custom:
    case MailProvider::Offline:
        break;
    }
    return {};
}

} // namespace

MailboxWebAddress::MailboxWebAddress(MailProvider provider, const std::string& userName)
    : provider_(provider), base_(baseAddress(provider, userName)) {}

MailboxWebAddress MailboxWebAddress::of(core::Properties& settings) {
    return {settings.getMailServer().provider, settings.getLogin().user};
}

std::string MailboxWebAddress::allConversations() const {
    return withFragment(allConversationsFragment);
}

std::string MailboxWebAddress::chats() const {
    return withFragment(chatsFragment);
}

std::string MailboxWebAddress::calls() const {
    return withFragment(callsFragment);
}

// The handle is encoded so that it stays one search term inside the fragment.
std::string MailboxWebAddress::conversationsWith(const std::string& handle) const {
    return withFragment(contactFragment + runtime::urlEncode(handle));
}

std::string MailboxWebAddress::withFragment(const std::string& fragment) const {
    return provider_ == MailProvider::Gmail ? base_ + fragment : base_;
}

} // namespace skype
