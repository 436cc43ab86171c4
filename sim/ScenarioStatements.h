#pragma once

#include "sim/Scenario.h"
#include "sim/ScenarioArguments.h"

#include <functional>
#include <map>
#include <string>

namespace sim {

// How each scenario keyword reads its arguments into an action; split into the statements that set up a
// client and those that make it act.
using StatementReader = std::function<scenario::Action(ScenarioArguments&)>;
using StatementTable = std::map<std::string, StatementReader>;

[[nodiscard]] const StatementTable& setupStatements();
[[nodiscard]] const StatementTable& actionStatements();

// "mic" or "output"; throws pruntime_error otherwise.
[[nodiscard]] AudioChannelKind scenarioChannel(const std::string& word);

} // namespace sim
