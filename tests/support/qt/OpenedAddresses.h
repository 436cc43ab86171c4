#pragma once

#include <QDesktopServices>
#include <QTextBrowser>
#include <QUrl>

#include <string>
#include <vector>

namespace ui_testing {

// Takes the addresses the program opens, in place of the desktop's browser and file manager, through the
// handler hook of Qt's desktop services.
class OpenedAddresses : public QTextBrowser {
public:
    OpenedAddresses() {
        for (const char* scheme : {"https", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "setSource");
    }
    ~OpenedAddresses() override {
        for (const char* scheme : {"https", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    OpenedAddresses(const OpenedAddresses&) = delete;
    OpenedAddresses& operator=(const OpenedAddresses&) = delete;

    std::vector<std::string> addresses;

protected:
    void doSetSource(const QUrl& address, QTextDocument::ResourceType) override {
        addresses.push_back(address.toString(QUrl::FullyEncoded).toStdString());
    }
};

} // namespace ui_testing
