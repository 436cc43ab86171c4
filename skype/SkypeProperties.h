#pragma once

#include "core/IniProperties.h"
#include "skype/RecordRules.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace skype {

// The settings of the Skype network: the common ones plus the call-recording switches of the Skype side.
// Setters leave the saving to the settings timer.
class SkypeProperties : public core::IniProperties {
public:
    // The settings file at that path (empty: none yet); protected values use the installation's key.
    explicit SkypeProperties(const std::string& path);

    // Whether call partners are told in their chat that the call is recorded.
    [[nodiscard]] bool isRecordNotif();
    void setRecordNotif(bool enabled);
    // Whether recordings are kept in the call folder.
    [[nodiscard]] bool isRecordLocally();
    void setRecordTargets(bool toMailbox, bool onDisk);
    [[nodiscard]] bool isShowTrayIcon();
    // The owner's address for a custom server whose login name is not an address; empty when not given.
    [[nodiscard]] std::string getMailAddress();
    void setMailAddress(const std::string& address);
    // The MP3 quality index (0 low, 1 medium, 2 high).
    [[nodiscard]] int32_t getQuality();
    void setQuality(int32_t quality);
    // Stereo recordings (the microphone left, the other side right), off until chosen.
    [[nodiscard]] bool isRecordStereo();
    void setRecordStereo(bool stereo);
    // The recording rule of a person by Skype handle; an unknown stored value is no rule.
    [[nodiscard]] std::optional<RecordRule> getRecordRule(const std::string& handle);
    // Written at once; no rule removes the person's one.
    void setRecordRule(const std::string& handle, std::optional<RecordRule> rule);
    // Every person's rule by handle.
    [[nodiscard]] std::map<std::string, RecordRule> getRecordRules();
    // Consents, off until given and written at once: anonymous usage pings, and the mail address sent
    // with the account registration.
    [[nodiscard]] bool isUsagePings();
    void setUsagePings(bool allowed);
    [[nodiscard]] bool isRegisterAddress();
    void setRegisterAddress(bool allowed);
    // Whether recorded calls get a transcript, off until chosen; calls longer than the limit get none.
    [[nodiscard]] bool isTranscribeCalls();
    [[nodiscard]] int32_t getTranscribeLimitSeconds();
    // The folder of the speech model.
    [[nodiscard]] std::string getTranscribeModel();
};

} // namespace skype
