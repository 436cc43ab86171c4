/*
 * Starts a Python SMTP server as a child process and reads what it stored straight from the disk.
 * The constructor passes all settings as command line arguments and learns the port from the line
 * the child announces. After that the numbered files in the mail folder are the only link, until
 * the destructor kills the process.
 */
#include "tests/support/SmtpServer.h"

#include "tests/support/announcing_process.h"
#include "tests/support/python_helpers.h"

namespace testing_support {
namespace {

const char* modeName(SmtpServer::security mode) {
    switch (mode) {
    case SmtpServer::security::StartTls:
        return "starttls";
    case SmtpServer::security::ImplicitTls:
        return "implicit";
    case SmtpServer::security::Plain:
        return "plain";
    }
    // Reached only by a value outside the enumeration.
    return "starttls";
}

} // namespace

// The certificates are written into folder_, so folder_ must stay declared before certificates_.
SmtpServer::SmtpServer(const options& settings) : certificates_(folder_.path(), settings.certificateNames) {
    std::filesystem::create_directory(folder_ / "mail");
    const announced_process server =
        spawnAnnouncing({debianPython, supportScript("smtp_server.py").string(), "--folder",
                         (folder_ / "mail").string(), "--cert", certificates_.certificateFile().string(),
                         "--key", certificates_.keyFile().string(), "--mode", modeName(settings.mode),
                         "--user", settings.user, "--password", settings.password, "--token", settings.token},
                        logFile());
    pid_ = server.pid;
    port_ = static_cast<uint16_t>(std::stoi(server.line));
}

SmtpServer::~SmtpServer() {
    killAndReap(pid_);
}

// Counts up from 1 and stops at the first gap: 1.eml, 2.eml and 4.eml give 2.
int SmtpServer::receivedCount() const {
    int count = 0;
    while (std::filesystem::exists(messageFile(count + 1)))
        ++count;
    return count;
}

std::filesystem::path SmtpServer::messageFile(int n) const {
    return folder_ / "mail" / (std::to_string(n) + ".eml");
}

std::filesystem::path SmtpServer::envelopeFile(int n) const {
    return folder_ / "mail" / (std::to_string(n) + ".json");
}

} // namespace testing_support
