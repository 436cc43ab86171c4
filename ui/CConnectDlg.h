#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace ui {

class PictureLabel;

// The progress shown while the program connects to the mail server or waits for the user to allow access
// in Skype or in the web browser. Other threads end it through queued calls to accept() or reject().
class CConnectDlg : public QDialog {
    Q_OBJECT
public:
    enum class Mode { mailServer, skypeAccess, browserAuthorization };

    explicit CConnectDlg(QWidget* owner = nullptr);

    // Shows the dialog for the mode and returns QDialog::Accepted or Rejected.
    int run(Mode mode);

private:
    void showEvent(QShowEvent* event) override;
    void showMode(Mode mode);
    void placeOnScreen();

    QLabel* text_;
    QProgressBar* progress_;
    PictureLabel* picture_;
};

} // namespace ui
