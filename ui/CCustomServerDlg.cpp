#include "ui/CCustomServerDlg.h"

#include "runtime/product.h"
#include "ui/windowHelpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace ui {
namespace {

constexpr int32_t bytesPerMegabyte = 1048576;
constexpr int largestPort = 65535;
// The largest whole number of MB whose byte count still fits the stored integer.
constexpr int largestLimit = 2047;

QSpinBox* numberBox(const QString& objectName, int maximum) {
    auto* box = new QSpinBox;
    box->setObjectName(objectName);
    box->setRange(0, maximum);
    return box;
}

QLineEdit* textBox(const QString& objectName) {
    auto* box = new QLineEdit;
    box->setObjectName(objectName);
    box->setMinimumWidth(220);
    return box;
}

// A label whose mnemonic reaches a field that sits in a row layout.
QLabel* labelFor(const QString& text, QWidget* field) {
    auto* label = new QLabel(text);
    label->setBuddy(field);
    return label;
}

bool isPort(int value) {
    return value >= 1 && value <= largestPort;
}

// The beginning of every certificate in a PEM file.
bool holdsPemCertificate(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains("-----BEGIN CERTIFICATE-----");
}

} // namespace

CCustomServerDlg::CCustomServerDlg(QWidget* owner)
    : QDialog(owner), imapAddress_(textBox(QStringLiteral("imapAddress"))),
      imapPort_(numberBox(QStringLiteral("imapPort"), largestPort)),
      imapSsl_(new QCheckBox(QStringLiteral("E&nabled"))),
      attachmentLimit_(numberBox(QStringLiteral("attachmentLimit"), largestLimit)),
      smtpAddress_(textBox(QStringLiteral("smtpAddress"))),
      smtpPort_(numberBox(QStringLiteral("smtpPort"), largestPort)), smtpSecurity_(new QButtonGroup(this)),
      caFile_(textBox(QStringLiteral("caFile"))), mailAddress_(textBox(QStringLiteral("mailAddress"))) {
    setObjectName(QStringLiteral("customServerDialog"));
    setWindowTitle(QString::fromUtf8(runtime::product::name));
    applyDialogLook(this);
    imapSsl_->setObjectName(QStringLiteral("imapSsl"));
    attachmentLimit_->setMinimum(1);
    buildControls();
}

void CCustomServerDlg::buildControls() {
    auto* security = new QHBoxLayout;
    const char* choices[] = {"N&o", "SS&L", "&TLS"};
    for (int choice = 0; choice < 3; ++choice) {
        auto* button = new QRadioButton(QString::fromUtf8(choices[choice]));
        button->setObjectName(QStringLiteral("smtpSecurity%1").arg(choice));
        smtpSecurity_->addButton(button, choice);
        security->addWidget(button);
    }
    security->addStretch();
    auto* caRow = new QHBoxLayout;
    auto* browse = new QPushButton(QStringLiteral("&Browse..."));
    browse->setObjectName(QStringLiteral("pickCaFile"));
    connect(browse, &QPushButton::clicked, this, &CCustomServerDlg::pickCaFile);
    caRow->addWidget(caFile_, 1);
    caRow->addWidget(browse);

    mailAddress_->setPlaceholderText(QStringLiteral("Needed when the username is not an address"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&IMAP address:"), imapAddress_);
    form->addRow(QStringLiteral("IMAP &port:"), imapPort_);
    form->addRow(QStringLiteral("SSL:"), imapSsl_);
    form->addRow(QStringLiteral("&Attachment limit (MB):"), attachmentLimit_);
    form->addRow(QStringLiteral("&SMTP address:"), smtpAddress_);
    form->addRow(QStringLiteral("SMTP po&rt:"), smtpPort_);
    form->addRow(QStringLiteral("SMTP encryption:"), security);
    form->addRow(labelFor(QStringLiteral("Trusted &certificates:"), caFile_), caRow);
    form->addRow(QStringLiteral("&Email address:"), mailAddress_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

bool CCustomServerDlg::edit(CustomServer& custom) {
    fill(custom);
    if (exec() != QDialog::Accepted)
        return false;
    read(custom);
    custom.server.provider = core::MailProvider::Custom;
    return true;
}

void CCustomServerDlg::accept() {
    const auto problem = firstProblem();
    if (!problem) {
        QDialog::accept();
        return;
    }
    messageBox(this, problem->first, QString::fromUtf8(runtime::product::name), QMessageBox::Warning);
    problem->second->setFocus();
}

std::optional<std::pair<QString, QWidget*>> CCustomServerDlg::firstProblem() const {
    if (imapAddress_->text().trimmed().isEmpty())
        return std::pair{QStringLiteral("Please enter the IMAP address of your mail server."), imapAddress_};
    if (!isPort(imapPort_->value()))
        return std::pair{QStringLiteral("The IMAP port must be a number from 1 to 65535."), imapPort_};
    if (!smtpAddress_->text().trimmed().isEmpty() && !isPort(smtpPort_->value()))
        return std::pair{QStringLiteral("The SMTP port must be a number from 1 to 65535."), smtpPort_};
    const QString caFile = caFile_->text().trimmed();
    if (!caFile.isEmpty() && !QFileInfo(caFile).isFile())
        return std::pair{QStringLiteral("The certificate file \"%1\" does not exist.").arg(caFile), caFile_};
    if (!caFile.isEmpty() && !holdsPemCertificate(caFile))
        return std::pair{
            QStringLiteral("The file \"%1\" cannot be read or holds no PEM certificate.").arg(caFile),
            caFile_};
    const QString address = mailAddress_->text().trimmed();
    if (!address.isEmpty() && !address.contains(u'@'))
        return std::pair{QStringLiteral("Invalid email address\nExample: john.smith@example.com"),
                         mailAddress_};
    return std::nullopt;
}

void CCustomServerDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        bringToForeground(this);
}

int32_t CCustomServerDlg::bytesFromMegabytes(int megabytes) {
    return megabytes * bytesPerMegabyte - 1;
}

int CCustomServerDlg::megabytesFromBytes(int32_t bytes) {
    return static_cast<int>((static_cast<int64_t>(bytes) + 1) / bytesPerMegabyte);
}

void CCustomServerDlg::fill(const CustomServer& custom) {
    const core::MailServerData& server = custom.server;
    imapAddress_->setText(QString::fromStdString(server.imapHost));
    imapPort_->setValue(server.imapPort);
    imapSsl_->setChecked(server.imapTls);
    attachmentLimit_->setValue(megabytesFromBytes(server.recordingLimit));
    smtpAddress_->setText(QString::fromStdString(server.smtpHost));
    smtpPort_->setValue(server.smtpPort);
    smtpSecurity_->button(static_cast<int>(server.smtpSecurity))->setChecked(true);
    caFile_->setText(QString::fromStdString(custom.caFile.string()));
    mailAddress_->setText(QString::fromStdString(custom.mailAddress));
    imapAddress_->setFocus();
}

void CCustomServerDlg::read(CustomServer& custom) const {
    core::MailServerData& server = custom.server;
    server.imapHost = imapAddress_->text().trimmed().toStdString();
    server.imapPort = imapPort_->value();
    server.imapTls = imapSsl_->isChecked();
    server.recordingLimit = bytesFromMegabytes(attachmentLimit_->value());
    server.smtpHost = smtpAddress_->text().trimmed().toStdString();
    server.smtpPort = smtpPort_->value();
    server.smtpSecurity = static_cast<core::SmtpSecurity>(smtpSecurity_->checkedId());
    custom.caFile = caFile_->text().trimmed().toStdString();
    custom.mailAddress = mailAddress_->text().trimmed().toStdString();
}

void CCustomServerDlg::pickCaFile() {
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Trusted certificates"),
                                                        caFile_->text(), QStringLiteral("PEM (*.pem *.crt)"));
    if (!chosen.isEmpty())
        caFile_->setText(chosen);
}

} // namespace ui
