#include "plugin/SkypeExtGui.h"

#include "core/TrayIndicator.h"
#include "runtime/log.h"

namespace skype {

SkypeExtGui::SkypeExtGui(core::TrayIndicator& tray) : tray_(tray) {}

void SkypeExtGui::showProgress(int32_t percent) {
    runtime::logDebug("SkypeExtGui::showProgress() progress: %d", percent);
    if (percent == 0)
        tray_.beginSaving();
    tray_.setProgressText("Exporting chat history " + std::to_string(percent) + "%");
    if (percent == 100)
        tray_.endSaving();
}

void SkypeExtGui::onMessageSaved(const core::MessagePtr&) {}

void SkypeExtGui::loginFailed(const std::string& error) {
    runtime::logInfo("SkypeExtGui::loginFailed() %s", error.c_str());
    notifyObserver([&error](IGuiEventObserver& observer) { observer.onLoginFailed(error); });
}

void SkypeExtGui::loginSucceed() {
    runtime::logInfo("SkypeExtGui::loginSucceed()");
    notifyObserver([](IGuiEventObserver& observer) { observer.onLoginSucceeded(); });
}

void SkypeExtGui::refresh() {}

void SkypeExtGui::setObserver(IGuiEventObserver* observer) {
    runtime::scoped_lock lock(lock_);
    observer_ = observer;
}

} // namespace skype
