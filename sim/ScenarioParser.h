#pragma once

#include "sim/Scenario.h"

#include <filesystem>
#include <string_view>

namespace sim {

// Reads a scenario (the format is described in sim/README.md). Every statement is checked while reading,
// WAV files included, so a bad scenario fails before anything runs: pruntime_error "scenario line <n>:
// <reason>" (or "cannot read scenario '<file>'").
class ScenarioParser {
public:
    [[nodiscard]] static scenario::Scenario parse(std::string_view text);
    [[nodiscard]] static scenario::Scenario parseFile(const std::filesystem::path& file);
};

} // namespace sim
