#include "sim/ScenarioRunner.h"

#include "runtime/log.h"
#include "runtime/pruntime_error.h"

#include <thread>

namespace sim {

using namespace scenario;

ScenarioRunner::ScenarioRunner(SimulatorOptions options) : options_(std::move(options)) {}

std::optional<int> ScenarioRunner::run(const Scenario& scenario) {
    for (const Step& step : scenario.steps) {
        try {
            std::visit([this](const auto& action) { apply(action); }, step.action);
        } catch (const std::exception& error) {
            throw runtime::pruntime_error(
                runtime::formatText("scenario line %d: %s", step.line, error.what()));
        }
        if (exitCode_)
            return exitCode_;
    }
    return std::nullopt;
}

SkypeSimulator& ScenarioRunner::client(const std::string& name) {
    auto& simulator = clients_[name];
    if (!simulator) {
        SimulatorOptions options = options_;
        options.name = name;
        simulator = std::make_unique<SkypeSimulator>(options);
        runtime::logInfo("skypesim: client '%s' is on the bus as %s", name.c_str(),
                         simulator->windowHandle().c_str());
    }
    return *simulator;
}

void ScenarioRunner::apply(const SelectClient& step) {
    current_ = step.name;
    (void)currentClient();
}

void ScenarioRunner::apply(const SetTransport& step) {
    options_.transport = step.transport;
}

void ScenarioRunner::apply(const NameAnswers& step) {
    currentClient().setNameAnswers(step.answers);
}

void ScenarioRunner::apply(const SetVersion& step) {
    currentClient().updateState([&](SkypeState& state) { state.setVersion(step.version); });
}

void ScenarioRunner::apply(const AddUser& step) {
    currentClient().updateState([&](SkypeState& state) {
        state.addUser(step.user);
        if (step.current)
            state.setCurrentUser(step.user.handle);
    });
}

void ScenarioRunner::apply(const Group& step) {
    currentClient().updateState([&](SkypeState& state) { state.addGroup(step); });
}

void ScenarioRunner::apply(const Chat& step) {
    currentClient().updateState([&](SkypeState& state) { state.addChat(step); });
}

void ScenarioRunner::apply(const ChatMessage& step) {
    currentClient().updateState([&](SkypeState& state) { state.addMessage(step); });
}

void ScenarioRunner::apply(const Call& step) {
    currentClient().updateState([&](SkypeState& state) { state.addCall(step); });
}

void ScenarioRunner::apply(const AddParticipant& step) {
    currentClient().updateState([&](SkypeState& state) {
        Call* call = state.findCall(step.callId);
        if (!call)
            throw runtime::pruntime_error(runtime::formatText("no call %d for the participant", step.callId));
        call->participants.push_back(step.participant);
    });
}

void ScenarioRunner::apply(const SetAudio& step) {
    currentClient().setCallAudio(step.callId, step.kind, step.plan);
}

void ScenarioRunner::apply(const AttachScript& step) {
    currentClient().setAttachScript(step);
}

void ScenarioRunner::apply(const FaultRule& step) {
    currentClient().addFault(step);
}

void ScenarioRunner::apply(const Wait& step) {
    std::this_thread::sleep_for(step.duration);
}

void ScenarioRunner::apply(const AwaitAttach& step) {
    SkypeSimulator& simulator = currentClient();
    await([&] { return !simulator.attachedPrograms().empty(); }, step.timeout, "a program to attach");
}

void ScenarioRunner::apply(const AwaitCommand& step) {
    SkypeSimulator& simulator = currentClient();
    std::size_t& cursor = commandCursors_[current_];
    await(
        [&] {
            const auto found = simulator.findReceived(step.prefix, cursor);
            if (found)
                cursor = *found + 1;
            return found.has_value();
        },
        step.timeout, "command '" + step.prefix + "'");
}

void ScenarioRunner::apply(const AwaitAudio& step) {
    SkypeSimulator& simulator = currentClient();
    await(
        [&] {
            const auto stats = simulator.audioStats(step.callId, step.kind);
            return stats && stats->finished;
        },
        step.timeout, runtime::formatText("the audio of call %d", step.callId));
}

void ScenarioRunner::apply(const MessageStatusNote& step) {
    currentClient().sendChatMessageStatus(step.messageId, step.status, step.requestId);
}

void ScenarioRunner::apply(const ChatWindowNote& step) {
    currentClient().sendChatWindow(step.chatName, step.opened, step.requestId);
}

void ScenarioRunner::apply(const CallStatusNote& step) {
    currentClient().sendCallStatus(step.callId, step.status, step.requestId);
}

void ScenarioRunner::apply(const MenuClickNote& step) {
    currentClient().sendMenuClick(step.click, step.requestId);
}

void ScenarioRunner::apply(const ConnectionStatusNote& step) {
    currentClient().sendConnectionStatus(step.status, step.requestId);
}

void ScenarioRunner::apply(const RawLine& step) {
    currentClient().notify(step.text);
}

void ScenarioRunner::apply(const ApiAvailable&) {
    currentClient().broadcastApiAvailable();
}

void ScenarioRunner::apply(const LogOut&) {
    currentClient().logOut();
}

void ScenarioRunner::apply(const Vanish&) {
    currentClient().vanish();
}

void ScenarioRunner::apply(const Restart&) {
    currentClient().restart();
}

void ScenarioRunner::apply(const AudioControl& step) {
    SkypeSimulator& simulator = currentClient();
    bool started = false;
    switch (step.operation) {
    case AudioControl::Operation::Stop:
        started = simulator.stopAudio(step.callId, step.kind);
        break;
    case AudioControl::Operation::Reconnect:
        started = simulator.reconnectAudio(step.callId, step.kind);
        break;
    case AudioControl::Operation::ConnectAgain:
        started = simulator.connectAudioAgain(step.callId, step.kind);
        break;
    }
    if (!started)
        throw runtime::pruntime_error(
            runtime::formatText("the audio of call %d has not started", step.callId));
}

void ScenarioRunner::apply(const Exit& step) {
    exitCode_ = step.code;
}

void ScenarioRunner::await(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
                           const std::string& what) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            throw runtime::pruntime_error("timed out waiting for " + what);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace sim
