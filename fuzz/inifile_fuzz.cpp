#include "fuzz/fuzz_support.h"
#include "runtime/inifile.h"

#include <cstddef>
#include <cstdint>
#include <fstream>

// Any settings file loads; what it held is saved and loads back unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (fuzzing::silenceLog(), true);
    (void)quiet;
    const auto input = fuzzing::scratchFolder() / "input.ini";
    const auto saved = fuzzing::scratchFolder() / "saved.ini";
    std::ofstream(input, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    runtime::inifile ini;
    fuzzing::require(ini.load(input));
    for (const auto& [name, section] : ini.sections())
        for (const auto& [key, entry] : section.entries())
            (void)runtime::ini_section(section).intValueOr(key, 0);
    ini.save(saved);

    runtime::inifile reread;
    fuzzing::require(reread.load(saved));
    fuzzing::require(reread.sections().size() == ini.sections().size());
    for (const auto& [name, section] : ini.sections()) {
        const auto& other = reread.sections().at(name);
        fuzzing::require(other.entries().size() == section.entries().size());
        for (const auto& [key, entry] : section.entries())
            fuzzing::require(other.entries().at(key).value == entry.value);
    }
    return 0;
}
