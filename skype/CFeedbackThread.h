#pragma once

#include "runtime/semaphore.h"
#include "runtime/thread.h"
#include "skype/ISkypeDelegateOwner.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <variant>

namespace skype {

class ICommand;
class ISkype4COMEvents;

// Hands one client's attach statuses and lines to its sink on a thread of its own, one at a time and in
// the order they arrived, so the delegate thread never waits for the sink and the sink may issue requests.
// Items wait while there is no sink yet.
class CFeedbackThread final : public runtime::thread {
public:
    CFeedbackThread();
    ~CFeedbackThread() override;

    void setEventTarget(ISkype4COMEvents* target);
    [[nodiscard]] ISkype4COMEvents* eventTarget() const { return target_.load(); }

    void postStatus(AttachStatus status);
    void postText(std::shared_ptr<ICommand> command);

    void requestStop() override;

protected:
    void run() override;

private:
    using Item = std::variant<AttachStatus, std::shared_ptr<ICommand>>;

    void post(Item item);
    void deliverQueued();
    static void deliver(ISkype4COMEvents& target, const Item& item);

    std::mutex lock_;
    std::deque<Item> items_;
    runtime::semaphore available_;
    std::atomic<ISkype4COMEvents*> target_ = nullptr;
};

} // namespace skype
