#pragma once

#include "ui/ContactLoader.h"

#include <QDialog>
#include <QString>

#include <string>
#include <thread>
#include <vector>

class QListWidget;
class QProgressBar;

namespace ui {

// Picks forward addresses from the user's contacts, downloaded on a thread of its own while a marquee
// runs. After OK, result() holds the chosen addresses joined with " , ".
class CContactsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CContactsDlg(ContactLoader contacts, QWidget* owner = nullptr);
    ~CContactsDlg() override;

    [[nodiscard]] QString result() const;

private:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void startDownload();
    void download(const std::stop_token& stop);
    void showContacts();
    [[nodiscard]] QString selectedContacts() const;

    ContactLoader loader_;
    QListWidget* list_;
    QProgressBar* progress_;
    QString result_;
    // Shared with the download thread; the dialog reads the contacts and the error only after the thread
    // has posted its end or has been joined. Stopping the thread ends its transfer at once.
    std::vector<std::string> contacts_;
    std::string error_;
    std::jthread download_;
};

} // namespace ui
