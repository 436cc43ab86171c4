#pragma once

#include "core/LoginData.h"
#include "core/MailServerData.h"
#include "plugin/IGuiEventObserver.h"
#include "ui/CConnectDlg.h"
#include "web/IAuthorizationHandler.h"

#include <QPointer>
#include <QWizardPage>

#include <filesystem>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace skype {
class SkypeExtPlugin;
class SkypeProperties;
} // namespace skype
namespace web {
class NorvaneServerImpl;
class OAuthorizationHelper;
} // namespace web

namespace ui {

// "Login": the mailbox account, tested before the wizard goes on. The test saves the login, starts the
// plugin and waits in the connect dialog until the mailbox and Skype have answered. While the page lives
// it is the plugin's GUI observer; its calls, and those of the browser authorisation, come on other
// threads and only post to this page.
class CLoginPage : public QWizardPage, public skype::IGuiEventObserver, public web::IAuthorizationHandler {
    Q_OBJECT
public:
    CLoginPage(skype::SkypeExtPlugin& plugin, web::NorvaneServerImpl& service);
    ~CLoginPage() override;

    void initializePage() override;
    bool validatePage() override;
    [[nodiscard]] int nextId() const override;

    // The text of the first rule that the user name breaks for the provider, if any. A custom server takes
    // any login name, but one that is not an address needs the owner's address in the server's settings.
    [[nodiscard]] static std::optional<QString>
    validationError(core::MailProvider provider, const QString& user, const QString& customAddress = {});

    void onLoginFailed(const std::string& error) override;
    void onLoginSucceeded() override;
    void closeConnectDialog() override;
    void onSkypeDisconnected() override {}
    void onMenuItemClicked(const std::string&, const std::string&, const core::ChatPtr&) override {}
    void onCallRecorded(const core::CallRecordPtr&) override {}
    void showSkypeAuthorization() override {}
    void onForwarded() override {}
    void onForwardFailed(const std::string&) override {}

    void authorizationFailed(const std::string& message) override;
    void authorizationSucceeded(const std::string& accessToken, const std::string& refreshToken) override;

private:
    // The login settings in force before a test, put back when the new ones fail.
    struct StoredLogin {
        core::LoginData login;
        core::MailServerData mailServer;
        core::MailServerData customServer;
        std::filesystem::path caFile;
        std::string mailAddress;
        bool notifyMe = false;
        bool registerAddress = false;
    };
    // After a failure the settings under test stay, or the login was refused and the old ones come back.
    enum class TestResult { passed, failed, loginRefused };

    [[nodiscard]] skype::SkypeProperties& settings();
    void buildControls();
    [[nodiscard]] QLayout* buildForm();
    void load();
    void applyProviderLayout();
    void enablePassword();
    void editCustomServer();
    void openSealInformation();

    [[nodiscard]] core::MailProvider provider() const;
    [[nodiscard]] bool validate();
    [[nodiscard]] StoredLogin storedLogin();
    void restoreLogin(const StoredLogin& stored);
    void saveLogin();
    [[nodiscard]] bool authorizeInBrowser();
    [[nodiscard]] bool startPlugin();
    [[nodiscard]] bool testMailbox();
    [[nodiscard]] bool waitForSkype();
    [[nodiscard]] bool runLoginTest();
    [[nodiscard]] TestResult testLogin();
    [[nodiscard]] bool keepFailedLogin();
    [[nodiscard]] std::string fullAddress();
    [[nodiscard]] bool runConnectDialog(CConnectDlg::Mode mode);
    // Ends the connect dialog when it waits in that mode.
    void endConnectDialog(CConnectDlg::Mode mode, bool accepted);
    void showLastError();

    skype::SkypeExtPlugin& plugin_;
    web::NorvaneServerImpl& service_;
    QComboBox* provider_;
    QLabel* userLabel_;
    QLineEdit* user_;
    QLabel* passwordLabel_;
    QLineEdit* password_;
    QCheckBox* browser_;
    QPushButton* editCustomServer_;
    QCheckBox* notifyMe_;
    QCheckBox* registerAddress_;
    QToolButton* seal_;
    core::MailServerData connection_;
    std::filesystem::path caFile_;
    std::string mailAddress_;
    bool storedBrowserFlag_ = false;
    bool firstRun_ = false;
    QString lastError_;
    std::unique_ptr<web::OAuthorizationHelper> authorization_;
    QPointer<CConnectDlg> connectDialog_;
    CConnectDlg::Mode connectMode_ = CConnectDlg::Mode::mailServer;
};

} // namespace ui
