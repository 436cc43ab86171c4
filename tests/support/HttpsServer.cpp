/*
 * Scripts and observes a Python HTTPS server through two folders instead of a control connection.
 * respond() leaves the answer for a path in "routes", and requests() parses the numbered files in
 * "requests". The constructor creates both folders before it spawns the server, then reads the
 * port from the line that the server announces.
 */
#include "tests/support/HttpsServer.h"

#include "tests/support/announcing_process.h"
#include "tests/support/python_helpers.h"

#include <fstream>
#include <iomanip>
#include <sstream>
#include <stdexcept>

namespace testing_support {
namespace {

// Makes a file name out of a path, which may hold '/' and '?': "/a" becomes "2f61". The unsigned
// char keeps bytes above 0x7f at two digits.
std::string hex(const std::string& text) {
    std::ostringstream out;
    for (const unsigned char c : text)
        out << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(c);
    return out.str();
}

std::string withoutCr(std::string line) {
    if (line.ends_with('\r'))
        line.pop_back();
    return line;
}

HttpsServer::request readRequest(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    HttpsServer::request read;
    std::string line;
    std::getline(in, line);
    std::istringstream requestLine(line);
    requestLine >> read.method >> read.target;
    // getline removes only the "\n", so the blank line before the body still holds a "\r". "Host:
    // a" is stored as headers["Host"] = "a"; a repeated name keeps its last value.
    while (std::getline(in, line) && !withoutCr(line).empty()) {
        line = withoutCr(line);
        const size_t colon = line.find(": ");
        if (colon != std::string::npos)
            read.headers[line.substr(0, colon)] = line.substr(colon + 2);
    }
    read.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return read;
}

} // namespace

HttpsServer::HttpsServer(const std::vector<std::string>& certificateNames)
    : certificates_(folder_.path(), certificateNames) {
    std::filesystem::create_directory(folder_ / "routes");
    std::filesystem::create_directory(folder_ / "requests");
    const announced_process server = spawnAnnouncing(
        {debianPython, supportScript("https_server.py").string(), "--folder", folder_.path().string(),
         "--cert", certificates_.certificateFile().string(), "--key", certificates_.keyFile().string()},
        folder_ / "https.log");
    pid_ = server.pid;
    port_ = static_cast<uint16_t>(std::stoi(server.line));
}

HttpsServer::~HttpsServer() {
    killAndReap(pid_);
}

void HttpsServer::respond(const std::string& path, int status, const std::string& reason,
                          const std::string& body, const std::vector<std::string>& headers) {
    const std::filesystem::path route = folder_ / "routes" / hex(path);
    {
        // In place before the route itself, which the server looks for first.
        std::ofstream extra(route.string() + ".headers");
        for (const std::string& line : headers)
            extra << line << "\n";
    }
    {
        std::ofstream out(route.string() + ".part", std::ios::binary);
        out << status << " " << reason << "\n" << body;
        if (!out.flush())
            throw std::runtime_error("cannot script the HTTPS server");
    }
    // Renaming within a folder is atomic, so the server sees either no route or a complete one. It
    // also replaces an earlier answer for the same path.
    std::filesystem::rename(route.string() + ".part", route);
}

std::string HttpsServer::baseAddress() const {
    return "https://127.0.0.1:" + std::to_string(port_) + "/";
}

std::vector<HttpsServer::request> HttpsServer::requests() const {
    std::vector<request> all;
    // Numbers start at 1, and the first gap ends the list.
    for (int n = 1; std::filesystem::exists(folder_ / "requests" / std::to_string(n)); ++n)
        all.push_back(readRequest(folder_ / "requests" / std::to_string(n)));
    return all;
}

} // namespace testing_support
