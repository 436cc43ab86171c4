#include "ui/COptionsWizard.h"

#include "plugin/SkypeExtPlugin.h"
#include "runtime/product.h"
#include "ui/CAdvancedPage.h"
#include "ui/CGeneralPage.h"
#include "ui/CLoginPage.h"
#include "ui/COfflineStatusPage.h"
#include "ui/CStatusPage.h"
#include "ui/windowHelpers.h"

#include <QDesktopServices>
#include <QUrl>

namespace ui {

COptionsWizard::COptionsWizard(skype::SkypeExtPlugin& plugin, web::NorvaneServerImpl& service, QWidget* owner)
    : QWizard(owner, Qt::Window) {
    setObjectName(QStringLiteral("optionsWizard"));
    setWindowTitle(QString::fromUtf8(runtime::product::name));
    setWizardStyle(QWizard::ModernStyle);
    setOption(QWizard::HaveHelpButton);
    // Outside the first run the user may end the wizard from any page.
    setOption(QWizard::HaveFinishButtonOnEarlyPages, !plugin.properties().isFirstRun());
    applyDialogLook(this);
    setPage(generalPage, new CGeneralPage(plugin));
    setPage(advancedPage, new CAdvancedPage(plugin));
    setPage(loginPage, new CLoginPage(plugin, service));
    setPage(statusPage, new CStatusPage(plugin));
    setPage(offlineStatusPage, new COfflineStatusPage());
    connect(this, &QWizard::helpRequested, this, &COptionsWizard::openHelp);
}

void COptionsWizard::setStartPage(int page) {
    if (page >= generalPage && page <= offlineStatusPage)
        setStartId(page);
}

void COptionsWizard::openHelp() {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(skype::SkypeExtPlugin::settingsHelpAddress())));
}

} // namespace ui
