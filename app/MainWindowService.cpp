#include "app/MainWindowService.h"

#include "ui/CMainDlg.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace app {

bool MainWindowService::claimName() {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (!bus)
        return true; // without a session bus there is nothing to hand over to
    return bus->registerService(busName, QDBusConnectionInterface::DontQueueService,
                                QDBusConnectionInterface::DontAllowReplacement)
               .value() == QDBusConnectionInterface::ServiceRegistered;
}

MainWindowService::MainWindowService(ui::CMainDlg& window) : window_(window) {}

bool MainWindowService::publish() {
    return QDBusConnection::sessionBus().registerObject(objectPath, this,
                                                        QDBusConnection::ExportScriptableSlots);
}

void MainWindowService::Command(uint id) {
    QMetaObject::invokeMethod(
        &window_, [this, id] { window_.onCommand(static_cast<int>(id)); }, Qt::QueuedConnection);
}

} // namespace app
