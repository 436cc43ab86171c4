#include "skype/SkypeProperties.h"

#include "core/NetworkKey.h"
#include "core/SettingsKeys.h"

namespace skype {

namespace keys = core::settings_keys;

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

} // namespace skype
