#pragma once

#include <QWizardPage>

namespace ui {

// The outcome of choosing no mailbox: where the recordings are kept instead.
class COfflineStatusPage : public QWizardPage {
    Q_OBJECT
public:
    COfflineStatusPage();
};

} // namespace ui
