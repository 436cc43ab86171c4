#include "sim/ScenarioParser.h"

#include "runtime/pruntime_error.h"
#include "sim/ScenarioLexer.h"
#include "sim/ScenarioStatements.h"

#include <fstream>
#include <sstream>

namespace sim {
namespace {

scenario::Action readStatement(std::vector<ScenarioWord> words) {
    const std::string keyword = words.front().text;
    words.erase(words.begin());
    ScenarioArguments arguments(std::move(words));
    for (const StatementTable* table : {&setupStatements(), &actionStatements()}) {
        const auto reader = table->find(keyword);
        if (reader == table->end())
            continue;
        scenario::Action action = reader->second(arguments);
        arguments.finish();
        return action;
    }
    throw runtime::pruntime_error(runtime::formatText("unknown statement '%s'", keyword.c_str()));
}

} // namespace

scenario::Scenario ScenarioParser::parse(std::string_view text) {
    scenario::Scenario scenario;
    int lineNumber = 0;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        ++lineNumber;
        try {
            const auto start = line.find_first_not_of(" \t\r");
            if (start == std::string::npos || line[start] == '#')
                continue;
            scenario.steps.push_back({lineNumber, readStatement(scenarioWords(line))});
        } catch (const std::exception& error) {
            throw runtime::pruntime_error(
                runtime::formatText("scenario line %d: %s", lineNumber, error.what()));
        }
    }
    return scenario;
}

scenario::Scenario ScenarioParser::parseFile(const std::filesystem::path& file) {
    std::ifstream stream(file);
    if (!stream)
        throw runtime::pruntime_error(runtime::formatText("cannot read scenario '%s'", file.c_str()));
    std::ostringstream text;
    text << stream.rdbuf();
    return parse(text.str());
}

} // namespace sim
