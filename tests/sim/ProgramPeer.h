#pragma once

#include <sdbus-c++/sdbus-c++.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sim_testing {

// A small program side of the Skype transport written straight on sdbus-c++: it exports the control
// object, broadcasts discover, takes attach messages and lines, and sends lines by CopyData.
class ProgramPeer {
public:
    struct Attach {
        std::string skype;
        uint32_t status = 0;
        bool broadcast = false;
        bool operator==(const Attach&) const = default;
    };
    struct Line {
        std::string skype;
        std::string text;
    };

    ProgramPeer() : connection_(sdbus::createSessionBusConnection()) {
        attachSignals_ = connection_->addMatch(
            "type='signal',path='/com/skype/ControlAPI',interface='com.skype.ControlAPI',"
            "member='SkypeControlAPIAttach'",
            [this](sdbus::Message& signal) {
                uint32_t status = 0;
                signal >> status;
                record({signal.getSender(), status, true});
            });
        object_ = sdbus::createObject(*connection_, "/com/skype/ControlAPI");
        object_->registerMethod("SkypeControlAPIAttach")
            .onInterface(interfaceName)
            .implementedAs([this](uint32_t status) {
                record({sender(), status, false});
                return uint32_t{1};
            });
        object_->registerMethod("CopyData")
            .onInterface(interfaceName)
            .implementedAs([this](const std::vector<uint8_t>& data) {
                const std::scoped_lock guard(lock_);
                lines_.push_back(
                    {sender(), std::string(data.begin(), std::find(data.begin(), data.end(), uint8_t{0}))});
                return uint32_t{1};
            });
        object_->registerSignal("SkypeControlAPIDiscover").onInterface(interfaceName);
        object_->registerSignal("SkypeControlAPIAttach")
            .onInterface(interfaceName)
            .withParameters<uint32_t>();
        object_->finishRegistration();
        name_ = connection_->getUniqueName();
        connection_->enterEventLoopAsync();
    }
    ~ProgramPeer() {
        connection_->leaveEventLoop();
        proxies_.clear();
    }
    ProgramPeer(const ProgramPeer&) = delete;
    ProgramPeer& operator=(const ProgramPeer&) = delete;

    [[nodiscard]] std::string name() const { return name_; }

    void discover() { object_->emitSignal("SkypeControlAPIDiscover").onInterface(interfaceName); }

    // Throws sdbus::Error when the client is not on the bus.
    uint32_t send(const std::string& skype, const std::string& text) {
        std::vector<uint8_t> data(text.begin(), text.end());
        data.push_back(0);
        uint32_t result = 0;
        proxyFor(skype)
            .callMethod("CopyData")
            .onInterface(interfaceName)
            .withArguments(data)
            .storeResultsTo(result);
        return result;
    }

    [[nodiscard]] std::vector<Attach> attaches() const {
        const std::scoped_lock guard(lock_);
        return attaches_;
    }
    // The texts that came from one client, in arrival order.
    [[nodiscard]] std::vector<std::string> textsFrom(const std::string& skype) const {
        const std::scoped_lock guard(lock_);
        std::vector<std::string> texts;
        for (const auto& line : lines_)
            if (line.skype == skype)
                texts.push_back(line.text);
        return texts;
    }

private:
    static constexpr const char* interfaceName = "com.skype.ControlAPI";

    std::string sender() const { return object_->getCurrentlyProcessedMessage()->getSender(); }

    void record(Attach attach) {
        const std::scoped_lock guard(lock_);
        attaches_.push_back(std::move(attach));
    }

    sdbus::IProxy& proxyFor(const std::string& skype) {
        const std::scoped_lock guard(lock_);
        auto& proxy = proxies_[skype];
        if (!proxy)
            proxy = sdbus::createProxy(*connection_, skype, "/com/skype/ControlAPI");
        return *proxy;
    }

    std::unique_ptr<sdbus::IConnection> connection_;
    std::string name_;
    sdbus::Slot attachSignals_;
    std::unique_ptr<sdbus::IObject> object_;
    mutable std::mutex lock_;
    std::vector<Attach> attaches_;
    std::vector<Line> lines_;
    std::map<std::string, std::unique_ptr<sdbus::IProxy>> proxies_;
};

} // namespace sim_testing
