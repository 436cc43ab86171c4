#pragma once

#include "core/MailServerData.h"

#include <QDialog>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace ui {

// What the dialog edits: the server record, the certificates trusted for it, and the owner's address for a
// login name that is not one.
struct CustomServer {
    core::MailServerData server;
    std::filesystem::path caFile;
    std::string mailAddress;
};

// The IMAP and SMTP settings of a self-hosted mail server, with the certificate file that vouches for
// its TLS certificate when no public authority does.
class CCustomServerDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCustomServerDlg(QWidget* owner = nullptr);

    // Shows the record; on OK it takes the edited values and returns true, on Cancel it stays as it was.
    bool edit(CustomServer& custom);

    // OK closes only a dialog whose values can work; otherwise it tells what is wrong at the field.
    void accept() override;

    // The attachment limit is shown in MB and stored as the largest byte count below that many MB.
    [[nodiscard]] static int32_t bytesFromMegabytes(int megabytes);
    [[nodiscard]] static int megabytesFromBytes(int32_t bytes);

private:
    void showEvent(QShowEvent* event) override;
    void buildControls();
    void fill(const CustomServer& custom);
    void read(CustomServer& custom) const;
    // The first value that cannot work, with the field to correct.
    [[nodiscard]] std::optional<std::pair<QString, QWidget*>> firstProblem() const;
    void pickCaFile();

    QLineEdit* imapAddress_;
    QSpinBox* imapPort_;
    QCheckBox* imapSsl_;
    QSpinBox* attachmentLimit_;
    QLineEdit* smtpAddress_;
    QSpinBox* smtpPort_;
    QButtonGroup* smtpSecurity_;
    QLineEdit* caFile_;
    QLineEdit* mailAddress_;
};

} // namespace ui
