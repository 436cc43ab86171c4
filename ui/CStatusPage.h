#pragma once

#include <QWizardPage>

class QBoxLayout;
class QLabel;

namespace skype {
class SkypeExtPlugin;
}

namespace ui {

// The outcome of a successful login test with a mailbox: where the stored chats and calls are found.
class CStatusPage : public QWizardPage {
    Q_OBJECT
public:
    explicit CStatusPage(skype::SkypeExtPlugin& plugin);

    void initializePage() override;
    [[nodiscard]] int nextId() const override;

    // The parts both status pages share: a text in the dialog font's bold, and the last tip that shows
    // the tray icon between its words.
    [[nodiscard]] static QLabel* boldLabel(const QString& text, const QString& objectName);
    static void addTrayTip(QBoxLayout& layout);

private:
    void openMailbox(bool chats);

    skype::SkypeExtPlugin& plugin_;
    QLabel* chatSavePeriod_;
};

} // namespace ui
