#include "ui/CGeneralPage.h"

#include "core/MailServerData.h"
#include "plugin/SkypeExtPlugin.h"
#include "runtime/time.h"
#include "skype/SkypeProperties.h"
#include "ui/windowHelpers.h"
#include "web/NorvaneServerImpl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace ui {

CGeneralPage::CGeneralPage(skype::SkypeExtPlugin& plugin, web::NorvaneServerImpl& service)
    : plugin_(plugin), service_(service),
      recordChats_(new QCheckBox(QStringLiteral("Record &chats to mailbox"))),
      exportChats_(new QCheckBox(QStringLiteral("&Export existing chats to mailbox"))),
      storage_(new QComboBox), recordingMode_(new QComboBox), quality_(new QComboBox),
      notification_(new QCheckBox(QStringLiteral("Enable call recording no&tification"))),
      usagePings_(new QCheckBox(QStringLiteral(
          "Send anonymous &usage pings (first start and first login, with a login error's text)"))) {
    setTitle(QStringLiteral("General settings"));
    applyDialogLook(this);
    buildControls();
    load();
}

skype::SkypeProperties& CGeneralPage::settings() {
    return static_cast<skype::SkypeProperties&>(plugin_.properties());
}

void CGeneralPage::buildControls() {
    recordChats_->setObjectName(QStringLiteral("recordChats"));
    exportChats_->setObjectName(QStringLiteral("exportChats"));
    storage_->setObjectName(QStringLiteral("storage"));
    recordingMode_->setObjectName(QStringLiteral("recordingMode"));
    quality_->setObjectName(QStringLiteral("quality"));
    notification_->setObjectName(QStringLiteral("recordingNotification"));
    usagePings_->setObjectName(QStringLiteral("usagePings"));
    storage_->addItems({QStringLiteral("Mailbox and this PC"), QStringLiteral("Mailbox only"),
                        QStringLiteral("This PC only"), QStringLiteral("None")});
    recordingMode_->addItems({QStringLiteral("Automatically"), QStringLiteral("Ask me for recording"),
                              QStringLiteral("Manually")});
    quality_->addItems({QStringLiteral("Normal"), QStringLiteral("Good"), QStringLiteral("Perfect")});

    auto* lists = new QFormLayout;
    lists->addRow(QStringLiteral("Store call recordings &on:"), storage_);
    lists->addRow(QStringLiteral("Record c&alls:"), recordingMode_);
    lists->addRow(QStringLiteral("Call &quality:"), quality_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(recordChats_);
    layout->addWidget(exportChats_);
    layout->addSpacing(8);
    layout->addLayout(lists);
    layout->addWidget(notification_);
    layout->addSpacing(8);
    layout->addWidget(usagePings_);
    layout->addStretch();
    connect(storage_, &QComboBox::currentIndexChanged, this, &CGeneralPage::enableRecordingChoices);
}

void CGeneralPage::load() {
    const bool toMailbox = settings().isRecordToServer();
    const bool onPc = settings().isRecordLocally();
    storage_->setCurrentIndex(toMailbox ? (onPc ? mailboxAndPc : mailboxOnly) : (onPc ? pcOnly : nowhere));
    recordingMode_->setCurrentIndex(static_cast<int>(settings().getRecordingMode()));
    quality_->setCurrentIndex(settings().getQuality());
    recordChats_->setChecked(settings().isRecordToServerOption());
    notification_->setChecked(settings().isRecordNotif());
    usagePings_->setChecked(settings().isUsagePings());
    exported_ = settings().getBookmark() > runtime::time{};
    exportChats_->setChecked(!exported_);
    if (exported_)
        exportChats_->setText(QStringLiteral("R&e-export existing chats to mailbox"));
}

void CGeneralPage::initializePage() {
    const bool offline = settings().getMailServer().provider == core::MailProvider::Offline;
    for (QWidget* control : {static_cast<QWidget*>(recordChats_), static_cast<QWidget*>(exportChats_),
                             static_cast<QWidget*>(storage_)})
        control->setEnabled(!offline);
    enableRecordingChoices();
}

// Without a place to store recordings, how and how well to record means nothing.
void CGeneralPage::enableRecordingChoices() {
    const bool offline = settings().getMailServer().provider == core::MailProvider::Offline;
    const bool recording = offline || storage_->currentIndex() != nowhere;
    for (QWidget* control : {static_cast<QWidget*>(recordingMode_), static_cast<QWidget*>(quality_),
                             static_cast<QWidget*>(notification_)})
        control->setEnabled(recording);
}

bool CGeneralPage::validatePage() {
    saveBookmarks();
    const int storage = storage_->currentIndex();
    settings().setRecordNotif(notification_->isChecked());
    settings().setRecordTargets(storage == mailboxAndPc || storage == mailboxOnly,
                                storage == mailboxAndPc || storage == pcOnly);
    settings().setQuality(quality_->currentIndex());
    settings().setRecordingMode(static_cast<core::RecordingMode>(recordingMode_->currentIndex()));
    settings().setRecordToServerOption(recordChats_->isChecked());
    settings().setUsagePings(usagePings_->isChecked());
    service_.setPingsAllowed(usagePings_->isChecked());
    return true;
}

// Calls made before the first setup are never exported; old chats only when the user asks for them.
void CGeneralPage::saveBookmarks() {
    if (!exported_) {
        if (!exportChats_->isChecked())
            settings().setBookmark(runtime::time::now());
        settings().setCallBookmark(runtime::time::now());
    } else if (exportChats_->isChecked()) {
        settings().setBookmark(runtime::time{});
        plugin_.relogin(true);
        // Asked for once: coming back to this page does not start the export again.
        exportChats_->setChecked(false);
    }
}

} // namespace ui
