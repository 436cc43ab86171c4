/*
 * Calls openssl once per file to make two keys, a self-signed CA certificate and a server
 * certificate. The order matters, because the last command signs with the CA's key and
 * certificate. A failing command throws, so a finished constructor means that they all succeeded.
 */
#include "tests/support/TestCertificates.h"

#include "tests/support/run_process.h"

#include <arpa/inet.h>
#include <stdexcept>

namespace testing_support {
namespace {

void run(const std::vector<std::string>& arguments) {
    // The message names the first two words, such as "openssl req", so callers must pass at least
    // two.
    if (runProcess(arguments).exitCode != 0)
        throw std::runtime_error("command failed: " + arguments.front() + " " + arguments.at(1));
}

std::string subjectAltNames(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) {
        in6_addr ignored;
        const bool isIp = ::inet_pton(AF_INET, name.c_str(), &ignored) == 1 ||
                          ::inet_pton(AF_INET6, name.c_str(), &ignored) == 1;
        list += (list.empty() ? "" : ",") + std::string(isIp ? "IP:" : "DNS:") + name;
    }
    return list;
}

} // namespace

TestCertificates::TestCertificates(std::filesystem::path folder, const std::vector<std::string>& names)
    : folder_(std::move(folder)) {
    const std::string dir = folder_.string();
    for (const char* key : {"/ca.key", "/server.key"})
        run({"openssl", "genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out",
             dir + key});
    run({"openssl", "req", "-x509", "-key", dir + "/ca.key", "-out", dir + "/ca.pem", "-days", "2", "-subj",
         "/CN=Varnolt Test CA"});
    // -CA and -CAkey make the CA the issuer; without them -x509 would sign with the server's own
    // key. names must not be empty, since front() supplies the CN.
    run({"openssl",
         "req",
         "-x509",
         "-key",
         dir + "/server.key",
         "-out",
         dir + "/server.pem",
         "-days",
         "2",
         "-subj",
         "/CN=" + names.front(),
         "-CA",
         dir + "/ca.pem",
         "-CAkey",
         dir + "/ca.key",
         "-addext",
         "subjectAltName=" + subjectAltNames(names),
         "-addext",
         "basicConstraints=CA:FALSE",
         "-addext",
         "extendedKeyUsage=serverAuth"});
}

} // namespace testing_support
