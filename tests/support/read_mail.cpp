#include "tests/support/read_mail.h"

#include "tests/support/python_helpers.h"
#include "tests/support/run_process.h"

#include <sstream>
#include <stdexcept>

namespace testing_support {
namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        all.push_back(line);
    return all;
}

} // namespace

std::vector<std::string> readMail(const std::filesystem::path& file) {
    const process_result read =
        runProcess({debianPython, supportScript("read_mail.py").string(), file.string()});
    if (read.exitCode != 0)
        throw std::runtime_error("the mail reader failed on " + file.string());
    return lines(read.output);
}

std::string sha256Of(const std::filesystem::path& file) {
    const process_result read = runProcess({"sha256sum", file.string()});
    if (read.exitCode != 0)
        throw std::runtime_error("sha256sum failed on " + file.string());
    return read.output.substr(0, read.output.find(' '));
}

} // namespace testing_support
