#include "plugin/SkypeExtGui.h"

#include "runtime/log.h"
#include "ui/indicator/TrayIndicator.h"

namespace skype {

SkypeExtGui::SkypeExtGui(ui::TrayIndicator& tray) : tray_(tray) {}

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
