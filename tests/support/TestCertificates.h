#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// A throwaway CA and a server certificate signed by it, made with openssl in a folder the caller owns:
// ca.pem, server.pem and server.key. Test servers present the server certificate; the code under test
// trusts ca.pem.
class TestCertificates {
public:
    // names: DNS names or IP addresses that the server certificate is issued for; the first is its CN.
    TestCertificates(std::filesystem::path folder, const std::vector<std::string>& names);

    [[nodiscard]] std::filesystem::path caFile() const { return folder_ / "ca.pem"; }
    [[nodiscard]] std::filesystem::path certificateFile() const { return folder_ / "server.pem"; }
    [[nodiscard]] std::filesystem::path keyFile() const { return folder_ / "server.key"; }

private:
    std::filesystem::path folder_;
};

} // namespace testing_support
