#include "runtime/inifile.h"

#include "runtime/log.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace runtime {

namespace {

constexpr const char* blanks = " \t\r\n";

std::string trimmed(const std::string& line) {
    const size_t first = line.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return line.substr(first, line.find_last_not_of(blanks) - first + 1);
}

bool isQuoted(std::string_view value) {
    return value.size() >= 2 && value.front() == '"' && value.back() == '"';
}

// Reading trims the line, so a value with outer blanks is written in double quotes; so is a value that
// is itself quoted, as reading removes one pair of them, and one that would close a key starting with "["
// into a section line.
std::string valueText(const std::string& key, const std::string& value) {
    const bool blankEnds =
        !value.empty() && (std::string_view(blanks).find(value.front()) != std::string_view::npos ||
                           std::string_view(blanks).find(value.back()) != std::string_view::npos);
    const bool readsAsSection = key.starts_with('[') && value.ends_with(']');
    return blankEnds || isQuoted(value) || readsAsSection ? '"' + value + '"' : value;
}

std::string unquoted(const std::string& value) {
    return isQuoted(value) ? value.substr(1, value.size() - 2) : value;
}

// The temporary files of a save are named after the file they replace.
std::string temporaryPrefix(const std::filesystem::path& path) {
    return "." + path.filename().string() + ".";
}

constexpr std::string_view temporarySuffix = "XXXXXX";

// A save interrupted by a crash or a kill leaves its temporary file behind, with the settings in it.
void removeLeftTemporaries(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    const std::string prefix = temporaryPrefix(path);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == prefix.size() + temporarySuffix.size() && name.starts_with(prefix) &&
            entry.is_regular_file(error))
            std::filesystem::remove(entry.path(), error);
    }
}

bool writeAll(int descriptor, const std::string& content) {
    for (size_t written = 0; written < content.size();) {
        const ssize_t result = ::write(descriptor, content.data() + written, content.size() - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return false;
        written += static_cast<size_t>(result);
    }
    return true;
}

// Writes a sibling temporary file and renames it over the target, so the target is either the old
// file or the complete new one, never a truncated mix.
bool replaceFile(const std::filesystem::path& path, const std::string& content) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::string temporary = (folder / (temporaryPrefix(path) + std::string(temporarySuffix))).string();
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool written =
        ::fchmod(descriptor, 0600) == 0 && writeAll(descriptor, content) && ::fsync(descriptor) == 0;
    const bool closed = ::close(descriptor) == 0;
    if (written && closed && ::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temporary.c_str());
    return false;
}

} // namespace

ini_section_exception::ini_section_exception(const std::string& section, const std::string& detail)
    : pruntime_error("ini section: " + section + "; " + detail) {}

std::string& ini_section::value(const std::string& key, bool create) {
    auto found = entries_.find(key);
    if (found != entries_.end())
        return found->second.value;
    if (!create)
        throw ini_section_exception(name_, "specified key '" + key + "' does not exist");
    return entries_[key].value;
}

std::string ini_section::valueOr(const std::string& key, const std::string& fallback) {
    const std::string& stored = value(key, true);
    return stored.empty() ? fallback : stored;
}

int32_t ini_section::intValueOr(const std::string& key, int32_t fallback) {
    const std::string& stored = value(key, true);
    char* end = nullptr;
    errno = 0;
    const long long number = std::strtoll(stored.c_str(), &end, 0);
    if (end == stored.c_str())
        return fallback;
    // Out-of-range values saturate, as a 32-bit strtol does.
    if (number > INT32_MAX)
        return INT32_MAX;
    if (number < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(number);
}

void ini_section::removeEmptyValues() {
    std::erase_if(entries_,
                  [](const auto& item) { return item.second.value.empty() && item.second.comment.empty(); });
}

bool inifile::load(const std::filesystem::path& path) {
    removeLeftTemporaries(path);
    // A folder opens as a stream that reads nothing; it is as unreadable as a missing file.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    std::ifstream input(path);
    if (!input)
        return false;
    parse(input);
    path_ = path;
    return true;
}

void inifile::parse(std::istream& input) {
    sections_.clear();
    std::string pendingComment;
    ini_section* current = nullptr;
    for (std::string raw; std::getline(input, raw);) {
        const std::string line = trimmed(raw);
        if (line.empty())
            continue;
        if (line.front() == '#' || line.front() == ';') {
            pendingComment += line + '\n';
        } else if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            const std::string name = line.substr(1, line.size() - 2);
            current = &sections_.try_emplace(name, name, pendingComment).first->second;
            pendingComment.clear();
        } else if (const size_t equals = line.find('='); current && equals != std::string::npos) {
            current->setEntry(line.substr(0, equals), {unquoted(line.substr(equals + 1)), pendingComment});
            pendingComment.clear();
        }
    }
}

std::string inifile::text() const {
    std::string text;
    for (const auto& [name, section] : sections_) {
        text += section.comment() + "[" + name + "]\n";
        for (const auto& [key, entry] : section.entries())
            text += entry.comment + key + "=" + valueText(key, entry.value) + "\n";
        text += "\n";
    }
    return text;
}

void inifile::save(const std::filesystem::path& path) const {
    if (!replaceFile(path, text()))
        throw pruntime_error("cannot write ini file: '" + path.string() + "'");
}

ini_section& inifile::section(const std::string& name, bool create) {
    auto found = sections_.find(name);
    if (found != sections_.end())
        return found->second;
    if (!create)
        throw ini_section_exception(name, "does not exist");
    return sections_.try_emplace(name, name, std::string()).first->second;
}

std::string& inifile::value(const std::string& sectionName, const std::string& key, bool create) {
    return section(sectionName, true).value(key, create);
}

const std::string* inifile::find(const std::string& sectionName, const std::string& key) const {
    const auto section = sections_.find(sectionName);
    if (section == sections_.end())
        return nullptr;
    const auto entry = section->second.entries().find(key);
    return entry == section->second.entries().end() ? nullptr : &entry->second.value;
}

void inifile::setValue(const std::string& sectionName, const std::string& key, std::string value) {
    // A line break would end the value early and start a line of its own, a key or a section.
    if (value.find_first_of("\r\n") != std::string::npos) {
        logWarning("ini file: line breaks removed from the value of [%s] %s", sectionName.c_str(),
                   key.c_str());
        std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
    }
    this->value(sectionName, key, true) = std::move(value);
}

void inifile::removeSection(const std::string& name, bool withPrefix) {
    sections_.erase(name);
    if (!withPrefix)
        return;
    for (auto it = sections_.lower_bound(name); it != sections_.end() && it->first.starts_with(name);)
        it = sections_.erase(it);
}

void inifile::removeEmptyValues() {
    for (auto section = sections_.begin(); section != sections_.end();) {
        section->second.removeEmptyValues();
        if (section->second.entries().empty() && section->second.comment().empty())
            section = sections_.erase(section);
        else
            ++section;
    }
}

} // namespace runtime
