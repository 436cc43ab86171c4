#include "skype/SkypeProperties.h"

#include "core/NetworkKey.h"
#include "core/SettingsKeys.h"
#include "runtime/text_codecs.h"

#include <cctype>
#include <cstdlib>

namespace skype {

namespace keys = core::settings_keys;

namespace {

constexpr int32_t defaultTranscribeLimitSeconds = 2 * 60 * 60;
constexpr const char* defaultTranscribeModel = "/usr/share/pocketsphinx/model/en-us";

// A handle may hold what an INI key cannot ("=", "[", ";", blanks), so keys are URL-encoded.
std::string ruleKey(const std::string& handle) {
    return runtime::urlEncode(handle);
}

bool isHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// A "%" that does not start two hexadecimal digits stands for itself, as in a key written by hand.
std::string handleOf(const std::string& key) {
    std::string handle;
    for (size_t at = 0; at < key.size(); ++at) {
        const bool escaped =
            key[at] == '%' && at + 2 < key.size() && isHexDigit(key[at + 1]) && isHexDigit(key[at + 2]);
        if (escaped) {
            handle += static_cast<char>(std::strtol(key.substr(at + 1, 2).c_str(), nullptr, 16));
            at += 2;
        } else {
            handle += key[at];
        }
    }
    return handle;
}

} // namespace

SkypeProperties::SkypeProperties(const std::string& path) : IniProperties(core::skypeNetworkKey, path) {}

bool SkypeProperties::isRecordNotif() {
    return readBool(keys::otherSection, keys::recordNotif, true);
}

void SkypeProperties::setRecordNotif(bool enabled) {
    writeBool(keys::otherSection, keys::recordNotif, enabled);
    markDirty();
}

bool SkypeProperties::isRecordLocally() {
    return readBool(keys::callHistorySection, keys::recordLocally, true);
}

void SkypeProperties::setRecordTargets(bool toMailbox, bool onDisk) {
    writeBool(keys::callHistorySection, keys::recordLocally, onDisk);
    markDirty();
    setRecordToServer(toMailbox);
}

bool SkypeProperties::isShowTrayIcon() {
    return readBool(keys::otherSection, keys::showTrayIcon, true);
}

std::string SkypeProperties::getMailAddress() {
    return getConnectionText(keys::mailAddress);
}

void SkypeProperties::setMailAddress(const std::string& address) {
    writeText(keys::connectionSection, keys::mailAddress, address);
    save();
}

int32_t SkypeProperties::getQuality() {
    return readInt(keys::callHistorySection, keys::quality, 1);
}

void SkypeProperties::setQuality(int32_t quality) {
    writeInt(keys::callHistorySection, keys::quality, quality);
    markDirty();
}

bool SkypeProperties::isRecordStereo() {
    return readBool(keys::advancedSection, keys::recordStereo, false);
}

void SkypeProperties::setRecordStereo(bool stereo) {
    writeBool(keys::advancedSection, keys::recordStereo, stereo);
    save();
}

bool SkypeProperties::isUsagePings() {
    return readBool(keys::otherSection, keys::usagePings, false);
}

void SkypeProperties::setUsagePings(bool allowed) {
    writeBool(keys::otherSection, keys::usagePings, allowed);
    save();
}

bool SkypeProperties::isRegisterAddress() {
    return readBool(keys::loginSection, keys::registerAddress, false);
}

void SkypeProperties::setRegisterAddress(bool allowed) {
    writeBool(keys::loginSection, keys::registerAddress, allowed);
    save();
}

bool SkypeProperties::isTranscribeCalls() {
    return readBool(keys::advancedSection, keys::transcribeCalls, false);
}

int32_t SkypeProperties::getTranscribeLimitSeconds() {
    return readInt(keys::advancedSection, keys::transcribeLimitSeconds, defaultTranscribeLimitSeconds);
}

std::string SkypeProperties::getTranscribeModel() {
    const std::string model = readText(keys::advancedSection, keys::transcribeModel);
    return model.empty() ? defaultTranscribeModel : model;
}

std::optional<RecordRule> SkypeProperties::getRecordRule(const std::string& handle) {
    return recordRuleFromText(readText(keys::recordRulesSection, ruleKey(handle)));
}

void SkypeProperties::setRecordRule(const std::string& handle, std::optional<RecordRule> rule) {
    writeText(keys::recordRulesSection, ruleKey(handle), rule ? recordRuleText(*rule) : "");
    save();
}

std::map<std::string, RecordRule> SkypeProperties::getRecordRules() {
    std::map<std::string, RecordRule> rules;
    for (const auto& [key, value] : readSection(keys::recordRulesSection))
        if (const auto rule = recordRuleFromText(value))
            rules.emplace(handleOf(key), *rule);
    return rules;
}

} // namespace skype
