#include "sim/ScenarioArguments.h"

#include "sim/TextWords.h"

#include <algorithm>

namespace sim {
namespace {

// key=value with a key of lower-case letters and dashes; PORT="5", "a=b" or a chat name stays a plain word.
bool isOption(const ScenarioWord& word) {
    return word.equals != std::string::npos && word.equals > 0 &&
           std::all_of(word.text.begin(), word.text.begin() + static_cast<std::ptrdiff_t>(word.equals),
                       [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; });
}

} // namespace

ScenarioArguments::ScenarioArguments(std::vector<ScenarioWord> words) {
    for (auto& word : words) {
        if (!isOption(word)) {
            positional_.push_back(std::move(word.text));
            continue;
        }
        const std::string key = word.text.substr(0, word.equals);
        if (!options_.emplace(key, word.text.substr(word.equals + 1)).second)
            throw runtime::pruntime_error(runtime::formatText("option '%s' given twice", key.c_str()));
    }
}

std::string ScenarioArguments::word(std::size_t index, const char* what) {
    auto found = optionalWord(index);
    if (!found)
        throw runtime::pruntime_error(runtime::formatText("missing %s", what));
    return std::move(*found);
}

std::optional<std::string> ScenarioArguments::optionalWord(std::size_t index) {
    if (index >= positional_.size())
        return std::nullopt;
    usedPositional_.insert(index);
    return positional_[index];
}

int32_t ScenarioArguments::number(std::size_t index, const char* what) {
    const std::string text = word(index, what);
    const auto value = parseInt32(text);
    if (!value)
        throw runtime::pruntime_error(runtime::formatText("%s '%s' is not a number", what, text.c_str()));
    return *value;
}

std::optional<std::string> ScenarioArguments::option(const std::string& key) {
    const auto found = options_.find(key);
    if (found == options_.end())
        return std::nullopt;
    usedOptions_.insert(key);
    return found->second;
}

std::string ScenarioArguments::optionOr(const std::string& key, std::string fallback) {
    return option(key).value_or(std::move(fallback));
}

std::string ScenarioArguments::requiredOption(const std::string& key) {
    auto value = option(key);
    if (!value)
        throw runtime::pruntime_error(runtime::formatText("missing %s=", key.c_str()));
    return std::move(*value);
}

int64_t ScenarioArguments::numberOption(const std::string& key, int64_t fallback) {
    const auto text = option(key);
    return text ? toNumber(*text, key.c_str()) : fallback;
}

bool ScenarioArguments::boolOption(const std::string& key, bool fallback) {
    const auto text = option(key);
    if (!text)
        return fallback;
    if (*text == "true" || *text == "false")
        return *text == "true";
    throw runtime::pruntime_error(
        runtime::formatText("%s must be true or false, not '%s'", key.c_str(), text->c_str()));
}

std::chrono::milliseconds ScenarioArguments::durationOption(const std::string& key,
                                                            std::chrono::milliseconds fallback) {
    const auto text = option(key);
    return text ? parseDuration(*text) : fallback;
}

std::vector<std::string> ScenarioArguments::listOption(const std::string& key) {
    const auto text = option(key);
    return text ? splitWords(*text, ',') : std::vector<std::string>();
}

void ScenarioArguments::finish() const {
    for (std::size_t index = 0; index < positional_.size(); ++index)
        if (!usedPositional_.contains(index))
            throw runtime::pruntime_error(runtime::formatText("unexpected '%s'", positional_[index].c_str()));
    for (const auto& [key, value] : options_)
        if (!usedOptions_.contains(key))
            throw runtime::pruntime_error(runtime::formatText("unknown option '%s'", key.c_str()));
}

int64_t ScenarioArguments::toNumber(const std::string& text, const char* what) {
    const auto value = parseInt64(text);
    if (!value)
        throw runtime::pruntime_error(runtime::formatText("%s '%s' is not a number", what, text.c_str()));
    return *value;
}

} // namespace sim
