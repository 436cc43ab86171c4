#pragma once

#include <QWizardPage>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace skype {
class SkypeExtPlugin;
}

namespace ui {

// "Advanced settings": call notes, how long a chat may idle before it is stored, forwarding addresses,
// the folder of call recordings, stereo recording and the people's recording rules.
class CAdvancedPage : public QWizardPage {
    Q_OBJECT
public:
    explicit CAdvancedPage(skype::SkypeExtPlugin& plugin);

    // The choices of "Save chat in mailbox after idle:", by the stored index.
    [[nodiscard]] static QStringList chatSavePeriodNames();
    static constexpr int defaultChatSavePeriod = 2;

    void initializePage() override;
    // Stores the page. Back and Cancel store nothing; after Back the controls keep what was typed.
    bool validatePage() override;

private:
    void buildControls();
    void load();
    void save();
    void pickCallFolder();
    void editRecordRules();

    skype::SkypeExtPlugin& plugin_;
    QCheckBox* callNotes_;
    QComboBox* chatSavePeriod_;
    QLabel* forwardsLabel_;
    QLineEdit* forwards_;
    QLineEdit* callFolder_;
    QPushButton* pickCallFolder_;
    QCheckBox* recordStereo_;
    QPushButton* recordRules_;
};

} // namespace ui
