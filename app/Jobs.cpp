#include "app/Jobs.h"

#include "app/MainWindowService.h"
#include "skype/SkypeProperties.h"
#include "web/ServiceAddresses.h"
#include "web/WebBrowser.h"
#include "runtime/log.h"
#include "runtime/product.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>

namespace app {
namespace {

constexpr uint aboutCommand = 57664;

} // namespace

int show() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(MainWindowService::busName)) {
        runtime::logWarning("show() couldn't find Varnolt window");
        return 0;
    }
    QDBusMessage command = QDBusMessage::createMethodCall(
        MainWindowService::busName, MainWindowService::objectPath, MainWindowService::interfaceName, "Command");
    command << aboutCommand;
    if (bus.call(command).type() == QDBusMessage::ErrorMessage) {
        runtime::logWarning("show() couldn't post 'show' to Varnolt window");
        return 0;
    }
    runtime::logInfo("show() success");
    return 1;
}

int navigate(const std::filesystem::path& settingsPath, const std::string& path) {
    skype::SkypeProperties settings(settingsPath.string());
    std::string base = settings.getStatisticsBase();
    if (base.empty())
        base = web::service_addresses::defaultStatisticsBase;
    web::WebBrowser browser(std::string("User-Agent: ") + runtime::product::name, settings.getCaFile());
    std::string page;
    const bool loaded = browser.navigate(base + path, page);
    runtime::logDebug(loaded ? "navigate() success" : "navigate() failed");
    return loaded ? 1 : 0;
}

int uninstall() {
    runtime::logInfo("uninstall()");
    QProcess::startDetached("xdg-open", {runtime::product::feedbackPage});
    return 0;
}

} // namespace app
