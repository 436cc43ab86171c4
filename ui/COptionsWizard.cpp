#include "ui/COptionsWizard.h"

#include "plugin/SkypeExtPlugin.h"
#include "runtime/product.h"
#include "ui/CAdvancedPage.h"
#include "ui/CGeneralPage.h"
#include "ui/CLoginPage.h"
#include "ui/COfflineStatusPage.h"
#include "ui/CStatusPage.h"
#include "ui/TrayIcons.h"
#include "ui/windowHelpers.h"

#include <QDesktopServices>
#include <QShowEvent>
#include <QUrl>

// The pages' pictures live in the static ui library, whose resource initialiser the linker drops unless
// someone calls it; Q_INIT_RESOURCE has to be used outside any namespace.
static void initWizardResources() {
    Q_INIT_RESOURCE(wizard);
}

namespace ui {

COptionsWizard::COptionsWizard(skype::SkypeExtPlugin& plugin, web::NorvaneServerImpl& service, QWidget* owner)
    : QWizard(owner, Qt::Window) {
    initWizardResources();
    setObjectName(QStringLiteral("optionsWizard"));
    // Also loads the tray pictures that the status pages show.
    setWindowIcon(TrayIcons::icon(2));
    setWindowTitle(QString::fromUtf8(runtime::product::name));
    setWizardStyle(QWizard::ModernStyle);
    setOption(QWizard::HaveHelpButton);
    applyDialogLook(this);
    setPage(generalPage, new CGeneralPage(plugin, service));
    setPage(advancedPage, new CAdvancedPage(plugin));
    setPage(loginPage, new CLoginPage(plugin, service));
    setPage(statusPage, new CStatusPage(plugin));
    setPage(offlineStatusPage, new COfflineStatusPage());
    // Outside the first run the user may end the wizard from any page.
    if (!plugin.properties().isFirstRun()) {
        for (const int id : pageIds())
            page(id)->setFinalPage(true);
    }
    connect(this, &QWizard::helpRequested, this, &COptionsWizard::openHelp);
}

void COptionsWizard::setStartPage(int page) {
    if (page < generalPage || page > offlineStatusPage)
        return;
    restart();
    passingTo_ = page;
    for (int step = generalPage; step < page && currentId() != page; ++step)
        next();
    passingTo_ = -1;
}

// The status pages follow the login page by its outcome; passing through, it leads to the one asked for.
int COptionsWizard::nextId() const {
    // Arrived, the buttons show the page's own way on.
    if (passingTo_ < 0 || currentId() == passingTo_)
        return QWizard::nextId();
    return currentId() == loginPage ? passingTo_ : currentId() + 1;
}

bool COptionsWizard::validateCurrentPage() {
    return passingTo_ >= 0 || QWizard::validateCurrentPage();
}

void COptionsWizard::showEvent(QShowEvent* event) {
    QWizard::showEvent(event);
    if (!event->spontaneous())
        bringToForeground(this);
}

void COptionsWizard::openHelp() {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(skype::SkypeExtPlugin::settingsHelpAddress())));
}

} // namespace ui
