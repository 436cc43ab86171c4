#pragma once

#include <QWizardPage>

class QCheckBox;
class QComboBox;

namespace skype {
class SkypeExtPlugin;
class SkypeProperties;
} // namespace skype
namespace web {
class NorvaneServerImpl;
}

namespace ui {

// "General settings": whether chats are recorded and old ones exported, where call recordings go, when
// calls are recorded, their quality and the notice to the call partner; and whether anonymous usage pings
// may be sent, which service is told.
class CGeneralPage : public QWizardPage {
    Q_OBJECT
public:
    CGeneralPage(skype::SkypeExtPlugin& plugin, web::NorvaneServerImpl& service);

    void initializePage() override;
    bool validatePage() override;

private:
    enum Storage { mailboxAndPc, mailboxOnly, pcOnly, nowhere };

    [[nodiscard]] skype::SkypeProperties& settings();
    void buildControls();
    void load();
    void enableRecordingChoices();
    void saveBookmarks();

    skype::SkypeExtPlugin& plugin_;
    web::NorvaneServerImpl& service_;
    QCheckBox* recordChats_;
    QCheckBox* exportChats_;
    QComboBox* storage_;
    QComboBox* recordingMode_;
    QComboBox* quality_;
    QCheckBox* notification_;
    QCheckBox* usagePings_;
    // The history bookmark was past the zero time, which stands for "export everything".
    bool exported_ = false;
};

} // namespace ui
