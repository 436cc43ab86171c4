#pragma once

#include "runtime/critical_section.h"
#include "skype/ISkypeDelegateOwner.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace skype {

class CFeedbackThread;
class CSkypeRequest;
class ISkype4COMEvents;
class ISkypeLineSender;
struct MenuClick;

// The request/reply bookkeeping of one attached Skype client: numbers the commands, keeps those waiting
// for a reply, matches incoming lines to them by their first word, reports menu clicks at once and passes
// every line on to the sink through the client's feedback thread.
//
// Shared by the engine and every object of the client's object model; once the client is gone the handler
// is closed: waiting requests end at once and new ones fail without touching the engine.
class SkypeApiHandler : public std::enable_shared_from_this<SkypeApiHandler> {
public:
    SkypeApiHandler(std::string window, ISkypeLineSender& sender, int32_t replyTimeoutMs);
    ~SkypeApiHandler();
    SkypeApiHandler(const SkypeApiHandler&) = delete;
    SkypeApiHandler& operator=(const SkypeApiHandler&) = delete;

    // Sends the request and waits for its reply on the calling thread, which must not be the delegate
    // thread. Throws "error executing command '%s'" when it cannot be sent and "skype command timeout '%s'"
    // when no reply came in time or the client went away meanwhile.
    void execute(const std::shared_ptr<CSkypeRequest>& request);

    // A line from the client; on the delegate thread, under the engine's lock.
    void onSkypeMessage(const std::string& line);
    void postStatus(AttachStatus status);

    void startFeedback();
    void setEventTarget(ISkype4COMEvents* target);
    // Ends every waiting request as failed, refuses new ones and asks the feedback thread to stop.
    void close();
    // Waits for the feedback thread to end.
    void stopFeedback();

private:
    void submit(const std::shared_ptr<CSkypeRequest>& request);
    // False when the request was no longer waiting: its reply came in meanwhile.
    bool withdraw(const std::shared_ptr<CSkypeRequest>& request);
    [[nodiscard]] std::shared_ptr<CSkypeRequest> takeAnswered(const std::string& line);
    void reportMenuClick(const MenuClick& click);

    const std::string window_;
    ISkypeLineSender& sender_;
    const int32_t replyTimeoutMs_;
    runtime::critical_section lock_; // the counter, the pending list and the closed mark
    int64_t counter_ = 1;
    std::list<std::shared_ptr<CSkypeRequest>> pending_;
    bool closed_ = false;
    std::unique_ptr<CFeedbackThread> feedback_;
};

} // namespace skype
