#include "ui/CStatusPage.h"

#include "plugin/MailboxWebAddress.h"
#include "plugin/SkypeExtPlugin.h"
#include "ui/CAdvancedPage.h"
#include "ui/HyperlinkLabel.h"
#include "ui/TrayIcons.h"
#include "ui/windowHelpers.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace ui {

CStatusPage::CStatusPage(skype::SkypeExtPlugin& plugin) : plugin_(plugin), chatSavePeriod_(new QLabel) {
    setTitle(QStringLiteral("Status"));
    applyDialogLook(this);
    auto* chats = new HyperlinkLabel(QStringLiteral("\"Skype chats\""));
    auto* calls = new HyperlinkLabel(QStringLiteral("\"Skype calls\""));
    chats->setObjectName(QStringLiteral("chatsLink"));
    calls->setObjectName(QStringLiteral("callsLink"));
    connect(chats, &HyperlinkLabel::clicked, this, [this] { openMailbox(true); });
    connect(calls, &HyperlinkLabel::clicked, this, [this] { openMailbox(false); });

    auto* labels = new QHBoxLayout;
    labels->setContentsMargins(8, 0, 0, 0);
    labels->addWidget(chats);
    labels->addWidget(new QLabel(QStringLiteral("and")));
    labels->addWidget(calls);
    labels->addWidget(new QLabel(QStringLiteral("labels.")));
    labels->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        boldLabel(QStringLiteral("Varnolt has successfully connected!"), QStringLiteral("title")));
    layout->addSpacing(12);
    layout->addWidget(boldLabel(QStringLiteral("Tips:"), QStringLiteral("tips")));
    layout->addWidget(
        new QLabel(QStringLiteral("- Find Skype chats and calls stored in your mailbox under")));
    layout->addLayout(labels);
    chatSavePeriod_->setObjectName(QStringLiteral("chatSavePeriodTip"));
    layout->addWidget(chatSavePeriod_);
    addTrayTip(*layout);
    layout->addStretch();
}

// The idle period the user chose, not always the default one.
void CStatusPage::initializePage() {
    const QStringList names = CAdvancedPage::chatSavePeriodNames();
    int period = plugin_.properties().getChatSavePeriod();
    if (period < 0 || period >= names.size())
        period = CAdvancedPage::defaultChatSavePeriod;
    QString text = QStringLiteral("- Chat is saved to mailbox after %1 of idle time").arg(names.at(period));
    if (period == CAdvancedPage::defaultChatSavePeriod)
        text += QStringLiteral(" (default)");
    chatSavePeriod_->setText(text);
}

int CStatusPage::nextId() const {
    return -1;
}

QLabel* CStatusPage::boldLabel(const QString& text, const QString& objectName) {
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

void CStatusPage::addTrayTip(QBoxLayout& layout) {
    auto* tip = new QHBoxLayout;
    tip->setSpacing(4);
    tip->addWidget(new QLabel(QStringLiteral("- Explore Varnolt menus and controls by clicking")));
    // The tray icon at the size the tray shows it.
    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("trayPicture"));
    picture->setPixmap(TrayIcons::icon(2).pixmap(QSize(16, 16), picture->devicePixelRatioF()));
    tip->addWidget(picture);
    tip->addWidget(new QLabel(QStringLiteral("icon in your system tray...")));
    tip->addStretch();
    layout.addLayout(tip);
}

void CStatusPage::openMailbox(bool chats) {
    const auto address = skype::MailboxWebAddress::of(plugin_.properties());
    QDesktopServices::openUrl(QUrl(QString::fromStdString(chats ? address.chats() : address.calls())));
}

} // namespace ui
