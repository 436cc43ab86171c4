#include "core/IniProperties.h"

#include "core/MailProviders.h"
#include "core/NetworkKey.h"
#include "core/SettingsKeys.h"
#include "runtime/files.h"
#include "runtime/folders.h"
#include "runtime/log.h"
#include "runtime/timer_registration.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace core {

namespace keys = settings_keys;

namespace {

constexpr int32_t saveDelayMs = 1000;
constexpr const char* callFolderName = "Varnolt Skype Calls";
constexpr const char* keyFileName = "varnolt.key";
constexpr std::array<const char*, 3> recordingModeValues = {"auto", "confirm", "manual"};
constexpr std::array<const char*, 3> secretKeys = {keys::password, keys::authToken, keys::authTokenSecret};

// The leading C integer literal (decimal, hexadecimal with "0x", octal with a leading 0), as strtol reads
// it, so that a hand-edited "12 # ports" still gives 12; nothing without a number or out of the range.
std::optional<int64_t> parseInteger(const std::string& text, int64_t minimum, int64_t maximum) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 0);
    if (end == text.c_str() || errno == ERANGE || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

// Identifiers come from the messenger; one that the INI format would split or hide as a comment would
// corrupt the file, so it is never used as a key.
bool isStorableKey(const std::string& identifier) {
    if (identifier.find_first_of("\r\n=") != std::string::npos)
        return false;
    return identifier.empty() || std::string(" \t#;").find(identifier.front()) == std::string::npos;
}

const char* boolText(bool value) {
    return value ? "true" : "false";
}

// The zero time is stored empty, which reads back as the zero time.
std::string timeText(const runtime::time& value) {
    return value.isZero() ? std::string() : value.format(runtime::time::standardForm);
}

std::string networkSection(const char* prefix, int32_t networkKey) {
    return runtime::formatText("%s %d", prefix, networkKey);
}

// Without a sound key file there is no key: a made-up one would neither open the stored secrets nor
// protect new ones, so they are left alone instead.
std::optional<runtime::protection_key> installationKey(const std::string& settingsPath) {
    const std::filesystem::path folder =
        settingsPath.empty() ? runtime::appDataFolder() : std::filesystem::path(settingsPath).parent_path();
    // On a first start the folder may not exist yet; forInstallation reports what still fails.
    (void)runtime::createDirectories(folder);
    try {
        return runtime::protection_key::forInstallation(folder / keyFileName);
    } catch (const runtime::pruntime_error& error) {
        runtime::logError("IniProperties: %s; stored passwords and tokens are neither read nor written",
                          error.what());
        return std::nullopt;
    }
}

} // namespace

IniProperties::IniProperties(int32_t networkKey, const std::string& path,
                             std::optional<runtime::protection_key> key)
    : Properties(networkKey, path), key_(key ? key : installationKey(path)) {
    if (!path.empty())
        load(path);
}

IniProperties::~IniProperties() {
    close();
}

void IniProperties::setSecretStore(std::shared_ptr<SecretStore> store) {
    runtime::scoped_lock lock(lock_);
    secrets_ = std::move(store);
}

void IniProperties::setPath(const std::string& path) {
    runtime::scoped_lock lock(lock_);
    Properties::setPath(path);
}

void IniProperties::close() {
    runtime::timer_registration timer;
    {
        runtime::scoped_lock lock(lock_);
        if (!loaded_)
            return;
        loaded_ = false;
        if (dirty_)
            save();
        timer = std::move(saveTimer_);
    }
    // Outside the lock: a save under way holds it, and cancelling waits for that save.
    timer.cancel();
}

void IniProperties::load(const std::string& path) {
    close();
    runtime::scoped_lock lock(lock_);
    runtime::inifile loaded;
    firstRun_ = !loaded.load(path);
    ini_ = std::move(loaded);
    login_ = {};
    dirty_ = false;
    loaded_ = true;
    setPath(path);
}

// The timer runs only while a change waits to be saved, so that settings at rest wake nobody; a failed save
// keeps it running to try again.
void IniProperties::armSaveTimer() {
    if (loaded_ && !saveTimer_.isActive())
        saveTimer_ = runtime::timer_registration(saveDelayMs, [this] { onSaveTimer(); });
}

void IniProperties::onSaveTimer() {
    runtime::scoped_lock lock(lock_);
    if (dirty_)
        save();
    if (!dirty_)
        saveTimer_.cancel();
}

void IniProperties::save() {
    runtime::scoped_lock lock(lock_);
    if (path().empty())
        return;
    try {
        moveSecretsToStore();
        // An empty value reads as the default, as a missing key does; files of older versions lose them.
        ini_.removeEmptyValues();
        ini_.save(path());
        dirty_ = false;
        lastSaveFailure_.clear();
    } catch (const std::exception& error) {
        // The timer tries again; the same failure is logged once.
        dirty_ = true;
        armSaveTimer();
        if (lastSaveFailure_ != error.what()) {
            lastSaveFailure_ = error.what();
            runtime::logError("IniProperties::save() exception: %s", error.what());
        }
    }
}

void IniProperties::markDirty() {
    runtime::scoped_lock lock(lock_);
    dirty_ = true;
    armSaveTimer();
}

// Reading creates nothing, so the file holds only what was set.
std::string IniProperties::stored(const std::string& section, const std::string& key) const {
    const std::string* value = ini_.find(section, key);
    return value ? *value : std::string();
}

void IniProperties::discardDamaged(const std::string& section, const std::string& key) {
    runtime::logWarning("IniProperties: invalid value '%s' of [%s] %s, the default is used",
                        stored(section, key).c_str(), section.c_str(), key.c_str());
    ini_.setValue(section, key, std::string());
}

bool IniProperties::readBool(const std::string& section, const std::string& key, bool fallback) {
    runtime::scoped_lock lock(lock_);
    const std::string text = stored(section, key);
    if (text.empty())
        return fallback;
    if (text == "true" || text == "false")
        return text == "true";
    discardDamaged(section, key);
    return fallback;
}

void IniProperties::writeBool(const std::string& section, const std::string& key, bool value) {
    writeText(section, key, boolText(value));
}

int32_t IniProperties::readInt(const std::string& section, const std::string& key, int32_t fallback) {
    runtime::scoped_lock lock(lock_);
    const std::string text = stored(section, key);
    if (text.empty())
        return fallback;
    if (const auto value = parseInteger(text, INT32_MIN, INT32_MAX))
        return static_cast<int32_t>(*value);
    discardDamaged(section, key);
    return fallback;
}

void IniProperties::writeInt(const std::string& section, const std::string& key, int64_t value) {
    writeText(section, key, std::to_string(value));
}

uint32_t IniProperties::readUnsigned(const std::string& section, const std::string& key) {
    const std::string text = stored(section, key);
    if (text.empty())
        return 0;
    if (const auto value = parseInteger(text, 0, UINT32_MAX))
        return static_cast<uint32_t>(*value);
    discardDamaged(section, key);
    return 0;
}

std::string IniProperties::readText(const std::string& section, const std::string& key) {
    runtime::scoped_lock lock(lock_);
    return stored(section, key);
}

void IniProperties::writeText(const std::string& section, const std::string& key, std::string value) {
    runtime::scoped_lock lock(lock_);
    ini_.setValue(section, key, std::move(value));
}

std::map<std::string, std::string> IniProperties::readSection(const std::string& section) {
    runtime::scoped_lock lock(lock_);
    std::map<std::string, std::string> values;
    if (const auto found = ini_.sections().find(section); found != ini_.sections().end())
        for (const auto& [key, entry] : found->second.entries())
            if (!entry.value.empty())
                values.emplace(key, entry.value);
    return values;
}

void IniProperties::writeNow(const std::string& section, const std::string& key, std::string value) {
    runtime::scoped_lock lock(lock_);
    writeText(section, key, std::move(value));
    save();
}

size_t IniProperties::readChoice(const std::string& section, const std::string& key,
                                 std::span<const char* const> names, size_t fallback) {
    const std::string text = stored(section, key);
    if (text.empty())
        return fallback;
    const auto found = std::find(names.begin(), names.end(), text);
    if (found != names.end())
        return static_cast<size_t>(found - names.begin());
    discardDamaged(section, key);
    return fallback;
}

runtime::time IniProperties::readTime(const std::string& section, const std::string& key) {
    const std::string text = stored(section, key);
    if (text.empty())
        return {};
    try {
        return runtime::time::parse(text);
    } catch (const runtime::pruntime_error&) {
        discardDamaged(section, key);
        return {};
    }
}

// A value still in the file is newer than the store's: the file holds one only until the store takes it.
std::string IniProperties::readProtected(const std::string& key) {
    const std::string text = stored(keys::loginSection, key);
    if (text.empty() && secrets_)
        return secrets_->read(key).value_or(std::string());
    if (text.empty() || !key_)
        return {};
    try {
        return runtime::unprotect(text, *key_);
    } catch (const runtime::pruntime_error&) {
        runtime::logError(
            "bad password format, do not set it directly into ini file, but use options instead");
        ini_.setValue(keys::loginSection, key, std::string());
        return {};
    }
}

void IniProperties::writeProtected(const std::string& key, const std::string& value) {
    if (secrets_ && secrets_->write(key, value)) {
        writeText(keys::loginSection, key, std::string());
        return;
    }
    if (!key_ && !value.empty()) {
        runtime::logError("IniProperties: no protection key, [%s] %s is not stored", keys::loginSection,
                          key.c_str());
        return;
    }
    std::string text = key_ ? runtime::protect(value, *key_) : std::string();
    // Base64 breaks long texts into lines, which an INI value cannot hold; decoding skips the breaks.
    std::erase(text, '\n');
    writeText(keys::loginSection, key, std::move(text));
}

// Values written protected in the file by earlier versions, or while the store did not answer.
void IniProperties::moveSecretsToStore() {
    if (!secrets_)
        return;
    for (const char* key : secretKeys) {
        if (stored(keys::loginSection, key).empty())
            continue;
        const std::string secret = readProtected(key);
        if (!secret.empty() && secrets_->write(key, secret))
            ini_.setValue(keys::loginSection, key, std::string());
    }
}

// A value known in memory is kept; only the missing ones come from the file, so a login that is not
// remembered on disk keeps working.
void IniProperties::fillLoginFromFile() {
    if (login_.user.empty())
        login_.user = readText(keys::loginSection, keys::user);
    if (login_.password.empty())
        login_.password = readProtected(keys::password);
    if (login_.accessToken.empty())
        login_.accessToken = readProtected(keys::authToken);
    if (login_.refreshToken.empty())
        login_.refreshToken = readProtected(keys::authTokenSecret);
}

LoginData IniProperties::getLogin() {
    runtime::scoped_lock lock(lock_);
    fillLoginFromFile();
    login_.oauth = readBool(keys::loginSection, keys::auth, login_.password.empty());
    return login_;
}

void IniProperties::setLogin(const LoginData& login) {
    runtime::scoped_lock lock(lock_);
    login_ = login;
    writeBool(keys::loginSection, keys::auth, login.oauth);
    const bool remember = isRememberMe();
    writeText(keys::loginSection, keys::user, remember ? login.user : std::string());
    writeProtected(keys::password, remember ? login.password : std::string());
    writeProtected(keys::authToken, remember ? login.accessToken : std::string());
    writeProtected(keys::authTokenSecret, remember ? login.refreshToken : std::string());
    save();
}

std::string IniProperties::userDomain() {
    const std::string user = login_.user.empty() ? readText(keys::loginSection, keys::user) : login_.user;
    const size_t at = user.rfind('@');
    return at == std::string::npos ? std::string() : user.substr(at + 1);
}

MailServerData IniProperties::getMailServer() {
    runtime::scoped_lock lock(lock_);
    const size_t index = readChoice(keys::connectionSection, keys::mailServer, providerValues, 0);
    return getMailServerFor(static_cast<MailProvider>(index));
}

MailServerData IniProperties::getMailServerFor(MailProvider provider) {
    runtime::scoped_lock lock(lock_);
    MailServerData server = fixedMailServer(provider);
    if (provider == MailProvider::GoogleApps) {
        server.domain = userDomain();
    } else if (provider == MailProvider::Custom) {
        server.imapHost = readText(keys::connectionSection, keys::mailServerAddr);
        server.imapTls = readBool(keys::connectionSection, keys::mailServerSsl, true);
        server.imapPort = readInt(keys::connectionSection, keys::mailServerPort, 0);
        server.recordingLimit =
            readInt(keys::connectionSection, keys::mailRecordingLimit, defaultRecordingLimit);
        server.smtpHost = readText(keys::connectionSection, keys::smtpServerAddr);
        server.smtpPort = readInt(keys::connectionSection, keys::smtpServerPort, 0);
        server.smtpSecurity = static_cast<SmtpSecurity>(
            readChoice(keys::connectionSection, keys::smtpServerEncryption, smtpSecurityValues, 0));
        server.domain = server.imapHost;
    }
    return server;
}

void IniProperties::setMailServer(const MailServerData& server) {
    runtime::scoped_lock lock(lock_);
    writeText(keys::connectionSection, keys::mailServer,
              providerValues.at(static_cast<size_t>(server.provider)));
    if (server.provider == MailProvider::Custom) {
        writeText(keys::connectionSection, keys::mailServerAddr, server.imapHost);
        writeBool(keys::connectionSection, keys::mailServerSsl, server.imapTls);
        writeInt(keys::connectionSection, keys::mailServerPort, server.imapPort);
        writeInt(keys::connectionSection, keys::mailRecordingLimit, server.recordingLimit);
        writeText(keys::connectionSection, keys::smtpServerAddr, server.smtpHost);
        writeInt(keys::connectionSection, keys::smtpServerPort, server.smtpPort);
        writeText(keys::connectionSection, keys::smtpServerEncryption,
                  smtpSecurityValues.at(static_cast<size_t>(server.smtpSecurity)));
    }
    save();
}

runtime::time IniProperties::getBookmark() {
    runtime::scoped_lock lock(lock_);
    return readTime(keys::historySection, keys::bookmark);
}

void IniProperties::setBookmark(const runtime::time& bookmark) {
    runtime::scoped_lock lock(lock_);
    writeText(keys::historySection, keys::bookmark, timeText(bookmark));
    markDirty();
}

runtime::time IniProperties::getCallBookmark() {
    runtime::scoped_lock lock(lock_);
    return readTime(keys::callHistorySection, keys::bookmark);
}

void IniProperties::setCallBookmark(const runtime::time& bookmark) {
    writeNow(keys::callHistorySection, keys::bookmark, timeText(bookmark));
}

bool IniProperties::isRecordToServer() {
    return readBool(keys::callHistorySection, keys::recordToServer, true);
}

void IniProperties::setRecordToServer(bool enabled) {
    writeNow(keys::callHistorySection, keys::recordToServer, boolText(enabled));
}

bool IniProperties::isPluginEnabled(int32_t networkKey) {
    return readBool(keys::pluginsSection, std::string(networkKeyName(networkKey)), false);
}

uint32_t IniProperties::getContactCrc(const std::string& identifier, int32_t networkKey) {
    runtime::scoped_lock lock(lock_);
    if (!isStorableKey(identifier))
        return 0;
    return readUnsigned(networkSection(keys::contactsSection, networkKey), identifier);
}

void IniProperties::setContactCrc(const std::string& identifier, int32_t networkKey, uint32_t crc) {
    runtime::scoped_lock lock(lock_);
    if (!isStorableKey(identifier)) {
        runtime::logWarning(
            "IniProperties::setContactCrc(): identifier unfit for the settings file, not stored");
        return;
    }
    writeInt(networkSection(keys::contactsSection, networkKey), identifier, crc);
    markDirty();
}

void IniProperties::clearContacts() {
    runtime::scoped_lock lock(lock_);
    ini_.removeSection(keys::contactsSection, true);
    save();
}

uint32_t IniProperties::getProfileCrc(const std::string& identifier, int32_t networkKey) {
    runtime::scoped_lock lock(lock_);
    if (!isStorableKey(identifier))
        return 0;
    return readUnsigned(networkSection(keys::profilesSection, networkKey), identifier);
}

void IniProperties::setProfileCrc(const std::string& identifier, int32_t networkKey, uint32_t crc) {
    runtime::scoped_lock lock(lock_);
    if (!isStorableKey(identifier)) {
        runtime::logWarning(
            "IniProperties::setProfileCrc(): identifier unfit for the settings file, not stored");
        return;
    }
    writeInt(networkSection(keys::profilesSection, networkKey), identifier, crc);
    save();
}

void IniProperties::clearProfiles() {
    runtime::scoped_lock lock(lock_);
    ini_.removeSection(keys::profilesSection, true);
    save();
}

bool IniProperties::isConfigured() {
    return readBool(keys::configurationSection, keys::configured, false);
}

void IniProperties::setConfigured(bool configured) {
    writeNow(keys::configurationSection, keys::configured, boolText(configured));
}

void IniProperties::getViewerPos(ViewerPos& position) {
    runtime::scoped_lock lock(lock_);
    ViewerPos read = position;
    const std::array<std::pair<const char*, uint32_t*>, 4> fields = {{{keys::left, &read.left},
                                                                      {keys::top, &read.top},
                                                                      {keys::width, &read.width},
                                                                      {keys::height, &read.height}}};
    for (const auto& [key, field] : fields) {
        const std::string text = stored(keys::viewerSection, key);
        if (text.empty())
            continue;
        const auto value = parseInteger(text, 0, UINT32_MAX);
        if (!value) {
            runtime::logError("IniProperties::loadViewerPos(): invalid data");
            position = {};
            return;
        }
        *field = static_cast<uint32_t>(*value);
    }
    position = read;
}

void IniProperties::setViewerPos(const ViewerPos& position) {
    runtime::scoped_lock lock(lock_);
    writeInt(keys::viewerSection, keys::left, position.left);
    writeInt(keys::viewerSection, keys::top, position.top);
    writeInt(keys::viewerSection, keys::width, position.width);
    writeInt(keys::viewerSection, keys::height, position.height);
    save();
}

bool IniProperties::isBisync() {
    return readBool(keys::historySection, keys::bisync, false);
}

void IniProperties::setBisync(bool enabled) {
    writeNow(keys::historySection, keys::bisync, boolText(enabled));
}

runtime::time IniProperties::getBisyncBookmark() {
    runtime::scoped_lock lock(lock_);
    return readTime(keys::historySection, keys::bisyncBookmark);
}

void IniProperties::setBisyncBookmark(const runtime::time& bookmark) {
    writeNow(keys::historySection, keys::bisyncBookmark, timeText(bookmark));
}

bool IniProperties::isRememberMe() {
    return readBool(keys::loginSection, keys::rememberMe, true);
}

void IniProperties::setRememberMe(bool remember) {
    writeNow(keys::loginSection, keys::rememberMe, boolText(remember));
}

bool IniProperties::isNotifyMe() {
    return readBool(keys::loginSection, keys::notifyMe, true);
}

void IniProperties::setNotifyMe(bool notify) {
    writeNow(keys::loginSection, keys::notifyMe, boolText(notify));
}

RecordingMode IniProperties::getRecordingMode() {
    runtime::scoped_lock lock(lock_);
    return static_cast<RecordingMode>(
        readChoice(keys::otherSection, keys::recordingMode, recordingModeValues, 0));
}

void IniProperties::setRecordingMode(RecordingMode mode) {
    writeNow(keys::otherSection, keys::recordingMode, recordingModeValues.at(static_cast<size_t>(mode)));
}

bool IniProperties::isCallNotes() {
    return readBool(keys::advancedSection, keys::callNotes, true);
}

void IniProperties::setCallNotes(bool enabled) {
    writeNow(keys::advancedSection, keys::callNotes, boolText(enabled));
}

std::string IniProperties::getForwards() {
    return readText(keys::advancedSection, keys::forwards);
}

void IniProperties::setForwards(const std::string& addresses) {
    writeNow(keys::advancedSection, keys::forwards, addresses);
}

int32_t IniProperties::getChatSavePeriod() {
    return readInt(keys::advancedSection, keys::chatSavePeriod, 2);
}

void IniProperties::setChatSavePeriod(int32_t index) {
    writeNow(keys::advancedSection, keys::chatSavePeriod, std::to_string(index));
}

bool IniProperties::isRecordToServerOption() {
    return readBool(keys::otherSection, keys::recordToServer, true);
}

void IniProperties::setRecordToServerOption(bool enabled) {
    writeNow(keys::otherSection, keys::recordToServer, boolText(enabled));
}

bool IniProperties::isFirstRun() {
    runtime::scoped_lock lock(lock_);
    return firstRun_;
}

void IniProperties::setFirstRun(bool firstRun) {
    runtime::scoped_lock lock(lock_);
    firstRun_ = firstRun;
}

std::vector<std::string> IniProperties::getProviderNames() {
    std::vector<std::string> names;
    for (size_t index = 0; index < providerValues.size(); ++index)
        names.push_back(fixedMailServer(static_cast<MailProvider>(index)).displayName);
    return names;
}

std::filesystem::path IniProperties::getCallFolder() {
    const std::string folder = readText(keys::callHistorySection, keys::callFolder);
    if (folder.empty())
        return runtime::documentsFolder() / callFolderName;
    return folder;
}

void IniProperties::setCallFolder(const std::filesystem::path& folder) {
    // Paths are UTF-8 bytes here, as the file wants them.
    writeNow(keys::callHistorySection, keys::callFolder, folder.string());
}

std::filesystem::path IniProperties::getCaFile() {
    return readText(keys::connectionSection, keys::caFile);
}

void IniProperties::setCaFile(const std::filesystem::path& file) {
    writeNow(keys::connectionSection, keys::caFile, file.string());
}

std::string IniProperties::getStatisticsBase() {
    return readText(keys::connectionSection, keys::statisticsBase);
}

std::string IniProperties::getConnectionText(const char* key) {
    return readText(keys::connectionSection, key);
}

int32_t IniProperties::getChatActiveSeconds() {
    return std::max(readInt(keys::advancedSection, keys::chatActiveSeconds, 0), 0);
}

std::string IniProperties::getOutFile() {
    return readText(keys::debugSection, keys::outFile);
}

void IniProperties::setOutFile(const std::string& path) {
    writeText(keys::debugSection, keys::outFile, path);
}

} // namespace core
