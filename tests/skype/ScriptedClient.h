#pragma once

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace skype_testing {

// A bare client end on the bus for what the simulator would not do: attach values sent one by one, the
// discovers counted, and lines whose answer is held back until the test releases them. A held line is
// answered later from the test's thread, so the client's loop stays free and it can still send (say,
// "not available") while the program's CopyData call waits.
class ScriptedClient {
public:
    ScriptedClient() : connection_(sdbus::createSessionBusConnection()) {
        discoverSignals_ = connection_->addMatch(
            "type='signal',path='/com/skype/ControlAPI',interface='com.skype.ControlAPI',"
            "member='SkypeControlAPIDiscover'",
            [this](sdbus::Message& signal) {
                std::lock_guard lock(lock_);
                discovers_.push_back(signal.getSender());
            });
        object_ = sdbus::createObject(*connection_, objectPath);
        object_->registerMethod(interfaceName, "CopyData", "ay", {"data"}, "u", {"result"},
                                [this](sdbus::MethodCall call) { onCopyData(std::move(call)); });
        object_->registerSignal(interfaceName, "SkypeControlAPIAttach", "u");
        object_->finishRegistration();
        connection_->enterEventLoopAsync();
    }
    ~ScriptedClient() {
        release();
        connection_->leaveEventLoop();
    }
    ScriptedClient(const ScriptedClient&) = delete;
    ScriptedClient& operator=(const ScriptedClient&) = delete;

    [[nodiscard]] std::string window() const { return connection_->getUniqueName(); }
    // The program that discovered us last; empty before any discover.
    [[nodiscard]] std::string program() const {
        std::lock_guard lock(lock_);
        return discovers_.empty() ? std::string() : discovers_.back();
    }
    [[nodiscard]] std::size_t discovers() const {
        std::lock_guard lock(lock_);
        return discovers_.size();
    }
    [[nodiscard]] std::vector<std::string> texts() const {
        std::lock_guard lock(lock_);
        return texts_;
    }

    // Sends an attach value to the program that discovered us and waits for its answer (0 on failure).
    uint32_t attach(uint32_t status) {
        auto answer = std::make_shared<std::promise<uint32_t>>();
        auto answered = answer->get_future();
        proxy()
            .callMethodAsync("SkypeControlAPIAttach")
            .onInterface(interfaceName)
            .withArguments(status)
            .uponReplyInvoke([answer](const sdbus::Error* error, uint32_t result) {
                answer->set_value(error == nullptr ? result : 0);
            });
        return answered.get();
    }
    // The attach message to every program, as a starting client announces itself.
    void broadcastAttach(uint32_t status) {
        auto signal = object_->createSignal(interfaceName, "SkypeControlAPIAttach");
        signal << status;
        object_->emitSignal(signal);
    }

    // Lines containing this text are answered only by release().
    void holdLinesContaining(std::string text) {
        std::lock_guard lock(lock_);
        held_ = std::move(text);
    }
    [[nodiscard]] bool isHolding() const {
        std::lock_guard lock(lock_);
        return !heldCalls_.empty();
    }
    void release() {
        std::vector<sdbus::MethodCall> calls;
        {
            std::lock_guard lock(lock_);
            held_.clear();
            calls.swap(heldCalls_);
        }
        for (auto& call : calls)
            answer(call);
    }

private:
    static constexpr const char* objectPath = "/com/skype/ControlAPI";
    static constexpr const char* interfaceName = "com.skype.ControlAPI";

    void onCopyData(sdbus::MethodCall call) {
        std::vector<uint8_t> data;
        call >> data;
        const std::string text(data.begin(), std::find(data.begin(), data.end(), uint8_t{0}));
        {
            std::lock_guard lock(lock_);
            texts_.push_back(text);
            if (!held_.empty() && text.find(held_) != std::string::npos) {
                heldCalls_.push_back(std::move(call));
                return;
            }
        }
        answer(call);
    }
    static void answer(sdbus::MethodCall& call) {
        auto reply = call.createReply();
        reply << uint32_t{1};
        reply.send();
    }
    sdbus::IProxy& proxy() {
        std::lock_guard lock(lock_);
        const auto program = discovers_.empty() ? std::string() : discovers_.back();
        if (!proxy_ || proxyProgram_ != program) {
            proxy_ = sdbus::createProxy(*connection_, program, objectPath);
            proxyProgram_ = program;
        }
        return *proxy_;
    }

    std::unique_ptr<sdbus::IConnection> connection_;
    sdbus::Slot discoverSignals_;
    std::unique_ptr<sdbus::IObject> object_;
    mutable std::mutex lock_;
    std::vector<std::string> discovers_;
    std::vector<std::string> texts_;
    std::string held_;
    std::vector<sdbus::MethodCall> heldCalls_;
    std::unique_ptr<sdbus::IProxy> proxy_;
    std::string proxyProgram_;
};

} // namespace skype_testing
