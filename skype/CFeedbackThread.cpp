#include "skype/CFeedbackThread.h"

#include "runtime/log.h"
#include "skype/ICommand.h"
#include "skype/ISkype4COMEvents.h"

namespace skype {

CFeedbackThread::CFeedbackThread() : runtime::thread("skype feedback") {}

CFeedbackThread::~CFeedbackThread() {
    stop();
}

void CFeedbackThread::setEventTarget(ISkype4COMEvents* target) {
    target_ = target;
    available_.release();
}

void CFeedbackThread::postStatus(AttachStatus status) {
    post(status);
}

void CFeedbackThread::postText(std::shared_ptr<ICommand> command) {
    post(std::move(command));
}

void CFeedbackThread::post(Item item) {
    {
        std::lock_guard lock(lock_);
        items_.push_back(std::move(item));
    }
    available_.release();
}

void CFeedbackThread::requestStop() {
    runtime::thread::requestStop();
    available_.release();
}

// Every item posted, a new event target and a stop request wake the thread, so it sleeps without a limit.
void CFeedbackThread::run() {
    while (!isStopRequested()) {
        (void)available_.wait(-1);
        deliverQueued();
    }
}

void CFeedbackThread::deliverQueued() {
    while (!isStopRequested()) {
        ISkype4COMEvents* target = target_.load();
        if (target == nullptr)
            return;
        Item item;
        {
            std::lock_guard lock(lock_);
            if (items_.empty())
                return;
            item = items_.front();
        }
        deliver(*target, item);
        std::lock_guard lock(lock_);
        items_.pop_front();
    }
}

void CFeedbackThread::deliver(ISkype4COMEvents& target, const Item& item) {
    // The sink catches its own failures; whatever still escapes must not end the thread and with it the
    // delivery of every later line.
    try {
        if (const auto* status = std::get_if<AttachStatus>(&item))
            target.onAttachmentStatus(*status);
        else
            target.onReply(std::get<std::shared_ptr<ICommand>>(item));
    } catch (const std::exception& error) {
        runtime::logError("CFeedbackThread::run() exception: %s", error.what());
    } catch (...) {
        runtime::logError("CFeedbackThread::run() unknown exception");
    }
}

} // namespace skype
