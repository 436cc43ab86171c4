#include "skype/SkypeApiHandler.h"

#include "runtime/log.h"
#include "runtime/pruntime_error.h"
#include "skype/CFeedbackThread.h"
#include "skype/CSkypeRequest.h"
#include "skype/ICommand.h"
#include "skype/IPluginMenuItem.h"
#include "skype/ISkype4COMEvents.h"
#include "skype/ISkypeLineSender.h"
#include "skype/IUser.h"
#include "skype/MenuClick.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace skype {
namespace {

// Error replies the program provokes in normal work (probing a chat, creating a menu item again): the
// caller gets its empty value without a log line.
constexpr std::array<std::string_view, 3> quietErrors{"ERROR 105 Invalid chat name", "ERROR 106 Invalid PROP",
                                                      "Menu item already exists"};

[[nodiscard]] bool isQuietError(std::string_view line) {
    return std::any_of(quietErrors.begin(), quietErrors.end(),
                       [line](std::string_view error) { return line.find(error) != std::string_view::npos; });
}

} // namespace

SkypeApiHandler::SkypeApiHandler(std::string window, ISkypeLineSender& sender, int32_t replyTimeoutMs)
    : window_(std::move(window)), sender_(sender), replyTimeoutMs_(replyTimeoutMs),
      feedback_(std::make_unique<CFeedbackThread>()) {}

SkypeApiHandler::~SkypeApiHandler() = default;

void SkypeApiHandler::execute(const std::shared_ptr<CSkypeRequest>& request) {
    submit(request);
    const bool timedOut = !request->waitForCompletion(replyTimeoutMs_) && withdraw(request);
    if (timedOut || request->isAbandoned())
        throw runtime::pruntime_error(
            runtime::formatText("skype command timeout '%s'", request->command().c_str()));
}

void SkypeApiHandler::submit(const std::shared_ptr<CSkypeRequest>& request) {
    {
        runtime::scoped_lock lock(lock_);
        if (closed_)
            throw runtime::pruntime_error(
                runtime::formatText("error executing command '%s'", request->line().c_str()));
        // Listed before it is sent, so that a fast reply finds it.
        request->setId(runtime::formatText("#%lld", static_cast<long long>(counter_++)));
        pending_.push_back(request);
    }
    // Sent without the lock: the delegate thread needs it to take in replies meanwhile.
    try {
        sender_.sendRawLine(window_, request->line());
    } catch (...) {
        (void)withdraw(request);
        throw;
    }
}

bool SkypeApiHandler::withdraw(const std::shared_ptr<CSkypeRequest>& request) {
    runtime::scoped_lock lock(lock_);
    const auto found = std::find(pending_.begin(), pending_.end(), request);
    if (found == pending_.end())
        return false;
    pending_.erase(found);
    return true;
}

void SkypeApiHandler::onSkypeMessage(const std::string& line) {
    runtime::scoped_lock lock(lock_);
    std::string commandLine;
    bool answered = false;
    if (const auto request = takeAnswered(line)) {
        answered = request->parse(line);
        if (!answered && !isQuietError(line))
            runtime::logError("SkypeApiImpl::OnSkypeMessage() error: %s", line.c_str());
        commandLine = request->line();
        request->complete();
    }
    if (!answered) {
        if (const auto click = MenuClick::parse(line))
            reportMenuClick(*click);
        else
            runtime::logDebug(">NOT HANDLED: %s", line.c_str());
    }
    feedback_->postText(std::make_shared<ICommand>(line, std::move(commandLine)));
}

std::shared_ptr<CSkypeRequest> SkypeApiHandler::takeAnswered(const std::string& line) {
    const auto found = std::find_if(pending_.begin(), pending_.end(),
                                    [&line](const auto& request) { return request->isAnsweredBy(line); });
    if (found == pending_.end())
        return nullptr;
    auto request = *found;
    pending_.erase(found);
    return request;
}

void SkypeApiHandler::reportMenuClick(const MenuClick& click) {
    ISkype4COMEvents* target = feedback_->eventTarget();
    if (target == nullptr)
        return;
    CCollection<IUser> users;
    for (const auto& user : click.users)
        users.add(std::make_shared<IUser>(shared_from_this(), user));
    target->onMenuItemClicked(std::make_shared<IPluginMenuItem>(click.itemId), users, click.context,
                              click.contextId);
}

void SkypeApiHandler::postStatus(AttachStatus status) {
    feedback_->postStatus(status);
}

void SkypeApiHandler::startFeedback() {
    if (!feedback_->start())
        throw runtime::pruntime_error("cannot start the feedback thread");
}

void SkypeApiHandler::setEventTarget(ISkype4COMEvents* target) {
    feedback_->setEventTarget(target);
}

void SkypeApiHandler::close() {
    {
        runtime::scoped_lock lock(lock_);
        closed_ = true;
        for (const auto& request : pending_)
            request->abandon();
        pending_.clear();
    }
    feedback_->requestStop();
}

void SkypeApiHandler::stopFeedback() {
    feedback_->stop();
}

} // namespace skype
