#pragma once

#include "runtime/pruntime_error.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <string>

namespace runtime {

class ini_section_exception : public pruntime_error {
public:
    ini_section_exception(const std::string& section, const std::string& detail);
};

struct ini_entry {
    std::string value;
    std::string comment; // the comment lines before the key, each ending with a line feed
};

class ini_section {
public:
    ini_section(std::string name, std::string comment)
        : name_(std::move(name)), comment_(std::move(comment)) {}

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] const std::string& comment() const { return comment_; }
    [[nodiscard]] const std::map<std::string, ini_entry>& entries() const { return entries_; }

    // The value; a missing key is created empty with the create flag and raises without it.
    [[nodiscard]] std::string& value(const std::string& key, bool create);
    // Both create the key when missing, as a lookup with the create flag does.
    [[nodiscard]] std::string valueOr(const std::string& key, const std::string& fallback);
    [[nodiscard]] int32_t intValueOr(const std::string& key, int32_t fallback);
    [[nodiscard]] bool hasKey(const std::string& key) const { return entries_.contains(key); }

    void setEntry(const std::string& key, ini_entry entry) { entries_[key] = std::move(entry); }
    void removeEmptyValues();

private:
    std::string name_;
    std::string comment_;
    std::map<std::string, ini_entry> entries_;
};

// An INI settings file held in memory. Sections and keys are kept in byte order, comments travel with the
// item that follows them, and values are stored as read: no trimming inside a line, no unescaping, except
// that a value in double quotes stands for the text inside them (values with outer blanks are written so).
class inifile {
public:
    // False, with nothing changed, when the file cannot be read or is no regular file. Either way the
    // temporary files that an interrupted save left beside it are removed.
    [[nodiscard]] bool load(const std::filesystem::path& path);
    // Replaces the file atomically, readable by its owner only; on failure the old file stays as it was.
    void save(const std::filesystem::path& path) const;

    [[nodiscard]] ini_section& section(const std::string& name, bool create);
    [[nodiscard]] std::string& value(const std::string& sectionName, const std::string& key, bool create);
    // The value, or nothing when the section or the key is missing; creates nothing.
    [[nodiscard]] const std::string* find(const std::string& sectionName, const std::string& key) const;
    // Line breaks are removed from the value (and logged): the file holds one value per line.
    void setValue(const std::string& sectionName, const std::string& key, std::string value);
    void removeSection(const std::string& name, bool withPrefix);
    // Drops the keys without a value, then the sections without keys; what carries a comment stays, so
    // a hand-written note is not lost.
    void removeEmptyValues();

    [[nodiscard]] const std::map<std::string, ini_section>& sections() const { return sections_; }
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    void parse(std::istream& input);
    [[nodiscard]] std::string text() const;

    std::filesystem::path path_;
    std::map<std::string, ini_section> sections_;
};

} // namespace runtime
