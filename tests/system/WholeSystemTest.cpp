/*
 * Runs the real program against a simulated Skype client and a demo mailbox, then checks what was
 * stored, before and after a restart. The mailbox contents come back as text records, which are
 * parsed into plain structs and searched by subject. Bookmarks and the log are read from disk, so
 * the checks do not depend on what the running program says about itself. The steps build on each
 * other: the second run is judged against the mails and bookmarks that the first one left.
 */
#include "runtime/base64.h"
#include "tests/support/ini_value_on_disk.h"
#include "tests/support/wait_for.h"
#include "tests/system/DemoSystem.h"

#include <gmock/gmock.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

// A file that cannot be opened gives an empty string, so a condition that is polled just fails for
// that round and is tried again.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct stored_mail {
    std::string folder, subject, date, from, to, flags, html;
    struct attachment {
        std::string name;
        size_t size = 0;
        double seconds = 0;
    };
    std::vector<attachment> attachments;
};

// The independent reader's records: "mail <folder>", then "<field> <base64>" and attachment lines.
std::vector<stored_mail> parseRecords(const std::string& records) {
    std::vector<stored_mail> mails;
    std::istringstream lines(records);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string name, value;
        fields >> name >> value;
        // The second field is base64 on every line, so it is decoded before the line's kind is
        // known. The size and the seconds of an attachment follow it as plain numbers.
        const std::string text = runtime::base64Decode(value);
        if (name == "mail") {
            mails.emplace_back().folder = text;
        } else if (name == "attachment") {
            stored_mail::attachment attachment;
            attachment.name = text;
            fields >> attachment.size >> attachment.seconds;
            mails.back().attachments.push_back(attachment);
        } else {
            // Field and attachment lines belong to the latest "mail" line, so one must have come
            // before them. A name not listed here ends up in html.
            stored_mail& mail = mails.back();
            (name == "subject" ? mail.subject
             : name == "date"  ? mail.date
             : name == "from"  ? mail.from
             : name == "to"    ? mail.to
             : name == "flags" ? mail.flags
                               : mail.html) = text;
        }
    }
    return mails;
}

// Matches the whole subject and returns the first hit, or null if there is none. The pointer leads
// into the given vector and holds only as long as that vector is left unchanged.
const stored_mail* find(const std::vector<stored_mail>& mails, const std::string& subject) {
    for (const stored_mail& mail : mails)
        if (mail.subject == subject)
            return &mail;
    return nullptr;
}

class WholeSystemTest : public testing::Test {
protected:
    WholeSystemTest() : system(options()) {}

    // Static because it runs in the constructor's initializer list, before the system member
    // exists.
    static demo::demo_options options() {
        demo::demo_options options;
        options.varnolt = VARNOLT_PATH;
        options.skypesim = SKYPESIM_PATH;
        options.scenario = std::filesystem::path(VARNOLT_SOURCE_DIR) / "tests/system/short.scenario";
        options.chatActiveSeconds = 5;
        options.privateDisplay = true;
        return options;
    }

    // A bookmark that is missing reads the same as an empty one, so the test's check for a
    // non-empty value covers both.
    [[nodiscard]] std::string bookmark(const char* section) const {
        return testing_support::iniValueOnDisk(system.settingsFile(), section, "bookmark").value_or("");
    }

    demo::DemoSystem system;
};

TEST_F(WholeSystemTest, StoresChatsAndTheRecordedCallOnceAcrossARestart) {
    system.startSkype();
    system.startVarnolt();
    // Two chats and one call, which is why exactly 3 mails are expected below.
    system.waitForMails({2, 1}, 120s);

    const auto mails = parseRecords(system.readMailbox("records"));
    ASSERT_EQ(mails.size(), 3u) << system.readMailbox("summary", system.outputFolder());
    const stored_mail* oneToOne = find(mails, "Skype chat: Weekend plans");
    ASSERT_NE(oneToOne, nullptr);
    EXPECT_EQ(oneToOne->folder, "Skype chats");
    EXPECT_EQ(oneToOne->from, "Bob Builder <bob@skype.invalid>");
    EXPECT_THAT(oneToOne->html, HasSubstr("bring &lt;cake&gt; &amp; coffee"));
    EXPECT_THAT(oneToOne->html, HasSubstr("Käse &amp; Brötchen"));
    const stored_mail* group = find(mails, "Skype group chat: Trip to Zürich");
    ASSERT_NE(group, nullptr);
    EXPECT_THAT(group->html, HasSubstr("Carol Café"));
    EXPECT_THAT(group->html, HasSubstr("window seat"));
    // Relies on the reader listing the call last; the folder check that follows catches another
    // order.
    const stored_mail& call = mails.back();
    EXPECT_EQ(call.folder, "Skype calls");
    ASSERT_EQ(call.attachments.size(), 1u) << call.subject;
    // Lengths from 2.5 to 5.5 seconds pass, as the recording's length depends on real timing.
    EXPECT_NEAR(call.attachments[0].seconds, 4.0, 1.5) << "decoded by mpg123";

    // Kept as copies from the first run, to be compared with the file once the second run has
    // settled.
    const std::string chatBookmark = bookmark("HISTORY");
    const std::string callBookmark = bookmark("CALL_HISTORY");
    EXPECT_FALSE(chatBookmark.empty());
    EXPECT_FALSE(callBookmark.empty());
    EXPECT_THAT(fileText(system.logFile()), testing::Not(HasSubstr(system.password())));

    ASSERT_EQ(system.exitVarnolt(), 0);
    system.startVarnolt();
    // The restart moved the first run's log aside; the export is over once the new run waits for chats.
    ASSERT_TRUE(testing_support::waitFor(
        [&] {
            // Both conditions are needed: until the old log has been moved aside, the search could
            // find the waiting message of the first run. The suffix is appended to a temporary
            // copy of the path, so a log named x.log is looked for as x.log.old.
            return std::filesystem::exists(std::filesystem::path(system.logFile()) += ".old") &&
                   fileText(system.logFile()).find("waiting for new chats/calls...") != std::string::npos;
        },
        60s));

    // The log now holds the second run only, so the absence of these lines speaks for that run
    // alone.
    EXPECT_THAT(fileText(system.logFile()), testing::Not(HasSubstr("start chat synchronization")));
    EXPECT_THAT(fileText(system.logFile()), testing::Not(HasSubstr("start call synchronization")));
    EXPECT_EQ(parseRecords(system.readMailbox("records")).size(), 3u) << "nothing is stored twice";
    EXPECT_EQ(bookmark("HISTORY"), chatBookmark);
    EXPECT_EQ(bookmark("CALL_HISTORY"), callBookmark);
}

} // namespace
