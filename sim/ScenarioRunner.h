#pragma once

#include "sim/Scenario.h"
#include "sim/SkypeSimulator.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace sim {

// Carries out a scenario step by step on its simulated clients, each created on first use (the first is
// "skype" unless a client statement names another). Waits block the calling thread.
class ScenarioRunner {
public:
    explicit ScenarioRunner(SimulatorOptions options = {});

    // Runs every step; returns the code of an exit statement, which ends the run at once. Throws
    // pruntime_error "scenario line <n>: <reason>" when a step fails, an await timing out included.
    [[nodiscard]] std::optional<int> run(const scenario::Scenario& scenario);

    [[nodiscard]] SkypeSimulator& client(const std::string& name);
    [[nodiscard]] SkypeSimulator& currentClient() { return client(current_); }

private:
    void apply(const scenario::SelectClient& step);
    void apply(const scenario::SetTransport& step);
    void apply(const scenario::NameAnswers& step);
    void apply(const scenario::SetVersion& step);
    void apply(const scenario::AddUser& step);
    void apply(const Group& step);
    void apply(const Chat& step);
    void apply(const ChatMessage& step);
    void apply(const Call& step);
    void apply(const scenario::AddParticipant& step);
    void apply(const scenario::SetAudio& step);
    void apply(const AttachScript& step);
    void apply(const FaultRule& step);
    void apply(const scenario::Wait& step);
    void apply(const scenario::AwaitAttach& step);
    void apply(const scenario::AwaitCommand& step);
    void apply(const scenario::AwaitAudio& step);
    void apply(const scenario::MessageStatusNote& step);
    void apply(const scenario::ChatWindowNote& step);
    void apply(const scenario::CallStatusNote& step);
    void apply(const scenario::MenuClickNote& step);
    void apply(const scenario::ConnectionStatusNote& step);
    void apply(const scenario::RawLine& step);
    void apply(const scenario::ApiAvailable& step);
    void apply(const scenario::LogOut& step);
    void apply(const scenario::Vanish& step);
    void apply(const scenario::Restart& step);
    void apply(const scenario::AudioControl& step);
    void apply(const scenario::Exit& step);

    void await(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               const std::string& what);

    SimulatorOptions options_; // for clients created from now on
    std::map<std::string, std::unique_ptr<SkypeSimulator>> clients_;
    std::map<std::string, std::size_t> commandCursors_; // where each client's next "await command" looks
    std::string current_ = "skype";
    std::optional<int> exitCode_;
};

} // namespace sim
