#pragma once

#include "core/Properties.h"
#include "core/SecretStore.h"
#include "runtime/critical_section.h"
#include "runtime/inifile.h"
#include "runtime/protection.h"
#include "runtime/timer_registration.h"

#include <memory>
#include <map>
#include <optional>
#include <span>

namespace core {

// The settings kept in one INI file. Most changes are saved at once; bookmarks and contact checksums,
// which change often, are saved by a one-second timer. Passwords and tokens are stored protected under
// the installation's key, or kept in a secret store when one is given. Every operation, the timer's
// included, runs under one lock.
class IniProperties : public Properties {
public:
    // Loads the file when a path is given. Without a key, the installation's key is taken from
    // "varnolt.key" beside the settings file (in the application folder when there is no path); when
    // that file is unusable, the error is logged and protected values are neither read nor written.
    IniProperties(int32_t networkKey, const std::string& path,
                  std::optional<runtime::protection_key> key = std::nullopt);
    ~IniProperties() override;

    // Passwords and tokens are kept in the store from now on; those still in the file move there with the
    // next save. When the store does not take one, it is kept protected in the file as without a store.
    void setSecretStore(std::shared_ptr<SecretStore> store);

    void setPath(const std::string& path) override;
    void close() override;

    [[nodiscard]] LoginData getLogin() override;
    void setLogin(const LoginData& login) override;

    [[nodiscard]] MailServerData getMailServer() override;
    [[nodiscard]] MailServerData getMailServerFor(MailProvider provider) override;
    void setMailServer(const MailServerData& server) override;

    [[nodiscard]] runtime::time getBookmark() override;
    void setBookmark(const runtime::time& bookmark) override;
    [[nodiscard]] runtime::time getCallBookmark() override;
    void setCallBookmark(const runtime::time& bookmark) override;

    [[nodiscard]] bool isRecordToServer() override;
    void setRecordToServer(bool enabled) override;

    [[nodiscard]] bool isPluginEnabled(int32_t networkKey) override;

    [[nodiscard]] uint32_t getContactCrc(const std::string& identifier, int32_t networkKey) override;
    void setContactCrc(const std::string& identifier, int32_t networkKey, uint32_t crc) override;
    void clearContacts() override;
    [[nodiscard]] uint32_t getProfileCrc(const std::string& identifier, int32_t networkKey) override;
    void setProfileCrc(const std::string& identifier, int32_t networkKey, uint32_t crc) override;
    void clearProfiles() override;

    [[nodiscard]] bool isConfigured() override;
    void setConfigured(bool configured) override;

    void getViewerPos(ViewerPos& position) override;
    void setViewerPos(const ViewerPos& position) override;

    [[nodiscard]] bool isBisync() override;
    void setBisync(bool enabled) override;
    [[nodiscard]] runtime::time getBisyncBookmark() override;
    void setBisyncBookmark(const runtime::time& bookmark) override;

    [[nodiscard]] bool isRememberMe() override;
    void setRememberMe(bool remember) override;
    [[nodiscard]] bool isNotifyMe() override;
    void setNotifyMe(bool notify) override;

    [[nodiscard]] RecordingMode getRecordingMode() override;
    void setRecordingMode(RecordingMode mode) override;
    [[nodiscard]] bool isCallNotes() override;
    void setCallNotes(bool enabled) override;
    [[nodiscard]] std::string getForwards() override;
    void setForwards(const std::string& addresses) override;
    [[nodiscard]] int32_t getChatSavePeriod() override;
    void setChatSavePeriod(int32_t index) override;
    [[nodiscard]] bool isRecordToServerOption() override;
    void setRecordToServerOption(bool enabled) override;

    [[nodiscard]] bool isFirstRun() override;
    void setFirstRun(bool firstRun) override;

    [[nodiscard]] std::vector<std::string> getProviderNames() override;

    [[nodiscard]] std::filesystem::path getCallFolder() override;
    void setCallFolder(const std::filesystem::path& folder) override;
    [[nodiscard]] std::string getOutFile() override;
    void setOutFile(const std::string& path) override;

    // The PEM file of certificates that TLS connections trust besides the system store; empty for none.
    [[nodiscard]] std::filesystem::path getCaFile();
    // Written at once, like the custom server's other settings.
    void setCaFile(const std::filesystem::path& file);
    // Where statistics paths are loaded from; empty for the product's own address.
    [[nodiscard]] std::string getStatisticsBase();
    // A text of section CONNECTION (the browser authorisation's and the contacts' addresses and client);
    // empty when not set.
    [[nodiscard]] std::string getConnectionText(const char* key);
    // A chat active period in seconds that replaces the choice list's; 0 when not set.
    [[nodiscard]] int32_t getChatActiveSeconds();

    // Saves what is pending, then reads the file; an unreadable file starts a first run with defaults.
    virtual void load(const std::string& path);

protected:
    // Typed access for the settings of subclasses, under the same lock and storage rules. An empty or
    // missing value reads as the fallback; a damaged one is logged, reads as the fallback and is
    // cleared, so the next save writes the file sound. Writes change memory only: follow them with
    // save() or markDirty().
    [[nodiscard]] bool readBool(const std::string& section, const std::string& key, bool fallback);
    void writeBool(const std::string& section, const std::string& key, bool value);
    [[nodiscard]] int32_t readInt(const std::string& section, const std::string& key, int32_t fallback);
    void writeInt(const std::string& section, const std::string& key, int64_t value);
    [[nodiscard]] std::string readText(const std::string& section, const std::string& key);
    void writeText(const std::string& section, const std::string& key, std::string value);

    // Writes the whole file now; a failure is logged and the settings stay in memory for the next save.
    void save();
    // Leaves the saving to the timer, within a second.
    void markDirty();
    // The keys of a section that hold a value, with their values.
    [[nodiscard]] std::map<std::string, std::string> readSection(const std::string& section);

private:
    void armSaveTimer();
    void onSaveTimer();
    [[nodiscard]] std::string stored(const std::string& section, const std::string& key) const;
    void discardDamaged(const std::string& section, const std::string& key);
    [[nodiscard]] size_t readChoice(const std::string& section, const std::string& key,
                                    std::span<const char* const> names, size_t fallback);
    [[nodiscard]] uint32_t readUnsigned(const std::string& section, const std::string& key);
    [[nodiscard]] runtime::time readTime(const std::string& section, const std::string& key);
    // Writes the value and saves the file at once.
    void writeNow(const std::string& section, const std::string& key, std::string value);
    [[nodiscard]] std::string readProtected(const std::string& key);
    void writeProtected(const std::string& key, const std::string& value);
    void moveSecretsToStore();
    void fillLoginFromFile();
    [[nodiscard]] std::string userDomain();

    runtime::inifile ini_;
    std::optional<runtime::protection_key> key_; // none when the installation's key file is unusable
    std::shared_ptr<SecretStore> secrets_;       // none: passwords and tokens stay in the file
    LoginData login_;
    runtime::timer_registration saveTimer_;
    bool loaded_ = false; // until close()
    bool dirty_ = false;
    bool firstRun_ = false;
    std::string lastSaveFailure_;
    mutable runtime::critical_section lock_;
};

} // namespace core
