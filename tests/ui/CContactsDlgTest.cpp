#include "ui/CContactsDlg.h"

#include "web/ContactsUnavailable.h"
#include "web/GoogleContactApi.h"
#include "web/InternetException.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/HostilePeer.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/wait_for.h"
#include "tests/ui/ModalDriving.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using testing::ElementsAre;
using ui_testing::processUntil;
using ui_testing::whenShown;

const std::vector<std::string> addressBook = {"ann@example.com", "bob@example.com", "cy@example.com"};

ui::ContactLoader contactsOf(std::vector<std::string> contacts) {
    return [contacts](const std::stop_token&) { return contacts; };
}

// A download whose first page takes as long as the test wants: it starts, then waits at the gate.
struct GatedDownload {
    enum class Page { read, failed };

    ui::ContactLoader loader(Page outcome) {
        return [this, outcome](const std::stop_token& cancel) {
            cancelled = &cancel;
            started.count_down();
            mayEnd.wait();
            ++pagesRead;
            if (outcome == Page::failed)
                throw std::runtime_error("HTTP 500");
            if (!cancel.stop_requested())
                ++pagesRead;
            return addressBook;
        };
    }
    [[nodiscard]] bool hasStarted() const { return started.try_wait(); }

    std::latch started{1};
    std::latch mayEnd{1};
    std::atomic<const std::stop_token*> cancelled = nullptr;
    std::atomic<int> pagesRead = 0;
};

QListWidget& list(ui::CContactsDlg& dialog) {
    return *dialog.findChild<QListWidget*>("contacts");
}

QProgressBar& progress(ui::CContactsDlg& dialog) {
    return *dialog.findChild<QProgressBar*>("progress");
}

void press(QDialog& dialog, QDialogButtonBox::StandardButton button) {
    dialog.findChild<QDialogButtonBox*>()->button(button)->click();
}

void choose(QListWidget& contacts, const std::vector<int>& rows) {
    for (const int row : rows)
        QTest::mouseClick(contacts.viewport(), Qt::LeftButton, {},
                          contacts.visualItemRect(contacts.item(row)).center());
}

std::vector<std::string> texts(const QListWidget& contacts) {
    std::vector<std::string> all;
    for (int row = 0; row < contacts.count(); ++row)
        all.push_back(contacts.item(row)->text().toStdString());
    return all;
}

// Closes every message box of the program while it lives and keeps what they said.
class MessageBoxWatch {
public:
    MessageBoxWatch() {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts.push_back(box->text().toStdString());
                box->reject();
            }
        });
        poll_.start(5);
    }

    std::vector<std::string> texts;

private:
    QTimer poll_;
};

// Runs the event loop past everything that was posted before now.
void drainPostedEvents() {
    bool reached = false;
    QMetaObject::invokeMethod(
        qApp, [&reached] { reached = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(processUntil([&] { return reached; }));
}

TEST(CContactsDlgTest, RunsTheMarqueeWhileDownloadingAndThenListsTheContacts) {
    GatedDownload download;
    ui::CContactsDlg dialog(download.loader(GatedDownload::Page::read));
    whenShown<ui::CContactsDlg>([&](ui::CContactsDlg& shown) {
        ASSERT_TRUE(processUntil([&] { return download.hasStarted(); }));
        EXPECT_EQ(shown.windowTitle(), "Contacts");
        EXPECT_TRUE(progress(shown).isVisible());
        EXPECT_EQ(progress(shown).minimum(), 0);
        EXPECT_EQ(progress(shown).maximum(), 0);
        EXPECT_EQ(list(shown).count(), 0);

        download.mayEnd.count_down();

        EXPECT_TRUE(processUntil([&] { return !progress(shown).isVisible(); }));
        EXPECT_THAT(texts(list(shown)), ElementsAre("ann@example.com", "bob@example.com", "cy@example.com"));
        EXPECT_EQ(list(shown).selectionMode(), QAbstractItemView::MultiSelection);
        choose(list(shown), {0, 2});
        ui_testing::screenshotOf(shown, "contacts-dialog");
        press(shown, QDialogButtonBox::Cancel);
    });

    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(download.pagesRead, 2);
}

TEST(CContactsDlgTest, OkGivesTheChosenContactsInListOrderJoinedWithSpacedCommas) {
    const struct {
        const char* name;
        std::vector<int> clickedRows;
        const char* result;
    } rows[] = {
        {"none chosen", {}, ""},
        {"one chosen", {1}, "bob@example.com"},
        {"chosen from the bottom up", {2, 0}, "ann@example.com , cy@example.com"},
        {"all chosen, one unchosen again", {0, 1, 2, 1}, "ann@example.com , cy@example.com"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ui::CContactsDlg dialog(contactsOf(addressBook));
        whenShown<ui::CContactsDlg>([&](ui::CContactsDlg& shown) {
            ASSERT_TRUE(processUntil([&] { return list(shown).count() == 3; }));
            choose(list(shown), row.clickedRows);
            press(shown, QDialogButtonBox::Ok);
        });

        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(dialog.result(), row.result);
    }
}

TEST(CContactsDlgTest, ClosingWhileAPageDownloadsStopsTheDownloadAndShowsNoError) {
    const struct {
        const char* name;
        GatedDownload::Page page;
        std::function<void(QDialog&)> close;
        int result;
    } rows[] = {
        {"cancelled", GatedDownload::Page::read, [](QDialog& d) { press(d, QDialogButtonBox::Cancel); },
         QDialog::Rejected},
        {"confirmed", GatedDownload::Page::read, [](QDialog& d) { press(d, QDialogButtonBox::Ok); },
         QDialog::Accepted},
        {"window closed, the page then fails", GatedDownload::Page::failed, [](QDialog& d) { d.close(); },
         QDialog::Rejected},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MessageBoxWatch boxes;
        GatedDownload download;
        // Lets the page end only once the dialog has asked the download to stop.
        std::jthread gatekeeper([&download] {
            EXPECT_TRUE(testing_support::waitFor([&] {
                const auto* cancelled = download.cancelled.load();
                return cancelled != nullptr && cancelled->stop_requested();
            }));
            download.mayEnd.count_down();
        });
        ui::CContactsDlg dialog(download.loader(row.page));
        whenShown<ui::CContactsDlg>([&](ui::CContactsDlg& shown) {
            ASSERT_TRUE(processUntil([&] { return download.hasStarted(); }));
            row.close(shown);
        });

        EXPECT_EQ(dialog.exec(), row.result);
        EXPECT_EQ(download.pagesRead, 1) << "the page in hand was read, and no further one";
        EXPECT_EQ(dialog.result(), "");
        drainPostedEvents();
        EXPECT_THAT(boxes.texts, testing::IsEmpty());
    }
}

TEST(CContactsDlgTest, AFailedDownloadIsReportedInAnErrorBoxAndLeavesTheListEmpty) {
    const struct {
        const char* name;
        std::function<void()> fail;
        const char* message;
        const char* logLine;
    } rows[] = {
        {"standard exception", [] { throw std::runtime_error("HTTP 403 Forbidden"); },
         "Couldn't access contacts: HTTP 403 Forbidden",
         "E CContactsDlg::DownloadContacts() exception: HTTP 403 Forbidden"},
        {"HTTP failure", [] { throw web::Internet::exception("Forbidden", 403); },
         "Couldn't access contacts: Forbidden",
         "E CContactsDlg::DownloadContacts() exception: Forbidden, code 403"},
        {"anything else", [] { throw 403; }, "Couldn't access contacts: unknown exception",
         "E CContactsDlg::DownloadContacts() unknown exception"},
        {"what the user must do", [] { throw web::ContactsUnavailable("Sign in again"); }, "Sign in again",
         "E CContactsDlg::DownloadContacts() exception: Sign in again"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        testing_support::CapturedLog log;
        ui::CContactsDlg dialog([&row](const std::stop_token&) -> std::vector<std::string> {
            row.fail();
            return addressBook;
        });
        QString boxText;
        whenShown<QMessageBox>([&](QMessageBox& box) {
            boxText = box.text();
            EXPECT_EQ(box.windowTitle(), "Varnolt");
            EXPECT_EQ(box.icon(), QMessageBox::Critical);
            EXPECT_EQ(box.parentWidget(), nullptr);
            box.button(QMessageBox::Ok)->click();
        });
        whenShown<ui::CContactsDlg>([&](ui::CContactsDlg& shown) {
            ASSERT_TRUE(processUntil([&] { return !boxText.isEmpty(); }));
            EXPECT_FALSE(progress(shown).isVisible());
            EXPECT_EQ(list(shown).count(), 0);
            press(shown, QDialogButtonBox::Ok);
        });

        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(boxText, row.message);
        EXPECT_EQ(dialog.result(), "");
        EXPECT_TRUE(log.contains(row.logLine));
    }
}

// The program's loader: the account's contacts from the provider's People API at that host.
ui::ContactLoader peopleAt(std::string host, std::filesystem::path caFile) {
    return [host, caFile](const std::stop_token& cancel) {
        web::google_contact_options options;
        options.caFile = caFile;
        options.people.host = host;
        web::GoogleContactApi api(options);
        api.login({"anna", {}, true, "ya29.people", "1/refresh"}, "anna@gmail.com");
        api.loadContacts(cancel);
        return api.contacts();
    };
}

// A provider that takes the connection and then says nothing: Cancel ends the transfer instead of
// leaving the window frozen until the transfer's own limit of 20 s.
TEST(CContactsDlgTest, CancelWhileTheProviderStaysSilentClosesAtOnceWithoutAnError) {
    testing_support::HostilePeer silent(testing_support::HostilePeer::behaviour::silent);
    testing_support::CapturedLog log;
    MessageBoxWatch boxes;
    ui::CContactsDlg dialog(peopleAt(silent.address("https"), {}));
    std::chrono::steady_clock::time_point pressed;
    whenShown<ui::CContactsDlg>([&](ui::CContactsDlg& shown) {
        ASSERT_TRUE(processUntil([&] { return silent.connections() == 1; }));
        pressed = std::chrono::steady_clock::now();
        press(shown, QDialogButtonBox::Cancel);
    });

    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::seconds(5));
    drainPostedEvents();
    EXPECT_THAT(boxes.texts, testing::IsEmpty());
    EXPECT_EQ(log.countMentioning("CContactsDlg::DownloadContacts()"), 0);
    EXPECT_TRUE(testing_support::waitFor([&] { return silent.allClosed(); }));
}

TEST(CContactsDlgTest, ListsThePeopleOfTheAccountSortedAndGivesTheChosenAddresses) {
    testing_support::HttpsServer server;
    server.respond("/v1/people/me/connections", 200, "OK",
                   R"({"connections": [{"names": [{"displayName": "Zoë Ångström"}],
                          "emailAddresses": [{"value": "zoe@example.se"}, {"value": "z@example.org"}]},
                         {"names": [{"displayName": "Nobody"}]}, {"emailAddresses": [{"value": "bo@example.com"}]}]})");
    server.respond("/v1/otherContacts", 200, "OK",
                   R"({"otherContacts": [{"emailAddresses": [{"value": "ann@example.com"}]}]})");
    ui::CContactsDlg dialog(peopleAt(server.baseAddress(), server.caFile()));
    whenShown<ui::CContactsDlg>([&](ui::CContactsDlg& shown) {
        ASSERT_TRUE(processUntil([&] { return list(shown).count() == 4; }));
        EXPECT_THAT(texts(list(shown)),
                    ElementsAre("ann@example.com", "bo@example.com", "Zoë Ångström <z@example.org>",
                                "Zoë Ångström <zoe@example.se>"));
        choose(list(shown), {0, 3});
        press(shown, QDialogButtonBox::Ok);
    });

    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.result(), "ann@example.com , Zoë Ångström <zoe@example.se>");
}

TEST(CContactsDlgTest, ARefusedScopeIsShownAsItIsInsteadOfAnEmptyList) {
    testing_support::HttpsServer server;
    server.respond("/v1/people/me/connections", 403, "Forbidden",
                   R"({"error": {"code": 403, "status": "PERMISSION_DENIED"}})");
    ui::CContactsDlg dialog(peopleAt(server.baseAddress(), server.caFile()));
    QString boxText;
    whenShown<QMessageBox>([&](QMessageBox& box) {
        boxText = box.text();
        box.button(QMessageBox::Ok)->click();
    });
    whenShown<ui::CContactsDlg>([&](ui::CContactsDlg& shown) {
        ASSERT_TRUE(processUntil([&] { return !boxText.isEmpty(); }));
        press(shown, QDialogButtonBox::Cancel);
    });

    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(boxText, "Varnolt may not read your contacts: sign in again and allow it");
}

} // namespace
