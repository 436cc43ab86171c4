#include "ui/CAdvancedPage.h"

#include "core/MailServerData.h"
#include "core/Server.h"
#include "plugin/SkypeExtPlugin.h"
#include "skype/SkypeProperties.h"
#include "ui/CRecordRulesDlg.h"
#include "ui/windowHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

CAdvancedPage::CAdvancedPage(skype::SkypeExtPlugin& plugin)
    : plugin_(plugin), callNotes_(new QCheckBox(QStringLiteral("Ask me for adding call no&tes"))),
      chatSavePeriod_(new QComboBox), forwardsLabel_(new QLabel), forwards_(new QLineEdit),
      callFolder_(new QLineEdit), pickCallFolder_(new QPushButton(QStringLiteral("..."))),
      recordStereo_(new QCheckBox(QStringLiteral("Record in st&ereo (my voice left, the other side right)"))),
      recordRules_(new QPushButton(QStringLiteral("&Contacts..."))) {
    setTitle(QStringLiteral("Advanced settings"));
    applyDialogLook(this);
    buildControls();
    load();
}

QStringList CAdvancedPage::chatSavePeriodNames() {
    return {QStringLiteral("30 min"),  QStringLiteral("1 hour"),  QStringLiteral("2 hours"),
            QStringLiteral("4 hours"), QStringLiteral("8 hours"), QStringLiteral("12 hours")};
}

void CAdvancedPage::buildControls() {
    callNotes_->setObjectName(QStringLiteral("callNotes"));
    chatSavePeriod_->setObjectName(QStringLiteral("chatSavePeriod"));
    forwardsLabel_->setObjectName(QStringLiteral("forwardsLabel"));
    forwards_->setObjectName(QStringLiteral("forwards"));
    callFolder_->setObjectName(QStringLiteral("callFolder"));
    pickCallFolder_->setObjectName(QStringLiteral("pickCallFolder"));
    recordStereo_->setObjectName(QStringLiteral("recordStereo"));
    chatSavePeriod_->addItems(chatSavePeriodNames());
    forwards_->setPlaceholderText(QStringLiteral("Optional"));
    forwardsLabel_->setBuddy(forwards_);
    forwardsLabel_->setWordWrap(true);
    callFolder_->setReadOnly(true);
    pickCallFolder_->setAccessibleName(QStringLiteral("Pick a call folder"));
    connect(pickCallFolder_, &QPushButton::clicked, this, &CAdvancedPage::pickCallFolder);
    recordRules_->setObjectName(QStringLiteral("recordRules"));
    connect(recordRules_, &QPushButton::clicked, this, &CAdvancedPage::editRecordRules);

    auto* period = new QFormLayout;
    period->addRow(QStringLiteral("&Save chat in mailbox after idle:"), chatSavePeriod_);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(callFolder_, 1);
    folderRow->addWidget(pickCallFolder_);
    auto* folderLabel = new QLabel(QStringLiteral("Call fol&der:"));
    folderLabel->setBuddy(pickCallFolder_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(callNotes_);
    layout->addLayout(period);
    layout->addWidget(forwardsLabel_);
    layout->addWidget(forwards_);
    layout->addWidget(folderLabel);
    layout->addLayout(folderRow);
    layout->addWidget(recordStereo_);
    auto* rulesRow = new QHBoxLayout;
    rulesRow->addWidget(new QLabel(QStringLiteral("Recording rules for single people:")), 1);
    rulesRow->addWidget(recordRules_);
    layout->addLayout(rulesRow);
    layout->addStretch();
}

void CAdvancedPage::load() {
    core::Properties& settings = plugin_.properties();
    callNotes_->setChecked(settings.isCallNotes());
    chatSavePeriod_->setCurrentIndex(settings.getChatSavePeriod());
    forwards_->setText(QString::fromStdString(settings.getForwards()));
    callFolder_->setText(QString::fromStdString(settings.getCallFolder().string()));
    recordStereo_->setChecked(static_cast<skype::SkypeProperties&>(settings).isRecordStereo());
}

void CAdvancedPage::initializePage() {
    core::Properties& settings = plugin_.properties();
    const bool mailbox = settings.getMailServer().provider != core::MailProvider::Offline;
    const bool chats = mailbox && settings.isRecordToServerOption();
    const bool calls = mailbox && settings.isRecordToServer();
    callNotes_->setEnabled(calls);
    forwards_->setEnabled(chats || calls);
    forwardsLabel_->setEnabled(chats || calls);
    chatSavePeriod_->setEnabled(chats);
    const QString what = chats == calls ? QStringLiteral("calls and chats")
                         : calls        ? QStringLiteral("calls")
                                        : QStringLiteral("chats");
    forwardsLabel_->setText(QStringLiteral("&Automatically forward %1 to e-mail(s):").arg(what));
}

bool CAdvancedPage::validatePage() {
    save();
    return true;
}

// The running mailbox server takes the new idle period at once.
void CAdvancedPage::save() {
    core::Properties& settings = plugin_.properties();
    settings.setCallNotes(callNotes_->isChecked());
    settings.setForwards(forwards_->text().toStdString());
    settings.setChatSavePeriod(chatSavePeriod_->currentIndex());
    settings.setCallFolder(callFolder_->text().toStdString());
    static_cast<skype::SkypeProperties&>(settings).setRecordStereo(recordStereo_->isChecked());
    plugin_.server().setChatActivePeriod(chatSavePeriod_->currentIndex());
}

void CAdvancedPage::pickCallFolder() {
    QFileDialog picker(nullptr, QStringLiteral("Pick a Call Folder"), callFolder_->text());
    picker.setFileMode(QFileDialog::Directory);
    picker.setOption(QFileDialog::ShowDirsOnly);
    if (picker.exec() == QDialog::Accepted && !picker.selectedFiles().isEmpty())
        callFolder_->setText(picker.selectedFiles().constFirst());
}

// The rules are written when the list's OK is pressed, not with the page.
void CAdvancedPage::editRecordRules() {
    CRecordRulesDlg rules(
        static_cast<skype::SkypeProperties&>(plugin_.properties()),
        [&plugin = plugin_](const std::vector<std::string>& handles) { return plugin.fullNames(handles); },
        this);
    rules.exec();
}

} // namespace ui
