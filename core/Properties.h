#pragma once

#include "core/LoginData.h"
#include "core/MailServerData.h"
#include "runtime/time.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace core {

enum class RecordingMode : int32_t { Auto, Confirm, Manual };

// A saved window position; a value missing from the settings keeps the caller's.
struct ViewerPos {
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t width = 0;
    uint32_t height = 0;

    bool operator==(const ViewerPos&) const = default;
};

// The settings role: everything the program keeps between runs, for one messenger network.
class Properties {
public:
    Properties(int32_t networkKey, std::string path) : networkKey_(networkKey), path_(std::move(path)) {}
    virtual ~Properties() = default;
    Properties(const Properties&) = delete;
    Properties& operator=(const Properties&) = delete;

    [[nodiscard]] int32_t networkKey() const { return networkKey_; }
    [[nodiscard]] const std::string& path() const { return path_; }

    virtual void setPath(const std::string& path) { path_ = path; }
    virtual void close() = 0;
    virtual void reapplyPath() { setPath(std::string(path_)); }

    [[nodiscard]] virtual LoginData getLogin() = 0;
    virtual void setLogin(const LoginData& login) = 0;

    [[nodiscard]] virtual MailServerData getMailServer() = 0;
    [[nodiscard]] virtual MailServerData getMailServerFor(MailProvider provider) = 0;
    virtual void setMailServer(const MailServerData& server) = 0;

    [[nodiscard]] virtual runtime::time getBookmark() = 0;
    virtual void setBookmark(const runtime::time& bookmark) = 0;
    [[nodiscard]] virtual runtime::time getCallBookmark() = 0;
    virtual void setCallBookmark(const runtime::time& bookmark) = 0;

    [[nodiscard]] virtual bool isRecordToServer() = 0;
    virtual void setRecordToServer(bool enabled) = 0;

    [[nodiscard]] virtual bool isPluginEnabled(int32_t networkKey) = 0;

    [[nodiscard]] virtual uint32_t getContactCrc(const std::string& identifier, int32_t networkKey) = 0;
    virtual void setContactCrc(const std::string& identifier, int32_t networkKey, uint32_t crc) = 0;
    virtual void clearContacts() = 0;
    [[nodiscard]] virtual uint32_t getProfileCrc(const std::string& identifier, int32_t networkKey) = 0;
    virtual void setProfileCrc(const std::string& identifier, int32_t networkKey, uint32_t crc) = 0;
    virtual void clearProfiles() = 0;

    [[nodiscard]] virtual bool isConfigured() = 0;
    virtual void setConfigured(bool configured) = 0;

    virtual void getViewerPos(ViewerPos& position) = 0;
    virtual void setViewerPos(const ViewerPos& position) = 0;

    [[nodiscard]] virtual bool isBisync() = 0;
    virtual void setBisync(bool enabled) = 0;
    [[nodiscard]] virtual runtime::time getBisyncBookmark() = 0;
    virtual void setBisyncBookmark(const runtime::time& bookmark) = 0;

    [[nodiscard]] virtual bool isRememberMe() = 0;
    virtual void setRememberMe(bool remember) = 0;
    [[nodiscard]] virtual bool isNotifyMe() = 0;
    virtual void setNotifyMe(bool notify) = 0;

    [[nodiscard]] virtual RecordingMode getRecordingMode() = 0;
    virtual void setRecordingMode(RecordingMode mode) = 0;
    [[nodiscard]] virtual bool isCallNotes() = 0;
    virtual void setCallNotes(bool enabled) = 0;
    [[nodiscard]] virtual std::string getForwards() = 0;
    virtual void setForwards(const std::string& addresses) = 0;
    [[nodiscard]] virtual int32_t getChatSavePeriod() = 0;
    virtual void setChatSavePeriod(int32_t index) = 0;
    [[nodiscard]] virtual bool isRecordToServerOption() = 0;
    virtual void setRecordToServerOption(bool enabled) = 0;

    [[nodiscard]] virtual bool isFirstRun() = 0;
    virtual void setFirstRun(bool firstRun) = 0;

    [[nodiscard]] virtual std::vector<std::string> getProviderNames() = 0;

    [[nodiscard]] virtual std::filesystem::path getCallFolder() = 0;
    virtual void setCallFolder(const std::filesystem::path& folder) = 0;
    [[nodiscard]] virtual std::string getOutFile() = 0;
    virtual void setOutFile(const std::string& path) = 0;

private:
    int32_t networkKey_;
    std::string path_;
};

} // namespace core
