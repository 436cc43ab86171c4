#pragma once

// The summary line every benchmark prints per measure. These machines are noisy, so each figure of ours is
// taken against a peer measured in the same run, round by round with the order alternating, and the line
// gives the medians, the run-to-run spread (min-max) of both and of their ratio, and the verdict on the goal.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

enum class Better { Higher, Lower };

// The ratio ours / peer must reach (Higher) or stay within (Lower) this value; a limit, when given, bounds
// our own figure in the same direction, and a worst round, when given, bounds the ratio of every round.
struct Goal {
    Better better;
    double ratio;
    std::optional<double> limit = {};
    std::optional<double> worstRound = {};
};

class Measure {
public:
    Measure(std::string name, std::string peer, std::string unit, Goal goal)
        : name_(std::move(name)), peer_(std::move(peer)), unit_(std::move(unit)), goal_(goal) {}

    void add(double ours, double peer) {
        ours_.push_back(ours);
        peers_.push_back(peer);
        ratios_.push_back(ours / peer);
    }

    // One round of both: ours first in even rounds, the peer first in odd ones.
    void addInTurn(int round, const std::function<double()>& ours, const std::function<double()>& peer) {
        if (round % 2 == 0) {
            const double our = ours();
            add(our, peer());
        } else {
            const double theirs = peer();
            add(ours(), theirs);
        }
    }

    void alternate(int rounds, const std::function<double()>& ours, const std::function<double()>& peer) {
        for (int round = 0; round < rounds; ++round)
            addInTurn(round, ours, peer);
    }

    // Prints "name: ours X unit (min-max), peer Y unit (min-max), ratio R (min-max), goal >= G: met".
    void report() const {
        const double ratio = median(ratios_);
        bool met = within(ratio, goal_.ratio);
        std::string limit;
        if (goal_.limit) {
            met = met && within(median(ours_), *goal_.limit);
            limit = " and ours " + sign() + " " + number(*goal_.limit) + " " + unit_;
        }
        if (goal_.worstRound) {
            const auto [low, high] = std::minmax_element(ratios_.begin(), ratios_.end());
            met = met && within(goal_.better == Better::Higher ? *low : *high, *goal_.worstRound);
            limit += " and every round " + sign() + " " + number(*goal_.worstRound);
        }
        std::printf("%s, goal %s %.2f%s: %s\n", figures().c_str(), sign().c_str(), goal_.ratio, limit.c_str(),
                    met ? "met" : "MISSED");
        std::fflush(stdout);
    }

    // The same line for a figure that has no goal yet, ending after the ratio.
    void reportWithoutGoal() const {
        std::printf("%s\n", figures().c_str());
        std::fflush(stdout);
    }

    // Our figure of each round, in order.
    [[nodiscard]] const std::vector<double>& ours() const { return ours_; }

private:
    // "name: ours X unit (min-max), peer Y unit (min-max), ratio R (min-max)".
    [[nodiscard]] std::string figures() const {
        return name_ + ": ours " + figure(ours_, unit_) + ", " + peer_ + " " + figure(peers_, unit_) +
               ", ratio " + figure(ratios_, {});
    }
    [[nodiscard]] static double median(std::vector<double> values) {
        std::sort(values.begin(), values.end());
        const size_t middle = values.size() / 2;
        return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    }
    [[nodiscard]] static std::string number(double value) {
        char text[32];
        std::snprintf(text, sizeof text, value >= 100 ? "%.0f" : value >= 10 ? "%.1f" : "%.3g", value);
        return text;
    }
    [[nodiscard]] static std::string figure(const std::vector<double>& values, const std::string& unit) {
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        return number(median(values)) + (unit.empty() ? "" : " " + unit) + " (" + number(*low) + "-" +
               number(*high) + ")";
    }
    [[nodiscard]] bool within(double value, double bound) const {
        return goal_.better == Better::Higher ? value >= bound : value <= bound;
    }
    [[nodiscard]] std::string sign() const { return goal_.better == Better::Higher ? ">=" : "<="; }

    std::string name_;
    std::string peer_;
    std::string unit_;
    Goal goal_;
    std::vector<double> ours_;
    std::vector<double> peers_;
    std::vector<double> ratios_;
};

} // namespace bench
