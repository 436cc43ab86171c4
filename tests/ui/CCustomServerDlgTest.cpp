#include "ui/CCustomServerDlg.h"

#include "tests/ui/ModalDriving.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

namespace ui {
namespace {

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
    const std::filesystem::path caFile = "/etc/varnolt/ca.pem";
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        CCustomServerDlg dialog;
        core::MailServerData server = storedServer();
        std::filesystem::path trusted = "/old/ca.pem";
        int shownLimit = 0;
        ui_testing::whenShown<CCustomServerDlg>([&](CCustomServerDlg& shown) {
            auto& limit = *shown.findChild<QSpinBox*>(QStringLiteral("attachmentLimit"));
            shownLimit = limit.value();
            limit.setValue(25);
            shown.findChild<QLineEdit*>(QStringLiteral("imapAddress"))->setText(QStringLiteral("127.0.0.1"));
            shown.findChild<QSpinBox*>(QStringLiteral("imapPort"))->setValue(10993);
            shown.findChild<QRadioButton*>(QStringLiteral("smtpSecurity1"))->setChecked(true);
            shown.findChild<QLineEdit*>(QStringLiteral("caFile"))->setText(QString::fromStdString(caFile));
            if (ok)
                shown.accept();
            else
                shown.reject();
        });
        EXPECT_EQ(dialog.edit(server, trusted), ok);
        EXPECT_EQ(shownLimit, 20);
        if (!ok) {
            EXPECT_EQ(server, storedServer());
            EXPECT_EQ(trusted, "/old/ca.pem");
            continue;
        }
        EXPECT_EQ(server.recordingLimit, 26214399);
        EXPECT_EQ(server.imapHost, "127.0.0.1");
        EXPECT_EQ(server.imapPort, 10993);
        EXPECT_EQ(server.smtpSecurity, core::SmtpSecurity::Ssl);
        EXPECT_EQ(trusted, caFile);
    }
}

TEST(CCustomServerDlgTest, ShowsItsFieldsWhole) {
    CCustomServerDlg dialog;
    core::MailServerData server = storedServer();
    std::filesystem::path trusted;
    ui_testing::whenShown<CCustomServerDlg>([&](CCustomServerDlg& shown) {
        ui_testing::screenshotOf(shown, "custom-server");
        shown.reject();
    });
    (void)dialog.edit(server, trusted);
}

} // namespace
} // namespace ui
