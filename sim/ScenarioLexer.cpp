#include "sim/ScenarioLexer.h"

#include "runtime/pruntime_error.h"
#include "sim/TextWords.h"

namespace sim {
namespace {

char unescaped(char code) {
    switch (code) {
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    default:
        return code;
    }
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

} // namespace

std::vector<ScenarioWord> scenarioWords(std::string_view line) {
    std::vector<ScenarioWord> words;
    ScenarioWord word;
    bool inWord = false;
    bool quoted = false;
    for (std::size_t index = 0; index < line.size(); ++index) {
        const char c = line[index];
        if (quoted && c == '\\' && index + 1 < line.size()) {
            word.text += unescaped(line[++index]);
        } else if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && isBlank(c)) {
            if (inWord)
                words.push_back(std::move(word));
            word = {};
            inWord = false;
        } else {
            if (c == '=' && !quoted && word.equals == std::string::npos)
                word.equals = word.text.size();
            word.text += c;
            inWord = true;
        }
    }
    if (quoted)
        throw runtime::pruntime_error("unclosed quote");
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

std::chrono::milliseconds parseDuration(std::string_view text) {
    struct Unit {
        std::string_view suffix;
        int64_t milliseconds;
    };
    for (const Unit unit : {Unit{"ms", 1}, Unit{"s", 1000}, Unit{"m", 60000}}) {
        if (!text.ends_with(unit.suffix))
            continue;
        const auto number = parseInt64(text.substr(0, text.size() - unit.suffix.size()));
        if (number && *number >= 0)
            return std::chrono::milliseconds(*number * unit.milliseconds);
        break;
    }
    throw runtime::pruntime_error(runtime::formatText("bad duration '%.*s' (use 250ms, 2s or 1m)",
                                                      static_cast<int>(text.size()), text.data()));
}

} // namespace sim
