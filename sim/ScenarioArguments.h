#pragma once

#include "runtime/pruntime_error.h"
#include "sim/ScenarioLexer.h"
#include "sim/SkypeEnums.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sim {

// The words of a scenario statement after its keyword: positional words, and options written key=value
// (a lower-case key). Reading marks what was used; finish() refuses anything left over, so a misspelt
// option is an error instead of being ignored. Errors are pruntime_error with a short text.
class ScenarioArguments {
public:
    explicit ScenarioArguments(std::vector<ScenarioWord> words);

    [[nodiscard]] std::size_t positionalCount() const { return positional_.size(); }
    [[nodiscard]] std::string word(std::size_t index, const char* what);
    [[nodiscard]] std::optional<std::string> optionalWord(std::size_t index);
    [[nodiscard]] int32_t number(std::size_t index, const char* what);
    template <class Enum> [[nodiscard]] Enum enumWord(std::size_t index, const char* what) {
        return toEnum<Enum>(word(index, what), what);
    }

    [[nodiscard]] std::optional<std::string> option(const std::string& key);
    [[nodiscard]] std::string optionOr(const std::string& key, std::string fallback);
    [[nodiscard]] std::string requiredOption(const std::string& key);
    [[nodiscard]] int64_t numberOption(const std::string& key, int64_t fallback);
    [[nodiscard]] bool boolOption(const std::string& key, bool fallback);
    [[nodiscard]] std::chrono::milliseconds durationOption(const std::string& key,
                                                           std::chrono::milliseconds fallback);
    [[nodiscard]] std::vector<std::string> listOption(const std::string& key);
    template <class Enum> [[nodiscard]] Enum enumOption(const std::string& key, Enum fallback) {
        const auto text = option(key);
        return text ? toEnum<Enum>(*text, key.c_str()) : fallback;
    }

    void finish() const;

    [[nodiscard]] static int64_t toNumber(const std::string& text, const char* what);
    template <class Enum> [[nodiscard]] static Enum toEnum(const std::string& text, const char* what) {
        const auto value = enumFromWord<Enum>(text);
        if (!value)
            throw runtime::pruntime_error(runtime::formatText("unknown %s '%s'", what, text.c_str()));
        return *value;
    }

private:
    std::vector<std::string> positional_;
    std::map<std::string, std::string> options_;
    std::set<std::size_t> usedPositional_;
    std::set<std::string> usedOptions_;
};

} // namespace sim
