#pragma once

#include "core/Gui.h"
#include "plugin/IGuiEventObserver.h"
#include "runtime/critical_section.h"

#include <cstdint>
#include <string>

namespace core {
class TrayIndicator;
}

namespace skype {

// The core's progress and login results, shown on the tray indicator and told to the tray window. The
// window's observer is called only under the lock and only while one is registered.
class SkypeExtGui final : public core::Gui {
public:
    explicit SkypeExtGui(core::TrayIndicator& tray);

    void showProgress(int32_t percent) override;
    void onMessageSaved(const core::MessagePtr& message) override;
    void loginFailed(const std::string& error) override;
    void loginSucceed() override;
    void refresh() override;

    // Not owned; null unregisters.
    void setObserver(IGuiEventObserver* observer);

    template <class Call> void notifyObserver(Call call) {
        runtime::scoped_lock lock(lock_);
        if (observer_)
            call(*observer_);
    }

private:
    core::TrayIndicator& tray_;
    IGuiEventObserver* observer_ = nullptr;
    runtime::critical_section lock_;
};

} // namespace skype
