/*
 * Runs an inline Python script that logs in once and creates the names one by one. The first
 * refusal trips its assert, so later names are not tried and the exit code fails the test.
 */
#include "tests/support/imaplib_folders.h"

#include "tests/support/run_process.h"

#include <gtest/gtest.h>

namespace testing_support {
namespace {

constexpr const char* createScript = R"(
import imaplib, sys
host, port, user, secret = sys.argv[1:5]
imap = imaplib.IMAP4(host, int(port))
imap.login(user, secret)
for name in sys.argv[5:]:
    status, answer = imap.create('"%s"' % name)
    assert status == 'OK', (name, answer)
imap.logout()
)";

} // namespace

void createFoldersWithImaplib(const std::string& host, uint16_t port, const std::string& user,
                              const std::string& password, const std::vector<std::string>& wireNames) {
    std::vector<std::string> command{"/usr/bin/python3", "-c", createScript, host, std::to_string(port), user,
                                     password};
    command.insert(command.end(), wireNames.begin(), wireNames.end());
    const auto result = runProcess(command);
    // ASSERT_EQ leaves only this function; the calling test goes on unless it checks for a fatal
    // failure.
    ASSERT_EQ(result.exitCode, 0) << result.output;
}

} // namespace testing_support
