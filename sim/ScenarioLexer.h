#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct ScenarioWord {
    std::string text;
    // Where the first "=" outside quotes is, so key=value options differ from quoted text holding "=".
    std::size_t equals = std::string::npos;
};

// The words of one scenario line. Words are separated by blanks; double quotes group blanks into a word
// (also inside one: topic="Weekend plans"), and inside quotes \" \\ \n \r \t stand for their characters.
// Throws pruntime_error for an unclosed quote.
[[nodiscard]] std::vector<ScenarioWord> scenarioWords(std::string_view line);

// "250ms", "2s", "1m"; throws pruntime_error naming the text otherwise.
[[nodiscard]] std::chrono::milliseconds parseDuration(std::string_view text);

} // namespace sim
