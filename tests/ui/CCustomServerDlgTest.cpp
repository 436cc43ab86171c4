#include "ui/CCustomServerDlg.h"

#include "tests/support/temp_dir.h"
#include "tests/ui/ModalDriving.h"
#include "tests/ui/WizardRig.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <gmock/gmock.h>

#include <fstream>
#include <functional>

namespace ui {
namespace {

// Enough of a PEM file for the dialog, which leaves checking the certificate itself to the TLS layer.
constexpr const char* pemCertificate = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";

QLineEdit* edit(QDialog& dialog, const char* name) {
    return dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
}

QSpinBox* number(QDialog& dialog, const char* name) {
    return dialog.findChild<QSpinBox*>(QString::fromLatin1(name));
}

core::MailServerData storedServer() {
    core::MailServerData server;
    server.provider = core::MailProvider::Custom;
    server.imapHost = "mail.example.org";
    server.imapPort = 993;
    server.imapTls = true;
    server.recordingLimit = 20971519;
    server.smtpHost = "smtp.example.org";
    server.smtpPort = 587;
    server.smtpSecurity = core::SmtpSecurity::Tls;
    return server;
}

TEST(CCustomServerDlgTest, TheLimitIsShownInMegabytesAndStoredAsTheLargestByteCountBelow) {
    const struct {
        const char* name;
        int megabytes;
        int32_t bytes;
    } rows[] = {{"one", 1, 1048575},
                {"default", 20, 20971519},
                {"twenty-five", 25, 26214399},
                {"largest", 2047, 2146435071}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CCustomServerDlg::bytesFromMegabytes(row.megabytes), row.bytes);
        EXPECT_EQ(CCustomServerDlg::megabytesFromBytes(row.bytes), row.megabytes);
    }
}

TEST(CCustomServerDlgTest, OkTakesTheEditedValuesAndCancelKeepsTheRecord) {
    const testing_support::temp_dir folder;
    const std::filesystem::path caFile = folder / "ca.pem";
    std::ofstream(caFile) << pemCertificate;
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        CCustomServerDlg dialog;
        CustomServer custom{storedServer(), "/old/ca.pem", "old@example.org"};
        int shownLimit = 0;
        ui_testing::whenShown<CCustomServerDlg>([&](CCustomServerDlg& shown) {
            auto& limit = *shown.findChild<QSpinBox*>(QStringLiteral("attachmentLimit"));
            shownLimit = limit.value();
            limit.setValue(25);
            shown.findChild<QLineEdit*>(QStringLiteral("imapAddress"))->setText(QStringLiteral("127.0.0.1"));
            shown.findChild<QSpinBox*>(QStringLiteral("imapPort"))->setValue(10993);
            shown.findChild<QRadioButton*>(QStringLiteral("smtpSecurity1"))->setChecked(true);
            shown.findChild<QLineEdit*>(QStringLiteral("caFile"))->setText(QString::fromStdString(caFile));
            shown.findChild<QLineEdit*>(QStringLiteral("mailAddress"))
                ->setText(QStringLiteral("me@example.org"));
            if (ok)
                shown.accept();
            else
                shown.reject();
        });
        EXPECT_EQ(dialog.edit(custom), ok);
        EXPECT_EQ(shownLimit, 20);
        if (!ok) {
            EXPECT_EQ(custom.server, storedServer());
            EXPECT_EQ(custom.caFile, "/old/ca.pem");
            EXPECT_EQ(custom.mailAddress, "old@example.org");
            continue;
        }
        EXPECT_EQ(custom.server.recordingLimit, 26214399);
        EXPECT_EQ(custom.server.imapHost, "127.0.0.1");
        EXPECT_EQ(custom.server.imapPort, 10993);
        EXPECT_EQ(custom.server.smtpSecurity, core::SmtpSecurity::Ssl);
        EXPECT_EQ(custom.caFile, caFile);
        EXPECT_EQ(custom.mailAddress, "me@example.org");
    }
}

TEST(CCustomServerDlgTest, ShowsItsFieldsWhole) {
    CCustomServerDlg dialog;
    CustomServer custom{storedServer(), {}, {}};
    ui_testing::whenShown<CCustomServerDlg>([&](CCustomServerDlg& shown) {
        ui_testing::screenshotOf(shown, "custom-server");
        EXPECT_THAT(ui_testing::clippedTexts(shown), testing::IsEmpty());
        EXPECT_THAT(ui_testing::mnemonicProblems(shown), testing::IsEmpty());
        shown.reject();
    });
    (void)dialog.edit(custom);
}

// Values that cannot work are refused at OK, each with a message that says what to correct and the focus
// in that field; the dialog stays open, and Cancel still leaves without a word.
TEST(CCustomServerDlgTest, OkRefusesValuesThatCannotWorkAndSaysWhy) {
    const testing_support::temp_dir folder;
    const std::filesystem::path notPem = folder / "notes.txt";
    std::ofstream(notPem) << "not a certificate\n";
    const struct {
        const char* name;
        std::function<void(CCustomServerDlg&)> spoil;
        const char* field;
        const char* message;
    } rows[] = {
        {"empty IMAP address",
         [](CCustomServerDlg& d) { edit(d, "imapAddress")->setText(QStringLiteral("  ")); }, "imapAddress",
         "Please enter the IMAP address of your mail server."},
        {"IMAP port 0", [](CCustomServerDlg& d) { number(d, "imapPort")->setValue(0); }, "imapPort",
         "The IMAP port must be a number from 1 to 65535."},
        {"SMTP port 0 with an SMTP address", [](CCustomServerDlg& d) { number(d, "smtpPort")->setValue(0); },
         "smtpPort", "The SMTP port must be a number from 1 to 65535."},
        {"missing certificate file",
         [](CCustomServerDlg& d) { edit(d, "caFile")->setText(QStringLiteral("/nonexistent/ca.pem")); },
         "caFile", "The certificate file \"/nonexistent/ca.pem\" does not exist."},
        {"certificate file without a certificate",
         [&](CCustomServerDlg& d) { edit(d, "caFile")->setText(QString::fromStdString(notPem.string())); },
         "caFile", "cannot be read or holds no PEM certificate."},
        {"address without @",
         [](CCustomServerDlg& d) { edit(d, "mailAddress")->setText(QStringLiteral("demo")); }, "mailAddress",
         "Invalid email address\nExample: john.smith@example.com"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CCustomServerDlg dialog;
        CustomServer custom{storedServer(), {}, {}};
        QString message;
        bool stayedOpen = false;
        bool focusedThere = false;
        ui_testing::whenShown<CCustomServerDlg>([&](CCustomServerDlg& shown) {
            row.spoil(shown);
            ui_testing::whenShown<QMessageBox>([&](QMessageBox& box) {
                message = box.text();
                box.accept();
            });
            shown.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            stayedOpen = shown.isVisible();
            const QWidget* field = shown.findChild<QWidget*>(QString::fromLatin1(row.field));
            const QWidget* focus = shown.focusWidget();
            focusedThere = focus != nullptr && (focus == field || field->isAncestorOf(focus));
            shown.reject();
        });
        EXPECT_FALSE(dialog.edit(custom));
        EXPECT_TRUE(stayedOpen);
        EXPECT_THAT(message.toStdString(), testing::EndsWith(row.message));
        EXPECT_TRUE(focusedThere);
        EXPECT_EQ(custom.server, storedServer());
    }
}

} // namespace
} // namespace ui
