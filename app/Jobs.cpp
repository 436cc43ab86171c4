#include "app/Jobs.h"

#include "app/MainWindowService.h"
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

int navigate(const std::string& path) {
    // The headless page loader that performs statistics pings is not part of this build yet.
    runtime::logDebug("navigate() failed: no page loader for %s%s", runtime::product::webAddress, path.c_str());
    return 0;
}

int uninstall() {
    runtime::logInfo("uninstall()");
    QProcess::startDetached("xdg-open", {runtime::product::feedbackPage});
    return 0;
}

} // namespace app
