/*
 * Runs an inline Python script that prints one id per line and splits its output into a vector.
 * The folder is opened read-only and the headers are peeked at, so reading does not mark mails as
 * seen.
 */
#include "tests/support/imaplib_message_ids.h"

#include "tests/support/python_helpers.h"
#include "tests/support/run_process.h"

#include <gtest/gtest.h>

#include <sstream>

namespace testing_support {
namespace {

// A refused select skips the loop and still exits with 0, which gives an empty vector. A mail
// without the header adds the text "None".
constexpr const char* readScript = R"(
import email, imaplib, sys
host, port, user, secret, folder = sys.argv[1:6]
imap = imaplib.IMAP4(host, int(port))
imap.login(user, secret)
if imap.select('"%s"' % folder, readonly=True)[0] == 'OK':
    for number in imap.search(None, 'ALL')[1][0].split():
        header = imap.fetch(number, '(BODY.PEEK[HEADER.FIELDS (MESSAGE-ID)])')[1][0][1]
        print(email.message_from_bytes(header)['Message-Id'])
imap.logout()
)";

} // namespace

std::vector<std::string> messageIdsWithImaplib(const std::string& host, uint16_t port,
                                               const std::string& user, const std::string& password,
                                               const std::string& folder) {
    const auto result =
        runProcess({debianPython, "-c", readScript, host, std::to_string(port), user, password, folder});
    // EXPECT_EQ, because ASSERT_EQ cannot be used in a function that returns a value.
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::vector<std::string> ids;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);)
        ids.push_back(line);
    return ids;
}

} // namespace testing_support
