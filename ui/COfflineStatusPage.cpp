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
                             "Skype chat history (not to your mailbox)"}) {
        auto* label = new QLabel(QString::fromUtf8(line));
        // A tip's second line stands under its text, not under its dash.
        if (line[0] != '-')
            label->setIndent(8);
        layout->addWidget(label);
    }
    CStatusPage::addTrayTip(*layout);
    layout->addStretch();
}

} // namespace ui
