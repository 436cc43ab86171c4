#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

namespace testing_support {

// Fault-injection tests inject a few faults in the normal suite; their long variants, with many
// injections, run only when VARNOLT_LONG_FAULTS=1 is set.
inline constexpr const char* longFaultsSkipped =
    "long fault injection runs only with VARNOLT_LONG_FAULTS=1 in the environment";

[[nodiscard]] inline bool longFaultsWanted() {
    const char* value = std::getenv("VARNOLT_LONG_FAULTS");
    return value != nullptr && std::string(value) == "1";
}

// The fixture of long variants: when they are not wanted, each test is skipped before the fixture starts
// its peers (a Dovecot for the suite, say).
template <class Fixture> class LongFaultsFixture : public Fixture {
protected:
    static void SetUpTestSuite() {
        if (longFaultsWanted())
            Fixture::SetUpTestSuite();
    }
    void SetUp() override {
        if (!longFaultsWanted())
            GTEST_SKIP() << longFaultsSkipped;
        Fixture::SetUp();
    }
    void TearDown() override {
        if (longFaultsWanted())
            Fixture::TearDown();
    }
};

// The random points of a run come from this seed: VARNOLT_FAULT_SEED repeats a reported run, otherwise
// the test's own fixed seed keeps the normal suite reproducible.
[[nodiscard]] inline uint32_t faultSeed(uint32_t fixed) {
    const char* value = std::getenv("VARNOLT_FAULT_SEED");
    return value != nullptr ? static_cast<uint32_t>(std::strtoul(value, nullptr, 10)) : fixed;
}

// Seeded random numbers, named with their seed for failure messages.
class fault_points {
public:
    explicit fault_points(uint32_t fixedSeed) : seed_(faultSeed(fixedSeed)), engine_(seed_) {}

    // Uniform in [low, high].
    template <class Integer> [[nodiscard]] Integer between(Integer low, Integer high) {
        return std::uniform_int_distribution<Integer>(low, high)(engine_);
    }
    [[nodiscard]] std::string name() const {
        return "seed " + std::to_string(seed_) + " (repeat with VARNOLT_FAULT_SEED=" + std::to_string(seed_) +
               ")";
    }

private:
    uint32_t seed_;
    std::mt19937 engine_;
};

} // namespace testing_support
