#pragma once

#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sim_testing {

// A small program side of Skype's own Linux transport written straight on sdbus-c++: it exports
// /com/Skype/Client for Notify and calls Invoke on whoever owns com.Skype.API.
class ApiProgramPeer {
public:
    ApiProgramPeer() : connection_(sdbus::createSessionBusConnection()) {
        object_ = sdbus::createObject(*connection_, "/com/Skype/Client");
        object_->registerMethod("Notify")
            .onInterface("com.Skype.API.Client")
            .implementedAs([this](const std::string& line) {
                const std::scoped_lock guard(lock_);
                notified_.push_back(line);
            });
        object_->finishRegistration();
        skype_ = sdbus::createProxy(*connection_, "com.Skype.API", "/com/Skype");
        name_ = connection_->getUniqueName();
        connection_->enterEventLoopAsync();
    }
    ~ApiProgramPeer() { connection_->leaveEventLoop(); }
    ApiProgramPeer(const ApiProgramPeer&) = delete;
    ApiProgramPeer& operator=(const ApiProgramPeer&) = delete;

    [[nodiscard]] std::string name() const { return name_; }

    // Invoke's return value; throws sdbus::Error when no Skype answers.
    std::string invoke(const std::string& line) {
        std::string reply;
        skype_->callMethod("Invoke")
            .onInterface("com.Skype.API")
            .withTimeout(std::chrono::seconds(5))
            .withArguments(line)
            .storeResultsTo(reply);
        return reply;
    }

    [[nodiscard]] std::vector<std::string> notified() const {
        const std::scoped_lock guard(lock_);
        return notified_;
    }

private:
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<sdbus::IObject> object_;
    std::unique_ptr<sdbus::IProxy> skype_;
    std::string name_;
    mutable std::mutex lock_;
    std::vector<std::string> notified_;
};

} // namespace sim_testing
