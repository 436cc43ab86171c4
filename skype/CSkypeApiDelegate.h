#pragma once

#include "runtime/timer_registration.h"
#include "skype/ApiTransportTimings.h"
#include "skype/DelegateBus.h"
#include "skype/ISkypeDelegateOwner.h"
#include "skype/ReplyLedger.h"

#include <functional>
#include <mutex>
#include <string>

namespace sdbus {
class MethodCall;
} // namespace sdbus

namespace skype {

// The program's end of Skype's own Linux transport: Skype owns com.Skype.API and answers Invoke calls on
// /com/Skype; the program exports /com/Skype/Client for Skype's Notify calls on its own connection, with
// an event loop on the delegate thread. Attaching is the NAME handshake; Skype's presence is the owner of
// its name. Everything that arrives reaches the owner on the delegate thread in arrival order, a reply
// once, whichever road it took; a reply Invoke returns to a waiting sender may reach it on the sender's
// thread, after everything that came before it. Construction starts the thread; destruction disconnects
// and joins it.
class CSkypeApiDelegate final : public DelegateBus {
public:
    explicit CSkypeApiDelegate(ISkypeDelegateOwner& owner, ApiTransportTimings timings = {});
    ~CSkypeApiDelegate() override;

    // Attaches to the name's owner, unless attached or attaching already.
    void Connect() override;
    [[nodiscard]] bool SendCommand(const std::string& window, const std::string& text) override;
    void PostCommand(const std::string& window, const std::string& text,
                     std::function<void(bool)> verdict) override;
    // Whether the window is the Skype this transport talks to. Any thread.
    [[nodiscard]] bool reaches(const std::string& window) const;

protected:
    void exportTo(sdbus::IObject& object) override;

private:
    void handleNotifyCall(sdbus::MethodCall& call);
    void handleNameOwnerChanged(sdbus::Message& signal);
    void onOwnerFound(const std::string& skype);
    void onNameAnswer(const std::string& skype, const std::string& answer);
    void onNameFailed(const std::string& skype, const std::string& error);
    void onSkypeGone();
    void setSkype(std::string skype);
    void onReturned(const std::string& window, const std::string& sent, const std::string& returned);
    void hand(const std::string& window, const std::string& line);
    // Hands a line to the window without waiting; the verdict is whether it arrived.
    void invoke(sdbus::IProxy& proxy, const std::string& window, const std::string& text, Verdict verdict,
                Road road);
    // Hands a line to the window from the delegate thread, whose loop waits for the answer.
    bool invokeHere(sdbus::IProxy& proxy, const std::string& window, const std::string& text);
    void retryLater();
    void stopRetrying();

    ISkypeDelegateOwner& owner_;
    const ApiTransportTimings timings_;
    ReplyLedger ledger_;

    // Only the delegate thread changes these: the name's owner we talk to (empty when none is known; other
    // threads read it under its lock), whether it accepted us, and whether a NAME is on its way.
    mutable std::mutex skypeLock_;
    std::string skype_;
    bool attached_ = false;
    bool naming_ = false;

    std::mutex retryLock_; // never taken by the retry timer's callback
    runtime::timer_registration retry_;
};

} // namespace skype
