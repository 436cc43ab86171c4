#include "app/DesktopKeyring.h"
#include "app/Jobs.h"
#include "app/MainWindowService.h"
#include "app/TerminationSignal.h"
#include "core/IniProperties.h"
#include "core/SettingsKeys.h"
#include "mailbox/TokenRefresher.h"
#include "plugin/ServerFactory.h"
#include "plugin/SkypeExtPlugin.h"
#include "runtime/log.h"
#include "skype/SkypeProperties.h"
#include "ui/CMainDlg.h"
#include "ui/windowHelpers.h"
#include "web/GoogleContactApi.h"
#include "web/NorvaneServerImpl.h"
#include "web/OAuth.h"

#include <QApplication>

namespace app {
namespace {

// The account's address book from the provider, signed in as the settings say.
ui::ContactLoader contactLoader(core::Plugin& plugin) {
    return [&plugin](const std::stop_token& cancelled) {
        auto& settings = dynamic_cast<core::IniProperties&>(plugin.properties());
        const core::LoginData login = settings.getLogin();
        web::google_contact_options options = web::readGoogleContactOptions(settings);
        // As for the mailbox, a renewed access token replaces the stored one.
        const auto refresher = skype::storingTokenRefresher(settings);
        options.people.renewAccessToken = [&refresher](const core::LoginData& expired) {
            return refresher->renew(expired);
        };
        web::GoogleContactApi api(std::move(options));
        api.login(login, web::fullAddress(login.user, settings.getMailServer().domain));
        api.loadContacts(cancelled);
        return api.contacts();
    };
}

// The maker's service as the settings name it: registrations and statistics pings go there. The first
// run asks about pings on its first page; till then they wait for the answer.
void configureServices(skype::SkypeProperties& settings) {
    web::norvane_options options;
    if (std::string base = settings.getConnectionText(core::settings_keys::serviceBase); !base.empty())
        options.serviceBase = std::move(base);
    options.caFile = settings.getCaFile();
    web::NorvaneServerImpl::instance().configure(std::move(options));
    if (!settings.isFirstRun())
        web::NorvaneServerImpl::instance().setPingsAllowed(settings.isUsagePings());
}

// The loop ends through "Exit" or the end of the session, both normal ends of the program. The window is
// published through `shown` while it exists.
int runTrayApplication(const std::filesystem::path& settingsPath, ui::CMainDlg*& shown) {
    skype::SkypeExtPlugin plugin(settingsPath.string());
    auto& settings = static_cast<skype::SkypeProperties&>(plugin.properties());
    settings.setSecretStore(chooseSecretStore());
    configureServices(settings);
    ui::CMainDlg window(plugin, contactLoader(plugin));
    MainWindowService service(window);
    if (!service.publish())
        runtime::logWarning("launch() couldn't publish the window on the session bus");
    shown = &window;
    window.initialise();
    QApplication::exec();
    shown = nullptr;
    return 0;
}

} // namespace

int launch(const std::filesystem::path& settingsPath, int& argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Caught before the instance shows on the bus, so that no request to end is lost; the event loop
    // handles it once it runs, when the window exists.
    ui::CMainDlg* window = nullptr;
    TerminationSignal termination([&window] {
        if (window)
            window->endSession();
    });
    if (!MainWindowService::claimName()) {
        runtime::logWarning("launch() already running");
        (void)show();
        return 0;
    }
    try {
        return runTrayApplication(settingsPath, window);
    } catch (const std::exception& error) {
        window = nullptr;
        ui::messageBox(nullptr, QString::fromStdString(error.what()), "Critical error",
                       QMessageBox::Critical);
        return 0;
    }
}

} // namespace app
