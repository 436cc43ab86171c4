#pragma once

#include <QWizard>

namespace skype {
class SkypeExtPlugin;
}
namespace web {
class NorvaneServerImpl;
}

namespace ui {

// The settings of the program in one modal wizard: what is recorded and how, the mailbox login with its
// test, and the outcome. Each page reads the settings when it is entered and writes them when left
// forward; cancelling keeps what earlier pages wrote.
class COptionsWizard : public QWizard {
    Q_OBJECT
public:
    enum Page { generalPage, advancedPage, loginPage, statusPage, offlineStatusPage };

    // service receives the statistics pings and the account registration of the login test.
    COptionsWizard(skype::SkypeExtPlugin& plugin, web::NorvaneServerImpl& service, QWidget* owner = nullptr);

    // Ignores pages out of range. The pages before it are passed through without being stored, so that
    // Back still leads to them.
    void setStartPage(int page);

    [[nodiscard]] int nextId() const override;
    [[nodiscard]] bool validateCurrentPage() override;

private:
    void showEvent(QShowEvent* event) override;
    void openHelp();

    // While set, the wizard walks forward to this page.
    int passingTo_ = -1;
};

} // namespace ui
