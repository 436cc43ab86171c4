#pragma once

#include "tests/support/TestCertificates.h"
#include "tests/support/temp_dir.h"

#include <cstdint>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

// A throwaway HTTPS server for one test (python3 http.server with ssl) on 127.0.0.1 with a port that the
// operating system found free, its certificate signed by a throwaway CA. It answers each path with the
// response scripted for it (404 otherwise) and records every request. Started by the constructor, stopped
// by the destructor.
class HttpsServer {
public:
    struct request {
        std::string method;
        std::string target; // path and query as sent
        std::map<std::string, std::string> headers;
        std::string body;
    };

    // certificateNames: DNS names or IP addresses that the server certificate is issued for.
    explicit HttpsServer(const std::vector<std::string>& certificateNames = {"localhost", "127.0.0.1"});
    ~HttpsServer();
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    // Answers the path from now on: with a query only that exact target, without one any query.
    // headers: extra lines "Name: value" of the answer.
    void respond(const std::string& path, int status, const std::string& reason, const std::string& body,
                 const std::vector<std::string>& headers = {});

    [[nodiscard]] std::string baseAddress() const; // "https://127.0.0.1:<port>/"
    [[nodiscard]] std::filesystem::path caFile() const { return certificates_.caFile(); }
    // Every request recorded so far, in arrival order.
    [[nodiscard]] std::vector<request> requests() const;

private:
    temp_dir folder_;
    TestCertificates certificates_;
    pid_t pid_ = -1;
    uint16_t port_ = 0;
};

} // namespace testing_support
