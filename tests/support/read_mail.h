#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// What a stored mail says as an independent reader (Python's email package) decodes it: "From: …",
// "To: …", "Subject: …", "Date: …", "Message-Id: …", then "part <type> <file name> <sha256>" per leaf part.
[[nodiscard]] std::vector<std::string> readMail(const std::filesystem::path& file);

// The sha256 of a file's bytes in hex, as readMail prints it for a part.
[[nodiscard]] std::string sha256Of(const std::filesystem::path& file);

} // namespace testing_support
