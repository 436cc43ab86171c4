#pragma once

#include "core/MailServerData.h"

#include <QDialog>

#include <cstdint>
#include <filesystem>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace ui {

// The IMAP and SMTP settings of a self-hosted mail server, with the certificate file that vouches for
// its TLS certificate when no public authority does.
class CCustomServerDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCustomServerDlg(QWidget* owner = nullptr);

    // Shows the record; on OK it takes the edited values and returns true, on Cancel it stays as it was.
    bool edit(core::MailServerData& server, std::filesystem::path& caFile);

    // The attachment limit is shown in MB and stored as the largest byte count below that many MB.
    [[nodiscard]] static int32_t bytesFromMegabytes(int megabytes);
    [[nodiscard]] static int megabytesFromBytes(int32_t bytes);

private:
    void showEvent(QShowEvent* event) override;
    void buildControls();
    void fill(const core::MailServerData& server, const std::filesystem::path& caFile);
    void read(core::MailServerData& server, std::filesystem::path& caFile) const;
    void pickCaFile();

    QLineEdit* imapAddress_;
    QSpinBox* imapPort_;
    QCheckBox* imapSsl_;
    QSpinBox* attachmentLimit_;
    QLineEdit* smtpAddress_;
    QSpinBox* smtpPort_;
    QButtonGroup* smtpSecurity_;
    QLineEdit* caFile_;
};

} // namespace ui
