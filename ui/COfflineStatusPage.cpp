#include "ui/COfflineStatusPage.h"

#include "ui/CStatusPage.h"
#include "ui/windowHelpers.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ui {

COfflineStatusPage::COfflineStatusPage() {
    setTitle(QStringLiteral("Status"));
    applyDialogLook(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CStatusPage::boldLabel(QStringLiteral("Varnolt has configured in offline mode!"),
                                             QStringLiteral("title")));
    layout->addSpacing(12);
    layout->addWidget(CStatusPage::boldLabel(QStringLiteral("Tips:"), QStringLiteral("tips")));
    for (const char* line : {"- Access your local MP3 recordings through Varnolt",
                             "tray icon menu \"Conversations on this PC...\"",
                             "- Note that chats in offline mode are recorded only to local",
                             "Skype chat history (not to your mailbox)"})
        layout->addWidget(new QLabel(QString::fromUtf8(line)));
    CStatusPage::addTrayTip(*layout);
    layout->addStretch();
}

} // namespace ui
